/*
 * Checks Md5HexDigest, which gives the digest of a byte range as 32 lowercase hex characters,
 * against known digests for short messages, for runs of 'a' around the 64-byte block edges, and
 * for binary and null input.
 */
#include "store/md5.h"

#include <gtest/gtest.h>

#include <string>

namespace store {
namespace {

// Lets cases pass a string instead of a pointer and size.
std::string Digest(const std::string& text) { return Md5HexDigest(text.data(), text.size()); }

TEST(Md5HexDigest, MatchesTheRfc1321TestSuite) {
    const struct {
        const char* message;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Digest(c.message), c.digest) << '"' << c.message << '"';
}

TEST(Md5HexDigest, PaddingAroundTheBlockEdges) {
    // 55 bytes still fit the length into one last block, 56 need a second;
    // 64 is exactly one block before padding.
    const struct {
        size_t length;
        const char* digest;
    } cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},
        {56, "3b0c8ac703f828b04c6c197006d17218"},
        {63, "b06521f39153d618550606be297466d5"},
        {64, "014842d480b571495a4a0363793f7367"},
        {65, "c743a45e0d2e6a95cb859adae0248435"},
        {1000000, "7707d6ae4e027c70eea2a935c2296f21"},
    };
    // The longest case hashes a million bytes, crossing many block edges.
    for (const auto& c : cases) EXPECT_EQ(Digest(std::string(c.length, 'a')), c.digest) << c.length;
}

TEST(Md5HexDigest, HandlesBinaryBytesAndANullEmptyInput) {
    const std::string bytes("\0\xFF\x80", 3);
    EXPECT_EQ(Digest(bytes).size(), 32u);
    // Dropping the last byte must change the digest, so zero and high bytes are all hashed.
    EXPECT_NE(Digest(bytes), Digest(std::string("\0\xFF", 2)));
    // A null pointer with size 0 gives the digest of the empty message.
    EXPECT_EQ(Md5HexDigest(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
}  // namespace store
