#pragma once
// Whole-file reads and writes for tests that check or plant exact bytes. A
// missing file reads as empty; the test's own expectations tell the two apart.

#include <string>
#include <string_view>

namespace store::testing {

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);

}  // namespace store::testing
