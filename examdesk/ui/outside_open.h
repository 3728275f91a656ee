#pragma once
// Opening a file of the exam outside the program (the page shown, the
// results log) with the desktop's program for it. Where nothing opens it (no
// program for that kind of file, or the file is gone), a box says so and
// names the file, so that the student can find it by hand.

#include <QString>

#include "store/dialogs.h"

namespace examdesk {

// `target`: a path or a "file:///" address. True when it was handed on.
bool OpenOutsideOrTell(store::Dialogs& dialogs, const QString& target);

inline constexpr const char* kOutsideOpenFailedCaption = "无法打开文件";

}  // namespace examdesk
