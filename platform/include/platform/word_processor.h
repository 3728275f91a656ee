#pragma once
// Starting a word processor for the user to paste a copied page into. The
// programs are tried in order until one starts; each entry is a program name
// with its arguments ("libreoffice --writer"), run directly, not through a
// shell.
//
// The list comes from SetWordProcessorCommands when a program set one (its
// setting), else from the environment variable EXAM_WORD_PROCESSORS (entries
// separated by ';'), else the default: a Writer-compatible program
// ("lowriter", "libreoffice --writer", "soffice --writer"), then "wps".

#include <QStringList>

namespace platform {

inline constexpr const char* kWordProcessorsVariable = "EXAM_WORD_PROCESSORS";

QStringList WordProcessorCommands();
// An empty list goes back to the environment variable and the default.
void SetWordProcessorCommands(const QStringList& commands);

// true when one of the programs started; nothing is handed to it.
bool StartWordProcessor();

}  // namespace platform
