#include "platform/browser_control.h"

#include <QBuffer>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QJsonDocument>
#include <QMimeData>
#include <QPointer>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEngineNavigationRequest>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <signal.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "clipboard_wall.h"
#include "page_pictures.h"
#include "platform/busy_pointer.h"
#include "platform/gbk_qt.h"
#include "platform/installed_dialogs.h"
#include "platform/page_context_menu.h"
#include "platform/page_request_filter.h"
#include "platform/script_text_literal.h"
#include "platform/shell_open.h"
#include "platform/stored_html.h"
#include "render_process_end.h"
#include "render_process_watch.h"
#include "safe_markup.h"
#include "walled_page.h"

namespace platform {
namespace {

// The empty page: a file address as its base, so that a picture inserted by
// its path ("/tmp/1a2b.jpg") resolves to the local file and shows.
const QUrl kBlankBase("file:///");

// How long a page's render process may leave the program's question
// unanswered while the program leaves the page: a healthy process answers
// within milliseconds, even while it lays out a large page.
constexpr int kAnswerRoundMs = 500;
// How long the engine may take to notice a render process the control ended.
constexpr int kProcessEndTimeoutMs = 5000;

// The pictures of a new document the engine is still reading and decoding
// (a lazy one out of sight is not coming); the document counts as laid out
// once they are in, so that it is never seen without them. Asked again
// every few milliseconds, for a second at most: a picture that never comes
// does not hold the page back.
constexpr const char* kPicturesComingScript =
    "Array.prototype.filter.call(document.images, function (img) {"
    "  return !img.complete && img.loading !== 'lazy'; }).length";
constexpr int kPicturesAskedEveryMs = 4;
constexpr int kPicturesWaitMs = 1000;

struct PendingAnswer {
    bool done = false;
    QVariant value;
    QEventLoop* loop = nullptr;
};

// Waits for `pending` in a local loop, at most `timeout_ms`. The answer may
// arrive after the wait was given up; it then lands in the shared state only.
// A page whose render process ends answers nothing more: the wait ends then.
void WaitFor(const std::shared_ptr<PendingAnswer>& pending, int timeout_ms, QObject* watched,
             QWebEnginePage* page) {
    if (pending->done || timeout_ms <= 0) return;
    QEventLoop loop;
    pending->loop = &loop;
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    QObject::connect(watched, &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    pending->loop = nullptr;
}

void Answer(const std::shared_ptr<PendingAnswer>& pending, const QVariant& value) {
    pending->value = value;
    pending->done = true;
    if (pending->loop != nullptr) pending->loop->quit();
}

QVariant RunAndWait(QWebEnginePage* page, const QString& script, quint32 world, int timeout_ms,
                    bool* finished) {
    auto pending = std::make_shared<PendingAnswer>();
    page->runJavaScript(script, world, [pending](const QVariant& v) { Answer(pending, v); });
    WaitFor(pending, timeout_ms, page, page);
    if (finished != nullptr) *finished = pending->done;
    return pending->done ? pending->value : QVariant();
}

// A value as a script literal: JSON (text in one pass), so text can never
// end the string early.
QString ScriptLiteral(const QVariant& value) {
    if (!value.isValid()) return "null";
    if (value.typeId() == QMetaType::QString) return ScriptTextLiteral(value.toString());
    const QByteArray json =
        QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

bool IsCommand(const QString& name, const char* command) {
    return name.compare(QLatin1String(command), Qt::CaseInsensitive) == 0;
}

// Shared by the scripts below: whether a range boundary stands at the very
// start (or end) of an element's content.
constexpr const char* kRangeEdgeScript = R"(
  function length(node) {
    return node.nodeType === Node.ELEMENT_NODE ? node.childNodes.length : node.length;
  }
  function atEdge(node, offset, root, end) {
    if (end ? offset !== length(node) : offset !== 0) return false;
    for (var n = node; n !== root; n = n.parentNode) {
      if (!n.parentNode || (end ? n.nextSibling : n.previousSibling)) return false;
    }
    return true;
  }
  function coversAllOf(range, root) {
    return atEdge(range.startContainer, range.startOffset, root, false) &&
           atEdge(range.endContainer, range.endOffset, root, true);
  }
)";

constexpr const char* kPasteHtmlScript = R"((function (html) {
  var body = document.body;
  if (!body) {
    body = document.createElement('body');
    document.documentElement.appendChild(body);
  }
  var selection = window.getSelection();
  var range = document.createRange();
  range.selectNodeContents(body);
  range.collapse(false);
  var blank = body.textContent.trim() === '' && !body.querySelector(
      'img,a,hr,table,iframe,object,embed,video,audio,canvas,svg,input,textarea,select');
  if (blank) {
    // What deleting everything leaves behind (an empty paragraph holding a
    // line break) would otherwise wrap the new content.
    body.innerHTML = '';
  } else if (selection.rangeCount > 0 &&
             body.contains(selection.getRangeAt(0).commonAncestorContainer)) {
    range = selection.getRangeAt(0);
    if (coversAllOf(range, body)) {
      range.selectNodeContents(body);  // everything selected: nothing of it stays
    }
  }
  range.deleteContents();
  // Parsed inside a template: its scripts never run.
  var holder = document.createElement('template');
  holder.innerHTML = html;
  var last = holder.content.lastChild;
  range.insertNode(holder.content);
  if (last) {
    range.setStartAfter(last);
    range.collapse(true);
  }
  selection.removeAllRanges();
  selection.addRange(range);
  return true;
})(%1))";

