/*
 * Checks how ToQtNameFilters turns pipe-separated description and pattern pairs into Qt name
 * filters. Extension letters become bracket pairs so that matching ignores case, and the test then
 * confirms that the resulting pattern matches names through wildcard matching.
 */
#include "platform/file_filter.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FileFilter, ProgramFiltersBecomeQtFilters) {
    struct Case {
        const char* filter;
        QStringList expected;
    };
    // The cases cover empty input, a bare pattern with no description, a trailing empty pattern
    // that becomes (*), semicolon lists with spaces, and a pattern that already holds brackets and
    // is kept unchanged.
    const Case cases[] = {
        {"", {}},
        {"题库文件（*.tk）|*.tk|*.*|*.*",
         {QString::fromUtf8("题库文件（*.tk） (*.[tT][kK])"), "*.* (*)"}},
        {"考试库|*.edb;*.EDT", {QString::fromUtf8("考试库 (*.[eE][dD][bB] *.[eE][dD][tT])")}},
        {"图片|*.jpg; *.png|", {QString::fromUtf8("图片 (*.[jJ][pP][gG] *.[pP][nN][gG])")}},
        {"*.txt", {"*.txt (*.[tT][xX][tT])"}},
        {"任意|", {QString::fromUtf8("任意 (*)")}},
        {"范围|x[0-9].dat", {QString::fromUtf8("范围 (x[0-9].dat)")}},
    };
    for (const Case& c : cases) EXPECT_EQ(ToQtNameFilters(c.filter), c.expected) << c.filter;
}

TEST(FileFilter, LibraryPatternMatchesNamesInAnyCase) {
    const QString filter = ToQtNameFilters("考试库|*.edb").value(0);
    const qsizetype open = filter.lastIndexOf('(');
    // Takes the text between the last '(' and the closing ')', here *.[eE][dD][bB].
    const QString pattern = filter.mid(open + 1, filter.size() - open - 2);
    const auto re = QRegularExpression::fromWildcard(pattern);
    EXPECT_TRUE(re.match("LIB.EDB").hasMatch());
    EXPECT_TRUE(re.match(QString::fromUtf8("做错的题.edb")).hasMatch());
    EXPECT_FALSE(re.match("lib.edt").hasMatch());
}

}  // namespace
}  // namespace platform
