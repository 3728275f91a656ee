/*
 * Checks the bank search against the five rows that SetUp writes: how the search box splits and
 * matches terms in titles, numbers and content, the SQL condition it builds, paging through
 * QueryPage, and the offset steps behind the page buttons. Find converts a request's terms with
 * gbk, matching the GBK titles the rows return, and lists up to 100 rows.
 */
#include "core/search_condition.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bank_fixture.h"
#include "core/page_query.h"
#include "store/file_bytes.h"
#include "store/scratch_folder.h"

namespace qbforge {
namespace {

using store::gbk;
using testing::FixtureRow;

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each row is number, title, type and content. The numbers rise by day, so newest first
        // lists 05 down to 01, and rows 01 and 03 share type 1 for the type filters.
        testing::MakeBank(bank_, folder_.Path("search.tk"),
                          {
                              {"240101080000_100001", "apple pie", 1, "<P>fruit 苹果</P>"},
                              {"240102080000_100002", "apple", 2, "<P>red fruit</P>"},
                              {"240103080000_100003", "banana split", 1, "<P>香蕉 yellow</P>"},
                              {"240104080000_100004", "苹果 和 梨", 5, "<P>梨</P>"},
                              {"240105080000_100005", "it's likely 50%", 7, "<P>quote's</P>"},
                          });
    }

    // The numbers a search lists, newest first (one large page).
    std::vector<std::string> Find(SearchRequest request) {
        request.begin = gbk(request.begin);
        request.end = gbk(request.end);
        PageResult page = QueryPage(bank_, request, "100", 0);
        EXPECT_EQ(page.status, PageStatus::kRows);
        std::vector<std::string> numbers;
        // Numbers are 12 digits, an underscore and six digits, so substr(17) keeps the last two:
        // "240103080000_100003" gives "03".
        for (const ListRow& row : page.rows) numbers.push_back(row.number.substr(17));
        return numbers;
    }

    // Declared before bank_, so the folder exists when SetUp puts the bank file in it, and it is
    // destroyed after bank_.
    store::testing::ScratchFolder folder_;
    QuestionBank bank_;
};

using Numbers = std::vector<std::string>;