// Puts the caret at the start (or end) of the body unless the selection is
// already inside it: the editing commands act only on a selection.
constexpr const char* kCaretInBodyScript = R"(
  function caretInBody(atEnd) {
    var body = document.body;
    if (!body) {
      body = document.createElement('body');
      document.documentElement.appendChild(body);
    }
    var selection = window.getSelection();
    if (selection.rangeCount > 0 &&
        body.contains(selection.getRangeAt(0).commonAncestorContainer)) return;
    var range = document.createRange();
    range.selectNodeContents(body);
    range.collapse(!atEnd);
    selection.removeAllRanges();
    selection.addRange(range);
  }
)";

constexpr const char* kInsertHtmlScript = R"((function (html) {
  caretInBody(true);
  return document.execCommand('insertHTML', false, html);
})(%1))";

constexpr const char* kPasteMarkupScript = R"((function (html) {
  var safe = safeMarkup(html);
  if (safe === null) return null;
  caretInBody(true);
  return document.execCommand('insertHTML', false, safe);
})(%1))";

constexpr const char* kCaretAtStartScript = "caretInBody(false); true";

constexpr const char* kCopySelectionScript = R"((function () {
  // The document that has the focus: the page's, or a frame's inside it.
  var doc = document;
  while (doc.activeElement && doc.activeElement.tagName === 'IFRAME') {
    var inner = null;
    try { inner = doc.activeElement.contentDocument; } catch (e) {}
    if (!inner) break;
    doc = inner;
  }
  // Text selected in a focused text field is no part of the document's
  // selection; it is copied as text.
  var field = doc.activeElement;
  if (field && (field.tagName === 'TEXTAREA' || (field.tagName === 'INPUT' && field.type !== 'password')) &&
      typeof field.selectionStart === 'number' && field.selectionEnd > field.selectionStart) {
    return ['', field.value.substring(field.selectionStart, field.selectionEnd)];
  }
  var selection = doc.getSelection();
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return null;
  var holder = doc.createElement('div');
  for (var i = 0; i < selection.rangeCount; ++i) {
    // An element whose whole content is selected is copied with its tag, so
    // that the copy keeps its formatting.
    var range = selection.getRangeAt(i).cloneRange();
    var common = range.commonAncestorContainer;
    while (common !== doc.body && common.parentNode && coversAllOf(range, common)) {
      range.selectNode(common);
      common = range.commonAncestorContainer;
    }
    holder.appendChild(range.cloneContents());
  }
  return [withWholeAddresses(holder).innerHTML, selection.toString()];
})())";

// The whole page, whatever holds the focus or the selection. The body is
// read through the prototype: a named element of the page cannot stand in
// for it. The page's scripts stay behind.
constexpr const char* kCopyDocumentScript = R"((function () {
  var body = Object.getOwnPropertyDescriptor(Document.prototype, 'body').get.call(document);
  if (!body) return null;
  var holder = document.createElement('div');
  body.childNodes.forEach(function (node) { holder.appendChild(node.cloneNode(true)); });
  holder.querySelectorAll('script').forEach(function (script) { script.remove(); });
  return [withWholeAddresses(holder).innerHTML, body.innerText];
})())";

// Whole addresses, so that a copy finds its pictures and links elsewhere.
constexpr const char* kWholeAddressesScript = R"(
  function withWholeAddresses(holder) {
    holder.querySelectorAll('img[src]').forEach(function (img) {
      img.setAttribute('src', img.src);
    });
    holder.querySelectorAll('a[href]').forEach(function (a) {
      a.setAttribute('href', a.href);
    });
    return holder;
  }
)";

}  // namespace

BrowserControl::BrowserControl(QWidget* parent) : QWebEngineView(parent) {
    filter_ = new PageRequestFilter(this);
    pictures_ = std::make_unique<PagePictures>();
    InstallWalledPage();
    context_menu_ = new PageContextMenu(this);
    connect(this, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
        if (url != kBlankBase) blank_ = false;
        // What the view draws from now on is the new document.
        drawings_before_document_ = drawings_;
    });
    connect(this, &QWebEngineView::loadStarted, this, [this] { loading_ = true; });
    // A new document is not editable by itself; edit mode is the control's.
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        loading_ = false;
        loaded_ = ok;
        if (edit_mode_) {
            page()->runJavaScript("document.designMode = 'on'", QWebEngineScript::ApplicationWorld);
        }
    });
}

// The children go before the view itself is gone, the request filter
// before the page that asks it: nothing the page or the view still signals
// on the way reaches a member already deleted.
BrowserControl::~BrowserControl() {
    if (page() != nullptr) page()->disconnect(this);
    disconnect(this);
}

