#pragma once
// SortTexts: the order in which the authoring program lists names it collects
// itself (the font list): unsigned byte order of the GBK texts, an empty text
// first, so Latin names come before Chinese ones.

#include <string>
#include <vector>

namespace qbforge {

// A selection sort: for each position from the first to the second-last the
// smallest remaining text (the first one found among equals) is swapped into
// place. Kept as such because the order of equal texts follows from it.
void SortTexts(std::vector<std::string>& texts);

}  // namespace qbforge
