// The view's own menu in the real browser control: a page gets only what
// works there (copy, select all, and saving an attachment the program wrote
// for it), the editor keeps its editing commands, and the attachment saved
// from the menu arrives byte for byte through the save box.
#include "platform/page_context_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/browser_control.h"
#include "platform/installed_dialogs.h"
#include "platform/wait_pumping.h"
#include "store/attachment_save.h"
#include "store/scripted_dialogs.h"
#include "store/whole_file.h"
#include "support/page_menu.h"
#include "support/page_settle.h"
#include "support/qt_printers.h"

namespace platform {
namespace {

using test_support::ChooseEntry;
using test_support::ElementCentre;
using test_support::MenuEntries;
using test_support::RightClickMenu;

const QString kSaveTarget = QString::fromUtf8(kSaveTargetEntry);
const QString kCopy = QString::fromUtf8("复制");
const QString kSelectAll = QString::fromUtf8("全选");

// Every byte value: nothing of the attachment may be converted on its way.
std::string AttachmentBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes + "\r\n\x1a end";
}

class PageContextMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pages_.isValid());
        ASSERT_TRUE(chosen_.isValid());
        browser_.resize(500, 400);
        browser_.show();
        attachment_ = Write("1a2b.doc", AttachmentBytes());
        other_file_ = Write("other.doc", "not written for the page");
    }

    QString Write(const QString& name, const std::string& bytes) {
        const QString path = pages_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }

    static std::string FileName(const QString& path) { return QFile::encodeName(path).toStdString(); }
    static QString Link(const QString& path) { return QUrl::fromLocalFile(path).toString(); }

    // A page as the exam client writes it: text, the attachment's link, a
    // link to another local file and one to a web address.
    void ShowPage() {
        const QString page = QString::fromUtf8(R"(<html><body style="font-size: 24px">
<p id="text">题目的文字</p>
<p><a id="attachment" href="%1">练习一</a></p>
<p><a id="other" href="%2">别的文件</a></p>
<p><a id="web" href="http://example.com/x.doc">网上的文件</a></p>
<div style="height: 200px"></div></body></html>)")
                                 .arg(Link(attachment_), Link(other_file_));
        const QString path = pages_.filePath("page.htm");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(page.toUtf8());
        file.close();
        ASSERT_TRUE(browser_.Navigate(path));
        browser_.OfferForSaving({FileName(attachment_)});
    }

    QMenu* MenuOn(const QString& selector) {
        const QPoint at = ElementCentre(browser_, selector);
        EXPECT_GE(at.x(), 0) << selector.toStdString();
        return RightClickMenu(browser_, at);
    }

    QTemporaryDir pages_;
    QTemporaryDir chosen_;
    QString attachment_;
    QString other_file_;
    BrowserControl browser_;
    store::ScriptedDialogs dialogs_;
    ScopedDialogs installed_{dialogs_};
};

// Nothing the view would refuse (back, reload, a link in a new window,
// saving a link or the page): only what works, at every place.
TEST_F(PageContextMenuTest, APageOffersOnlyWhatWorks) {
    ShowPage();
    const struct {
        const char* place;
        QStringList entries;
    } cases[] = {
        {"#attachment", {kSaveTarget, kSelectAll}},
        {"#other", {kSelectAll}},
        {"#web", {kSelectAll}},
        {"#text", {kSelectAll}},
    };
    for (const auto& c : cases) {
        QMenu* menu = MenuOn(c.place);
        ASSERT_NE(menu, nullptr) << c.place;
        EXPECT_EQ(MenuEntries(menu), c.entries) << c.place;
        menu->close();
    }

    // With something selected, its copy too; and both work.
    browser_.RunScript("getSelection().selectAllChildren(document.getElementById('text'))");
    QMenu* menu = MenuOn("#text");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuEntries(menu), (QStringList{kCopy, kSelectAll}));
    QApplication::clipboard()->setText("before");
    ASSERT_TRUE(ChooseEntry(menu, kCopy));
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("题目的文字"));

    browser_.RunScript("getSelection().removeAllRanges()");
    ASSERT_TRUE(ChooseEntry(MenuOn("#text"), kSelectAll));
    EXPECT_TRUE(browser_.RunScript("getSelection().toString()").toString().contains(QString::fromUtf8("别的文件")));

    // Files offered for another page are not this page's.
    browser_.RunScript("getSelection().removeAllRanges()");
    browser_.OfferForSaving({FileName(other_file_)});
    menu = MenuOn("#attachment");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuEntries(menu), QStringList{kSelectAll});
    menu->close();
}