// A profile of the page's own: its request filter sees every request of
// the page and of whatever the page starts, and what the page keeps
// (storage, caches) stays in memory and goes with the page. The page owns
// it, so that the page goes first.
void BrowserControl::InstallWalledPage() {
    auto* profile = new QWebEngineProfile;
    auto* walled = new WalledPage(profile, this);
    profile->setParent(walled);
    walled->SetClipboardActions([this](QWebEnginePage::WebAction action) {
        SendCommand(action == QWebEnginePage::Cut ? kCut : kCopy);
    });
    setPage(walled);
    WallThePage();
    QWebEngineScript paste_guard;
    paste_guard.setSourceCode(PasteAndDropGuardScript());
    paste_guard.setInjectionPoint(QWebEngineScript::DocumentCreation);
    paste_guard.setWorldId(QWebEngineScript::ApplicationWorld);
    paste_guard.setRunsOnSubFrames(false);
    page()->scripts().insert(paste_guard);
    GuardOpenedDocuments();
}

// The old page goes with everything it kept; its render process ends with
// it, whatever it runs.
void BrowserControl::StartWithEmptyStorage() {
    QWebEnginePage* old = page();
    old->disconnect(this);
    // The owner's choice of scripts stays; the control's own (a page shown
    // again without them) went with the page.
    const bool scripts = old->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled) ||
                         !shown_without_scripts_.isEmpty();
    InstallWalledPage();
    page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, scripts);
    shown_without_scripts_ = QUrl();
    foreign_document_ = false;
    loading_ = false;
    loaded_ = false;
    blank_ = false;
    program_address_ = QUrl();
    filter_->SetPageFile(QUrl());
    old->deleteLater();
}

// Opening a document again (document.open) takes every listener with it, the
// guards of the program's world among them. Opened from the program's world
// (the page writer, a document put in place), the document gets them again
// at once, before anything is written into it.
void BrowserControl::GuardOpenedDocuments() {
    QString guards;
    for (const QWebEngineScript& script : page()->scripts().toList()) {
        if (script.injectionPoint() == QWebEngineScript::DocumentCreation &&
            script.worldId() == QWebEngineScript::ApplicationWorld) {
            guards += script.sourceCode() + "\n;\n";
        }
    }
    QWebEngineScript rearm;
    rearm.setName("guards of opened documents");
    rearm.setSourceCode(QString("(function () {"
                                "  var open = Document.prototype.open;"
                                "  function guard() {\n%1\n}"
                                "  Document.prototype.open = function () {"
                                "    var opened = Reflect.apply(open, this, arguments);"
                                "    guard();"
                                "    return opened;"
                                "  };"
                                "})();")
                            .arg(guards));
    rearm.setInjectionPoint(QWebEngineScript::DocumentCreation);
    rearm.setWorldId(QWebEngineScript::ApplicationWorld);
    rearm.setRunsOnSubFrames(false);
    page()->scripts().insert(rearm);
}

// The program's own copy and paste work from here, not from the page, so the
// page's script needs no clipboard. Local pages must load local pictures
// and attachments (the engine refuses every other local file to a page
// without LocalContentCanAccessFileUrls); which files, the filter decides.
void BrowserControl::WallThePage() {
    QWebEngineSettings* walls = page()->profile()->settings();
    walls->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    walls->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    walls->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    walls->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    // A link or a file dropped on the view is no address of the program's.
    walls->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    WallClipboardAgainstTheEngine();
    page()->profile()->setUrlRequestInterceptor(filter_);
    // Only the program types addresses: what it loads is what it asked for.
    // A frame inside the page may go where the filter lets it.
    connect(page(), &QWebEnginePage::navigationRequested, this,
            [this](QWebEngineNavigationRequest& request) {
                if (!request.isMainFrame()) return;
                if (request.navigationType() != QWebEngineNavigationRequest::TypedNavigation) {
                    request.reject();
                    return;
                }
                program_address_ = request.url();
                filter_->SetPageFile(request.url());
                foreign_document_ = false;
                // A page shown again without its scripts has them again
                // when the program shows another.
                if (!shown_without_scripts_.isEmpty() && request.url() != shown_without_scripts_) {
                    page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
                    shown_without_scripts_ = QUrl();
                }
            });
    // The engine makes the "about:" documents (about:blank, about:srcdoc, its
    // error page for them) without asking: a page's script that goes there,
    // in its own frame or from a frame inside it, is not stopped above. The
    // program never shows one (its empty page is a file address), so such a
    // document is the page's doing, and the program's page comes back.
    // Once the engine has finished with it: a load started before then
    // would end with it.
    connect(page(), &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (url.scheme().compare("about", Qt::CaseInsensitive) == 0) foreign_document_ = true;
    });
    connect(page(), &QWebEnginePage::loadFinished, this, [this] {
        if (foreign_document_) QTimer::singleShot(0, this, &BrowserControl::TakeBackTheView);
    });
    // Queued: the engine reports the end from inside its own bookkeeping,
    // and the rebuild waits for the new document. A process the control
    // ended itself is no loss: Navigate goes on with its page.
    connect(page(), &QWebEnginePage::renderProcessTerminated, this, [this] {
        loaded_ = false;
        loading_ = false;
        if (std::exchange(ended_process_, 0) > 0) {
            emit RenderProcessEnded();
            return;
        }
        QTimer::singleShot(0, this, &BrowserControl::Rebuild);
    });
    // A load under way may take a new process before the engine has noticed
    // the end of the one ended: that one is then no longer the page's, and
    // its end is never reported.
    connect(page(), &QWebEnginePage::renderProcessPidChanged, this, [this](qint64 pid) {
        if (ended_process_ > 0 && pid > 0 && pid != ended_process_) {
            ended_process_ = 0;
            emit RenderProcessEnded();
        }
    });
}

