// The quick content search, the kept search rows, the one-pass statistics
// and the export that chooses row ids first must give exactly what the
// straightforward queries give. Each test keeps that straightforward form as
// its reference: the content LIKE matched character by character on every
// row, five count queries, the export query's rows written as it returns
// them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>
#include <tuple>

#include "bank_fixture.h"
#include "core/export_value.h"
#include "core/bank_template.h"
#include "core/export_workflow.h"
#include "core/gbk_like.h"
#include "core/gbk_text.h"
#include "core/page_query.h"
#include "core/question_types.h"
#include "core/statistics.h"
#include "library_reader.h"
#include "store/base64.h"
#include "store/built_in_password.h"
#include "store/commands.h"
#include "store/exam_library.h"
#include "store/file_bytes.h"
#include "store/scratch_folder.h"
#include "store/scripted_dialogs.h"

namespace qbforge {
namespace {

using store::gbk;

// Double-byte characters whose second byte is an ASCII letter: a byte
// search for "A" or "a" finds them, a character search must not, and
// folding the letters makes the two look alike to a byte search only.
const std::string kTrailA = "\x81\x41";
const std::string kTrailLowerA = "\x81\x61";

// Builds a paragraph holding an inline image of 3000 pseudo-random bytes. The bytes come from a
// generator seeded with `seed`, so the same seed gives the same picture on every run. Base64 turns
// the 3000 bytes into 4000 characters, which makes the content long and puts the text "base64"
// into it.
std::string Picture(int seed) {
    std::mt19937 random(static_cast<unsigned>(seed));
    std::string bytes(3000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return "<P><IMG src=\"data:image/jpg;base64," + store::Base64Encode(bytes) + "\"></P>";
}

// One question inserted by the fixture. `type` is a BankValue, so a row's type can be an integer,
// NULL, text or a real. `value` is 2 unless a row sets it.
struct Row {
    std::string number;
    BankValue type;
    std::string content;  // GBK bytes
    std::string title;    // GBK
    double value = 2;
};

// Sixteen rows. The two 2401_05 rows share a number but differ in content. The two 2401_07 rows
// are given the same values as each other, and the same as 2401_01 apart from the number. The
// types 4, NULL, "abc" and 1.5 fall outside the question types, and the last row has empty
// content.
std::vector<Row> ReferenceRows() {
    return {
        {"2401_01", 1, gbk("<P>光合作用的产物</P>"), gbk("光合")},
        {"2401_02", 2, "<P>Chlorophyll is green</P>", gbk("叶绿素")},
        {"2401_03", 3, "<P>CHLOROPHYLL " + gbk("和") + " chlorophyll</P>", "upper"},
        {"2401_04", 5, "<P>" + kTrailA + kTrailLowerA + "</P>", "trail letters"},
        {"2401_05", 7, "<P>A fraction 50% and fr_it</P>" + Picture(5), "picture"},
        {"2401_05", 1, gbk("<P>同一编号的第二题，苹果</P>"), "same number"},
        {"2401_07", 1, gbk("<P>光合作用的产物</P>"), gbk("光合")},  // a copy of the first
        {"2401_07", 1, gbk("<P>光合作用的产物</P>"), gbk("光合")},  // and one more
        {"2401_09", 2, gbk("<P>苹果和香蕉 fruit</P>") + Picture(9), "fruit"},
        {"2401_10", 3, gbk("<P>苹果</P>"), "apple", 3},
        {"2401_11", 4, gbk("<P>类型四 fruit</P>"), "odd type"},
        {"2401_12", BankValue(), "<P>no type fruit</P>", "null type"},
        {"2401_13", "abc", "<P>text type</P>", "text type"},
        {"2401_14", 1.5, "<P>fraction type</P>", "fraction type"},
        {"2401_15", "5", gbk("<P>文字的五 FRUIT</P>"), "text five"},
        {"2401_16", 7, "", "empty content"},
    };
}

// Each test gets a new bank in its own scratch folder, holding the reference rows. The rows are
// committed and a transaction is left open.
class SameResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::MakeBank(bank_, folder_.Path("bank.tk"), {});
        for (const Row& row : ReferenceRows()) {
            // content and other1 are bound as Blob, so their GBK bytes are stored as bytes.
            // keycount, key and user get the same fixed values on every row.
            ASSERT_TRUE(bank_.Execute(
                "INSERT INTO t_question (number, content, type, keycount, key, value, title, "
                "user, other1) VALUES (?, ?, ?, 4, 'A', ?, ?, 'guest', ?)",
                {row.number, Blob{row.content}, row.type, row.value, row.title,
                 Blob{gbk("分析")}}));
        }
        // The rows are committed so that connections of their own, such as FormerSearch's
        // read-only one and the other program in the paging tests, can see them. Begin leaves
        // bank_ inside a transaction, as the tests expect it to be.
        bank_.Commit();
        bank_.Begin();
    }

