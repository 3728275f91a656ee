#pragma once
// File-dialog filters as the programs write them, "name|pattern|name|pattern"
// with patterns joined by ";", turned into QFileDialog name filters.

#include <QStringList>

#include <string_view>

namespace platform {

// One Qt filter "name (patterns)" per pair. Patterns match without regard to
// the case of letters, and "*.*" matches every file, as users of the programs'
// file names expect ("LIB.EDB" is a library, "README" is a file). A trailing
// name without a pattern filters by the name itself. An empty text gives an
// empty list (every file).
QStringList ToQtNameFilters(std::string_view filter);

}  // namespace platform
