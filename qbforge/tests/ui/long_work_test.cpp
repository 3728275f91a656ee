// The work window's long operations (search, statistics, export, import)
// show the busy pointer while they work, the normal pointer over the boxes
// they ask, and cannot be interrupted by clicks or by closing the window.
#include <QCloseEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTimer>

#include <sqlite3.h>

#include <functional>
#include <string_view>

#include "core/question_types.h"
#include "platform/busy_pointer.h"
#include "platform/wait_pumping.h"
#include "store/whole_file.h"
#include "tests/core/bank_fixture.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

// The pointer that shows now: none, or the shape on top of the override
// stack.
std::optional<Qt::CursorShape> PointerNow() {
    const QCursor* cursor = QApplication::overrideCursor();
    if (cursor == nullptr) return std::nullopt;
    return cursor->shape();
}

// Answers as ScriptedDialogs does, noting the pointer over every box.
class PointerNotingDialogs : public store::ScriptedDialogs {
public:
    int Message(const std::string& text, const std::string& caption, int style,
                int timeout_ms) override {
        pointers.push_back(PointerNow());
        return ScriptedDialogs::Message(text, caption, style, timeout_ms);
    }
    std::optional<std::string> OpenFile(const store::FileDialogRequest& request) override {
        pointers.push_back(PointerNow());
        return ScriptedDialogs::OpenFile(request);
    }
    std::optional<std::string> SaveFile(const store::FileDialogRequest& request) override {
        pointers.push_back(PointerNow());
        return ScriptedDialogs::SaveFile(request);
    }
    std::vector<std::optional<Qt::CursorShape>> pointers;
};

class LongWorkTest : public WorkWindowTest {
protected:
    // Whether the busy pointer showed each time `signal` of `sender` fired
    // while `act` ran.
    template <typename Sender, typename Signal>
    std::vector<bool> BusyWhen(Sender* sender, Signal signal, const std::function<void()>& act) {
        std::vector<bool> busy;
        const QMetaObject::Connection connection =
            QObject::connect(sender, signal, [&busy] { busy.push_back(platform::BusyPointer::Showing()); });
        act();
        QObject::disconnect(connection);
        EXPECT_FALSE(platform::BusyPointer::Showing());
        return busy;
    }

    void OpenSmallBank(const std::string& name) {
        const std::string path = Path(name);
        MakeBankFile(path, {{"260101000000_100001", "a", kSingleChoice, "<P>fruit</P>"},
                            {"260101000000_100002", "b", kFillIn, "<P>fruit</P>"},
                            {"260101000000_100003", "c", kTrueFalse, "<P>apple</P>"}});
        OpenBank(path);
    }
};

TEST_F(LongWorkTest, SearchStatisticsExportAndImportShowTheBusyPointerWhileTheyWork) {
    OpenSmallBank("busy.tk");
    QuestionList& list = *window().lists->list;
    window().search->field->setCurrentIndex(kSearchByContent);
    window().search->begin->setText("fruit");
    const std::vector<bool> searching =
        BusyWhen(list.model(), &QAbstractItemModel::rowsInserted, [&] { window().search->query->click(); });
    EXPECT_EQ(searching, std::vector<bool>(2, true));

    // The shared window may still show this count from an earlier test.
    window().exports->random_counts[0]->clear();
    const std::vector<bool> counting = BusyWhen(window().exports->random_counts[0],
                                                &QLineEdit::textChanged,
                                                [&] { window().search->statistics->click(); });
    EXPECT_EQ(counting, std::vector<bool>{true});

    dialogs_.QueueFile(Path("busy.edb"));
    const std::vector<bool> exporting = BusyWhen(window().lists->progress, &QProgressBar::valueChanged,
                                                 [&] { window().exports->start->click(); });
    ASSERT_FALSE(exporting.empty());
    EXPECT_EQ(exporting, std::vector<bool>(exporting.size(), true));

    dialogs_.QueueFile(Path("busy.edb"));
    const std::vector<bool> importing = BusyWhen(
        list.model(), &QAbstractItemModel::rowsInserted,
        [&] { window().menu_list->Item(ListMenuItem::kImportExamLibrary)->trigger(); });
    EXPECT_EQ(importing, std::vector<bool>(3, true));
    window().search->field->setCurrentIndex(kSearchByTitle);
    window().search->begin->setText("*");
}

