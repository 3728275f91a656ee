// Proves that the embedded browser engine starts on this machine and reads a
// GBK page the way the programs write them.
#include "store/gbk.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

// The page is saved as GBK bytes but declares gb18030 in its meta tag, so the engine has to take
// the encoding from the page itself; the text is then read back through JavaScript only after
// loading has finished.
TEST(BrowserStack, LoadsGbkPageAndReadsChineseTextThroughJavaScript) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("page.htm");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::string page = store::gbk(
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=gb18030\"></head><body><p id=\"t\">单选题 √ ×</p></body></html>");
        file.write(page.data(), static_cast<qint64>(page.size()));
    }

    QWebEngineView view;
    view.resize(400, 300);
    view.show();
    // One event loop serves both waits, and each wait ends on its callback or on a timer (60 s for
    // the load, 30 s for the script), so a stalled engine fails an assertion instead of hanging
    // the test.
    QEventLoop loop;
    bool loaded = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    view.load(QUrl::fromLocalFile(path));
    loop.exec();
    ASSERT_TRUE(loaded);

    QString text;
    // The runJavaScript result arrives asynchronously, so the loop must run again until the
    // callback stores it.
    view.page()->runJavaScript("document.getElementById('t').textContent", [&](const QVariant& v) {
        text = v.toString();
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(text, QString::fromUtf8("单选题 √ ×"));
}

}  // namespace
