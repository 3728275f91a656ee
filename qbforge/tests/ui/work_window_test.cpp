// The work window as it is created, the splash before it, the about box and
// the refusal of a second copy of the program.
#include <QComboBox>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QProcess>
#include <QTimer>

#include <optional>

#include "platform/single_instance.h"
#include "store/scoped_env.h"
#include "ui/about_window.h"
#include "ui/font_list.h"
#include "ui/program_texts.h"
#include "ui/qbforge_program.h"
#include "ui/splash_window.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

// Each test gets a window of its own from FreshWindowTest, so every caption and first value
// checked here is the one a newly built window has, before any bank is opened. The helpers find
// controls by object name.
class CreatedWindowTest : public FreshWindowTest {
protected:
    // Tries the control as a button, a line edit, a label and then a group box, and returns the
    // first text that fits. A missing control, or one of another kind, gives a marker string
    // instead of a crash, so the failing EXPECT shows which name went wrong. For example, "分组框_搜索"
    // is a group box, so its title is compared.
    QString TextOf(const char* name) {
        QWidget* control = Find<QWidget>(window_, name);
        if (control == nullptr) return "<missing " + U(name) + ">";
        if (auto* b = qobject_cast<QAbstractButton*>(control)) return b->text();
        if (auto* e = qobject_cast<QLineEdit*>(control)) return e->text();
        if (auto* l = qobject_cast<QLabel*>(control)) return l->text();
        if (auto* g = qobject_cast<QGroupBox*>(control)) return g->title();
        return "<no text>";
    }
    // The loop condition tests combo for null, so a combo box that cannot be found yields an empty
    // list rather than a crash.
    QStringList ItemsOf(const char* name) {
        QStringList items;
        auto* combo = Find<QComboBox>(window_, name);
        for (int i = 0; combo != nullptr && i < combo->count(); ++i) items << combo->itemText(i);
        return items;
    }
    // isVisibleTo(&window_) asks whether the control would show whenever the window does, so the
    // answer does not depend on the window itself being on screen.
    bool Shown(const char* name) { return Find<QWidget>(window_, name)->isVisibleTo(&window_); }
};

