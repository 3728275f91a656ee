#include "ui/question_page.h"

#include <QWidget>

#include "platform/program_page.h"

namespace examdesk {

QuestionPage::QuestionPage(platform::BrowserControl* browser, QWidget* notice_parent, QTimer* load_limit)
    : QObject(notice_parent),
      page_(new platform::ProgramPage(browser, notice_parent, load_limit,
                                      {QString::fromUtf8(kQuestionLoadingNotice),
                                       QString::fromUtf8(kQuestionCannotShow)})) {
    // Every question in a page of its own: nothing the last one kept
    // (storage, the window's name) comes along.
    page_->SetEmptyStoragePerPage(true);
    connect(page_, &platform::ProgramPage::Shown, this, &QuestionPage::Shown);
    connect(page_, &platform::ProgramPage::ScriptsTurnedOff, this,
            [this] { emit Told(QString::fromUtf8(kQuestionScriptsOff)); });
    connect(page_, &platform::ProgramPage::ShowingAgain, this,
            [this] { emit Told(QString::fromUtf8(kQuestionShowingAgain)); });
    // The notice over the view says it then.
    connect(page_, &platform::ProgramPage::CannotShow, this, [this] { emit Told({}); });
}

// A fresh document per question: the page writes it from the program's
// own script world, as the page writer does.
void QuestionPage::Show(const std::string& html) {
    emit Told({});
    page_->Show(QString(), html);
}

bool QuestionPage::shown() const { return page_->shown(); }

bool QuestionPage::cannot_show() const { return page_->cannot_show(); }

QLabel* QuestionPage::notice() const { return page_->notice(); }

}  // namespace examdesk