    // Declared before bank_, so it is destroyed after bank_ and the bank is closed before its
    // folder goes away.
    store::testing::ScratchFolder folder_;
    QuestionBank bank_;
};

// Content search -------------------------------------------------------------

// LIKE as its definition reads: the text cut into characters, "%" any run
// of them, "_" one, letters in either case; no shortcut taken.
bool DefinitionLike(std::string_view pattern, std::string_view text) {
    // This is the base of the recursion: an empty pattern matches only an empty text.
    if (pattern.empty()) return text.empty();
    // The pattern's first character is taken as GbkCharLength measures it, so a double-byte
    // character is always compared as a whole.
    const size_t p_len = GbkCharLength(pattern, 0);
    const std::string_view p_char = pattern.substr(0, p_len);
    const std::string_view rest = pattern.substr(p_len);
    if (p_char == "%") {
        // "%" tries every character boundary of the text, including the end. For the text "ab" it
        // tries "ab", then "b", then "", and only then gives up.
        for (size_t t = 0;; t += GbkCharLength(text, t)) {
            if (DefinitionLike(rest, text.substr(t))) return true;
            // The check comes after the attempt, so the empty rest at the end of the text is also
            // tried. That is how "%" matches zero characters at the end.
            if (t >= text.size()) return false;
        }
    }
    // A non-"%" pattern character needs a text character to stand against.
    if (text.empty()) return false;
    const size_t t_len = GbkCharLength(text, 0);
    const std::string_view t_char = text.substr(0, t_len);
    // "_" takes one character of any length. Otherwise both characters must have the same length.
    // Two-byte characters must be equal byte for byte, so kTrailA and kTrailLowerA differ. Single
    // bytes are compared after toupper, so "a" matches "A".
    const bool same = p_char == "_" ||
                      (p_len == t_len && (p_len == 2 ? p_char == t_char
                                                     : std::toupper(static_cast<unsigned char>(p_char[0])) ==
                                                           std::toupper(static_cast<unsigned char>(t_char[0]))));
    // The rest of the pattern must match the text after this one character.
    return same && DefinitionLike(rest, text.substr(t_len));
}

TEST(GbkLikePatternTest, AgreesWithTheDefinitionOnEveryPatternAndText) {
    // Strings over an alphabet that holds the wildcards, both cases of a
    // letter, bytes that start or end double-byte characters and bytes that
    // are characters of their own above 0x7F (0x80, 0xFF); texts long
    // enough to be searched a block at a time, patterns free and of the
    // search's own form "%term%".
    const std::string alphabet = std::string("aAb%_ ") + "\x81\x41\x61\xB0\xA1\x80\xFF";
    // This is the same alphabet without "%" and "_". It is used for the term inside "%term%", so
    // that term holds no wildcards of its own.
    const std::string plain = std::string("aAb ") + "\x81\x41\x61\xB0\xA1\x80\xFF";
    // The fixed seed makes a failure come back with the same pattern and text on every run.
    std::mt19937 random(17);
    auto make = [&](const std::string& from, size_t max_length) {
        // The length is drawn from 0 to max_length, so empty strings are included.
        std::string s(random() % (max_length + 1), ' ');
        for (char& c : s) c = from[random() % from.size()];
        return s;
    };
    // Even iterations use a free pattern of up to six bytes. Odd iterations use "%term%" with a
    // term of up to four bytes.
    for (int i = 0; i < 60000; ++i) {
        const std::string pattern = i % 2 == 0 ? make(alphabet, 6) : "%" + make(plain, 4) + "%";
        // The text is up to 16 bytes on every third iteration and up to 48 otherwise.
        const std::string text = make(alphabet, i % 3 == 0 ? 16 : 48);
        const bool expected = DefinitionLike(pattern, text);
        // The one-call GbkLike and the prepared GbkLikePattern are both held to the same recursive
        // definition.
        ASSERT_EQ(GbkLike(pattern, text), expected)
            << "pattern [" << pattern << "] text [" << text << "]";
        ASSERT_EQ(GbkLikePattern(pattern).Matches(text), expected)
            << "pattern [" << pattern << "] text [" << text << "]";
    }
}

// "啊" is B0 A1: a row of it meets the term A1 B0 at every odd byte, inside
// the characters, and none of those hits is a match, however long the row.
// One lead byte in front cuts the same bytes into other characters, and
// then the term stands at a character start.
TEST(GbkLikePatternTest, HitsInsideEveryCharacterOfALongRowAreNoMatch) {
    std::string row;
    // The row is 100000 characters, 200000 bytes. Each A1 B0 pair in it sits across the boundary
    // between two characters.
    for (int i = 0; i < 100000; ++i) row += "\xB0\xA1";
    const GbkLikePattern term("%\xA1\xB0%");
    EXPECT_FALSE(term.Matches(row));
    // "x" is a one-byte character, so the pairs still begin at character boundaries and the term
    // still lies across two characters.
    EXPECT_FALSE(term.Matches("x" + row));
    // The term appended after whole characters begins at a character start and is found.
    EXPECT_TRUE(term.Matches(row + "\xA1\xB0"));
    EXPECT_TRUE(term.Matches("\xB0" + row));
    // The first 100000 bytes are 50000 whole characters. "ab" follows them, and then
    // row.substr(1), which begins with A1. So the A1 B0 right after "ab" begins at a character
    // start and matches.
    EXPECT_TRUE(term.Matches(row.substr(0, 100000) + "ab" + row.substr(1)));
    // Here the whole row follows "ab", still aligned, so no pair begins at a character start and
    // nothing is found.
    EXPECT_FALSE(term.Matches(row.substr(0, 100000) + "ab" + row));
}

// 0x80 is "€", one character: the character behind it is found.
TEST(GbkLikePatternTest, EuroSignLeavesTheNextCharacterToMatch) {
    for (const char* pattern : {"%5%", "_5", "%\x80%", "\x80_"}) {
        // The literal is split into two parts so that the hex escape ends at 80 and does not take
        // in the "5". The text is therefore the two characters 0x80 and "5".
        EXPECT_TRUE(GbkLikePattern(pattern).Matches("\x80" "5")) << pattern;
        EXPECT_TRUE(GbkLike(pattern, "\x80" "5")) << pattern;
    }
}

// The former content LIKE: every row matched character by character.
void FormerGbkLike(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    auto bytes = [](sqlite3_value* value) {
        // A null data pointer, as comes back for a zero-length value, is read as an empty string.
        const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
        return data == nullptr ? std::string()
                               : std::string(data, static_cast<size_t>(sqlite3_value_bytes(value)));
    };
    const std::string pattern = bytes(argv[0]);
    sqlite3_result_int(context, GbkLike(pattern, bytes(argv[1])) ? 1 : 0);
}

// The rows the former page query listed for `search`, all on one page, read
// through a connection of their own with the former LIKE.
std::vector<ListRow> FormerSearch(const std::string& path, const SearchRequest& search) {
    sqlite3* db = nullptr;
    // The read-only connection sees only what bank_ has committed, which is why changes are
    // committed before the former rows are read.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_create_function_v2(db, kGbkLikeFunction, 2, SQLITE_UTF8, nullptr, FormerGbkLike,
                               nullptr, nullptr, nullptr);
    const SqlCondition condition = BuildSearchCondition(search);
    // The order matches the order the page rows are compared in: number descending, then rowid for
    // rows that share a number.
    const std::string sql = "select number, title, type, rowid from [t_question] " + condition.sql +
                            " order by number desc, rowid";
    sqlite3_stmt* raw = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr), SQLITE_OK) << sql;
    std::vector<ListRow> rows;
    {
        // The inner block ends the statement before sqlite3_close_v2 closes the connection under
        // it.
        BankStatement statement(raw);
        EXPECT_TRUE(statement.Bind(condition.params));
        while (statement.Step()) {
            // Columns are read in the order they are selected: number, title, type and rowid.
            rows.push_back({statement.Text(0), statement.Text(1), statement.Int(2), statement.Int(3)});
        }
        EXPECT_FALSE(statement.Failed());
    }
    sqlite3_close_v2(db);
    return rows;
}

TEST_F(SameResultsTest, ContentSearchFindsTheRowsTheCharacterMatchFindsInTheSameOrder) {
    const SearchRequest searches[] = {
        {kSearchByContent, gbk("光合作用")},
        {kSearchByContent, "chlorophyll"},
        {kSearchByContent, "CHLOROPHYLL"},
        {kSearchByContent, "cHlOrOpHyLl"},
        {kSearchByContent, "A"},            // only inside double-byte characters and words
        {kSearchByContent, kTrailLowerA},   // folds like kTrailA but is another character
        {kSearchByContent, kTrailA},
        {kSearchByContent, "fr%t"},
        {kSearchByContent, "fr_it"},
        {kSearchByContent, "50%"},
        {kSearchByContent, gbk("苹_")},
        {kSearchByContent, gbk("苹果 fruit")},
        {kSearchByContent, gbk("苹果，香蕉")},
        {kSearchByContent, "base64"},       // inside the pictures
        {kSearchByContent, "fruit", "*", false, 2},
        {kSearchByContent, gbk("<P>苹果</P>"), "*", true},
        {kSearchEverywhere, "fruit"},
        {kSearchEverywhere, "2401_07"},
        {kSearchByTitle, gbk("光合")},
        {kSearchByNumberRange, "2401_03", "2401_09"},
        {kSearchByTitle, "*"},
        {kSearchByTitle, "*", "*", false, 1},
        {kSearchByContent, "nowhere"},
    };
    for (const SearchRequest& search : searches) {
        // A page size of "-1" with offset 0 is compared against the full former list, so it must
        // give every matching row on one page. Searches that match nothing still report kRows.
        const PageResult page = QueryPage(bank_, search, "-1", 0);
        ASSERT_EQ(page.status, PageStatus::kRows);
        EXPECT_EQ(page.rows, FormerSearch(bank_.BankPath(), search)) << search.begin;
    }
}