TEST_F(SearchTest, FindsWhatTheSearchBoxAsksFor) {
    struct Case {
        const char* what;
        SearchRequest request;
        Numbers expected;
    };
    // Requests read {how, begin, end, exact, type}. The number ranges behave as text comparisons:
    // end "240104z" still takes "240104080000_100004" because '0' sorts before 'z', and "*" sorts
    // below every digit, so no number lies between "240101" and it.
    const Case cases[] = {
        {"star lists all", {kSearchByTitle, "*"}, {"05", "04", "03", "02", "01"}},
        {"star with a type", {kSearchByTitle, " * ", "*", false, 1}, {"03", "01"}},
        {"one title term", {kSearchByTitle, "apple"}, {"02", "01"}},
        {"terms joined by ，", {kSearchByTitle, "apple，pie"}, {"01"}},
        {"terms joined by and", {kSearchByTitle, "pie AND apple"}, {"01"}},
        {"terms joined by and, lower case", {kSearchByTitle, "pie and apple"}, {"01"}},
        {"terms joined by &&", {kSearchByTitle, "split && banana"}, {"03"}},
        {"full-width space", {kSearchByTitle, "苹果　梨"}, {"04"}},
        {"title like ignores ASCII case", {kSearchByTitle, "APPLE"}, {"02", "01"}},
        {"type filter with a term", {kSearchByTitle, "apple", "*", false, 2}, {"02"}},
        {"exact title", {kSearchByTitle, "apple", "*", true}, {"02"}},
        {"exact title with a term that is part of a title", {kSearchByTitle, "pie", "*", true}, {}},
        {"number range", {kSearchByNumberRange, "240102", "240104z"}, {"04", "03", "02"}},
        {"number range to star finds nothing", {kSearchByNumberRange, "240101", "*"}, {}},
        {"content ASCII term", {kSearchByContent, "fruit"}, {"02", "01"}},
        {"content Chinese term", {kSearchByContent, "苹果"}, {"01"}},
        {"content Chinese and ASCII terms", {kSearchByContent, "香蕉,YELLOW"}, {"03"}},
        {"content search with a type", {kSearchByContent, "fruit", "*", false, 1}, {"01"}},
        {"everywhere: title, number or content", {kSearchEverywhere, "苹果"}, {"04", "01"}},
        {"everywhere: number", {kSearchEverywhere, "100003"}, {"03"}},
        {"a quote is just a character", {kSearchByTitle, "it's"}, {"05"}},
        {"a quote in content", {kSearchByContent, "quote's"}, {"05"}},
        {"only separators find nothing", {kSearchByTitle, "，,"}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Find(c.request), c.expected) << c.what;
}

TEST_F(SearchTest, ExactSearchMakesLikeAndPercentPartOfTheEqualTerm) {
    const SqlCondition exact =
        BuildSearchCondition({kSearchByTitle, "50% likely", "*", true, 0});
    EXPECT_EQ(exact.sql, "where ([title] = ?) AND ([title] = ?)");
    EXPECT_EQ(exact.params, (std::vector<BankValue>{"50", "=ly"}));
}

TEST_F(SearchTest, TermsAndTypesAreParametersNeverSqlText) {
    const SqlCondition condition =
        BuildSearchCondition({kSearchEverywhere, "x'); DROP TABLE t_question; --", "*", false, 3});
    // A term full of SQL reaches the database only as a bound value: its text is absent from the
    // condition, the type is the last parameter, and the table keeps all five rows.
    EXPECT_EQ(condition.sql.find("DROP"), std::string::npos);
    EXPECT_EQ(condition.params.back(), BankValue(3));
    PageResult page = QueryPage(bank_, {kSearchEverywhere, "x'); DROP TABLE t_question; --"}, "20", 0);
    EXPECT_EQ(page.status, PageStatus::kRows);
    EXPECT_EQ(testing::CountRows(bank_), 5);
}

TEST_F(SearchTest, PagesComeNewestFirstAndSizeTextsAreChecked) {
    auto numbers_of = [](const PageResult& page) {
        std::vector<std::string> numbers;
        for (const ListRow& row : page.rows) numbers.push_back(row.number.substr(17));
        return numbers;
    };
    const SearchRequest all;
    // Page size 2 over five rows: offsets 0, 2 and 4 give two, two and one row, and offset 6 gives
    // none.
    EXPECT_EQ(numbers_of(QueryPage(bank_, all, "2", 0)), (Numbers{"05", "04"}));
    EXPECT_EQ(numbers_of(QueryPage(bank_, all, " 2 ", 2)), (Numbers{"03", "02"}));
    EXPECT_EQ(numbers_of(QueryPage(bank_, all, "2", 4)), (Numbers{"01"}));
    EXPECT_EQ(numbers_of(QueryPage(bank_, all, "2", 6)), Numbers{});
    EXPECT_EQ(numbers_of(QueryPage(bank_, all, "2", -3)), (Numbers{"05", "04"}));
    // A negative size sets no cap: offset 3 skips three of five rows and the other two come back.
    EXPECT_EQ(QueryPage(bank_, all, "-1", 3).rows.size(), 2u);

    // A size that is not a number, or is empty, fails, while a title search made only of
    // full-width and ASCII spaces is not run.
    EXPECT_EQ(QueryPage(bank_, all, "abc", 0).status, PageStatus::kFailed);
    EXPECT_EQ(QueryPage(bank_, all, "", 0).status, PageStatus::kFailed);
    EXPECT_EQ(QueryPage(bank_, {kSearchByTitle, gbk("　 ")}, "20", 0).status, PageStatus::kNotRun);

    const PageResult page = QueryPage(bank_, {kSearchByTitle, gbk("梨")}, "20", 0);
    ASSERT_EQ(page.rows.size(), 1u);
    EXPECT_EQ(page.rows[0].title, gbk("苹果 和 梨"));
    EXPECT_EQ(page.rows[0].type, 5);
}

// Offsets are not clamped: stepping back from 10 gives -10, and a last page over 5 rows gives -15,
// i.e. total minus size.
TEST(Paging, ButtonsMoveTheOffsetOverTheWholeTable) {
    EXPECT_EQ(PreviousPageOffset(0, 20), std::nullopt);
    EXPECT_EQ(PreviousPageOffset(10, 20), -10);
    EXPECT_EQ(PreviousPageOffset(40, 20), 20);
    EXPECT_EQ(NextPageOffset(0, 20, 35), 20);
    EXPECT_EQ(NextPageOffset(20, 20, 35), 40);
    EXPECT_EQ(NextPageOffset(40, 20, 35), std::nullopt);
    EXPECT_EQ(LastPageOffset(20, 35), 15);
    EXPECT_EQ(LastPageOffset(20, 5), -15);
}

}  // namespace
}  // namespace qbforge
