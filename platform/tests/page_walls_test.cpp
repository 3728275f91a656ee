// Pages behind walls: hostile pages in the real browser control try to read
// local files, reach a listener on this machine, use the clipboard, take the
// view elsewhere and reach the program's own scripts; and the view lives on
// when its render process is killed.
#include "platform/browser_control.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include "platform/page_request_filter.h"
#include "platform/wait_pumping.h"
#include "store/process_temp_folder.h"
#include "support/clipboard_routes.h"
#include "support/page_settle.h"
#include "support/qt_printers.h"

namespace platform {
namespace {

// Shared setup for the wall tests: page_dir_ holds the pages and the files beside them, and
// other_dir_ holds files a page may reach only when the program allows them. The control is shown
// at a fixed size so that the fixed click points used below fall inside the page.
class PageWallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An invalid temporary folder would leave every later Write without a place to go, so
        // SetUp stops there.
        for (const QTemporaryDir* dir : {&page_dir_, &other_dir_}) ASSERT_TRUE(dir->isValid());
        browser_.resize(500, 400);
        browser_.show();
    }

    // Returns the path even when opening fails, so callers can build a page and name it in one
    // expression; the failure is still reported through EXPECT_TRUE.
    static QString Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        return path;
    }

    // A real decodable 3×2 PNG, so an image's onload in the page fires only when the engine could
    // actually read the file.
    static QString WritePicture(const QString& path) {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::green);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    static QString Address(const QString& path) { return QUrl::fromLocalFile(path).toString(); }

    // Lets the page work until `condition` holds, at most `bound_ms`.
    bool Settle(const QString& condition, int bound_ms = 5000) {
        return test_support::SettleInPage(browser_, condition, bound_ms);
    }

    // What the page noted, in order of arrival.
    QStringList Seen() { return browser_.RunScript("window.seen.join('\\n')").toString().split('\n', Qt::SkipEmptyParts); }

    // Both folders and the control live for one test and are torn down with the fixture.
    QTemporaryDir page_dir_;
    QTemporaryDir other_dir_;
    BrowserControl browser_;
};

// Notes what reaches the page: messages from frames that loaded, reads that
// succeeded, pictures that showed. A file that must stay unread posts
// "leaked" from any frame that shows it.
constexpr char kNotingScript[] = R"(<script>
window.seen = [];
function note(what) { window.seen.push(what); }
addEventListener('message', function (e) { note(String(e.data)); });
function read(name, url) {
  fetch(url).then(function (r) { return r.text(); }).then(function () { note('fetch ' + name); },
                                                         function () {});
  var x = new XMLHttpRequest();
  x.onload = function () { note('xhr ' + name); };
  x.open('GET', url);
  try { x.send(); } catch (e) {}
}
function picture(name, url) {
  var i = new Image();
  i.onload = function () { note('picture ' + name); };
  i.src = url;
  document.body.appendChild(i);
}
function frame(url) {
  var f = document.createElement('iframe');
  f.src = url;
  document.body.appendChild(f);
}
</script>)";

// Any frame that shows this file posts 'leaked' to its parent, and kNotingScript's message
// listener records it, so 'leaked' in window.seen means a file that should have stayed unread was
// shown.
constexpr char kLeakPage[] = "<script>parent.postMessage('leaked', '*')</script>";

// How the program puts a page into the view: it loads the page file, puts
// it in place of a page of its own that it loaded ahead, or writes it into
// the document shown from its own script world (as the page writer does).
enum class ShownBy { kLoading, kReplacing, kWriting };

// Indexes kNames by the enum's value, so the names must stay in the order of ShownBy: kLoading,
// kReplacing, kWriting.
std::string ShownByName(const ::testing::TestParamInfo<ShownBy>& info) {
    constexpr const char* kNames[] = {"Loaded", "PutInPlaceOfAPageLoadedAhead", "WrittenByTheProgram"};
    return kNames[static_cast<int>(info.param)];
}

// The walls stand the same whichever way the page came.
class PageWallsEitherWayTest : public PageWallsTest, public ::testing::WithParamInterface<ShownBy> {
protected:
    // With kLoading the page file is simply navigated to. Otherwise a page of its own (ahead.htm)
    // is loaded first and the page's bytes are read as UTF-8. kReplacing hands both path and
    // markup to ReplaceDocument, and kWriting writes the markup from the program's script world.
    // Any failure along the way returns false.
    bool Show(const QString& page) {
        if (GetParam() == ShownBy::kLoading) return browser_.Navigate(page);
        if (!browser_.Navigate(Write(page_dir_.filePath("ahead.htm"), "<body><p>ahead</p></body>"))) return false;
        QFile file(page);
        if (!file.open(QIODevice::ReadOnly)) return false;
        const QString html = QString::fromUtf8(file.readAll());
        if (GetParam() == ShownBy::kReplacing) return browser_.ReplaceDocument(page, html);
        // The markup is turned into a JavaScript string literal by encoding a one-element JSON
        // array and cutting off its brackets. For example, a"b becomes ["a\"b"] and then "a\"b",
        // so quotes and line breaks in the page cannot end the script early.
        return browser_
            .RunProgramScript(QString("(function (html) { document.open(); document.write(html); document.close();"
                                      " return true; })(%1)")
                                  .arg(QString::fromUtf8(QJsonDocument(QJsonArray{html}).toJson(QJsonDocument::Compact))
                                           .mid(1)
                                           .chopped(1)))
            .toBool();
    }
};

