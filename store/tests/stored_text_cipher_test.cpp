/*
 * Checks that DesEncipherBytes enciphers text in 8-byte DES blocks and stores them as Base64, and
 * that DesDecipherText reverses it. The tests cover stored lengths, agreement with published DES
 * output, cutting at the first NUL, and damaged or wrong-key input.
 */
#include "store/stored_text_cipher.h"

#include "store/base64.h"
#include "store/des_cipher.h"
#include "store/gbk.h"

#include <gtest/gtest.h>

#include <string>

namespace store {
namespace {

TEST(StoredTextCipher, TextsRoundTripWithTheirExpectedLengths) {
    const std::string key = "20090709";
    // Each length is Base64 of whole 8-byte blocks. For example, 1 to 7 bytes make one block,
    // which is 12 characters. 8 bytes make two blocks, which is 24 characters. 16 bytes make three
    // blocks, which is 32 characters. The GBK text is 10 bytes, so it takes two blocks.
    const struct {
        std::string text;
        size_t enciphered_length;
    } cases[] = {
        {"", 12}, {"a", 12}, {"1234567", 12}, {"12345678", 24}, {"123456789012345", 24},
        {"1234567890123456", 32}, {gbk("数据库密码"), 24}, {"\x80\xFF high bytes", 24},
    };
    for (const auto& c : cases) {
        const std::string stored = DesEncipherBytes(c.text, key);
        EXPECT_EQ(stored.size(), c.enciphered_length) << c.text;
        EXPECT_EQ(DesDecipherText(stored, key), c.text) << c.text;
    }
}

TEST(StoredTextCipher, EmptyTextGivesTwelveCharactersEndingInPadding) {
    const std::string stored = DesEncipherBytes("", "key");
    ASSERT_EQ(stored.size(), 12u);
    // One block, 8 bytes, encodes to 12 characters with one trailing '='.
    EXPECT_EQ(stored.back(), '=');
    EXPECT_EQ(DesDecipherText(stored, "key"), "");
}

TEST(StoredTextCipher, ResultMatchesDesAndBase64Composed) {
    // FIPS 81: "Now is t" under 0123456789ABCDEF is 3FA40E8A984D4815; with the
    // padding block behind it the stored text starts with those bytes.
    const std::string key("\x01\x23\x45\x67\x89\xAB\xCD\xEF", 8);
    const std::string stored = DesEncipherBytes("Now is t", key);
    EXPECT_EQ(Base64Decode(stored).substr(0, 8), "\x3F\xA4\x0E\x8A\x98\x4D\x48\x15");
}

TEST(StoredTextCipher, DecipheredTextEndsAtItsFirstNul) {
    // The NUL is enciphered with the rest, but deciphering stops at it.
    const std::string stored = DesEncipherBytes(std::string("pass\0word", 9), "key");
    EXPECT_EQ(DesDecipherText(stored, "key"), "pass");
}

TEST(StoredTextCipher, DamageAndWrongKeysGiveTextNotErrors) {
    const std::string stored = DesEncipherBytes("secret", "right");
    // A wrong key gives other text, not a failure. Empty or non-Base64 input gives empty text.
    EXPECT_NE(DesDecipherText(stored, "wrong"), "secret");
    EXPECT_EQ(DesDecipherText("", "right"), "");
    EXPECT_EQ(DesDecipherText("!!", "right"), "");
    // Base64 characters behind the last whole block decode to a partial block,
    // which is ignored.
    EXPECT_EQ(DesDecipherText(stored + "QUJD", "right").substr(0, 6), "secret");
}

}  // namespace
}  // namespace store
