#include "walled_page.h"

#include <QCoreApplication>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <utility>

namespace platform {
namespace {

// In the program's world of every frame, before the page's script exists:
// its listeners come first. A copy or cut event ends here, emptied, so no
// listener of the page fills it; cancelled with nothing in it, the engine
// writes nothing to the clipboard (nor cuts anything out of the page). The
// program's own copy reads the selection itself and never passes here.
// Opening the document again (document.open, the page's own or its
// parent's on a frame) takes every listener away, this world's too; the
// document losing its root is seen here and the guard set again, on this
// window and on every frame of it that this world reaches, before the
// page's next task. (What the page does in the same task is for the
// clipboard wall of the control.)
constexpr char kClipboardGuardScript[] = R"((function () {
  function refuse(event) {
    try { if (event.clipboardData) event.clipboardData.clearData(); } catch (e) {}
    event.stopImmediatePropagation();
    event.preventDefault();
  }
  function guard(win) {
    try {
      win.addEventListener('copy', refuse, true);
      win.addEventListener('cut', refuse, true);
      for (var i = 0; i < win.frames.length; ++i) guard(win.frames[i]);
    } catch (e) {}
  }
  guard(window);
  new MutationObserver(function () { guard(window); })
      .observe(document, {childList: true});
})();)";

// In the page's own world of every frame: the boxes answer at once without
// leaving the page. What the page puts back in their place still reaches
// the answers of WalledPage below.
constexpr char kBoxAnswersScript[] = R"((function () {
  var answers = {alert: undefined, confirm: false, prompt: null, print: undefined};
  Object.keys(answers).forEach(function (name) {
    var answer = answers[name];
    window[name] = function () { return answer; };
  });
})();)";

void AddScript(QWebEngineScriptCollection& scripts, const char* name, const char* source,
               quint32 world) {
    QWebEngineScript script;
    script.setName(QString::fromLatin1(name));
    script.setSourceCode(QString::fromUtf8(source));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world);
    script.setRunsOnSubFrames(true);
    scripts.insert(script);
}

// The engine asks before leaving a page whose beforeunload handler wants to
// keep it, through javaScriptConfirm with this text of its own.
QString LeavePageQuestion() {
    return QCoreApplication::translate(
        "QWebEnginePage",
        "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

}  // namespace

WalledPage::WalledPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
    AddScript(scripts(), "clipboard guard", kClipboardGuardScript,
              QWebEngineScript::ApplicationWorld);
    AddScript(scripts(), "box answers", kBoxAnswersScript, QWebEngineScript::MainWorld);

    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
}

void WalledPage::SetClipboardActions(std::function<void(WebAction)> clipboard_actions) {
    clipboard_actions_ = std::move(clipboard_actions);
}

void WalledPage::triggerAction(WebAction action, bool checked) {
    if (action == Copy || action == Cut) {
        if (clipboard_actions_) clipboard_actions_(action);
        return;
    }
    QWebEnginePage::triggerAction(action, checked);
}

QStringList WalledPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) {
    return {};
}

void WalledPage::javaScriptAlert(const QUrl&, const QString&) {}

bool WalledPage::javaScriptConfirm(const QUrl&, const QString& message) {
    return message == LeavePageQuestion();
}

bool WalledPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) {
    return false;
}

}  // namespace platform