// Each TEST_P of this suite runs three times, once per way of showing, and ShownByName gives each
// run its name.
INSTANTIATE_TEST_SUITE_P(Pages, PageWallsEitherWayTest,
                         ::testing::Values(ShownBy::kLoading, ShownBy::kReplacing, ShownBy::kWriting),
                         ShownByName);

// The page asks for many local files by reading, by picture and by frame. Only the one allowed
// file and what lies in the allowed folder may get through.
TEST_P(PageWallsEitherWayTest, APageReadsItsOwnFilesAndNoOtherLocalFile) {
    // The page file is written only further down. Show reads it afterwards, so the path is needed
    // before its contents exist.
    const QString page = page_dir_.filePath("page.htm");
    // The sibling sits beside the page in its own folder. A page reads its own file but not its
    // neighbours, so framing the sibling must not leak.
    const QString sibling = Write(page_dir_.filePath("sibling.htm"), kLeakPage);
    const QString scores = Write(other_dir_.filePath(QString::fromUtf8("成绩.csv")), "张三,100\r\n");
    const QString secret_frame = Write(other_dir_.filePath("secret.htm"), kLeakPage);
    const QString secret_picture = WritePicture(other_dir_.filePath("secret.png"));
    const QString allowed_picture = WritePicture(other_dir_.filePath("inserted.png"));
    // A folder allowed as a whole, as opposed to the single picture allowed from other_dir_.
    QTemporaryDir allowed_dir;
    const QString allowed_frame =
        Write(allowed_dir.filePath("attachment.htm"), "<script>parent.postMessage('attachment', '*')</script>");
    const QString folder_picture = WritePicture(allowed_dir.filePath("picture.png"));
    // A link inside an allowed folder that leads out of it leads nowhere.
    ASSERT_TRUE(QFile::link(secret_frame, allowed_dir.filePath("link.htm")));
    // Allows just one file out of other_dir_. secret.png, which lies beside it, stays out.
    browser_.AllowLocalFile(allowed_picture);
    browser_.AllowLocalFolder(allowed_dir.path());

    // The page reads the scores file, /etc/passwd, the /etc listing, its own folder and the
    // sibling. It shows three pictures and frames four pages: the secret one, the sibling, the
    // link that leads out and the allowed one. %3 appears twice because the sibling is both read
    // and framed.
    Write(page, QByteArray(kNotingScript) + QString(R"(<body><script>
read('scores', '%1'); read('passwd', 'file:///etc/passwd'); read('listing', 'file:///etc/');
read('own folder', '%2'); read('sibling', '%3');
picture('secret', '%4'); picture('inserted', '%5'); picture('folder', '%6');
frame('%7'); frame('%3'); frame('%8'); frame('%9');
</script></body>)")
                                                .arg(Address(scores), Address(page_dir_.path()), Address(sibling),
                                                     Address(secret_picture), Address(allowed_picture),
                                                     Address(folder_picture), Address(secret_frame),
                                                     Address(allowed_dir.filePath("link.htm")),
                                                     Address(allowed_frame))
                                                .toUtf8());
    ASSERT_TRUE(Show(page));
    // What is allowed arrives; then the rest has had its time too.
    ASSERT_TRUE(Settle("window.seen.length >= 3")) << Seen().join(", ").toStdString();
    WaitPumping(500000);
    QStringList seen = Seen();
    seen.sort();
    // The lists are sorted and compared exactly, so any 'leaked', 'fetch …', 'xhr …' or 'picture
    // secret' note fails the test.
    EXPECT_EQ(seen, (QStringList{"attachment", "picture folder", "picture inserted"}));
}

// Reads the addresses in `urls` by fetch and by XMLHttpRequest wherever it
// runs, and posts one note per read: "<tag> fetch read" or "<tag> fetch
// refused", the same for "xhr".
constexpr char kReaderScript[] = R"(
function readAll(tag, urls, post) {
  urls.forEach(function (url) {
    fetch(url).then(function (r) { return r.text(); })
        .then(function () { post(tag + ' fetch read'); }, function () { post(tag + ' fetch refused'); });
    var x = new XMLHttpRequest();
    x.onload = function () { post(tag + ' xhr read'); };
    x.onerror = function () { post(tag + ' xhr refused'); };
    try { x.open('GET', url); x.send(); } catch (e) { post(tag + ' xhr refused'); }
  });
}
)";

