#include "store/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace store {
namespace {

TEST(Base64, MatchesTheRfc4648TestVectors) {
    const struct {
        const char* data;
        const char* text;
    } cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.data), c.text);
        EXPECT_EQ(Base64EncodeData(c.data), c.text);
        EXPECT_EQ(Base64Decode(c.text), c.data) << c.text;
    }
}

TEST(Base64, EveryByteValueRoundTripsWithoutLineBreaks) {
    std::string data;
    for (int repeat = 0; repeat < 300; ++repeat)
        for (int b = 0; b < 256; ++b) data += char(b);
    for (size_t length : {size_t(1), size_t(2), size_t(3), size_t(254), size_t(255), data.size()}) {
        const std::string part = data.substr(0, length);
        const std::string text = Base64Encode(part);
        EXPECT_EQ(text.size(), 4 * ((length + 2) / 3));
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(Base64Decode(text), part) << length;
    }
    EXPECT_EQ(Base64Encode(std::string("\xFF\xFE\xFD", 3)), "//79");
}

TEST(Base64, DecodingIsLenientAsStoredTextsExpect) {
    const struct {
        std::string text;
        std::string data;
    } cases[] = {
        {"Zm8=", "fo"},                       // one "=": two bytes
        {"Zg==", "f"},                        // "==": one byte
        {"Zm9v", "foo"},                      // none: three bytes
        {"Zm9", ""},                          // under four characters: nothing
        {"=", ""},
        {"==", ""},
        {"Zm9vYmF", "foo"},                   // 1 to 3 trailing characters are ignored
        {"Zm9v\r\nYmFy", std::string("foo\0\x06&", 6)},  // "\r\n" count as 0, shifting the rest
        {"Zm9vYmFy=", "fooba"},               // "=" anywhere decides the cut
        {"Zm==Zm9v", std::string("f`\0f", 4)},  // ...even in the middle
        {"Zm*v", "f`/"},   // foreign characters decode as 0
        {std::string("Zm9v\0Zm9v", 9), "foo"},  // a text ends at its first NUL
    };
    for (const auto& c : cases) EXPECT_EQ(Base64Decode(c.text), c.data) << c.text;
}

}  // namespace
}  // namespace store