TEST_F(LongWorkTest, AnExportIntoABankMovesTheBarARowAtATime) {
    OpenSmallBank("moving.tk");
    window().exports->to_bank->setChecked(true);
    window().exports->all->setChecked(true);
    std::vector<int> values;
    const auto noted = QObject::connect(window().lists->progress, &QProgressBar::valueChanged,
                                        [&values](int value) { values.push_back(value); });
    dialogs_.QueueFile(Path("moving copy.tk"));
    window().exports->start->click();
    QObject::disconnect(noted);
    window().exports->to_bank->setChecked(false);
    // After the pass that finds the rows, one step per copied row.
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(std::vector<int>(values.end() - 4, values.end()), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(dialogs_.MessageTexts().back(), "恭喜你，成功的完成了任务。目标文件是：" + Path("moving copy.tk"));
}

// Whether the busy pointer showed as each whole-table count of a bank
// connection opened meanwhile began.
std::vector<bool>* g_busy_at_count = nullptr;

int NoteBusyAtCount(unsigned /*type*/, void* /*context*/, void* /*statement*/, void* sql) {
    if (std::string_view(static_cast<const char*>(sql)).find("count(*) FROM t_question") !=
        std::string_view::npos) {
        g_busy_at_count->push_back(platform::BusyPointer::Showing());
    }
    return 0;
}

int TraceCounts(sqlite3* db, const char** /*error*/, const sqlite3_api_routines* /*api*/) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, NoteBusyAtCount, nullptr);
    return SQLITE_OK;
}

TEST_F(LongWorkTest, PagingShowsTheBusyPointerBeforeItCountsTheTable) {
    std::vector<bool> busy;
    g_busy_at_count = &busy;
    using Entry = void (*)();
    sqlite3_auto_extension(reinterpret_cast<Entry>(TraceCounts));
    OpenSmallBank("paging.tk");
    window().lists->page_size->setText("1");
    window().lists->next_page->click();
    window().lists->last_page->click();
    sqlite3_cancel_auto_extension(reinterpret_cast<Entry>(TraceCounts));
    OpenSmallBank("paging again.tk");  // a connection that no longer notes
    window().lists->page_size->setText("20");
    g_busy_at_count = nullptr;
    // The second click goes by the count of the first: the bank is as it was.
    EXPECT_EQ(busy, std::vector<bool>{true});
}

TEST_F(LongWorkTest, BoxesOfAnExportAndAnImportShowTheNormalPointer) {
    OpenSmallBank("boxes.tk");
    PointerNotingDialogs dialogs;
    platform::ScopedDialogs scoped(dialogs);
    std::vector<std::optional<Qt::CursorShape>> while_working;
    const QMetaObject::Connection connection = QObject::connect(
        window().lists->progress, &QProgressBar::valueChanged,
        [&while_working] { while_working.push_back(PointerNow()); });
    dialogs.QueueFile(Path("boxes.edb"));
    window().exports->start->click();
    QObject::disconnect(connection);
    ASSERT_FALSE(while_working.empty());
    EXPECT_EQ(while_working.back(), Qt::WaitCursor);

    dialogs.QueueFile(Path("boxes.edb"));
    window().menu_list->Item(ListMenuItem::kImportExamLibrary)->trigger();
    // The target dialog, the success and hint boxes; the import's dialog.
    EXPECT_EQ(dialogs.pointers,
              (std::vector<std::optional<Qt::CursorShape>>(4, Qt::ArrowCursor)));
    EXPECT_EQ(PointerNow(), std::nullopt);
}

// Notes whether the busy pointer shows at every box and file dialog.
class BusyNotingDialogs : public store::ScriptedDialogs {
public:
    int Message(const std::string& text, const std::string& caption, int style,
                int timeout_ms) override {
        busy.push_back(platform::BusyPointer::Showing());
        return ScriptedDialogs::Message(text, caption, style, timeout_ms);
    }
    std::optional<std::string> OpenFile(const store::FileDialogRequest& request) override {
        busy.push_back(platform::BusyPointer::Showing());
        return ScriptedDialogs::OpenFile(request);
    }
    std::vector<bool> busy;
};

