/*
 * Reads a whole file as raw bytes or writes one from scratch; an unopenable file reads as empty
 * and write failures are not reported.
 */
#include "store/file_bytes.h"

#include <fstream>
#include <iterator>

namespace store::testing {

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace store::testing