// The program's page file is shown again, without the scripts that took
// the view away (they would only do it again). A document the program wrote
// into the empty page has no file to come back from: it is lost as with the
// end of a render process, and the owner shows it again (RenderingEnded).
void BrowserControl::TakeBackTheView() {
    if (!foreign_document_ || !WaitForLoadUnderWay(content_timeout_ms_)) return;
    foreign_document_ = false;
    if (blank_ || !program_address_.isLocalFile() || !QFileInfo(program_address_.toLocalFile()).isFile()) {
        Rebuild();
        return;
    }
    page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    shown_without_scripts_ = program_address_;
    loading_ = true;
    StartLoad(program_address_);
}

void BrowserControl::childEvent(QChildEvent* event) {
    QWebEngineView::childEvent(event);
    if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
    // A view the engine makes anew (after its page process ended) goes
    // under the cover too, and is watched as the one before.
    if (event->child() != cover_ && event->child()->isWidgetType() && event->polished()) {
        WatchDrawing();
    }
    if (covered() && event->child() != cover_ && event->child()->isWidgetType() &&
        (event->added() || event->polished())) {
        cover_->raise();
    }
    // Polished just before it would show; it stays off the screen and
    // answers Cancel as soon as the engine has finished opening it.
    auto* box = qobject_cast<QDialog*>(event->child());
    if (event->polished() && box != nullptr) {
        box->setAttribute(Qt::WA_DontShowOnScreen);
        QMetaObject::invokeMethod(box, &QDialog::reject, Qt::QueuedConnection);
    }
}

// The page never sees the keys: its script has no say in what they copy.
bool BrowserControl::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::Drop:
        case QEvent::ContextMenu:
            emit UserInput();
            break;
        case QEvent::MouseButtonRelease:
            // The middle button pastes the primary selection.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) emit UserInput();
            break;
        default:
            break;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut)) {
            SendCommand(key->matches(QKeySequence::Cut) ? kCut : kCopy);
            return true;
        }
    }
    return QWebEngineView::eventFilter(watched, event);
}

void BrowserControl::resizeEvent(QResizeEvent* event) {
    QWebEngineView::resizeEvent(event);
    if (cover_ != nullptr) cover_->setGeometry(rect());
}

void BrowserControl::Cover() {
    ++cover_serial_;
    uncover_when_drawn_ = false;
    if (cover_ == nullptr) {
        cover_ = new QWidget(this);
        cover_->setObjectName("view_cover");
        cover_->setAutoFillBackground(true);
    }
    WatchDrawing();
    cover_->setGeometry(rect());
    cover_->raise();
    cover_->show();
}

// The engine's view renders the scene of its page whenever the page has
// drawn something new (not when the window only paints it again).
void BrowserControl::WatchDrawing() {
    for (QQuickWidget* view : findChildren<QQuickWidget*>(Qt::FindDirectChildrenOnly)) {
        if (view->quickWindow() != nullptr) {
            connect(view->quickWindow(), &QQuickWindow::afterRendering, this, &BrowserControl::NoteDrawing,
                    Qt::UniqueConnection);
        }
    }
}

// A document whose last drawing already held everything draws nothing
// new, and the cover would wait for a drawing that never comes: the page
// is made to draw once more, so that a drawing after this holds the
// document as it stands. For one drawing, the page's own colour under the
// document turns a shade that no eye tells from it; the document itself,
// which the page's script sees, stays as it is.
void BrowserControl::DrawAgain() {
    // The shade of a call before still waits for its drawing: going back
    // to the colour is a change too.
    if (base_colour_) {
        page()->setBackgroundColor(*std::exchange(base_colour_, std::nullopt));
        return;
    }
    const QColor base = page()->backgroundColor();
    QColor shade = base;
    shade.setBlue(base.blue() ^ 1);
    base_colour_ = base;
    page()->setBackgroundColor(shade);
}

void BrowserControl::NoteDrawing() {
    ++drawings_;
    if (base_colour_) page()->setBackgroundColor(*std::exchange(base_colour_, std::nullopt));
    if (uncover_when_drawn_ && drawings_ != drawings_before_document_) LiftCover();
}

bool BrowserControl::covered() const { return cover_ != nullptr && !cover_->isHidden(); }

