/*
 * Checks how questions are selected for one type through QuestionSelector::SelectQuestionsOfType
 * under each score mode, and how LoadAndSelectQuestions selects for a whole session. The typed
 * suite runs every case twice. One run uses a MemoryLibrary, the other a real exam library written
 * by MakeExamLibrary and read through ExamLibraryReader, and both must make the same choices.
 * Select first reads the candidates, then runs the selector. The selector removes chosen questions
 * from candidates_, fills selected_, sets count_ to the number chosen and scales values to the
 * total. FakeRandomSource picks the first remaining candidate unless indices are queued.
 */
#include "core/paper_selection.h"

#include <gtest/gtest.h>

#include "core/paper_builder.h"
#include "core/to_text.h"
#include "store/fake_random_source.h"
#include "store/random_source.h"
#include "core/exam_library_reader.h"
#include "tests/core/support/library_maker.h"
#include "tests/core/support/memory_library.h"
#include "store/scratch_folder.h"

namespace examdesk {
namespace {

using testing::MemoryLibrary;
using testing::MemoryRecord;

// The two libraries the selection runs against: one held in memory and a
// real exam library made by the store and read through its commands.
struct InMemory {
    testing::MemoryLibrary library;
    std::string path = "lib.edb";
    std::string password() const { return library.password; }
    QuestionLibrary& Prepared(const std::vector<MemoryRecord>& records) {
        // Replaces the records and hands back the in-memory library itself.
        library.records = records;
        return library;
    }
};

struct OnDisk {
    store::testing::ScratchFolder dir;
    ExamLibraryReader library;
    std::string path = dir / "lib.edb";
    std::string password() const { return "pw"; }
    // Writes the records to a new library file at path under password "pw", fields as given, and
    // returns the reader to open it with.
    QuestionLibrary& Prepared(const std::vector<MemoryRecord>& records) {
        std::vector<testing::LibraryQuestion> questions;
        for (const auto& r : records) {
            questions.push_back({r.number, r.type, r.keycount, r.key, r.value, r.content, r.analysis});
        }
        EXPECT_TRUE(testing::MakeExamLibrary(path, password(), questions));
        return library;
    }
};

// A library of one type whose questions have the given values, and a random
// source that, unscripted, always picks the first remaining candidate.
template <typename Kind>
class Selection : public ::testing::Test {
protected:
    void Fill(const std::vector<float>& values) {
        for (float v : values) {
            MemoryRecord r;
            r.value = v;
            // Records are numbered n1, n2, … in fill order, so a test can tell which record was
            // chosen.
            r.number = "n" + std::to_string(records_.size() + 1);
            records_.push_back(r);
        }
    }
    // Runs the selection of type 1 as LoadAndSelectQuestions would; returns
    // the chosen values.
    std::vector<float> Select(int32_t mode, int32_t count, int32_t total) {
        QuestionLibrary& library = kind_.Prepared(records_);
        CandidateLists lists;
        {
            OpenLibrary open(library, kind_.path, kind_.password());
            EXPECT_TRUE(open.is_open());
            library.ReadCandidates(lists);
        }
        // Only the first list, the one for type 1, is used.
        candidates_ = lists[0];
        selected_.clear();
        count_ = count;
        QuestionSelector selector(library, kind_.path, kind_.password(), random_);
        selector.SelectQuestionsOfType(mode, candidates_, selected_, count_, total);
        EXPECT_FALSE(selector.library_failed());
        std::vector<float> values;
        // Reads at most count_ values, and none when count_ is negative.
        for (int i = 0; i < std::max(count_, 0) && i < static_cast<int>(selected_.size()); ++i) {
            values.push_back(selected_[i].value);
        }
        return values;
    }

    Kind kind_;
    std::vector<MemoryRecord> records_;
    store::FakeRandomSource random_;
    CandidateList candidates_;
    std::vector<PaperQuestion> selected_;
    int32_t count_ = 0;
};

using LibraryKinds = ::testing::Types<InMemory, OnDisk>;
TYPED_TEST_SUITE(Selection, LibraryKinds);

TYPED_TEST(Selection, EqualSharesTakeWhatThereIsUnrounded) {
    this->Fill(std::vector<float>(12, 1.0f));
    std::vector<float> values = this->Select(0, 20, 40);
    EXPECT_EQ(this->count_, 12);
    // Mode 0 with only 12 questions for 20: all 12 are taken, each at an equal, unrounded share of
    // 40/12, which prints as 3.33333.
    EXPECT_EQ(values, std::vector<float>(12, 40.0f / 12.0f));
    EXPECT_EQ(ToText(values[0]), "3.33333");
    EXPECT_TRUE(this->candidates_.empty());
}

TYPED_TEST(Selection, CountMinusOneDrawsUntilTheTotalAndAdjusts) {
    struct Case {
        std::vector<float> library;
        int32_t total;
        std::vector<float> chosen;
    } cases[] = {
        {std::vector<float>(15, 2), 20, std::vector<float>(10, 2)},
        {std::vector<float>(10, 3), 20, {3, 3, 3, 3, 3, 3, 2}},
        {{2, 2, 2}, 20, {6.5f, 6.5f, 7}},  // factor 20/6, halves, the rest to the last
        {{2, 2, 2}, 0, {}},
        {{0, 0}, 5, {}},                   // nothing to scale: no question
    };
    for (const auto& c : cases) {
        this->records_.clear();
        this->Fill(c.library);
        // With count -1, questions are drawn until their values reach the total. Fifteen 2s stop
        // at ten for 20. Ten 3s stop at seven, summing 21, and the last is cut to 2. Three 2s sum
        // to 6, are scaled by 20/6 in halves to 6.5 each, and the last takes the rest, 7.
        EXPECT_EQ(this->Select(0, -1, c.total), c.chosen) << c.total;
        EXPECT_EQ(this->count_, static_cast<int32_t>(c.chosen.size()));
    }
}

TYPED_TEST(Selection, AnUnknownModeIgnoresTheCount) {
    this->Fill(std::vector<float>(15, 2));
    // Mode 2 draws until the total is reached, as count -1 does: ten 2s for 20, although five were
    // asked.
    EXPECT_EQ(this->Select(2, 5, 20), std::vector<float>(10, 2));
    EXPECT_EQ(this->count_, 10);
}

TYPED_TEST(Selection, ProportionalScalesToQuartersWhenTheSmallestIsBelowTheCount) {
    this->Fill({1, 2, 3});
    // Mode 1 scales each value by total over sum: 1, 2, 3 sum to 6, so the factor of 2 gives 2, 4,
    // 6.
    EXPECT_EQ(this->Select(1, 3, 12), (std::vector<float>{2, 4, 6}));
    this->records_.clear();
    // Factor 1.2: quarters give 1.25 and 2.5 where halves would give 1 and 2.5.
    this->Fill({1, 2, 7});
    EXPECT_EQ(this->Select(1, 3, 12), (std::vector<float>{1.25f, 2.5f, 8.25f}));
    this->records_.clear();
    // Values that already sum to the total stay as they are.
    this->Fill({5, 5});
    EXPECT_EQ(this->Select(1, 2, 10), (std::vector<float>{5, 5}));
    this->records_.clear();
    this->Fill({0, 0});
    // All-zero values cannot be scaled, so nothing is chosen and count_ becomes 0.
    EXPECT_EQ(this->Select(1, 2, 10), std::vector<float>{});
    EXPECT_EQ(this->count_, 0);
}

TYPED_TEST(Selection, NearAverageWidensTheToleranceAndAdjustsTheTotal) {
    this->Fill({5, 2, 4, 1, 3, 0, 2.5f, 6, 1, 2, 2, 2});
    for (int j = 1; j <= 12; ++j) this->random_.Queue(j);  // the shuffle keeps the order
    // Average 2: first 1 .. 3, then 0 .. 4; 5 and 6 are never taken. The sum
    // 19.5 is scaled to 20 in halves, the last question takes the rest.
    EXPECT_EQ(this->Select(3, 10, 20), (std::vector<float>{2, 1, 3, 2.5f, 1, 2, 2, 2, 4, 0.5f}));
    EXPECT_EQ(this->count_, 10);
    ASSERT_EQ(this->candidates_.size(), 2u);
    EXPECT_EQ(this->candidates_[0].value, 5);
    EXPECT_EQ(this->candidates_[1].value, 6);
}

TYPED_TEST(Selection, CountsOfZeroAndBelowMinusOneSelectNothing) {
    this->Fill({1, 2, 3, 4});
    for (int32_t mode : {0, 1, 3}) {
        // In every mode, a count of -3 or 0 chooses nothing.
        EXPECT_EQ(this->Select(mode, -3, 10), std::vector<float>{}) << mode;
        EXPECT_EQ(this->Select(mode, 0, 10), std::vector<float>{}) << mode;
        EXPECT_EQ(this->count_, 0);
    }
    this->records_.clear();
    EXPECT_EQ(this->Select(0, 5, 10), std::vector<float>{});  // empty library
    EXPECT_EQ(this->count_, 0);
}

TYPED_TEST(Selection, ChosenQuestionsCarryTheirFieldsWithKeycountAtLeastOne) {
    this->Fill({1, 1});
    // Keycounts of 0 and -4 both come out as 1.
    this->records_[0].keycount = 0;
    this->records_[0].key = "B";
    this->records_[0].analysis = "why";
    this->records_[1].keycount = -4;
    this->random_.Queue(2);  // the second record first
    this->Select(0, 2, 4);
    ASSERT_EQ(this->selected_.size(), 2u);
    EXPECT_EQ(this->selected_[0].number, "n2");
    EXPECT_EQ(this->selected_[0].record_number, 2);
    EXPECT_EQ(this->selected_[1].number, "n1");
    EXPECT_EQ(this->selected_[1].key, "B");
    EXPECT_EQ(this->selected_[1].analysis, "why");
    EXPECT_EQ(this->selected_[0].keycount, 1);
    EXPECT_EQ(this->selected_[1].keycount, 1);
    // Two questions under mode 0 for a total of 4 get an equal share of 2 each.
    EXPECT_EQ(this->selected_[1].value, 2);
}

TEST(LoadAndSelectQuestions, FallsBackToTheBuiltInPasswordAndReportsALibraryThatFails) {
    MemoryLibrary library;
    library.password = "builtin";
    for (int32_t type : {1, 1, 2, 4, 7}) {
        MemoryRecord r;
        r.type = type;
        r.value = 2;
        library.records.push_back(r);
    }
    ExamSession session;
    // The stale password fails, so the built-in one is used. The submitted and sheet_built flags
    // from an earlier paper are cleared.
    session.library_password_in_use = "stale";
    session.submitted = true;
    session.sheet_built = true;
    store::FakeRandomSource random;
    EXPECT_EQ(LoadAndSelectQuestions(session, library, "builtin", random).status,
              PaperLoadStatus::kLoaded);
    EXPECT_EQ(session.library_password_in_use, "builtin");
    EXPECT_FALSE(session.submitted);
    EXPECT_FALSE(session.sheet_built);
    // Each slot's question_count becomes the number actually chosen.
    EXPECT_EQ(session.Slot(kSingleChoice).question_count, 2);
    EXPECT_EQ(session.Slot(kMultipleChoice).question_count, 1);
    EXPECT_EQ(session.Slot(kTrueFalse).question_count, 0);   // none in the library
    EXPECT_EQ(session.Slot(kSubjective).question_count, 0);   // count 0 in the settings
    EXPECT_FALSE(library.is_open);

    ExamSession wrong;
    wrong.library_password_in_use = "stale";
    // Neither the stale password nor the one given opens the library, so the load reports a wrong
    // password.
    EXPECT_EQ(LoadAndSelectQuestions(wrong, library, "other", random).status,
              PaperLoadStatus::kWrongPassword);

    // Opened for the scan, then gone before the fields are read.
    ExamSession lost;
    lost.library_password_in_use = "builtin";
    library.opens_left = 1;
    const PaperLoad load = LoadAndSelectQuestions(lost, library, "builtin", random);
    EXPECT_EQ(load.status, PaperLoadStatus::kLibraryUnreadable);
    // The load reports the failed open's error code and resets the slot's count to 0.
    EXPECT_EQ(load.error_code, store::dberr::kFileNotFound);
    EXPECT_EQ(lost.Slot(kSingleChoice).question_count, 0);
}

}  // namespace
}  // namespace examdesk