TEST_F(SameResultsTest, PagingKeepsTheSearchUntilTheBankOrTheSearchChanges) {
    // In the reference rows, "fruit" in either case occurs in 2401_09, 2401_11, 2401_12 and
    // 2401_15. "fr_it" in 2401_05 is literal text and does not match. That makes four rows, as
    // asserted below.
    const SearchRequest fruit{kSearchByContent, "fruit"};
    KeptSearch kept;
    auto page = [&](const SearchRequest& search, int64_t offset) {
        // Every page goes through the same KeptSearch, so repeated pages of an unchanged search
        // can reuse its rows.
        return QueryPage(bank_, search, "2", offset, &kept).rows;
    };
    const std::vector<ListRow> all = FormerSearch(bank_.BankPath(), fruit);
    ASSERT_EQ(all.size(), 4u);
    // With pages of two, offsets 0 and 2 give two rows each, and offset 4 gives none.
    EXPECT_EQ(page(fruit, 0), (std::vector<ListRow>{all[0], all[1]}));
    EXPECT_EQ(page(fruit, 2), (std::vector<ListRow>{all[2], all[3]}));
    EXPECT_EQ(page(fruit, 4), std::vector<ListRow>{});
    // The same search with page size "-1" from offset 1 gives the last three rows. After these
    // four calls only one search has been made.
    EXPECT_EQ(QueryPage(bank_, fruit, "-1", 1, &kept).rows,
              (std::vector<ListRow>{all[1], all[2], all[3]}));
    EXPECT_EQ(kept.searches(), 1);

    // Every way the bank's rows can change makes the next page search again.
    struct Change {
        const char* what;
        std::function<void()> make;
        // This counts searches the change makes itself before the checked pages. A rolled-back
        // change pages once inside it.
        int64_t searches_inside = 0;
    };
    // The delete of 2401_09 is searched while it is still uncommitted, and then undone. If the
    // kept result were reused after the rollback, it would still be missing that row.
    auto rolled_back = [&](const std::function<void()>& rollback) {
        // rollback is captured by copy, because the function passed in is a temporary that is gone
        // by the time make() runs.
        return [&, rollback] {
            bank_.Commit();
            bank_.Begin();
            bank_.Execute("DELETE FROM t_question WHERE number = '2401_09'");
            page(fruit, 0);
            rollback();
            bank_.Begin();
        };
    };
    const Change changes[] = {
        {"a row added",
         [&] {
             // The new row's number, 2401_99, sorts first in descending order, so the first page
             // changes.
             bank_.Execute("INSERT INTO t_question (number, content, type) VALUES ('2401_99', "
                           "CAST('fruit' AS BLOB), 1)");
             bank_.Commit();
             bank_.Begin();
         }},
        {"a row deleted",
         [&] {
             bank_.Execute("DELETE FROM t_question WHERE number = '2401_99'");
             bank_.Commit();
             bank_.Begin();
         }},
        {"a change rolled back", rolled_back([&] { bank_.Rollback(); }), 1},
        {"a change rolled back by a statement",
         rolled_back([&] { ASSERT_TRUE(bank_.Execute(" rollback")); }), 1},
        {"the bank vacuumed",
         [&] {
             bank_.Commit();
             bank_.Execute("VACUUM");
             bank_.Begin();
         }},
        {"another program's write",
         [&] {
             bank_.Commit();
             QuestionBank other;
             ASSERT_TRUE(other.Open(bank_.BankPath()));
             // Renumbering 2401_15 to 2401_00 moves it from first to last place without changing
             // how many rows match.
             other.Execute("UPDATE t_question SET number = '2401_00' WHERE number = '2401_15'");
             other.Close();
             bank_.Begin();
         }},
        {"the bank opened again", [&] { ASSERT_TRUE(bank_.Open(bank_.BankPath())); }},
    };
    for (const Change& change : changes) {
        const int64_t before = kept.searches();
        // The change runs first so that the former rows are read from the bank as it is
        // afterwards.
        change.make();
        const std::vector<ListRow> now = FormerSearch(bank_.BankPath(), fruit);
        ASSERT_GE(now.size(), 2u);
        EXPECT_EQ(page(fruit, 0), (std::vector<ListRow>{now[0], now[1]})) << change.what;
        EXPECT_GT(kept.searches(), before) << change.what;
        page(fruit, 2);
        // Exactly one new search is made after the change, and the second page reuses it. For a
        // rolled-back change the count is before plus 2: the page inside the change, then the one
        // after it.
        EXPECT_EQ(kept.searches(), before + 1 + change.searches_inside) << change.what;
    }

    // Another search, or the same search text with another option, searches.
    const int64_t before = kept.searches();
    // The same text with other option fields counts as a different search, and going back to plain
    // "fruit" searches again. That makes two searches.
    page({kSearchByContent, "fruit", "*", false, 2}, 0);
    page(fruit, 0);
    EXPECT_EQ(kept.searches(), before + 2);
}

