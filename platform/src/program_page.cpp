#include "platform/program_page.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <utility>

#include "platform/browser_control.h"

namespace platform {

ProgramPage::ProgramPage(BrowserControl* browser, QWidget* notice_parent, QTimer* load_limit, Texts texts)
    : QObject(browser), browser_(browser), load_limit_(load_limit), texts_(std::move(texts)) {
    notice_ = new QLabel(notice_parent);
    notice_->setObjectName("标签_网页提示");
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setWordWrap(true);
    notice_->setTextFormat(Qt::PlainText);
    notice_->setAutoFillBackground(true);
    QPalette white = notice_->palette();
    white.setColor(QPalette::Window, Qt::white);
    notice_->setPalette(white);
    notice_->hide();
    browser_->installEventFilter(this);

    load_limit_->setSingleShot(true);
    load_limit_->setInterval(kLoadLimitMs);
    connect(load_limit_, &QTimer::timeout, this, &ProgramPage::OnLoadLimit);
    connect(browser_, &QWebEngineView::loadFinished, this, &ProgramPage::OnLoadFinished);
    left_round_.setSingleShot(true);
    connect(&left_round_, &QTimer::timeout, this, &ProgramPage::OnLeftPageSilent);
    connect(browser_, &BrowserControl::RenderProcessEnded, this, &ProgramPage::OnProcessEnded);
    connect(browser_, &BrowserControl::RenderingEnded, this, &ProgramPage::OnRenderingEnded);
}

ProgramPage::~ProgramPage() = default;

void ProgramPage::LoadAhead(const QString& path) {
    if (stage_ != Stage::kIdle) return;
    fresh_ = false;
    loading_ahead_ = true;
    browser_->StartNavigation(path);
}

void ProgramPage::Show(const QString& path, std::string_view gbk_html) {
    ++serial_;
    path_ = path;
    html_ = browser_->TakePicturesOut(gbk_html);
    scripts_off_ = false;
    crashed_ = false;
    SetScripts(true);
    load_limit_->start(kLoadLimitMs);
    SetNotice(texts_.loading);
    switch (stage_) {
        case Stage::kEnding:
        case Stage::kLeaving:
            // The empty document on its way takes this page when it comes.
            return;
        case Stage::kIdle:
            if (fresh_) {
                Write();
            } else if (loading_ahead_) {
                stage_ = Stage::kLeaving;
            } else {
                Leave();
            }
            return;
        case Stage::kWriting:
        case Stage::kShown:
        case Stage::kGivenUp:
            Leave();
            return;
    }
}

// The page before may never let go (an unload handler that never ends, a
// script that never returns): it is asked a trivial question as it is
// left, in its own process, and that process is ended when it has not
// answered within a round.
void ProgramPage::Leave() {
    stage_ = Stage::kLeaving;
    fresh_ = false;
    loading_ahead_ = false;
    left_process_ = browser_->page()->renderProcessPid();
    left_answered_ = true;
    if (left_process_ > 0) {
        left_answered_ = false;
        const int asked = ++left_serial_;
        // Its listeners go first, where it answers, so that none of them
        // runs while the next page is on its way.
        browser_->PostProgramScript("document.open(); document.close(); true",
                                    [page = QPointer<ProgramPage>(this), asked](const QVariant& answer) {
                                        // The engine gives nothing for a question it drops
                                        // with the document.
                                        if (page && page->left_serial_ == asked && answer.toBool()) {
                                            page->left_answered_ = true;
                                        }
                                    });
        left_round_.start(kAnswerRoundMs);
    }
    // The page left goes with its engine page; its process, when it has not
    // ended by the round's end, is ended as a silent one is.
    if (empty_storage_per_page_) browser_->StartWithEmptyStorage();
    browser_->StartNavigation("about:blank");
}

void ProgramPage::OnLeftPageSilent() {
    if (left_answered_ || left_process_ <= 0) return;
    const qint64 left = std::exchange(left_process_, 0);
    if (left == browser_->page()->renderProcessPid()) {
        // Still the page's process: the next document cannot come in it.
        if (stage_ == Stage::kLeaving) EndHungPage();
        return;
    }
    // The next document went to a new process and left this one running.
    browser_->EndRenderProcess(left);
}

void ProgramPage::EndHungPage() {
    left_round_.stop();
    switch (browser_->EndRenderProcess()) {
        case BrowserControl::ProcessEnd::kEnded:
            stage_ = Stage::kEnding;
            return;
        case BrowserControl::ProcessEnd::kNoProcess:
            Leave();
            return;
        case BrowserControl::ProcessEnd::kInsideProgram:
            GiveUp(false);
            return;
    }
}

void ProgramPage::Write() {
    stage_ = Stage::kWriting;
    fresh_ = false;
    const int serial = serial_;
    const bool sent = browser_->StartDocumentWrite(path_, html_, [page = QPointer<ProgramPage>(this), serial] {
        if (page) page->OnWritten(serial);
    });
    if (!sent) Leave();
}

void ProgramPage::OnWritten(int serial) {
    if (serial != serial_ || stage_ != Stage::kWriting) return;
    stage_ = Stage::kShown;
    load_limit_->stop();
    SetNotice({});
    browser_->Uncover();
    emit Shown();
}

void ProgramPage::OnLoadFinished(bool ok) {
    // The empty document came in a new process before the engine reported
    // the end of the one ended.
    if (stage_ == Stage::kEnding && ok) {
        Write();
        return;
    }
    if (stage_ == Stage::kIdle && loading_ahead_) {
        loading_ahead_ = false;
        fresh_ = ok;
        return;
    }
    if (stage_ != Stage::kLeaving) return;
    if (loading_ahead_) {
        // The page loaded ahead, which the first page was waiting for.
        loading_ahead_ = false;
        if (ok) {
            Write();
        } else {
            Leave();
        }
        return;
    }
    // A load ended before the empty document (the page before, cut short)
    // says nothing about it.
    if (!ok) return;
    Write();
}

// The control has an empty document in place of the one that ended.
void ProgramPage::OnRenderingEnded() {
    switch (stage_) {
        case Stage::kIdle:
            loading_ahead_ = false;
            fresh_ = true;
            return;
        case Stage::kEnding:
        case Stage::kGivenUp:
            return;
        case Stage::kLeaving:
            loading_ahead_ = false;
            Write();
            return;
        case Stage::kWriting:
        case Stage::kShown:
            if (crashed_) {
                GiveUp(false);
                return;
            }
            crashed_ = true;
            load_limit_->start(kLoadLimitMs);
            emit ShowingAgain();
            Write();
            return;
    }
}

void ProgramPage::OnProcessEnded() {
    if (stage_ == Stage::kEnding) {
        Leave();
    } else if (stage_ == Stage::kGivenUp) {
        // A document where the control's next action (a copy, a script of
        // the program's) is answered.
        browser_->StartNavigation("about:blank");
    }
}

void ProgramPage::OnLoadLimit() {
    if (stage_ != Stage::kLeaving && stage_ != Stage::kEnding && stage_ != Stage::kWriting) return;
    if (scripts_off_) {
        GiveUp(true);
        return;
    }
    scripts_off_ = true;
    SetScripts(false);
    emit ScriptsTurnedOff();
    load_limit_->start(kLoadLimitMs);
    if (stage_ != Stage::kEnding) EndHungPage();
}

void ProgramPage::GiveUp(bool end_process) {
    const bool ending = stage_ == Stage::kEnding;
    stage_ = Stage::kGivenUp;
    load_limit_->stop();
    SetNotice(texts_.cannot_show);
    browser_->Uncover(0);
    if (end_process && !ending) browser_->EndRenderProcess();
    emit CannotShow();
}

// The program's own calls run in their own script world, which stays on.
void ProgramPage::SetScripts(bool on) {
    QWebEngineSettings* settings = browser_->page()->settings();
    if (!on) {
        if (!settings->testAttribute(QWebEngineSettings::JavascriptEnabled)) return;
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        scripts_turned_off_ = true;
    } else if (std::exchange(scripts_turned_off_, false)) {
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    }
}

void ProgramPage::SetNotice(const QString& text) {
    notice_text_ = text;
    notice_->setText(text);
    PlaceNotice();
}

void ProgramPage::PlaceNotice() {
    const bool visible = !notice_text_.isEmpty() && browser_->isVisibleTo(browser_->window());
    if (visible) {
        QWidget* parent = notice_->parentWidget();
        const QPoint at = parent != nullptr && parent->isAncestorOf(browser_)
                              ? browser_->mapTo(parent, QPoint(0, 0))
                              : browser_->pos();
        notice_->setGeometry(QRect(at, browser_->size()));
        notice_->raise();
    }
    notice_->setVisible(visible);
}

bool ProgramPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == browser_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                PlaceNotice();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform
