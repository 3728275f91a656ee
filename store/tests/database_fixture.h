#pragma once
// Small libraries made by our own code for the engine tests, and helpers to
// look at and damage their bytes.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "store/byte_order.h"
#include "store/database_files.h"
#include "store/field_inf.h"
#include "store/gbk.h"
#include "store/scratch_folder.h"

namespace store::testing {

// The thirteen question fields of an exam library.
inline std::vector<FieldInf> ExamLibraryFields() {
    return {{"number", 10, 19},  {"content", 12, 19}, {"type", 3, 19},    {"keycount", 3, 19},
            {"key", 10, 500},    {"value", 5, 500},   {"title", 10, 250}, {"text1", 10, 500},
            {"text2", 10, 500},  {"text3", 10, 500},  {"other1", 12, 500}, {"other2", 12, 500},
            {"other3", 12, 500}};
}

// One field of every type: name, text (19), memo, byte set, numbers, ...
inline std::vector<FieldInf> AllTypeFields() {
    return {{"b", 1, 0},  {"s", 2, 0},  {"i", 3, 0},  {"l", 4, 0},    {"f", 5, 0},     {"d", 6, 0},
            {"ok", 7, 0}, {"t", 8, 0},  {"p", 9, 0},  {"name", 10, 19}, {"data", 11, 0}, {"memo", 12, 0}};
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline int32_t I32At(const std::string& bytes, size_t offset) {
    return LoadI32(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}

inline void PutI32(std::string& bytes, size_t offset, int32_t value) {
    StoreI32(reinterpret_cast<uint8_t*>(bytes.data()) + offset, value);
}

// Rewrites one int32 of a file in place.
inline void PatchI32(const std::string& path, size_t offset, int32_t value) {
    std::string bytes = ReadBytes(path);
    PutI32(bytes, offset, value);
    WriteBytes(path, bytes);
}

inline int64_t FileLength(const std::string& path) {
    return static_cast<int64_t>(ReadBytes(path).size());
}

// True when an open other than the caller's own holds a lock on the byte:
// asked through a fresh open file description.
inline bool ByteLockedElsewhere(const std::string& path, int64_t offset) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

}  // namespace store::testing
