/*
 * Checks conversion between QString and GBK byte strings in both directions, including the
 * handling of characters that GBK cannot encode and of bytes that cannot be decoded.
 */
#include "platform/gbk_qt.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(GbkQt, ConvertsBothWays) {
    const std::string bytes = "\xB3\xC9\xBC\xA8 \xA1\xCC\xA1\xC1\xA1\xA1";
    const QString text = QString::fromUtf8("成绩 √×\u3000");
    EXPECT_EQ(FromGbk(bytes), text);
    EXPECT_EQ(ToGbk(text), bytes);
}

TEST(GbkQt, HtmlKeepsWhatGbkLacksAsCharacterReferences) {
    const QString html = QString::fromUtf8("<P>成绩\U0001F600\u20A9</P>");
    // HtmlToGbk writes characters GBK lacks as decimal references, while ToGbk writes one '?' for
    // each of them, including the emoji that takes two UTF-16 units.
    EXPECT_EQ(HtmlToGbk(html), "<P>\xB3\xC9\xBC\xA8&#128512;&#8361;</P>");
    EXPECT_EQ(ToGbk(html), "<P>\xB3\xC9\xBC\xA8?" "?</P>");
}

TEST(GbkQt, BadBytesStayVisible) {
    EXPECT_EQ(FromGbk("a\xFF"), QString::fromUtf8("a\uFFFD"));
}

}  // namespace
}  // namespace platform