// A view that is not on the screen draws nothing to wait for.
void BrowserControl::Uncover(int timeout_ms) {
    if (!covered()) return;
    if (drawings_ != drawings_before_document_ || !isVisible() || timeout_ms <= 0) {
        LiftCover();
        return;
    }
    uncover_when_drawn_ = true;
    QTimer::singleShot(timeout_ms, cover_, [this, serial = cover_serial_] {
        if (serial == cover_serial_ && uncover_when_drawn_) LiftCover();
    });
}

void BrowserControl::LiftCover() {
    uncover_when_drawn_ = false;
    if (!covered()) return;
    cover_->hide();
    emit Uncovered();
}

bool BrowserControl::WaitForLoadUnderWay(int timeout_ms) {
    if (!loading_) return true;
    auto pending = std::make_shared<PendingAnswer>();
    const QMetaObject::Connection loaded = connect(
        this, &QWebEngineView::loadFinished, this, [pending](bool ok) { Answer(pending, ok); });
    WaitFor(pending, timeout_ms, this, page());
    disconnect(loaded);
    return pending->done;
}

bool BrowserControl::ReplaceDocument(const QString& path, const QString& html, int timeout_ms,
                                     const std::function<void()>& meanwhile) {
    QElapsedTimer clock;
    clock.start();
    auto pending = std::make_shared<PendingAnswer>();
    const bool sent = WaitForLoadUnderWay(timeout_ms) &&
                      StartDocumentWrite(path, html, [pending] { Answer(pending, true); });
    if (meanwhile) meanwhile();
    if (!sent) return false;
    WaitFor(pending, static_cast<int>(std::max<qint64>(0, timeout_ms - clock.elapsed())), this, page());
    return true;
}

QString BrowserControl::TakePicturesOut(std::string_view gbk_html) {
    const QString markup = FromGbk(pictures_->TakeOut(gbk_html));
    for (const QString& picture : pictures_->files()) filter_->AllowFile(picture);
    return markup;
}

// Opening the document from the program's world sets its guards again
// (GuardOpenedDocuments); what the page's own world gets in a new document
// is set again too, before the markup (and its script) comes in.
bool BrowserControl::StartDocumentWrite(const QString& path, const QString& html,
                                        std::function<void()> laid_out) {
    if (loading_ || !loaded_) return false;
    if (!path.isEmpty()) {
        const QUrl address = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        program_address_ = address;
        filter_->SetPageFile(address);
        blank_ = false;
    }
    page()->runJavaScript("document.open(); true", QWebEngineScript::ApplicationWorld);
    for (const QWebEngineScript& script : page()->scripts().toList()) {
        if (script.injectionPoint() == QWebEngineScript::DocumentCreation &&
            script.worldId() == QWebEngineScript::MainWorld) {
            page()->runJavaScript(script.sourceCode(), script.worldId());
        }
    }
    // Laid out before the answer: the next picture the view draws holds it.
    auto written = [control = QPointer<BrowserControl>(this), laid_out = std::move(laid_out)] {
        if (!control) return;
        control->drawings_before_document_ = control->drawings_;
        // Queued: the answer also comes while the control is going, when its
        // page must not be asked for.
        QMetaObject::invokeMethod(
            control,
            [control] {
                control->DrawAgain();
                if (control->edit_mode_) {
                    control->page()->runJavaScript("document.designMode = 'on'",
                                                   QWebEngineScript::ApplicationWorld);
                }
            },
            Qt::QueuedConnection);
        if (laid_out) laid_out();
    };
    page()->runJavaScript(
        "document.write(" + ScriptLiteral(html) +
            "); document.close();"
            "document.documentElement ? document.documentElement.offsetHeight : 0;" +
            QString::fromUtf8(kPicturesComingScript),
        QWebEngineScript::ApplicationWorld,
        [control = QPointer<BrowserControl>(this), written = std::move(written)](const QVariant& coming) {
            if (control) control->AfterPictures(coming.toInt(), QDeadlineTimer(kPicturesWaitMs), std::move(written));
        });
    return true;
}

void BrowserControl::AfterPictures(int coming, QDeadlineTimer deadline, std::function<void()> then) {
    if (coming <= 0 || deadline.hasExpired()) {
        then();
        return;
    }
    QTimer::singleShot(kPicturesAskedEveryMs, this, [this, deadline, then = std::move(then)]() mutable {
        page()->runJavaScript(
            kPicturesComingScript, QWebEngineScript::ApplicationWorld,
            [control = QPointer<BrowserControl>(this), deadline, then = std::move(then)](const QVariant& left) {
                if (control) control->AfterPictures(left.toInt(), deadline, then);
            });
    });
}

// Nothing waits for the empty document: the owner hears of the end once it
// is in place (or its load has ended otherwise).
void BrowserControl::Rebuild() {
    auto done = std::make_shared<QMetaObject::Connection>();
    *done = connect(this, &QWebEngineView::loadFinished, this, [this, done] {
        disconnect(*done);
        emit RenderingEnded();
    });
    StartNavigation("about:blank");
}

// The address `target` names, empty for the empty page (which `blank_`
// notes).
QUrl BrowserControl::AddressOf(const QString& target) {
    blank_ = target.compare("about:blank", Qt::CaseInsensitive) == 0;
    if (blank_) return {};
    const QUrl url = ShellTargetUrl(target);
    return url.isLocalFile() ? QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).absoluteFilePath()) : url;
}

