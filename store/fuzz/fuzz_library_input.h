#pragma once
// The bytes one run of the library fuzzer works on: a library's .edb and
// .EDT and what to do with them.
//
//   byte 0      flags (FuzzFlags)
//   bytes 1..4  length of the .edb bytes, little-endian (cut to what is there)
//   then        the .edb bytes, then the .EDT bytes (the rest)

#include <cstdint>
#include <string>
#include <string_view>

namespace store::fuzzing {

enum FuzzFlags : uint8_t {
    kWithPassword = 1,  // open with kFuzzPassword instead of none
    kReadOnly = 2,      // open read-only
    kDeleteAndPack = 4, // delete every other record, then pack
    kCopyIntoItself = 8,
};

inline constexpr const char* kFuzzPassword = "fuzz";

struct LibraryInput {
    uint8_t flags = 0;
    std::string edb;
    std::string edt;
};

inline LibraryInput SplitInput(std::string_view data) {
    LibraryInput input;
    if (data.size() < 5) return input;
    input.flags = uint8_t(data[0]);
    uint32_t length = 0;
    for (int k = 0; k < 4; ++k) length |= uint32_t(uint8_t(data[size_t(1 + k)])) << (8 * k);
    data.remove_prefix(5);
    const size_t edb_length = length < data.size() ? length : data.size();
    input.edb = std::string(data.substr(0, edb_length));
    input.edt = std::string(data.substr(edb_length));
    return input;
}

inline std::string JoinInput(const LibraryInput& input) {
    std::string data(1, char(input.flags));
    const auto length = uint32_t(input.edb.size());
    for (int k = 0; k < 4; ++k) data.push_back(char(length >> (8 * k)));
    return data + input.edb + input.edt;
}

}  // namespace store::fuzzing
