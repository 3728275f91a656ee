#include "ui/question_page.h"

#include <QLabel>

#include "page/page_writer.h"
#include "platform/browser_control.h"

namespace examdesk {
namespace {

constexpr const char* kLoadingNotice = "本题正在载入，请稍候……";

// In the program's script world: the page's script can neither read nor set
// it, and a new document starts without it.
QString MarkScript(int serial) { return QString("window.questionPageSerial = %1; true").arg(serial); }
QString ConfirmScript(int serial) { return QString("window.questionPageSerial === %1").arg(serial); }

}  // namespace

QuestionPage::QuestionPage(platform::BrowserControl* browser, QWidget* notice_parent)
    : QObject(browser), browser_(browser) {
    notice_ = new QLabel(QString::fromUtf8(kLoadingNotice), notice_parent);
    notice_->setObjectName("标签_载入");
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setAutoFillBackground(true);
    QPalette white = notice_->palette();
    white.setColor(QPalette::Window, Qt::white);
    notice_->setPalette(white);
    notice_->hide();
    connect(browser_, &platform::BrowserControl::loadFinished, this, &QuestionPage::OnLoadFinished);
}

void QuestionPage::FitNotice() { notice_->setGeometry(browser_->geometry()); }

void QuestionPage::Show(const std::string& html) {
    html_ = html;
    ++serial_;
    shown_ = false;
    if (awaiting_document_) {
        // The new document asked for before is still on its way: it takes
        // this page when it comes.
        SetNoticeVisible(true);
        return;
    }
    // Every question in a page of its own: nothing the last one kept
    // (storage, the window's name) or left running comes along.
    browser_->StartWithEmptyStorage();
    // The new document is asked for, and takes the page when it comes.
    if (browser_->Navigate("about:blank", platform::BrowserControl::kScriptTimeoutMs)) {
        Write();
        return;
    }
    awaiting_document_ = true;
    SetNoticeVisible(true);
}

void QuestionPage::OnLoadFinished(bool ok) {
    if (!awaiting_document_ || !ok) return;
    awaiting_document_ = false;
    Write();
}

void QuestionPage::Write() {
    const int serial = serial_;
    browser_->PostProgramScript(MarkScript(serial));
    PageWriter writer;
    writer.Attach(browser_);
    if (writer.WritePage(html_)) {
        // The mark went before the page and the question comes after it: a
        // true answer means that this document holds this page.
        bool answered = false;
        const QVariant confirmed = browser_->RunProgramScript(
            ConfirmScript(serial), platform::BrowserControl::kScriptTimeoutMs, &answered);
        if (answered && confirmed.toBool()) {
            OnConfirmed(serial, true);
            return;
        }
    }
    SetNoticeVisible(true);
    browser_->PostProgramScript(ConfirmScript(serial), [this, serial](const QVariant& confirmed) {
        OnConfirmed(serial, confirmed.toBool());
    });
}

void QuestionPage::OnConfirmed(int serial, bool confirmed) {
    if (serial != serial_ || !confirmed || shown_) return;
    shown_ = true;
    SetNoticeVisible(false);
    emit Shown();
}

void QuestionPage::SetNoticeVisible(bool visible) {
    if (visible) {
        FitNotice();
        notice_->raise();
    }
    notice_->setVisible(visible);
}

}  // namespace examdesk