// The paging buttons go by the rows of the whole table: counted once while
// the bank stays as it is, again after any change, also another program's.
TEST_F(SameResultsTest, PagingCountsTheTableOnceUntilTheBankChanges) {
    KeptSearch kept;
    auto counted = [&] { return bank_.RowCount().value_or(-1); };
    const int64_t rows = counted();
    // The first TableRows call counts the table. That count must equal RowCount's.
    EXPECT_EQ(kept.TableRows(bank_), rows);
    // A page of the search through the same KeptSearch must not count the table again, so the
    // count stays at one.
    QueryPage(bank_, {kSearchByContent, "fruit"}, "2", 2, &kept);
    EXPECT_EQ(kept.TableRows(bank_), rows);
    EXPECT_EQ(kept.counts(), 1);

    bank_.Execute("INSERT INTO t_question (number, content, type) VALUES ('2401_98', CAST('x' AS BLOB), 1)");
    // The committed insert changes the bank, so the next TableRows call counts again and gets one
    // more row.
    bank_.Commit();
    bank_.Begin();
    EXPECT_EQ(kept.TableRows(bank_), rows + 1);
    EXPECT_EQ(kept.counts(), 2);

    // bank_'s transaction is ended before the other connection writes, and Begin afterwards opens
    // a new one.
    bank_.Commit();
    QuestionBank other;
    ASSERT_TRUE(other.Open(bank_.BankPath()));
    other.Execute("DELETE FROM t_question WHERE number = '2401_98'");
    other.Close();
    bank_.Begin();
    EXPECT_EQ(kept.TableRows(bank_), rows);
    // Two calls after the other program's delete count only once, which brings the total to three
    // counts.
    EXPECT_EQ(kept.TableRows(bank_), rows);
    EXPECT_EQ(kept.counts(), 3);
}

// Statistics -------------------------------------------------------------------

TEST_F(SameResultsTest, StatisticsCountWhatOneCountPerTypeCounts) {
    TypeCounts former;
    // This is the former form: one count query per question type, with the total summed from them.
    for (size_t i = 0; i < kQuestionTypes.size(); ++i) {
        auto count = bank_.Prepare("select count(*) as a1 from t_question where type = ?",
                                   {int64_t{kQuestionTypes[i]}});
        ASSERT_TRUE(count && count->Step());
        former.counts[i] = count->Int(0);
        former.total += former.counts[i];
    }
    // Of the sixteen reference rows, the four without a question type drop out, leaving twelve: 4
    // + 2 + 2 + 2 + 2.
    const std::optional<TypeCounts> counts = CountQuestionsByType(bank_);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->counts, former.counts);
    EXPECT_EQ(counts->total, former.total);
    // Types 4, NULL, "abc" and 1.5 are no question type; "5" stored as 5 is.
    EXPECT_EQ(counts->counts, (std::array<int64_t, 5>{4, 2, 2, 2, 2}));
}

// Export ----------------------------------------------------------------------

using RecordFields =
    std::tuple<std::string, int32_t, int32_t, std::string, std::string, double, std::string,
               std::string>;

RecordFields Fields(const ExportedRecord& r) {
    // The fields go into a tuple, so records compare and sort field by field, starting with the
    // number.
    return {r.number, r.type, r.keycount, r.key, r.title, r.value, r.content, r.other1};
}

std::vector<RecordFields> LibraryFields(const std::string& path) {
    // The library is read with the built-in password, the same one the exports use.
    const auto records = testing::ReadLibrary(path, store::BuiltInPassword());
    EXPECT_TRUE(records.has_value()) << path;
    std::vector<RecordFields> fields;
    // A library that cannot be read gives an empty list, after the failed expectation above.
    for (const ExportedRecord& r : records.value_or(std::vector<ExportedRecord>{})) {
        fields.push_back(Fields(r));
    }
    return fields;
}

