/*
 * Checks that Crc32Bytes yields the standard CRC-32 as a signed int32: values with the top bit set
 * read negative, so most expectations cast to uint32_t first.
 */
#include "store/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace store {
namespace {

TEST(Crc32Bytes, StandardCheckValuesAsSignedNumbers) {
    EXPECT_EQ(Crc32Bytes("123456789"), -873187034);  // 0xCBF43926
    EXPECT_EQ(static_cast<uint32_t>(Crc32Bytes("123456789")), 0xCBF43926u);
    EXPECT_EQ(Crc32Bytes(""), 0);
    EXPECT_EQ(static_cast<uint32_t>(Crc32Bytes("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
    EXPECT_EQ(static_cast<uint32_t>(Crc32Bytes(std::string(32, '\0'))), 0x190A55ADu);
}

}  // namespace
}  // namespace store