void BrowserControl::StartNavigation(const QString& target) {
    if (target.trimmed().isEmpty()) return;
    const QUrl address = AddressOf(target);
    loading_ = true;
    StartLoad(address);
}

bool BrowserControl::Navigate(const QString& target, int timeout_ms) {
    if (target.trimmed().isEmpty()) return false;
    const QUrl address = AddressOf(target);
    QElapsedTimer clock;
    clock.start();
    LoadEnd end = LoadAndWait(address, timeout_ms, true);
    if (end == LoadEnd::kHeldByOldPage) {
        if (!EndRenderProcessAndWait()) return false;
        const int left = static_cast<int>(std::max<qint64>(0, timeout_ms - clock.elapsed()));
        end = LoadAndWait(address, left, false);
    }
    return end == LoadEnd::kLoaded;
}

// An empty address is the empty page.
void BrowserControl::StartLoad(const QUrl& address) {
    if (address.isEmpty()) {
        setHtml(QString(), kBlankBase);
    } else {
        load(address);
    }
}

// With `watch_old_page`, the wait ends early (kHeldByOldPage) when the
// process of the page shown so far stops answering before the new page has
// taken its place. Once it has, the process is the new page's, and its wait
// is the load's.
BrowserControl::LoadEnd BrowserControl::LoadAndWait(const QUrl& address, int timeout_ms,
                                                    bool watch_old_page) {
    auto pending = std::make_shared<PendingAnswer>();
    const QMetaObject::Connection loaded =
        connect(this, &QWebEngineView::loadFinished, this,
                [pending](bool ok) { Answer(pending, ok); });
    bool replaced = false;
    const QMetaObject::Connection committed =
        connect(page(), &QWebEnginePage::urlChanged, this, [&replaced] { replaced = true; });
    const bool old_page = watch_old_page && page()->renderProcessPid() > 0;
    StartLoad(address);
    bool held = false;
    std::optional<RenderProcessWatch> watch;
    if (old_page) {
        watch.emplace(page(), kAnswerRoundMs, [&replaced, &held, pending] {
            if (replaced) return;
            held = true;
            if (pending->loop != nullptr) pending->loop->quit();
        });
    }
    WaitFor(pending, timeout_ms, this, page());
    watch.reset();
    disconnect(loaded);
    disconnect(committed);
    if (pending->done) return pending->value.toBool() ? LoadEnd::kLoaded : LoadEnd::kFailed;
    return held ? LoadEnd::kHeldByOldPage : LoadEnd::kFailed;
}

// The process is a child of the engine's, which notices its end and starts a
// new one for the next load. With --single-process the engine reports the
// program's own process as the page's.
BrowserControl::ProcessEnd BrowserControl::EndRenderProcess() {
    const qint64 pid = page()->renderProcessPid();
    if (pid <= 0) return ProcessEnd::kNoProcess;
    if (!MayEndRenderProcess(pid)) {
        static bool told = false;
        if (!std::exchange(told, true)) {
            qWarning("The page runs inside the program's own process (--single-process): "
                     "a page that does not answer cannot be ended, and its view stays as it is.");
        }
        return ProcessEnd::kInsideProgram;
    }
    if (::kill(static_cast<pid_t>(pid), SIGKILL) != 0) return ProcessEnd::kNoProcess;
    ended_process_ = pid;
    return ProcessEnd::kEnded;
}

// false when the process could not be ended (it is the program's own).
BrowserControl::ProcessEnd BrowserControl::EndRenderProcess(qint64 pid) {
    if (pid == page()->renderProcessPid()) return EndRenderProcess();
    if (pid <= 0) return ProcessEnd::kNoProcess;
    if (!MayEndRenderProcess(pid)) return ProcessEnd::kInsideProgram;
    return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0 ? ProcessEnd::kEnded : ProcessEnd::kNoProcess;
}

bool BrowserControl::EndRenderProcessAndWait() {
    QEventLoop loop;
    connect(this, &BrowserControl::RenderProcessEnded, &loop, &QEventLoop::quit);
    QTimer::singleShot(kProcessEndTimeoutMs, &loop, &QEventLoop::quit);
    const ProcessEnd end = EndRenderProcess();
    if (end == ProcessEnd::kEnded) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // What the engine still reports of the abandoned load comes now, not
        // into the wait for the next one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return end != ProcessEnd::kInsideProgram;
}

QVariant BrowserControl::RunScript(const QString& script, int timeout_ms, bool* finished) {
    return RunAndWait(page(), script, QWebEngineScript::MainWorld, timeout_ms, finished);
}

QVariant BrowserControl::RunProgramScript(const QString& script, int timeout_ms, bool* finished) {
    return RunAndWait(page(), script, QWebEngineScript::ApplicationWorld, timeout_ms, finished);
}

void BrowserControl::PostProgramScript(const QString& script) {
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

void BrowserControl::PostProgramScript(const QString& script,
                                       std::function<void(const QVariant&)> answered) {
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [control = QPointer<BrowserControl>(this), answered](const QVariant& value) {
                              if (control) answered(value);
                          });
}