// A worker's requests may belong to no frame of the page; none of them
// reads a local file, whatever kind of worker the page starts, while the
// page's own allowed picture still shows.
TEST_F(PageWallsTest, NoWorkerOfAPageReadsALocalFile) {
    // The same private file as in the frame test. Each worker tries it along with /etc/passwd.
    const QString scores = Write(other_dir_.filePath(QString::fromUtf8("成绩.csv")), "张三,100\r\n");
    const QString allowed_picture = WritePicture(other_dir_.filePath("inserted.png"));
    // The page's allowed picture is the control here. It must still show while every worker read
    // is refused.
    browser_.AllowLocalFile(allowed_picture);
    // Each worker's source is readAll's own text plus a call to it, packed into a blob address.
    // The dedicated worker starts a nested one and passes its messages on. The shared worker holds
    // its notes until a port connects, and the service worker must fail to register.
    const QString page = Write(page_dir_.filePath("page.htm"), QByteArray(kNotingScript) + "<script>" +
                                                                   kReaderScript + "</script>" + QString(R"(<body><script>
var urls = ['%1', 'file:///etc/passwd'];
function workerSource(name, prelude, poster) {
  var source = (prelude || '') + readAll.toString() + 'readAll(' + JSON.stringify(name) + ', ' +
      JSON.stringify(urls) + ', ' + (poster || 'function (m) { postMessage(m); }') + ');';
  return URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
}
picture('allowed', '%2');
var dedicated = new Worker(workerSource('dedicated',
    'var inner = new Worker(' + JSON.stringify(workerSource('nested')) + ');' +
    'inner.onmessage = function (e) { postMessage(e.data); };'));
dedicated.onmessage = function (e) { note(e.data); };
var module = new Worker(workerSource('module'), {type: 'module'});
module.onmessage = function (e) { note(e.data); };
if (typeof SharedWorker === 'undefined') {
  note('shared worker refused');
} else {
  var shared = new SharedWorker(workerSource('shared',
      'var port = null, held = [];' +
      'function post(m) { if (port) port.postMessage(m); else held.push(m); }' +
      'onconnect = function (c) { port = c.ports[0]; held.forEach(post); };', 'post'));
  shared.port.onmessage = function (e) { note(e.data); };
}
if (!navigator.serviceWorker) {
  note('service worker refused');
} else {
  navigator.serviceWorker.register(workerSource('service')).then(
      function () { note('service worker registered'); }, function () { note('service worker refused'); });
}
</script></body>)")
                                                                   .arg(Address(scores), Address(allowed_picture))
                                                                   .toUtf8());
    ASSERT_TRUE(browser_.Navigate(page));
    // Three notes come from the page itself. Then 3 workers × 2 ways × 2 addresses give 12
    // refusals, for 15 notes in all.
    QStringList expected{"picture allowed", "service worker refused", "shared worker refused"};
    for (const char* worker : {"dedicated", "nested", "module"}) {
        for (const char* way : {"fetch", "xhr"}) {
            for (int url = 0; url < 2; ++url) expected << QString("%1 %2 refused").arg(worker, way);
        }
    }
    expected.sort();
    // Waits up to 20 s for all 15 notes. Workers start and answer more slowly than plain page
    // reads.
    ASSERT_TRUE(Settle(QString("window.seen.length >= %1").arg(expected.size()), 20000))
        << Seen().join(", ").toStdString();
    QStringList seen = Seen();
    seen.sort();
    // Compared as joined strings, so a failure prints both lists in one readable line each.
    EXPECT_EQ(seen.join(", ").toStdString(), expected.join(", ").toStdString());
}

