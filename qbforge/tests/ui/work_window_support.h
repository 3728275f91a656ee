#pragma once
// Shared by the work window's tests. The embedded browser is slow to start,
// so one work window (with its session) serves every test that wants an
// opened bank; each test opens a bank of its own in it. Boxes are answered by
// a ScriptedDialogs installed for the test, files live in a temporary folder.

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/bank_template.h"
#include "platform/browser_control.h"
#include "platform/gbk_qt.h"
#include "platform/installed_dialogs.h"
#include "platform/wait_pumping.h"
#include "store/built_in_password.h"
#include "store/file_bytes.h"
#include "store/gbk.h"
#include "store/scratch_folder.h"
#include "store/scripted_dialogs.h"
#include "ui/work_window.h"

namespace qbforge::testing {

inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// How long the editor waits for its whole content in the tests. A machine
// with every core busy takes many times what a teacher's machine takes over
// a large question, so only the tests about the bound itself meet it.
inline constexpr int kPatientContentTimeoutMs = 300000;

// The one shared window, made at its first use and kept for the whole run.
inline WorkWindow& SharedWorkWindow() {
    static AuthoringSession* session = nullptr;
    static WorkWindow* window = nullptr;
    if (window == nullptr) {
        session = new AuthoringSession;
        session->built_in_password = store::BuiltInPassword();
        window = new WorkWindow(*session);
        window->show();
        platform::ProcessPendingMessages();
    }
    return *window;
}

template <typename Control>
Control* Find(QWidget& window, const char* name) {
    return window.findChild<Control*>(QString::fromUtf8(name));
}

// The boxes of one test, and its folder; the shared window's program folder
// points there while the test runs.
class WorkWindowTest : public ::testing::Test {
protected:
    WorkWindowTest() : scoped_(dialogs_), window_(SharedWorkWindow()) {
        window_.session().program_folder = folder_.path();
        window_.editor->browser->set_content_timeout_ms(kPatientContentTimeoutMs);
        ResetEditorBoxes();
    }

    // The boxes as a new window has them, whatever an earlier test left.
    void ResetEditorBoxes() {
        EditorGroup& e = *window_.editor;
        e.TypeRadio(1)->click();
        e.title->clear();
        e.key->clear();
        e.option_count->setText("4");
        e.value->setText("2");
        e.analysis->clear();
        e.ResetEdited();
    }

    WorkWindow& window() { return window_; }
    std::string Path(const std::string& name) const { return folder_.Path(name); }

    // A new bank from the template, opened through 按钮_打开老题库.
    void OpenNewBank(const std::string& name) {
        const std::string path = Path(name);
        ASSERT_TRUE(WriteBankTemplate(path));
        OpenBank(path);
    }
    void OpenBank(const std::string& path) {
        dialogs_.QueueFile(path);
        window_.search->open_bank->click();
        ASSERT_TRUE(window_.session().bank.IsConnected());
        ASSERT_EQ(window_.session().bank.BankPath(), path);
        dialogs_.Clear();
    }

    // Types `text` into the editor as the user would paste it.
    void TypeContent(const QString& html) {
        window_.question_editor().ReplaceSelection(html);
    }
    void ChooseType(int code) { window_.editor->TypeRadio(code)->click(); }

    // Fills the boxes of a new question and presses 插入新题 (the success box
    // answers itself). The number of the new list row.
    std::string InsertQuestion(int type, const char* title, const char* key, const QString& content) {
        ChooseType(type);
        window_.editor->title->setText(U(title));
        if (type != 3) window_.editor->key->setText(U(key));
        TypeContent(content);
        window_.editor->insert->click();
        return window_.lists->list->RowCount() > 0
                   ? window_.lists->list->CellGbk(0, QuestionList::kNumberColumn)
                   : std::string();
    }

    // The list row holding `number`, -1 when none does.
    int RowOf(const std::string& number) {
        const auto numbers = window_.lists->list->Numbers();
        const auto it = std::find(numbers.begin(), numbers.end(), number);
        return it == numbers.end() ? -1 : static_cast<int>(it - numbers.begin());
    }

    // Makes row `row` current as a click would.
    void SelectRow(int row) {
        QuestionList& list = *window_.lists->list;
        list.setCurrentItem(list.topLevelItem(row));
    }

    QString BodyHtml() {
        return platform::FromGbk(window_.question_editor().ContentForSaving().value_or(""));
    }

    std::vector<std::string> Texts() const { return dialogs_.MessageTexts(); }

    store::ScriptedDialogs dialogs_;
    platform::ScopedDialogs scoped_;
    store::testing::ScratchFolder folder_;
    WorkWindow& window_;
};

// A work window of its own, as the program shows it before any bank is
// opened (slower than the shared one: its browser starts anew).
class FreshWindowTest : public ::testing::Test {
protected:
    FreshWindowTest() : scoped_(dialogs_), window_(session_) {
        session_.program_folder = folder_.path();
        session_.built_in_password = store::BuiltInPassword();
    }

    store::ScriptedDialogs dialogs_;
    platform::ScopedDialogs scoped_;
    store::testing::ScratchFolder folder_;
    AuthoringSession session_;
    WorkWindow window_;
};

}  // namespace qbforge::testing