// The former export into a new library: the scope's query run once through,
// a record written for each row as the query gives it.
std::vector<RecordFields> FormerExport(QuestionBank& bank, const std::string& path,
                                       const ExportRequest& request, const std::string& sql,
                                       const std::vector<BankValue>& params) {
    // Creating, closing and opening the new library leaves it open for WriteExportedRecord, which
    // is passed only the field values of each row.
    EXPECT_TRUE(store::CreateExamLibrary(path, store::BuiltInPassword()));
    store::CloseDatabase(path);
    EXPECT_TRUE(store::OpenDatabase(path, store::BuiltInPassword()));
    auto rows = bank.Prepare(sql, params);
    EXPECT_TRUE(rows.has_value()) << sql;
    while (rows && rows->Step()) EXPECT_TRUE(WriteExportedRecord(ExportFieldValues(*rows, request)));
    // The library is closed before it is read back.
    store::CloseDatabase(path);
    return LibraryFields(path);
}

class ExportSameResultsTest : public SameResultsTest {
protected:
    std::vector<RecordFields> Export(const ExportRequest& request, const std::string& name) {
        const std::string target = folder_.Path(name);
        // The scripted dialog answers the export's file choice with `target`, so the export writes
        // there.
        dialogs_.QueueFile(target);
        EXPECT_EQ(StartExport(bank_, dialogs_, request, folder_.path(),
                              store::BuiltInPassword(), progress_)
                      .outcome,
                  ExportOutcome::kExported);
        return LibraryFields(target);
    }

    store::ScriptedDialogs dialogs_;
    ExportProgress progress_;
};

TEST_F(ExportSameResultsTest, SearchAndAllScopesWriteTheQuerysRowsInItsOrder) {
    for (const bool distinct : {false, true}) {
        ExportRequest request;
        request.remove_duplicates = distinct;
        // Both forms get the same scaled score rule, so each record's value must come out the same
        // either way.
        request.score_rule = ScoreRule::kScaled;
        request.score_factor = "0.5";
        const std::string select = distinct ? "select distinct * from " : "select * from ";

        request.scope = ExportScope::kAll;
        // File names carry the distinct flag, and below the search index too, so each export
        // writes a new library.
        EXPECT_EQ(Export(request, "all" + std::to_string(distinct) + ".edb"),
                  FormerExport(bank_, folder_.Path("former all" + std::to_string(distinct) + ".edb"),
                               request, select + "[t_question]", {}))
            << distinct;

        request.scope = ExportScope::kSearchResult;
        const SearchRequest searches[] = {{kSearchByContent, gbk("光合作用")},
                                          {kSearchByContent, "fruit"},
                                          {kSearchByTitle, "*", "*", false, 1}};
        for (size_t i = 0; i < std::size(searches); ++i) {
            const SearchRequest& search = searches[i];
            request.search = search;
            const SqlCondition condition = BuildSearchCondition(search);
            const std::string name = std::to_string(i) + std::to_string(distinct) + ".edb";
            EXPECT_EQ(Export(request, "search " + name),
                      FormerExport(bank_, folder_.Path("former search " + name), request,
                                   select + "t_question " + condition.sql, condition.params))
                << distinct << " " << search.begin;
        }
    }
}

TEST_F(ExportSameResultsTest, RandomScopeWritesEachTypesRowsOnceInTypeOrder) {
    for (const bool distinct : {false, true}) {
        ExportRequest request;
        request.scope = ExportScope::kRandom;
        request.remove_duplicates = distinct;
        // "-1" takes every row of a type. A count of 10 is more than any type has here (at most
        // four rows), so every type's rows are expected in full.
        request.random_counts = {"-1", "10", "-1", "-1", "-1"};
        const std::vector<RecordFields> exported =
            Export(request, "random" + std::to_string(distinct) + ".edb");

        // The former queries without the random order: the same rows per
        // type, in type order, each type's rows in any order.
        std::vector<RecordFields> expected;
        size_t begin = 0;
        for (int type : kQuestionTypes) {
            const std::vector<RecordFields> former = FormerExport(
                bank_, folder_.Path("former " + std::to_string(type) + std::to_string(distinct) + ".edb"),
                request,
                std::string(distinct ? "select distinct * " : "select * ") +
                    "from t_question where type = ?",
                {type});
            ASSERT_LE(begin + former.size(), exported.size());
            // The next former.size() records of the export are this type's slice. begin moves past
            // it after each type.
            std::vector<RecordFields> got(exported.begin() + static_cast<std::ptrdiff_t>(begin),
                                          exported.begin() + static_cast<std::ptrdiff_t>(begin + former.size()));
            std::vector<RecordFields> want = former;
            // Both slices are sorted because the export picks rows in random order within a type.
            // Only the set of rows and the order of the types are checked.
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got, want) << "type " << type << " distinct " << distinct;
            begin += former.size();
        }
        // No records come after the last type's slice.
        EXPECT_EQ(begin, exported.size());
    }

    // A count below the type's rows takes that many different rows.
    ExportRequest request;
    request.scope = ExportScope::kRandom;
    request.remove_duplicates = true;
    // Only the first type is asked for, with three rows. The counts test shows that type has four.
    request.random_counts = {"3", "0", "0", "0", "0"};
    std::vector<RecordFields> three = Export(request, "three.edb");
    ASSERT_EQ(three.size(), 3u);
    std::sort(three.begin(), three.end());
    // After sorting, std::unique leaves the end unchanged only if no record appears twice.
    EXPECT_EQ(std::unique(three.begin(), three.end()), three.end());
}

