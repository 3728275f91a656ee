/*
 * Checks that CsvFieldText turns each comma into a full-width comma and each CR or LF into one
 * space, so "\r\n" becomes two spaces; inputs go in as GBK and are compared in UTF-8.
 */
#include "core/csv_field_text.h"

#include <gtest/gtest.h>

#include "store/gbk.h"

namespace examdesk {
namespace {

using store::gbk;

TEST(CsvFieldText, CommasBecomeFullWidthAndLineBreaksSpaces) {
    struct Case {
        std::string typed;
        std::string written;
    };
    const Case cases[] = {
        {"甲\r\n乙,丙", "甲  乙，丙"},
        {"\n", " "},
        {"\r", " "},
        {"a\n\nb", "a  b"},
        {",,", "，，"},
        {"", ""},
        {"张三 x", "张三 x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store::GbkToUtf8(CsvFieldText(gbk(c.typed))), c.written) << c.typed;
    }
}

}  // namespace
}  // namespace examdesk
