/*
 * SortTexts sorts byte strings in place by unsigned byte value, so the empty string comes first,
 * upper-case ASCII precedes lower-case, and GBK-encoded Chinese names follow every ASCII name.
 */
#include "core/sort_texts.h"

#include <gtest/gtest.h>

#include "store/gbk.h"

namespace qbforge {
namespace {

TEST(SortTextsTest, LatinNamesBeforeChineseByUnsignedBytesEmptyFirst) {
    std::vector<std::string> names = {store::gbk("宋体"), "Zapf", store::gbk("黑体"), "", "Arial",
                                      "arial", store::gbk("仿宋")};
    SortTexts(names);
    // GBK lead bytes: 仿 0xB7, 黑 0xBA, 宋 0xCB; all above ASCII.
    const std::vector<std::string> expected = {"", "Arial", "Zapf", "arial", store::gbk("仿宋"),
                                               store::gbk("黑体"), store::gbk("宋体")};
    EXPECT_EQ(names, expected);
}

// Lists of zero or one item come back unchanged.
TEST(SortTextsTest, EmptyAndSingleListsStayAsTheyAre) {
    std::vector<std::string> none;
    SortTexts(none);
    EXPECT_TRUE(none.empty());
    std::vector<std::string> one = {"x"};
    SortTexts(one);
    EXPECT_EQ(one, std::vector<std::string>{"x"});
}

}  // namespace
}  // namespace qbforge