// The rows of the bank at `path`, every column, in table order.
std::vector<std::vector<BankValue>> BankRows(const std::string& path) {
    // A separate QuestionBank opened on the target reads what the export or the copy left there.
    QuestionBank bank;
    EXPECT_TRUE(bank.Open(path)) << path;
    std::vector<std::vector<BankValue>> rows;
    auto all = bank.Prepare("select * from t_question order by rowid");
    while (all && all->Step()) {
        std::vector<BankValue> row;
        // Every column is read, so copies are compared on all of them and not just the exported
        // fields.
        for (int i = 0; i < all->ColumnCount(); ++i) row.push_back(all->Value(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

class BankExportSameResultsTest : public ExportSameResultsTest {
protected:
    std::string NewBank(const std::string& name) {
        const std::string path = folder_.Path(name);
        // Each target starts from the bank template and is then filled by the export or by the
        // former copy.
        EXPECT_TRUE(WriteBankTemplate(path));
        return path;
    }

    std::vector<std::vector<BankValue>> ExportToBank(const ExportRequest& request,
                                                     const std::string& name) {
        const std::string target = NewBank(name);
        dialogs_.QueueFile(target);
        EXPECT_EQ(StartExport(bank_, dialogs_, request, folder_.path(),
                              store::BuiltInPassword(), progress_)
                      .outcome,
                  ExportOutcome::kExported);
        return BankRows(target);
    }

    // The former copy: one "insert ... select" per statement of the scope.
    std::vector<std::vector<BankValue>> FormerCopy(const std::vector<SqlCondition>& statements,
                                                   const std::string& name) {
        const std::string target = NewBank(name);
        // The statements name new_db, the schema the target is attached as. WithAttachedBank must
        // report kCommitted.
        EXPECT_EQ(bank_.WithAttachedBank(target,
                                         [&] {
                                             for (const SqlCondition& s : statements) {
                                                 EXPECT_TRUE(bank_.Execute(
                                                     "insert into new_db.t_question  " + s.sql,
                                                     s.params));
                                             }
                                             return true;
                                         }),
                  QuestionBank::CopyResult::kCommitted);
        // A transaction is opened again, as the tests work inside one.
        bank_.Begin();
        return BankRows(target);
    }
};

TEST_F(BankExportSameResultsTest, SearchAllAndTickedScopesCopyTheFormerStatementsRowsInTheirOrder) {
    // Every row of three numbers (some have several), one of them ticked
    // twice, and a row no longer in the bank.
    std::vector<BankRowRef> ticked;
    // The rows of 2401_07 (two), 2401_05 (two) and 2401_01 (one) give five ticked rows, in rowid
    // order within each number.
    for (const char* number : {"2401_07", "2401_05", "2401_01"}) {
        auto rows = bank_.Prepare("select rowid from t_question where number = ? order by rowid",
                                  {std::string(number)});
        while (rows && rows->Step()) ticked.push_back({rows->Int(0), number});
    }
    ASSERT_GT(ticked.size(), 3u);
    // The added rowid 999999 with number "gone" matches no row, and the first ticked row is
    // repeated. That makes seven entries.
    ticked.push_back({999999, "gone"});
    ticked.push_back(ticked.front());
    for (const bool distinct : {false, true}) {
        const std::string select = distinct ? "select distinct * from t_question" : "select * from t_question";
        const std::string suffix = std::to_string(distinct) + ".tk";
        ExportRequest request;
        request.to_bank = true;
        request.remove_duplicates = distinct;

        request.scope = ExportScope::kAll;
        EXPECT_EQ(ExportToBank(request, "all" + suffix), FormerCopy({{select, {}}}, "former all" + suffix))
            << distinct;

        request.scope = ExportScope::kSearchResult;
        request.search = {kSearchByContent, "fruit"};
        const SqlCondition condition = BuildSearchCondition(request.search);
        EXPECT_EQ(ExportToBank(request, "search" + suffix),
                  FormerCopy({{select + " " + condition.sql, condition.params}}, "former search" + suffix))
            << distinct;

        // Each ticked row copies its own row, and no other row of its
        // number; a row ticked twice is copied twice.
        request.scope = ExportScope::kChecked;
        request.checked_rows = ticked;
        std::vector<SqlCondition> per_row;
        for (const BankRowRef& row : ticked) {
            // The statement for a ticked row needs both its rowid and its number. A rowid whose
            // number differs therefore copies nothing.
            per_row.push_back({select + " where rowid = ? and number = ?", {row.rowid, row.number}});
        }
        const auto copied = ExportToBank(request, "ticked" + suffix);
        EXPECT_EQ(copied, FormerCopy(per_row, "former ticked" + suffix)) << distinct;
        // Seven ticked entries give six rows: the gone row copies none, and the repeated row is
        // copied twice.
        EXPECT_EQ(copied.size(), ticked.size() - 1);
    }
}

TEST_F(BankExportSameResultsTest, RandomScopeCopiesEachTypesRowsOnceInTypeOrder) {
    for (const bool distinct : {false, true}) {
        ExportRequest request;
        request.to_bank = true;
        request.scope = ExportScope::kRandom;
        request.remove_duplicates = distinct;
        // As in the library export, "-1" and 10 both take every row of a type, so each type's
        // slice must hold all its rows.
        request.random_counts = {"-1", "10", "-1", "-1", "-1"};
        const auto copied = ExportToBank(request, "random" + std::to_string(distinct) + ".tk");
        size_t begin = 0;
        for (int type : kQuestionTypes) {
            const std::string select = distinct ? "select distinct * " : "select * ";
            auto want = FormerCopy({{select + "from t_question where type = ?", {type}}},
                                   "former " + std::to_string(type) + std::to_string(distinct) + ".tk");
            ASSERT_LE(begin + want.size(), copied.size());
            std::vector<std::vector<BankValue>> got(copied.begin() + static_cast<std::ptrdiff_t>(begin),
                                                    copied.begin() + static_cast<std::ptrdiff_t>(begin + want.size()));
            // Any fixed order serves here, because both slices are sorted with it. It compares the
            // bytes of the first two columns joined together.
            auto order = [](const std::vector<BankValue>& a, const std::vector<BankValue>& b) {
                return a[0].bytes() + a[1].bytes() < b[0].bytes() + b[1].bytes();
            };
            std::sort(got.begin(), got.end(), order);
            std::sort(want.begin(), want.end(), order);
            EXPECT_EQ(got, want) << "type " << type << " distinct " << distinct;
            begin += want.size();
        }
        EXPECT_EQ(begin, copied.size());
    }
}

// Records the progress runs of an export.
class RunsProgress : public ExportProgress {
public:
    // Each Restart opens a new run with its maximum and nothing done. Each Advance adds one to the
    // latest run.
    void Restart(int64_t maximum) override { runs.push_back({maximum, 0}); }
    void Advance() override {
        // An Advance before any Restart fails the test.
        ASSERT_FALSE(runs.empty());
        ++runs.back().second;
    }
    std::vector<std::pair<int64_t, int64_t>> runs;  // maximum, records done
};

TEST_F(SameResultsTest, RandomExportProgressStartsAgainForEachTypeAndReachesItsEnd) {
    ExportRequest request;
    request.scope = ExportScope::kRandom;
    // With the type counts 4, 2, 2, 2, 2, the runs are as follows. Asking for 2 gives 2. Asking
    // for 1 gives 1. Asking for 0 still starts a run of 0. "-1" takes all 2. Asking for 5 is
    // capped at the 2 rows there are.
    request.random_counts = {"2", "1", "0", "-1", "5"};
    store::ScriptedDialogs dialogs;
    dialogs.QueueFile(folder_.Path("runs.edb"));
    RunsProgress progress;
    ASSERT_EQ(StartExport(bank_, dialogs, request, folder_.path(),
                          store::BuiltInPassword(), progress)
                  .outcome,
              ExportOutcome::kExported);
    // Each run's maximum must equal the records done in it, so every type's progress reaches its
    // end.
    EXPECT_EQ(progress.runs, (std::vector<std::pair<int64_t, int64_t>>{
                                 {2, 2}, {1, 1}, {0, 0}, {2, 2}, {2, 2}}));
}

}  // namespace
}  // namespace qbforge
