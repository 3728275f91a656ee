#pragma once
// Starting a word processor for the user to paste a copied page into. The
// programs are tried in order until one starts; each entry is a program name
// with its arguments ("libreoffice --writer"), run directly, not through a
// shell.
//
// The list comes from SetWordProcessorCommands when a caller set one, else
// from the environment variable EXAM_WORD_PROCESSORS, else from the shared
// program setting `word_processors` in section `programs` (store/
// program_settings.h; both: entries
// separated by ';'), else the default: a Writer-compatible program
// ("lowriter", "libreoffice --writer", "soffice --writer"), then "wps".

#include <QStringList>

namespace platform {

inline constexpr const char* kWordProcessorsVariable = "EXAM_WORD_PROCESSORS";
inline constexpr const char* kWordProcessorsSection = "programs";
inline constexpr const char* kWordProcessorsKey = "word_processors";

QStringList WordProcessorCommands();
// An empty list goes back to the environment variable and the default.
void SetWordProcessorCommands(const QStringList& commands);

// true when one of the programs started; nothing is handed to it.
bool StartWordProcessor();

}  // namespace platform