TEST_F(CreatedWindowTest, ControlsCarryTheirCaptionsAndFirstValues) {
    EXPECT_EQ(window_.objectName(), U("窗口_题库编辑"));
    // Sizes are given as the design's 1000 x 618 less 6 in width and 32 in height, the same
    // subtraction the about box and splash checks below expect.
    EXPECT_EQ(window_.size(), QSize(1000 - 6, 618 - 32));
    EXPECT_EQ(window_.windowTitle(), U("试题库编辑器 V1.0"));
    const std::vector<std::pair<const char*, const char*>> texts = {
        {"分组框_搜索", "搜索框"}, {"按钮_打开老题库", "打开老题库"}, {"按钮_新建题库", "建立新题库"},
        {"编辑框_查询begin", "*"}, {"标签_搜索分隔符", "－－"}, {"编辑框_查询end", "*"},
        {"选择框_精确查找", "精确查找"}, {"选择框_结果附加", "附加到列表"}, {"查询按钮", "开始查询"},
        {"按钮_统计", "统计"}, {"分组框_列表框", "数据列表"}, {"选择框_是否排序", "单击表头排序"},
        {"编辑框_每页条数", "20"}, {"按钮_最前页", "最前页"}, {"上一页按钮", "前页"},
        {"下一页按钮", "后页"}, {"按钮_最后页", "最后页"}, {"分组框_试题设置", "题目设置"},
        {"单选框_单选题", "单选题"}, {"单选框_主观题", "主观题"}, {"标签_title", "题目标题："},
        {"标签_可供选项", "可供选项："}, {"编辑框_可供选项", "4"}, {"标签_正确答案", "答案："},
        {"单选框_yes", "√"}, {"单选框_no", "×"}, {"选择框_删除答案首尾空", "删首尾空格"},
        {"标签_分值", "分值："}, {"编辑框_value", "2"},
        {"标签_解题要点", "试题分析：（在下框内输入试题分析，可为空）"},
        {"按钮_清空页面", "清空页面"}, {"按钮_插入新题", "插入新题"}, {"按钮_修改本题", "修改本题"},
        {"按钮_删除", "删除本题"}, {"按钮_优化题库", "优化题库"}, {"按钮_智能粘贴", "智能粘贴"},
        {"选择框_导出到题库还是考试库", "导出到题库还是考试库（选中为题库）"},
        {"单选框_导出当前的搜索结果", "导出当前的搜索结果到考试库"},
        {"单选框_导出当前库中所有数据", "导出所有的数据到考试库"},
        {"单选框_导出当前表中打勾的数据", "导出打勾的数据到考试库"},
        {"单选框_导出_随机导出",
         "从[单选题]中选      条，从[多选题]中选      条\n从[判断题]中选      条，从[填空题]中选      "
         "条\n从[主观题]中选      条 随机选择导出。"},
        {"编辑框_单选题随机条数", "0"}, {"编辑框_主观题随机条数", "0"},
        {"选择框_去除重复数据", "去除重复数据"}, {"分组框_分值改变", "导出后分值变化"},
        {"单选框_分值不变", "分值不变"}, {"单选框_分值统一为", "分值统一为：　　分"},
        {"编辑框_分值", "4"}, {"单选框_分值按比例调整", "分值按比例调整为：　　倍"},
        {"编辑框_分值比例", "1"}, {"按钮_开始导出", "开始导出"}, {"按钮_统计1", "统计"},
        {"按钮_加密考试库", "加密考试库"}};
    // Each failure is tagged with the control's object name, which matters because the table is
    // long and many captions look alike.
    for (const auto& [name, text] : texts) EXPECT_EQ(TextOf(name), U(text)) << name;

    // The radios and check boxes a new window has checked: single choice, trimming the key, √,
    // exporting all data, and unchanged values.
    for (const char* checked : {"单选框_单选题", "选择框_删除答案首尾空", "单选框_yes",
                                "单选框_导出当前库中所有数据", "单选框_分值不变"}) {
        EXPECT_TRUE(Find<QAbstractButton>(window_, checked)->isChecked()) << checked;
    }
    for (const char* unchecked : {"选择框_精确查找", "选择框_结果附加", "选择框_是否排序",
                                  "单选框_多选题", "选择框_导出到题库还是考试库",
                                  "单选框_导出_随机导出", "选择框_去除重复数据"}) {
        EXPECT_FALSE(Find<QAbstractButton>(window_, unchecked)->isChecked()) << unchecked;
    }
    // These controls exist but are hidden inside the window, not merely off screen; a later lookup
    // would crash if one were missing.
    for (const char* hidden : {"标签_搜索分隔符", "编辑框_查询end", "进度条_列表", "分组框_yesno",
                               "编辑框_number"}) {
        EXPECT_FALSE(Shown(hidden)) << hidden;
    }
    EXPECT_TRUE(Shown("分组框_分值改变"));

    EXPECT_EQ(ItemsOf("组合框_搜索选项"),
              (QStringList{U("按“标题”搜索"), U("按“编号段”搜索"), U("按“题目内容”搜索"), U("无条件搜索")}));
    EXPECT_EQ(ItemsOf("组合框_题目类型"), (QStringList{U("全部类型"), U("单选题"), U("多选题"),
                                                     U("判断题"), U("填空题"), U("主观题")}));
    EXPECT_EQ(ItemsOf("组合框_排序类型"), (QStringList{U("0-数字型排序"), U("1-文本型排序"),
                                                     U("2-日期型排序"), U("3-其它类型")}));
    EXPECT_EQ(Find<QComboBox>(window_, "组合框_搜索选项")->currentIndex(), 0);
    // The search option starts at its first item, but the sort type starts at index 1, "1-文本型排序".
    EXPECT_EQ(Find<QComboBox>(window_, "组合框_排序类型")->currentIndex(), 1);
    auto* size = Find<QComboBox>(window_, "组合框_size");
    // The seven size names run from 一号 to 七号, and the item data is the size number, so the last
    // item carries 7.
    ASSERT_EQ(size->count(), 7);
    EXPECT_EQ(size->itemText(0), U("一号"));
    EXPECT_EQ(size->itemText(6), U("七号"));
    EXPECT_EQ(size->itemData(6).toInt(), 7);

    QuestionList& list = *window_.lists->list;
    EXPECT_EQ(list.headerItem()->text(0), U("编号"));
    EXPECT_EQ(list.headerItem()->text(1), U("标题"));
    EXPECT_EQ(list.headerItem()->text(2), U("类别"));
    EXPECT_EQ(list.columnWidth(0), 140);
    EXPECT_EQ(list.columnWidth(1), 230);
    EXPECT_EQ(list.columnWidth(2), 50);
    // textAlignment returns flags, so the AND only tests that the number column includes right
    // alignment.
    EXPECT_TRUE(list.headerItem()->textAlignment(0) & Qt::AlignRight);
    EXPECT_EQ(list.RowCount(), 0);
    // A new window has an empty list and no bank open; the shared window used by other tests opens
    // a bank in each test.
    EXPECT_FALSE(session_.bank.BankOpen());
    // These controls are only checked to exist; their captions are not part of this test.
    for (const char* name : {"互联网浏览器1", "工具条_browser", "组合框_fonts", "颜色选择器_front",
                             "颜色选择器_backgroup", "分组框_编辑设置", "分组框_数据库导出",
                             "按钮_about", "状态条1", "编辑框_试题分析", "编辑框_key", "编辑框_title"}) {
        EXPECT_NE(Find<QWidget>(window_, name), nullptr) << name;
    }
}

