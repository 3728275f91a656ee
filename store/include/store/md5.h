#pragma once
// MD5 message digest (RFC 1321). Used for the password check value of a
// protected exam library; not a security primitive on its own.

#include <cstddef>
#include <string>

namespace store {

// The digest of `length` bytes at `data` as 32 lower-case hexadecimal digits,
// two per byte, high digit first. `data` may be null when `length` is 0.
std::string Md5HexDigest(const void* data, size_t length);

}  // namespace store