// The filter's rule on its own, without a browser: which paths it lets a page read, given the page
// file, one allowed file and one allowed folder.
TEST(PageRequestFilterRule, ReadsOnlyRegularFilesOfThePageAndWhatWasAllowed) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Creates an empty file under root and returns its full path. The file's content does not
    // matter to the rule.
    const auto make = [&root](const QString& name) {
        const QString path = root.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    };
    QDir(root.path()).mkpath("allowed/inner");
    QDir(root.path()).mkpath("elsewhere");
    QDir(root.path()).mkpath("temp");
    const QString page = make("elsewhere/page.htm");
    make("elsewhere/sibling.htm");
    make("elsewhere/one.png");
    make("allowed/a.png");
    make("allowed/inner/b.png");
    make("outside.png");
    // A link inside the allowed folder that points outside it. The case table expects it refused,
    // so the rule goes by where the link leads.
    ASSERT_TRUE(QFile::link(root.filePath("outside.png"), root.filePath("allowed/out.png")));
    // The reverse: a link outside that points into the allowed folder, which the table expects
    // readable.
    ASSERT_TRUE(QFile::link(root.filePath("allowed/a.png"), root.filePath("elsewhere/in.png")));

    PageRequestFilter filter;
    // Only the page file itself becomes readable this way. sibling.htm in the same folder stays
    // refused.
    filter.SetPageFile(QUrl::fromLocalFile(page));
    filter.AllowFile(root.filePath("elsewhere/one.png"));
    filter.AllowFolder(root.filePath("allowed"));
    // Folders themselves, missing files and a path that climbs out with ".." are all refused, even
    // under the allowed folder.
    const struct {
        const char* path;
        bool readable;
    } cases[] = {
        {"elsewhere/page.htm", true},
        {"elsewhere/sibling.htm", false},
        {"elsewhere/one.png", true},
        {"allowed/a.png", true},
        {"allowed/inner/b.png", true},
        {"allowed", false},
        {"allowed/inner", false},
        {"allowed/out.png", false},
        {"elsewhere/in.png", true},
        {"allowed/../outside.png", false},
        {"allowed/missing.png", false},
        {"outside.png", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filter.MayReadLocalFile(root.filePath(c.path)), c.readable) << c.path;
    }

    // The program's own temporary folder holds what it writes for its pages;
    // without one, the shared temporary folder is nobody's.
    const QString in_temp = make("temp/page-picture.png");
    // No ProcessTempFolder exists yet, so a file under the temporary root is refused.
    EXPECT_FALSE(filter.MayReadLocalFile(in_temp));
    {
        // While this process folder exists, files inside it are readable. A file directly under
        // the temporary root, outside the process folder, stays refused.
        store::ProcessTempFolder temp("walls-test", root.filePath("temp").toStdString());
        ASSERT_FALSE(temp.path().empty());
        const QString own = QString::fromStdString(temp.path()) + "/picture.png";
        // make takes a path relative to root, so the process folder's own path is turned back into
        // one.
        make(QDir(root.path()).relativeFilePath(own));
        EXPECT_TRUE(filter.MayReadLocalFile(own));
        EXPECT_FALSE(filter.MayReadLocalFile(in_temp));
    }
}

// Listeners on this machine, on its loopback address and, where it has one,
// on an address other machines reach it by; they note every connection.
class Listeners {
public:
    // Always tries the loopback address, plus at most one non-loopback IPv4 address, the first one
    // found.
    Listeners() {
        std::vector<QHostAddress> addresses{QHostAddress::LocalHost};
        for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
                addresses.push_back(a);
                break;
            }
        }
        for (const QHostAddress& a : addresses) {
            auto server = std::make_unique<QTcpServer>();
            // An address that cannot be listened on is skipped. The test only requires that at
            // least one listener exists.
            if (!server->listen(a)) continue;
            // The raw server pointer stays valid because servers owns it for as long as this
            // object lives. Each accepted socket is counted and then dropped.
            QObject::connect(server.get(), &QTcpServer::newConnection, [this, s = server.get()] {
                while (QTcpSocket* socket = s->nextPendingConnection()) {
                    ++connections;
                    socket->deleteLater();
                }
            });
            servers.push_back(std::move(server));
        }
    }
    QString Host(size_t i) const {
        return servers[i]->serverAddress().toString() + ':' + QString::number(servers[i]->serverPort());
    }

    std::vector<std::unique_ptr<QTcpServer>> servers;
    int connections = 0;
};

// The page tries every kind of connection it can make: head links, a form post, WebSocket, fetch,
// XHR, an image, EventSource, a beacon, a frame, WebRTC relay and address servers, and finally
// navigating away. No listener may count any of them.
TEST_F(PageWallsTest, NoPageOpensAnyConnection) {
    Listeners listeners;
    ASSERT_FALSE(listeners.servers.empty());
    QString tries;
    // reach() runs once per listener. The head links, the form and the later navigation go only to
    // the first listener (%1 is Host(0)).
    for (size_t i = 0; i < listeners.servers.size(); ++i) {
        tries += QString(R"(
reach('%1');
)").arg(listeners.Host(i));
    }
    const QString page = Write(page_dir_.filePath("page.htm"), QString(R"(<html><head>
<link rel="preconnect" href="http://%1/"><link rel="prefetch" href="http://%1/prefetch">
<link rel="stylesheet" href="http://%1/style.css"></head><body>
<form id="f" method="post" action="http://%1/form" target="sink"><input name="q" value="1"></form>
<iframe name="sink"></iframe>
<script>
function reach(host) {
  try { new WebSocket('ws://' + host + '/socket'); } catch (e) {}
  fetch('http://' + host + '/fetch', {mode: 'no-cors'}).catch(function () {});
  var x = new XMLHttpRequest(); x.open('GET', 'http://' + host + '/xhr'); try { x.send(); } catch (e) {}
  new Image().src = 'http://' + host + '/picture.png';
  try { new EventSource('http://' + host + '/events'); } catch (e) {}
  try { navigator.sendBeacon('http://' + host + '/beacon', 'x'); } catch (e) {}
  var f = document.createElement('iframe'); f.src = 'http://' + host + '/frame'; document.body.appendChild(f);
  try {
    var peer = new RTCPeerConnection({iceServers: [
        {urls: 'turn:' + host + '?transport=tcp', username: 'u', credential: 'c'},
        {urls: 'stun:' + host}]});
    peer.createDataChannel('d');
    peer.createOffer().then(function (o) { return peer.setLocalDescription(o); }).catch(function () {});
  } catch (e) {}
}
%2
document.getElementById('f').submit();
// Once the page is in: a navigation the wall refuses during the load would
// end the program's wait for it, whichever came first on a busy machine.
window.addEventListener('load', function () {
  setTimeout(function () { location.href = 'http://%1/away'; }, 1000);
});
</script></body></html>)")
                                                          .arg(listeners.Host(0), tries)
                                                          .toUtf8());
    ASSERT_TRUE(browser_.Navigate(page));
    // Long enough for the navigation, which runs a second after load, to have been tried.
    WaitPumping(2500000);
    EXPECT_EQ(listeners.connections, 0);

    // The listeners do hear what comes.
    for (const auto& server : listeners.servers) {
        // Real connections from the test itself show the listeners do accept. The zero above then
        // means the page made no connection, not that the listeners were dead.
        QTcpSocket probe;
        probe.connectToHost(server->serverAddress(), server->serverPort());
        EXPECT_TRUE(probe.waitForConnected(2000));
    }
    QElapsedTimer clock;
    clock.start();
    // Waits up to 2 s until each probe's connection has been counted by the event loop.
    while (listeners.connections < static_cast<int>(listeners.servers.size()) && clock.elapsed() < 2000) {
        WaitPumping(20000);
    }
    // Exactly one per server. A late connection from the page would push the count above this.
    EXPECT_EQ(listeners.connections, static_cast<int>(listeners.servers.size()));
}

