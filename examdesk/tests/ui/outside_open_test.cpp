// The exam's files opened outside the program (the page shown, the results
// log) on a desktop that has no program for them: a box names the file.
#include <QPushButton>
#include <QUrl>

#include "platform/browser_control.h"
#include "platform/shell_open.h"
#include "tests/ui/support/demo_exam.h"

namespace examdesk {
namespace {

class OutsideOpenTest : public testing::DemoExam {};

// The desktop as one with no program for any file.
class NoDesktopPrograms {
public:
    NoDesktopPrograms() {
        platform::SetDesktopOpenerForTests([this](const QUrl& url) {
            asked.push_back(url);
            return false;
        });
    }
    ~NoDesktopPrograms() { platform::SetDesktopOpenerForTests({}); }
    std::vector<QUrl> asked;
};

TEST_F(OutsideOpenTest, PageAndResultsLogWithoutAProgramToOpenThemAreNamedInABox) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    NoDesktopPrograms desktop;
    const std::string no_program = "电脑上没有可以打开这个文件的程序，请手工打开它：\n";

    window().findChild<QPushButton*>("按钮_显示网页")->click();
    const std::string page = QUrl(window().browser()->Address()).toLocalFile().toStdString();
    ASSERT_EQ(desktop.asked.size(), 1u);
    const auto* box = FindBox("无法打开文件");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, no_program + page);

    // No results log yet, then one that no program opens.
    const std::string log = dir_ / "成绩.csv";
    dialogs_.Clear();
    window().findChild<QPushButton*>("按钮_scoreList")->click();
    ASSERT_NE(FindBox("无法打开文件"), nullptr);
    EXPECT_EQ(FindBox("无法打开文件")->text, "找不到这个文件：\n" + log);
    ASSERT_TRUE(SubmitWithTheButton());
    dialogs_.Clear();
    window().findChild<QPushButton*>("按钮_scoreList")->click();
    ASSERT_NE(FindBox("无法打开文件"), nullptr);
    EXPECT_EQ(FindBox("无法打开文件")->text, no_program + log);
}

}  // namespace
}  // namespace examdesk