TEST_F(PageContextMenuTest, SavingTheTargetCopiesTheAttachmentByteForByte) {
    ShowPage();
    const std::string target = FileName(chosen_.filePath(QString::fromUtf8("存下的 练习.doc")));
    dialogs_.QueueFile(target);
    ASSERT_TRUE(ChooseEntry(MenuOn("#attachment"), kSaveTarget));
    // The save box comes once the menu has gone.
    for (int i = 0; i < 500 && !store::FileExists(target); ++i) WaitPumping(20000);
    EXPECT_EQ(store::ReadWholeFile(target), AttachmentBytes());
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].kind, store::ScriptedDialogs::Kind::kSaveFile);
    EXPECT_EQ(dialogs_.shown()[0].text, store::kAttachmentSaveTitle);
    EXPECT_EQ(dialogs_.shown()[0].start_name, "练习一.doc");
    // The view still shows its page.
    EXPECT_EQ(browser_.Address(), Link(pages_.filePath("page.htm")));
}

// The hint says so: a click on a link takes the view nowhere and saves
// nothing; only the menu does.
TEST_F(PageContextMenuTest, ALeftClickOnALinkDoesNothing) {
    ShowPage();
    browser_.RunScript("window.clicks = 0; document.addEventListener('click', function () { ++window.clicks; });");
    QSignalSpy moved(&browser_, &QWebEngineView::urlChanged);
    const QPoint at = ElementCentre(browser_, "#attachment");
    QWidget* target = browser_.focusProxy() != nullptr ? browser_.focusProxy() : &browser_;
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    ASSERT_TRUE(test_support::SettleInPage(browser_, "window.clicks === 1", 15000)) << "the click reached the page";
    EXPECT_EQ(browser_.RunScript("window.clicks"), 1) << "the page stays the same document";
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(browser_.Address(), Link(pages_.filePath("page.htm")));
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_EQ(test_support::OpenPageMenu(browser_), nullptr);
}

// The editor's menu keeps what editing needs, each entry doing its work
// through the control's own commands.
TEST_F(PageContextMenuTest, TheEditorKeepsItsEditingCommands) {
    ASSERT_TRUE(browser_.Navigate("about:blank"));
    ASSERT_TRUE(browser_.SendCommand(BrowserControl::kEditMode));
    ASSERT_TRUE(browser_.PasteHtml(QString::fromUtf8("<p id=\"p\" style=\"font-size: 24px\">可以编辑的文字</p>")));
    browser_.RunScript("getSelection().selectAllChildren(document.getElementById('p'))");
    QMenu* menu = MenuOn("#p");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuEntries(menu), QString::fromUtf8("撤销,重做,剪切,复制,粘贴,删除,全选").split(','));

    QApplication::clipboard()->setText("before");
    ASSERT_TRUE(ChooseEntry(menu, QString::fromUtf8("剪切")));
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("可以编辑的文字"));
    EXPECT_FALSE(browser_.BodyInnerHtml().contains(QString::fromUtf8("可以编辑的文字")));

    ASSERT_TRUE(ChooseEntry(MenuOn("body"), QString::fromUtf8("粘贴")));
    EXPECT_TRUE(browser_.BodyInnerHtml().contains(QString::fromUtf8("可以编辑的文字")));
}

}  // namespace
}  // namespace platform