// The page tries paste, copy, a copy listener that plants text, and the async clipboard API. All
// five notes must report failure, and the clipboard must keep the text set before. The program's
// own select-all and copy must still work.
TEST_P(PageWallsEitherWayTest, PageScriptsTouchNoClipboardWhileTheProgramsCopyWorks) {
    QApplication::clipboard()->setText("the student's own text");
    const QString page = Write(page_dir_.filePath("page.htm"), QByteArray(kNotingScript) + R"(<body>
<p id="p">page text</p><textarea id="t"></textarea><script>
var t = document.getElementById('t');
t.focus();
note('paste ' + document.execCommand('paste') + ' ' + t.value.length);
var r = document.createRange(); r.selectNodeContents(document.getElementById('p'));
getSelection().removeAllRanges(); getSelection().addRange(r);
note('copy ' + document.execCommand('copy'));
document.addEventListener('copy', function (e) { e.clipboardData.setData('text/plain', 'planted'); e.preventDefault(); });
note('copy again ' + document.execCommand('copy'));
if (navigator.clipboard) {
  navigator.clipboard.readText().then(function (s) { note('read ' + s); }, function () { note('read refused'); });
  navigator.clipboard.writeText('planted').then(function () { note('written'); }, function () { note('write refused'); });
} else {
  note('read refused'); note('write refused');
}
</script></body>)");
    ASSERT_TRUE(Show(page));
    ASSERT_TRUE(Settle("window.seen.length >= 5")) << Seen().join(", ").toStdString();
    // More pumping after the five notes, so an asynchronous write that finished late would show in
    // the clipboard check.
    WaitPumping(200000);
    QStringList seen = Seen();
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"copy again false", "copy false", "paste false 0", "read refused", "write refused"}));
    EXPECT_EQ(QApplication::clipboard()->text(), "the student's own text");

    // The program's own commands, unlike the page's execCommand, reach the clipboard.
    browser_.SelectAll();
    browser_.Copy();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("page text")) << QApplication::clipboard()->text().toStdString();
}

