// The question editor's menu (the right button) keeps the editing commands,
// each doing its work, and offers nothing that would not work, on the text
// and on an attachment's link alike.
#include <QClipboard>

#include "core/question_types.h"
#include "platform/page_context_menu.h"
#include "store/question_html.h"
#include "store/whole_file.h"
#include "support/page_menu.h"
#include "tests/core/bank_fixture.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

using platform::test_support::ChooseEntry;
using platform::test_support::ElementCentre;
using platform::test_support::MenuEntries;
using platform::test_support::RightClickMenu;

// Its tear down empties the system clipboard, which the cut below fills, so no text carries into a
// later test.
class EditorMenuTest : public WorkWindowTest {
protected:
    void TearDown() override { QApplication::clipboard()->clear(); }

    platform::BrowserControl& browser() { return *window().editor->browser; }

    // Right-clicks the centre of the first element the selector matches and returns the menu that
    // opens; a negative x fails a check naming the selector, and the click is still made.
    QMenu* MenuOn(const char* selector) {
        const QPoint at = ElementCentre(browser(), QString::fromUtf8(selector));
        EXPECT_GE(at.x(), 0) << selector;
        return RightClickMenu(browser(), at);
    }
};

TEST_F(EditorMenuTest, TheEditingCommandsStayAndWork) {
    const std::string sheet = Path("练习.doc");
    ASSERT_TRUE(store::CreateNewFile(sheet, "the teacher's sheet"));
    const std::string bank = Path("menu.tk");
    MakeBankFile(bank, {{"260101000000_100001", "menu", kSubjective,
                         "<P style=\"font-size: 24px\">可以编辑的文字</P><P style=\"font-size: 24px\">"
                         "<A href=\"file:///" + store::AttachmentPathToUrlForm(sheet) + "\">练习</A></P>"}});
    OpenBank(bank);
    SelectRow(0);
    ASSERT_TRUE(BodyHtml().contains(U("可以编辑的文字")));

    const QStringList editing = U("撤销,重做,剪切,复制,粘贴,删除,全选").split(',');
    // Text and link get the same seven entries in this order; no link-only entry appears.
    for (const char* place : {"p", "a"}) {
        QMenu* menu = MenuOn(place);
        ASSERT_NE(menu, nullptr) << place;
        EXPECT_EQ(MenuEntries(menu), editing) << place;
        menu->close();
    }

    ASSERT_TRUE(ChooseEntry(MenuOn("p"), U("全选")));
    ASSERT_TRUE(ChooseEntry(MenuOn("p"), U("剪切")));
    EXPECT_TRUE(QApplication::clipboard()->text().contains(U("可以编辑的文字")));
    EXPECT_FALSE(BodyHtml().contains(U("可以编辑的文字")));
    // The cut took both paragraphs, so the paste uses a menu on the body and brings back the link
    // with the text.
    ASSERT_TRUE(ChooseEntry(MenuOn("body"), U("粘贴")));
    EXPECT_TRUE(BodyHtml().contains(U("可以编辑的文字")));
    EXPECT_TRUE(BodyHtml().contains(U("练习</A>")));
}

}  // namespace
}  // namespace qbforge::testing