void BrowserControl::AllowLocalFile(const QString& path) { filter_->AllowFile(path); }

void BrowserControl::AllowLocalFolder(const QString& folder) { filter_->AllowFolder(folder); }

void BrowserControl::OfferForSaving(const std::vector<std::string>& files) {
    context_menu_->OfferForSaving(files);
}

// The engine calls this itself for its request (a right click or the menu
// key in the page). A click on what lies over the page (the cover) comes
// from the window system, with no request of its own: it gets no menu.
void BrowserControl::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (event->spontaneous() || lastContextMenuRequest() == nullptr) return;
    context_menu_->Show(*lastContextMenuRequest(), event->globalPos());
}

// The control's own scripts run apart from the page's, which cannot replace
// what they call.
QVariant BrowserControl::RunOwnScript(const QString& script) {
    return RunAndWait(page(), script, QWebEngineScript::ApplicationWorld, kScriptTimeoutMs,
                      nullptr);
}

// The whole content may be megabytes that the page takes seconds to lay out
// or serialise: such a script waits for as long as the page needs.
QVariant BrowserControl::RunContentScript(const QString& script, bool* answered) {
    BusyPointer busy;
    return RunAndWait(page(), script, QWebEngineScript::ApplicationWorld, content_timeout_ms_,
                      answered);
}

bool BrowserControl::ExecCommand(const QString& name, const QVariant& value) {
    QVariant argument = value;
    if (!argument.isValid() && IsCommand(name, "CreateLink")) {
        const auto address =
            GetDialogs().Input("超链接地址：", "超链接", "http://");
        if (!address || address->empty()) return false;
        argument = QString::fromStdString(*address);
    } else if (!argument.isValid() && IsCommand(name, "InsertImage")) {
        store::FileDialogRequest request;
        request.title = "插入图片";
        request.filter = "图片文件|*.jpg;*.jpeg;*.gif;*.png;*.bmp|所有文件|*.*";
        const auto path = GetDialogs().OpenFile(request);
        if (!path) return false;
        argument = QFile::decodeName(QByteArray::fromStdString(*path));
        AllowLocalFile(argument.toString());
        emit LocalFileInserted(argument.toString());
    }
    return RunOwnScript(QString("document.execCommand(%1, false, %2)")
                            .arg(ScriptLiteral(name), ScriptLiteral(argument)))
        .toBool();
}

bool BrowserControl::SendCommand(int command) {
    switch (command) {
        case kCopy:
            return CopySelection();
        case kCut:
            return CopySelection() && DeleteSelection();
        case kDelete:
            return DeleteSelection();
        case kPaste:
            return PasteClipboard();
        case kRedo:
            return PageAction("redo", QWebEnginePage::Redo);
        case kUndo:
            return PageAction("undo", QWebEnginePage::Undo);
        case kBrowseMode:
            SetEditMode(false);
            return true;
        case kEditMode:
            SetEditMode(true);
            return true;
        case kInsertImage:
            return ExecCommand("InsertImage");
        default:
            return false;
    }
}

// Asked of the page as a command first: it is then done, in order with every
// other script, when the answer comes. The engine's action, which travels on
// another channel and cannot be waited for, serves where the page refuses.
// (The clipboard commands are not done this way: the page answers "done" for
// them even when it did nothing.)
bool BrowserControl::PageAction(const char* command, QWebEnginePage::WebAction action) {
    if (RunOwnScript(QString("document.execCommand('%1')").arg(command)).toBool()) return true;
    page()->triggerAction(action);
    bool finished = false;
    RunAndWait(page(), "0", QWebEngineScript::ApplicationWorld, kScriptTimeoutMs, &finished);
    return finished;
}

// The selection's markup and text, put on the clipboard from here, so that
// the copy is there when this returns.
bool BrowserControl::CopySelection() {
    return PutOnClipboard(RunOwnScript(QString::fromUtf8(kRangeEdgeScript) + kWholeAddressesScript +
                                       kCopySelectionScript));
}

// Never the document a page's script put in place of the program's: the
// program's comes back first.
bool BrowserControl::CopyDocument() {
    if (foreign_document_) TakeBackTheView();
    if (!WaitForLoadUnderWay(content_timeout_ms_) || foreign_document_) return false;
    return PutOnClipboard(RunOwnScript(QString::fromUtf8(kWholeAddressesScript) + kCopyDocumentScript));
}

// `copied` is the markup and the text; true when the clipboard holds them
// afterwards (a clipboard that another program keeps may refuse them).
bool BrowserControl::PutOnClipboard(const QVariant& copied) {
    const QVariantList parts = copied.toList();
    if (parts.size() != 2) return false;
    const QString html = pictures_->PutBack(parts[0].toString());
    const QString text = parts[1].toString();
    auto* data = new QMimeData;
    // A selection inside a text field has text only.
    if (!html.isEmpty()) data->setHtml(html);
    data->setText(text);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data);
    const QMimeData* held = clipboard->mimeData();
    return held != nullptr && (html.isEmpty() || held->html() == html) && held->text() == text;
}