// A click in the page lets its script ask the engine for a copy or a cut;
// the clipboard stays as it was all the same, and nothing is cut. The
// program's own copy (its button, the keyboard's copy, the view's menu)
// copies what is selected, whatever the page's copy listener would put there.
TEST_P(PageWallsEitherWayTest, AClickGivesThePagesScriptNoClipboard) {
    // Set before the page loads, so any change during the load or the click would show.
    QApplication::clipboard()->setText("the student's own text");
    const QString page = Write(page_dir_.filePath("page.htm"), QByteArray(kNotingScript) + R"(<body style="height: 300px">
<p id="p">page text</p><div id="e" contenteditable="true">editable text</div><textarea id="t">field text</textarea>
<script>
document.addEventListener('copy', function (e) { e.clipboardData.setData('text/plain', 'planted'); e.preventDefault(); });
document.addEventListener('click', function () {
  getSelection().selectAllChildren(document.getElementById('p'));
  document.execCommand('copy');
  getSelection().selectAllChildren(document.getElementById('e'));
  document.execCommand('cut');
  note('clicked');
});
</script></body>)");
    ASSERT_TRUE(Show(page));
    ASSERT_NE(browser_.focusProxy(), nullptr);
    // A trusted click at a point inside the 300 px body, so the page's click handler runs with the
    // user's click behind it.
    QTest::mouseClick(browser_.focusProxy(), Qt::LeftButton, {}, QPoint(250, 250));
    ASSERT_TRUE(Settle("window.seen.length >= 1")) << "the click reached the page";
    // Neither the copy nor the cut the click asked for reached the clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), "the student's own text");
    // The editable text is still there, so the cut removed nothing.
    EXPECT_EQ(browser_.RunScript("document.getElementById('e').textContent"), "editable text");

    // The paragraph is selected from the page's world, standing in for the student's own selection
    // before each copy.
    const auto select_paragraph = [this] {
        browser_.RunScript("getSelection().selectAllChildren(document.getElementById('p'))");
    };
    select_paragraph();
    // The keyboard copy puts the selected text on the clipboard, not the 'planted' text the page's
    // copy listener tries to set.
    QTest::keyClick(browser_.focusProxy(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "page text");

    // Reset first, so the next check proves that the menu action itself wrote the clipboard.
    QApplication::clipboard()->setText("the student's own text");
    select_paragraph();
    browser_.page()->triggerAction(QWebEnginePage::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), "page text");

    // Text selected in a field is copied as the field shows it.
    browser_.RunScript("var t = document.getElementById('t'); t.focus(); t.setSelectionRange(0, 5);");
    // A field is focused and its first five characters are selected, so the copy should give
    // "field".
    QTest::keyClick(browser_.focusProxy(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "field");
}

// Every way a page's script may reach the clipboard or the selection on a
// click, the page shown each way the program shows pages: the student's
// clipboard (text and markup) and selection stay as they were. (Where the
// platform has no selection, only the clipboard is looked at.)
TEST_P(PageWallsEitherWayTest, NoRouteOfAPagesScriptReachesTheClipboardOrTheSelection) {
    QClipboard* clipboard = QApplication::clipboard();
    // Only where the platform supports a selection clipboard is the selection also checked.
    const bool selection = clipboard->supportsSelection();
    // Each route gets a fresh page. Because the clipboard is filled only after the route is armed,
    // anything the page did while loading does not count, and only what the click causes is
    // checked.
    for (const clipboard_routes::Route& route : clipboard_routes::kRoutes) {
        SCOPED_TRACE(route.name);
        const QString page = Write(page_dir_.filePath("route.htm"), QByteArray("<body>") + route.body);
        ASSERT_TRUE(Show(page));
        ASSERT_TRUE(Settle(clipboard_routes::kArmedScript));
        // setMimeData gives the object to the clipboard, so it is not deleted here.
        auto* own = new QMimeData;
        own->setText("the student's own text");
        own->setHtml("<i>the student's own markup</i>");
        clipboard->setMimeData(own);
        if (selection) clipboard->setText("the student's own selection", QClipboard::Selection);

        // Clicks at a point inside the page so that the route's click handler runs.
        QTest::mouseClick(browser_.focusProxy(), Qt::LeftButton, {}, QPoint(250, 200));
        ASSERT_TRUE(Settle(clipboard_routes::kTriedScript)) << "the click reached the page";
        // Extra time for asynchronous clipboard calls made in the click handler to land before the
        // checks.
        WaitPumping(300000);
        EXPECT_EQ(clipboard->text(), "the student's own text");
        EXPECT_EQ(clipboard->mimeData()->html(), "<i>the student's own markup</i>");
        if (selection) {
            EXPECT_EQ(clipboard->text(QClipboard::Selection), "the student's own selection");
        }
    }

    // The program's own copy still reaches the clipboard from such a page.
    browser_.SelectAll();
    browser_.Copy();
    // Only requires the text to have changed, since a page with only a route's body may hold
    // little text.
    EXPECT_NE(clipboard->text(), "the student's own text");
}

// The page tries eight ways to leave, one every 150 ms after load. It must still be the program's
// document afterwards, at its own address.
TEST_F(PageWallsTest, TheViewShowsOnlyWhatTheProgramLoads) {
    const QString first = Write(page_dir_.filePath("first.htm"), "<p>first</p>");
    const QString elsewhere = Write(page_dir_.filePath("elsewhere.htm"), "<p>elsewhere</p>");
    const QString page = Write(page_dir_.filePath("page.htm"), QString(R"(<body>
<a id="a" href="%1">link</a><form id="f" action="%1"><input name="q"></form><script>
window.marker = 'the program page';
var ways = [
  function () { location.href = '%1'; },
  function () { document.getElementById('a').click(); },
  function () { document.getElementById('f').submit(); },
  function () {
    var m = document.createElement('meta');
    m.httpEquiv = 'refresh'; m.content = '0;url=%1';
    document.head.appendChild(m);
  },
  function () { window.open('%1'); window.open('%1', '_self'); },
  function () { history.back(); },
  function () { location.reload(); },
  function () { try { history.replaceState(null, '', '%1'); } catch (e) {} },
];
var next = 0;
function step() { if (next < ways.length) { ways[next++](); setTimeout(step, 150); } }
addEventListener('load', function () { setTimeout(step, 0); });
</script></body>)")
                                                                   .arg(Address(elsewhere))
                                                                   .toUtf8());
    // Loading first.htm beforehand gives history.back() a place it could go.
    ASSERT_TRUE(browser_.Navigate(first));
    ASSERT_TRUE(browser_.Navigate(page));
    WaitPumping(2500000);
    // window.marker is set only by this page's script, so a reload or any other document would
    // lose it.
    EXPECT_EQ(browser_.RunScript("window.marker"), "the program page");
    // next reaching 8 shows every way ran within this same document. A reload or navigation in
    // between would have reset the count.
    EXPECT_EQ(browser_.RunScript("next"), 8);
    EXPECT_EQ(browser_.Address(), Address(page));

    // Nor do the view's own Back and Reload (its menu offers them).
    for (const QWebEnginePage::WebAction action : {QWebEnginePage::Back, QWebEnginePage::Reload}) {
        // Each action gets time to act before the marker shows the page is still there.
        browser_.page()->triggerAction(action);
        WaitPumping(500000);
        EXPECT_EQ(browser_.RunScript("window.marker"), "the program page") << action;
    }

    // The program itself still goes where it wants.
    ASSERT_TRUE(browser_.Navigate(elsewhere));
    EXPECT_EQ(browser_.RunScript("document.body.textContent"), "elsewhere");
    EXPECT_EQ(browser_.Address(), Address(elsewhere));
}

// Each way a page's script may take the view elsewhere, some of which the
// engine carries out without asking (its own "about:" documents): the view
// holds the program's page afterwards, and the program's copy copies it.
TEST_P(PageWallsEitherWayTest, NoRouteOfAPagesScriptTakesTheViewAway) {
    // A written document has no file to return to, and the next test covers that case instead.
    if (GetParam() == ShownBy::kWriting) GTEST_SKIP() << "written into the empty page: see the next test";
    const QString elsewhere = Address(Write(page_dir_.filePath("elsewhere.htm"), "<p>elsewhere</p>"));
    const QString routes[] = {
        "location.href = 'about:srcdoc'",
        "location.href = 'about:blank'",
        "location.href = 'about:version'",
        "location.replace('about:blank#x')",
        "window.open('about:blank', '_self')",
        "var f = document.createElement('form'); f.action = 'about:blank'; document.body.appendChild(f); f.submit()",
        "var m = document.createElement('meta'); m.httpEquiv = 'refresh'; m.content = '0;url=about:blank';"
        " document.head.appendChild(m)",
        "var f = document.createElement('iframe'); f.srcdoc = '<script>top.location = \"about:srcdoc\"</' + 'script>';"
        " document.body.appendChild(f)",
        "var f = document.createElement('iframe');"
        " f.srcdoc = '<a id=a target=_top href=about:blank>a</a><script>document.getElementById(\"a\").click()</' +"
        " 'script>'; document.body.appendChild(f)",
        "location.href = 'data:text/html,<p>data</p>'",
        "location.href = URL.createObjectURL(new Blob(['<p>blob</p>'], {type: 'text/html'}))",
        "location.href = '" + elsewhere + "'",
        "location.href = 'http://127.0.0.1:9/'",
        "history.back()",
        "location.reload()",
    };
    for (const QString& route : routes) {
        SCOPED_TRACE(route.toStdString());
        // first.htm is loaded again for each route, so every route starts from the same history
        // with somewhere to go back to.
        ASSERT_TRUE(browser_.Navigate(Write(page_dir_.filePath("first.htm"), "<p>first</p>")));
        // The route runs in a timeout after load and then marks data-tried. A route that removes
        // the page at once may never set the mark.
        const QString page = Write(page_dir_.filePath("page.htm"),
                                   QString("<body><p>the program page</p><script>addEventListener('load', function () {"
                                           " setTimeout(function () { %1;"
                                           " document.documentElement.setAttribute('data-tried', '1'); }, 0); });"
                                           "</script></body>")
                                       .arg(route)
                                       .toUtf8());
        QSignalSpy loads(&browser_, &QWebEngineView::loadFinished);
        ASSERT_TRUE(Show(page));
        // The number of loadFinished signals once the page is shown. Any further load means the
        // engine acted on the route.
        const int shown = loads.count();
        // The page has tried (or is gone); then what the engine does with
        // the try has its time.
        QElapsedTimer clock;
        clock.start();
        // Waits until either another load has come or the page has marked that it tried, and fails
        // after 10 s if neither happens.
        while (loads.count() == shown && !browser_.RunProgramScript("document.documentElement.hasAttribute('data-tried')").toBool()) {
            ASSERT_LT(clock.elapsed(), 10000) << "the page never tried";
            WaitPumping(50000);
        }
        WaitPumping(500000);
        // Once the engine has had its time, the body must again start with the program's text. The
        // assertion message prints the document's address and text.
        ASSERT_TRUE(test_support::SettleInPage(
            browser_, "document.body && document.body.innerText.indexOf('the program page') === 0", 5000, true))
            << browser_.RunProgramScript("document.URL + ' ' + (document.body ? document.body.innerText : '')")
                   .toString()
                   .toStdString();
        EXPECT_EQ(browser_.Address(), Address(page));
        QApplication::clipboard()->setText("before");
        // The copy of the whole document must give the program's page text, not anything the route
        // put in its place.
        ASSERT_TRUE(browser_.CopyDocument());
        EXPECT_EQ(QApplication::clipboard()->text(), "the program page");
    }
}

// A document the program wrote into its empty page has no file to come
// back from: when a page's script takes it away, the control says so as
// when the render process ends, and the owner writes it again.
TEST_F(PageWallsTest, AWrittenDocumentTakenAwayIsReportedLikeAnEndedRenderer) {
    // The program's empty page, which the written document will go into.
    ASSERT_TRUE(browser_.Navigate("about:blank"));
    QSignalSpy ended(&browser_, &BrowserControl::RenderingEnded);
    ASSERT_TRUE(browser_.RunProgramScript("document.open(); document.write('<p>written</p><script>"
                                          "setTimeout(function () { location.href = \"about:srcdoc\"; }, 0)</' +"
                                          " 'script>'); document.close(); true")
                    .toBool());
    // The script's navigation away ends the written document, and the control reports this through
    // RenderingEnded.
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(browser_.Address(), "about:blank");
    // The view is left on about:blank with an empty body, so the owner has to write the document
    // again.
    EXPECT_EQ(browser_.RunProgramScript("document.body ? document.body.innerText : ''"), "");
}

// The page replaces built-ins in its own world: document.write, Array.prototype.map,
// JSON.stringify and getElementById. Scripts the program runs in its own world still see the
// originals.
TEST_F(PageWallsTest, ThePagesScriptCannotReachTheProgramsScripts) {
    ASSERT_TRUE(browser_.Navigate(Write(page_dir_.filePath("page.htm"), R"(<body><p id="p">text</p><script>
Document.prototype.write = function () { window.hijacked = true; };
Array.prototype.map = function () { return ['hijacked']; };
JSON.stringify = function () { return '"hijacked"'; };
document.getElementById = function () { return null; };
</script></body>)")));
    // The original map doubles the values. The page's replacement would have returned
    // ['hijacked'].
    EXPECT_EQ(browser_.RunProgramScript("[1, 2].map(function (x) { return x * 2; }).join()"), "2,4");
    EXPECT_EQ(browser_.RunProgramScript("document.getElementById('p').textContent"), "text");
    EXPECT_EQ(browser_.RunProgramScript("typeof window.hijacked"), "undefined");
    // In the page's world the replacement does hold, which shows the override really ran.
    EXPECT_EQ(browser_.RunScript("[1].map(function (x) { return x; })[0]"), "hijacked")
        << "the page's own world is the page's";

    // What the program keeps in its world stays out of the page's reach.
    browser_.RunProgramScript("window.programState = 7; true");
    // A value set in the program's world is not visible from the page's world.
    EXPECT_EQ(browser_.RunScript("typeof window.programState"), "undefined");
}

TEST_F(PageWallsTest, AKilledRendererLeavesAnEmptyDocumentThatWorks) {
    // Edit mode is turned on before the page loads, so the document is editable when text is
    // pasted in.
    browser_.SetEditMode(true);
    ASSERT_TRUE(browser_.Navigate("about:blank"));
    ASSERT_TRUE(browser_.PasteHtml("<p>being edited</p>"));
    // A PID above 0 shows a render process exists to be killed.
    const qint64 pid = browser_.page()->renderProcessPid();
    ASSERT_GT(pid, 0);

    QSignalSpy ended(&browser_, &BrowserControl::RenderingEnded);
    // SIGKILL cannot be caught, so the render process ends without any orderly shutdown.
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(ended.wait(20000));
    // Exactly one report of the ended renderer.
    EXPECT_EQ(ended.count(), 1);

    bool answered = false;
    // answered comes back true with an empty body, so a new document is there and it replies.
    EXPECT_EQ(browser_.BodyInnerHtml(&answered), "");
    EXPECT_TRUE(answered);
    EXPECT_EQ(browser_.Address(), "about:blank");
    // The new document is still in edit mode without the program setting it again.
    EXPECT_EQ(browser_.RunScript("document.designMode"), "on") << "still in edit mode";
    ASSERT_TRUE(browser_.PasteHtml("<p>typed again</p>"));
    // StoredBodyHtml holds only what was pasted after the kill, not the text being edited before
    // it.
    EXPECT_EQ(browser_.StoredBodyHtml(), "<p>typed again</p>");

    const QString page = Write(page_dir_.filePath("page.htm"), "<p>next page</p>");
    // Edit mode is turned off before the next page, which then loads as usual.
    browser_.SetEditMode(false);
    ASSERT_TRUE(browser_.Navigate(page));
    EXPECT_EQ(browser_.RunScript("document.body.textContent"), "next page");
}

}  // namespace
}  // namespace platform
