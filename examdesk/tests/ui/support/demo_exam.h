#pragma once
// A running exam over the demo library: the folder seeded, the program
// started (the only library starts by itself), the paper drawn. Texts the
// tests compare are GBK, as the session keeps them.

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/exam_session.h"
#include "demo_library.h"
#include "store/exam_settings_file.h"
#include "store/gbk.h"
#include "store/ini_file.h"
#include "tests/ui/support/exam_fixture.h"
#include "ui/answer_sheet.h"
#include "platform/browser_control.h"
#include "platform/program_page.h"
#include "ui/exam_window.h"
#include "ui/question_window.h"

namespace examdesk::testing {

class DemoExam : public ExamFixture {
protected:
    // Seeds the folder; `settings` (section, key, value; UTF-8) change the
    // demo's settings file before the program starts.
    void SeedDemo(const std::vector<std::vector<std::string>>& settings = {}) {
        std::string error;
        ASSERT_TRUE(demo::SeedDemoFolder(dir_.path(), error)) << error;
        const std::string file = store::ExamSettingsFileName(dir_ / demo::kDemoLibraryName);
        for (const auto& s : settings) {
            ASSERT_TRUE(store::WriteIniString(file, store::gbk(s[0]), store::gbk(s[1]), s[2]));
        }
    }

    // Starts the program and draws the paper; false when it did not come up.
    // The window does not wait for the browser: this waits until the paper
    // is on show.
    bool StartExam() {
        MakeProgram().OpenStartWindow();
        if (!WaitUntil([&] { return program_->exam_window() != nullptr; })) return false;
        window().StartPaper();
        return program_->session().sheet_built && PageShown();
    }

    // Handles events until the exam window's page is on show, in sight.
    bool PageShown() {
        return WaitUntil([&] { return window().program_page()->shown() && !window().browser()->covered(); },
                         60000);
    }

    ExamWindow& window() { return *program_->exam_window(); }

    // Opens 单题 from the sheet's first question; null when it did not open.
    QuestionWindow* OpenQuestionWindow() {
        program_->current_question_index = 1;
        window().findChild<QPushButton*>("按钮_单题呈现")->click();
        return program_->question_window();
    }
    AnswerSheet& sheet() { return window().sheet(); }
    ExamSession& session() { return program_->session(); }

    // The question with SheetIndex `index` and its type.
    std::pair<int32_t, PaperQuestion*> QuestionAt(int index) {
        int n = 0;
        for (TypeSlot& slot : session().types) {
            for (int i = 0; i < slot.LoopCount(); ++i) {
                if (++n == index) return {slot.type, &slot.selected_questions[i]};
            }
        }
        return {0, nullptr};
    }

    // Submits the paper with the submit button, agreeing to both warnings.
    bool SubmitWithTheButton() {
        dialogs_.QueueAnswer(store::answer::kOk);
        dialogs_.QueueAnswer(store::answer::kOk);
        sheet().SubmitButton()->click();
        return session().submitted;
    }

    void Click(int tag) {
        auto* button = qobject_cast<QAbstractButton*>(sheet().ControlByTag(tag));
        ASSERT_NE(button, nullptr) << tag;
        button->click();
    }

    void Type(int tag, const std::string& gbk_text) {
        auto* blank = qobject_cast<QLineEdit*>(sheet().ControlByTag(tag));
        ASSERT_NE(blank, nullptr) << tag;
        blank->setText(QString::fromStdString(store::GbkToUtf8(gbk_text)));
    }

    // Where screenshots for people to look at go: build/artifacts.
    static std::string ArtifactPath(const std::string& name) {
        const char* tmp = std::getenv("EXAM_TEST_TMP");
        std::filesystem::path folder =
            tmp && *tmp ? std::filesystem::path(tmp).parent_path() / "artifacts"
                        : std::filesystem::temp_directory_path() / "examdesk-artifacts";
        std::filesystem::create_directories(folder);
        return (folder / name).string();
    }
};

}  // namespace examdesk::testing