bool BrowserControl::PasteClipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr) return false;
    if (data->hasHtml()) {
        const QVariant pasted = RunOwnScript(
            QString::fromUtf8(kCaretInBodyScript) + SafeMarkupScript() +
            QString::fromUtf8(kPasteMarkupScript).arg(ScriptLiteral(ClipboardFragment(data->html()))));
        // Markup that never settles goes in as its text only.
        if (!pasted.isNull()) return pasted.toBool();
        if (!data->hasText()) return false;
    } else if (data->hasImage()) {
        // A picture alone (a screen shot) goes in embedded, as stored content
        // carries pictures.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!qvariant_cast<QImage>(data->imageData()).save(&buffer, "PNG")) return false;
        return ExecCommand("insertHTML", QString("<img src=\"data:image/png;base64,%1\">")
                                             .arg(QString::fromLatin1(png.toBase64())));
    }
    if (data->hasText()) return ExecCommand("insertText", data->text());
    return false;
}

void BrowserControl::SelectAll() { RunOwnScript("document.execCommand('selectAll')"); }

void BrowserControl::ClearSelection() { RunOwnScript("window.getSelection().removeAllRanges()"); }

bool BrowserControl::PasteHtml(const QString& html) {
    return RunContentScript(QString::fromUtf8(kRangeEdgeScript) +
                            QString::fromUtf8(kPasteHtmlScript).arg(ScriptLiteral(html)))
        .toBool();
}

bool BrowserControl::InsertHtml(const QString& html) {
    return RunOwnScript(QString::fromUtf8(kCaretInBodyScript) +
                        QString::fromUtf8(kInsertHtmlScript).arg(ScriptLiteral(html)))
        .toBool();
}

// A new document rather than everything deleted: deleting keeps the style of
// the deleted text for the next typing and leaves the deletion to be undone
// into the next question.
bool BrowserControl::ClearDocument() {
    BusyPointer busy;
    if (!Navigate("about:blank", content_timeout_ms_)) return false;
    MarkEditingDocument();
    return RunContentScript(QString::fromUtf8(kCaretInBodyScript) + kCaretAtStartScript).toBool();
}

// A random mark in the control's own world: the page's scripts can neither
// read nor set it, and a document the view is taken to does not have it.
void BrowserControl::MarkEditingDocument() {
    editing_mark_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    RunContentScript(QString("window.editingDocumentMark = %1; true").arg(ScriptLiteral(editing_mark_)));
}

std::optional<QString> BrowserControl::EditingBodyOuterHtml(bool* answered) {
    // Read through the prototype: a named element of the content cannot
    // stand in for the body.
    const QVariant html = RunContentScript(
        QString("(function (mark) {"
                "  if (window.editingDocumentMark !== mark) return null;"
                "  var body = Object.getOwnPropertyDescriptor(Document.prototype, 'body')"
                "                .get.call(document);"
                "  return body ? body.outerHTML : '';"
                "})(%1)")
            .arg(ScriptLiteral(editing_mark_)),
        answered);
    if (editing_mark_.isEmpty() || html.isNull() || !html.isValid()) return std::nullopt;
    return html.toString();
}

bool BrowserControl::DeleteSelection() {
    return RunOwnScript("document.execCommand('delete')").toBool();
}

void BrowserControl::SetEditMode(bool on) {
    edit_mode_ = on;
    RunOwnScript(on ? "document.designMode = 'on'" : "document.designMode = 'off'");
}

void BrowserControl::Undo() { SendCommand(kUndo); }
void BrowserControl::Redo() { SendCommand(kRedo); }
void BrowserControl::Cut() { SendCommand(kCut); }
void BrowserControl::Copy() { SendCommand(kCopy); }
void BrowserControl::Paste() { SendCommand(kPaste); }

QString BrowserControl::BodyOuterHtml(bool* answered) {
    return RunContentScript("document.body ? document.body.outerHTML : ''", answered).toString();
}

QString BrowserControl::BodyInnerHtml(bool* answered) {
    return RunContentScript("document.body ? document.body.innerHTML : ''", answered).toString();
}

QString BrowserControl::StoredBodyHtml(bool* answered) {
    return QString::fromStdString(WithStoredTagCase(BodyInnerHtml(answered).toStdString()));
}

QString BrowserControl::Address() const {
    return blank_ && url() == kBlankBase ? QString("about:blank") : program_address_.toString();
}

int BrowserControl::EngineMajorVersion() {
    const int major = MajorVersionFrom(QString::fromLatin1(qWebEngineChromiumVersion()));
    return major > 0 ? major
                     : MajorVersionFrom(QWebEngineProfile::defaultProfile()->httpUserAgent());
}

int MajorVersionFrom(const QString& version_or_user_agent) {
    static const QRegularExpression number("^(\\d+)|Chrome/(\\d+)");
    const QRegularExpressionMatch match = number.match(version_or_user_agent);
    if (!match.hasMatch()) return 0;
    return (match.captured(1).isEmpty() ? match.captured(2) : match.captured(1)).toInt();
}

}  // namespace platform