TEST_F(CreatedWindowTest, TipsStatusHalvesFontsAndFocus) {
    // The same texts BalloonTipText gives by control name; a control not in its list, such as the
    // query button, has none.
    EXPECT_EQ(window_.search->open_bank->toolTip(),
              U("打开一个用于编辑的题库文件，注意它不是考试库（供考生用的）。"));
    EXPECT_EQ(window_.search->new_bank->toolTip(),
              U("新建一个用于编辑的题库文件，注意它不是考试库（供考生用的）。"));
    EXPECT_EQ(window_.exports->start->toolTip(),
              U("开始导出，即可以导出题库，又可以导出考试库（供学生使用的）"));
    EXPECT_TRUE(window_.search->query->toolTip().isEmpty());

    // The status bar has exactly two label parts, each half its width by integer division; an odd
    // width of 995 gives 497 for each.
    const auto parts = window_.status_bar->findChildren<QLabel*>();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0]->width(), window_.status_bar->width() / 2);
    EXPECT_EQ(parts[1]->width(), window_.status_bar->width() / 2);

    QComboBox& fonts = *window_.editor->fonts;
    // The font box lists one item per installed family, with no filtering here.
    EXPECT_EQ(fonts.count(), static_cast<int>(QFontDatabase::families().size()));
    // Starting at 1 compares each neighbouring pair, so the names must ascend by their GBK bytes,
    // and each item's data must equal its index.
    for (int i = 1; i < fonts.count(); ++i) {
        EXPECT_LE(platform::ToGbk(fonts.itemText(i - 1)), platform::ToGbk(fonts.itemText(i)));
        EXPECT_EQ(fonts.itemData(i).toInt(), i);
    }
    // No 宋体 here: an installed Chinese font stands in for it.
    ASSERT_GE(fonts.currentIndex(), 0);
    // Whatever face is chosen must support Simplified Chinese.
    EXPECT_TRUE(QFontDatabase::writingSystems(fonts.currentText()).contains(QFontDatabase::SimplifiedChinese));
    EXPECT_EQ(window_.editor->browser->objectName(), U("互联网浏览器1"));
    EXPECT_GE(session_.browser_major_version, 9);

    // Focus hints in the status bar.
    QFocusEvent focus_in(QEvent::FocusIn, Qt::TabFocusReason);
    // Sending the FocusIn event straight to the option-count box is enough to put its hint in
    // status part 0, with no real change of focus.
    QApplication::sendEvent(window_.editor->option_count, &focus_in);
    EXPECT_EQ(window_.StatusText(0), U(kOptionCountHint));
}