// The list menu's commands that change the bank, 优化题库, 修改本题 and
// 删除本题 look through or rewrite the whole table: seconds on a school's bank. The busy pointer shows
// at every box they ask and whenever they let waiting events through (a
// timer queued before the command fires then), never only after them.
TEST_F(LongWorkTest, BankChangesThatLookThroughTheWholeTableShowTheBusyPointer) {
    const std::string other = Path("other.tk");
    MakeBankFile(other, {{"260101000000_200001", "x"}});
    const struct {
        const char* name;
        std::function<void(BusyNotingDialogs&)> run;
    } commands[] = {
        {"delete ticked rows",
         [&](BusyNotingDialogs&) { window().menu_list->Item(ListMenuItem::kDeleteTickedRows)->trigger(); }},
        {"delete the current row",
         [&](BusyNotingDialogs&) { window().menu_list->Item(ListMenuItem::kDeleteCurrentRow)->trigger(); }},
        {"delete the list's duplicates",
         [&](BusyNotingDialogs&) {
             window().menu_list->Item(ListMenuItem::kDeleteListDuplicates)->trigger();
         }},
        {"remove the bank's duplicates",
         [&](BusyNotingDialogs& boxes) {
             boxes.QueueAnswer(store::answer::kYes);
             window().menu_list->Item(ListMenuItem::kRemoveBankDuplicates)->trigger();
         }},
        {"merge another bank",
         [&](BusyNotingDialogs& boxes) {
             boxes.QueueFile(other);
             window().menu_list->Item(ListMenuItem::kMergeOtherBank)->trigger();
         }},
        {"optimise", [&](BusyNotingDialogs&) { window().editor->optimise->click(); }},
        {"modify the loaded question", [&](BusyNotingDialogs&) { window().editor->modify->click(); }},
        {"delete the loaded question",
         [&](BusyNotingDialogs& boxes) {
             boxes.QueueAnswer(store::answer::kYes);
             window().editor->remove->click();
         }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        OpenSmallBank(std::string("changes ") + command.name + ".tk");
        window().search->begin->setText("*");
        window().search->query->click();
        SelectRow(0);  // loading it lets events through on its own
        platform::ProcessPendingMessages();
        BusyNotingDialogs boxes;
        const platform::ScopedDialogs use_boxes(boxes);
        bool timer_busy = false;
        bool timer_fired = false;
        QTimer::singleShot(0, qApp, [&] {
            timer_fired = true;
            timer_busy = platform::BusyPointer::Showing();
        });
        command.run(boxes);
        platform::ProcessPendingMessages();
        ASSERT_TRUE(timer_fired);
        EXPECT_TRUE(timer_busy);
        EXPECT_EQ(boxes.busy, std::vector<bool>(boxes.busy.size(), true));
        EXPECT_FALSE(platform::BusyPointer::Showing());
        dialogs_.Clear();
    }
}

class LongWorkInterruptionTest : public FreshWindowTest {};

TEST_F(LongWorkInterruptionTest, ClicksAndClosingDuringAnExportAreRefused) {
    const std::string bank = folder_.Path("refuse.tk");
    MakeBankFile(bank, {{"260101000000_100001", "a"}, {"260101000000_100002", "b"}});
    dialogs_.QueueFile(bank);
    window_.search->open_bank->click();
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    dialogs_.Clear();

    // While the first record is written, the user clicks the export button
    // again and the window is asked to close.
    bool interrupted = false;
    const QMetaObject::Connection connection = QObject::connect(
        window_.lists->progress, &QProgressBar::valueChanged, [&] {
            if (interrupted) return;
            interrupted = true;
            QPushButton* start = window_.exports->start;
            const QPointF centre = QRectF(start->rect()).center();
            QCoreApplication::postEvent(
                start, new QMouseEvent(QEvent::MouseButtonPress, centre, start->mapToGlobal(centre),
                                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(
                start, new QMouseEvent(QEvent::MouseButtonRelease, centre, start->mapToGlobal(centre),
                                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
            QCoreApplication::postEvent(window_.windowHandle(), new QCloseEvent);
        });
    dialogs_.QueueFile(folder_.Path("refuse.edb"));
    window_.exports->start->click();
    QObject::disconnect(connection);
    platform::ProcessPendingMessages();

    ASSERT_TRUE(interrupted);
    EXPECT_TRUE(window_.isVisible());
    int target_dialogs = 0;
    for (const auto& shown : dialogs_.shown()) {
        target_dialogs += shown.kind == store::ScriptedDialogs::Kind::kSaveFile;
    }
    EXPECT_EQ(target_dialogs, 1);
    EXPECT_TRUE(store::FileExists(folder_.Path("refuse.edb")));
}

}  // namespace
}  // namespace qbforge::testing