TEST(FontListTest, SortedByGbkBytesWithSongTiSelected) {
    // The empty name is dropped, and Latin names sort before Chinese ones because the ordering is
    // by GBK bytes.
    EXPECT_EQ(SortedFontNames({U("宋体"), U("Zapf"), U("黑体"), U("Arial"), U("")}),
              (QStringList{U("Arial"), U("Zapf"), U("黑体"), U("宋体")}));
    QComboBox combo;
    // 宋体 sorts last among the three, so it is selected at index 2, whose data is also 2.
    FillFontList(combo, {U("Zapf"), U("宋体"), U("Arial")});
    EXPECT_EQ(combo.currentText(), U("宋体"));
    EXPECT_EQ(combo.itemData(2).toInt(), 2);
    // Without 宋体, the face that stands in for it in the windows.
    FillFontList(combo, {U("AR PL UKai CN"), U("Arial"), U("AR PL UMing CN")});
    EXPECT_EQ(combo.currentText(), U("AR PL UMing CN"));
    // An empty family list leaves the box with no items and no current index.
    FillFontList(combo, {});
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(CreatedWindowTest, AboutBoxOpensModallyAndClosesWithItsButton) {
    bool seen = false;
    // The click on the about button does not return while the modal box is open. A zero-delay
    // timer queued before the click therefore runs inside the box's event loop, checks it, and
    // presses 关闭. seen proves the lambda actually ran.
    QTimer::singleShot(0, &window_, [&] {
        auto* about = window_.findChild<AboutWindow*>();
        ASSERT_NE(about, nullptr);
        seen = true;
        EXPECT_TRUE(about->isModal());
        EXPECT_EQ(about->objectName(), U("窗口_关于"));
        EXPECT_EQ(about->windowTitle(), U("关于试题库编辑器 V1.0"));
        EXPECT_EQ(about->size(), QSize(359 - 6, 310 - 32));
        auto* close = about->findChild<QPushButton*>(U("按钮1"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->text(), U("关闭"));
        close->click();
    });
    window_.exports->about->click();
    EXPECT_TRUE(seen);
}

TEST(SplashTest, CannotBeClosedByTheUserAndHandsOverToTheWorkWindow) {
    int opened = 0;
    SplashWindow splash([&] { ++opened; });
    EXPECT_EQ(splash.objectName(), U("窗口_启动"));
    EXPECT_EQ(splash.size(), QSize(344 - 6, 173 - 32));
    EXPECT_EQ(splash.findChild<QLabel*>(U("标签1"))->text(), U("请稍候……"));
    EXPECT_NE(splash.findChild<QWidget*>(U("图片框1")), nullptr);
    EXPECT_NE(splash.findChild<QWidget*>(U("图片框2")), nullptr);
    splash.show();
    // close() is refused, so the user cannot dismiss the splash; it stays visible until its own
    // hand-over.
    EXPECT_FALSE(splash.close());
    EXPECT_TRUE(splash.isVisible());
    // Pumps events for at most 50 rounds until the splash reports the hand-over. The callback must
    // then have run exactly once, with the splash hidden.
    for (int i = 0; i < 50 && !splash.HasHandedOver(); ++i) platform::WaitPumping(20000);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(splash.windowTitle(), U(kSplashTitle));
}

TEST(SingleInstanceTest, ASecondCopyIsRefusedWithATimedBox) {
    store::testing::ScratchFolder runtime;
    // XDG_RUNTIME_DIR points at a scratch folder while the lock is held, so the lock file lives
    // there. Holding it in an optional lets the variable be restored before the checks.
    std::optional<store::ScopedEnv> runtime_dir(std::in_place, "XDG_RUNTIME_DIR", runtime.path());
    store::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped(dialogs);

    // Another process holds the program's lock (and says so once it does).
    QProcess holder;
    // flock takes the program's lock and then runs the shell. The echo only comes after the lock
    // is held, so waitForReadyRead means the lock is taken before RefuseSecondInstance looks.
    holder.start("flock", {QString::fromStdString(platform::SingleInstanceLockPath(kInstanceMutex)),
                           "sh", "-c", "echo locked; sleep 20"});
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    // The result is kept before the holder is killed; the box it showed is checked afterwards for
    // its text, caption and 4000 ms timeout.
    const bool refused = RefuseSecondInstance();
    holder.kill();
    holder.waitForFinished(5000);
    runtime_dir.reset();

    ASSERT_TRUE(refused);
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown()[0].text, "程序已经运行，请不要重复！");
    EXPECT_EQ(dialogs.shown()[0].caption, "已经有程序在运行！");
    EXPECT_EQ(dialogs.shown()[0].timeout_ms, 4000);
}

}  // namespace
}  // namespace qbforge::testing
