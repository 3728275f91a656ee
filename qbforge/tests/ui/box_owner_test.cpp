// The real boxes of the authoring program, driven offscreen: creating a bank
// on an existing file asks nothing about replacing it, and every box of the
// road stands above the work window.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QWindow>

#include "platform/qt_dialogs.h"
#include "support/drive_modal.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

using platform::test_support::WhenModalShown;

struct SeenBox {
    QString text;
    QWindow* owner = nullptr;
};

// Presses the button with `press`; a box without one is refused, so that an
// unexpected question cannot hang the test.
void Answer(QWidget* box, const QString& press) {
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
        if (button->text() == press) {
            button->click();
            return;
        }
    }
    static_cast<QDialog*>(box)->reject();
}

// Answers the boxes that show one after the other with `presses`, noting
// each one's text and owner.
void AnswerInTurn(std::vector<SeenBox>& seen, std::vector<QString> presses) {
    if (presses.empty()) return;
    WhenModalShown([&seen, presses](QWidget* box) {
        seen.push_back({qobject_cast<QMessageBox*>(box) ? static_cast<QMessageBox*>(box)->text()
                                                         : box->windowTitle(),
                        box->windowHandle()->transientParent()});
        AnswerInTurn(seen, {presses.begin() + 1, presses.end()});
        Answer(box, presses.front());
    });
}

class BoxOwnerTest : public WorkWindowTest {
protected:
    platform::QtDialogs real_dialogs_;
};

TEST_F(BoxOwnerTest, ExistingBankChosenForANewOneIsMergedWithoutAReplaceQuestion) {
    const std::string existing = Path("old.tk");
    ASSERT_TRUE(WriteBankTemplate(existing));
    window().activateWindow();
    QApplication::processEvents();
    platform::ScopedDialogs real(real_dialogs_);

    std::vector<SeenBox> seen;
    WhenModalShown([&seen](QWidget* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        ASSERT_NE(dialog, nullptr);
        seen.push_back({dialog->windowTitle(), dialog->windowHandle()->transientParent()});
        AnswerInTurn(seen, {U("确定"), U("否(&N)")});
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText("old.tk");
        static_cast<QDialog*>(dialog)->accept();
    });
    window().search->new_bank->click();

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, U("题库放在哪儿？（文件存在则将打开它，否则新建一个）"));
    EXPECT_EQ(seen[1].text, U("此文件已经存在，新题目将合并到此题库中！"));
    EXPECT_EQ(seen[2].text, U("是否要打开这个新建的题库文件？"));
    for (const SeenBox& box : seen) {
        EXPECT_EQ(box.owner, window().windowHandle()) << box.text.toStdString();
    }
}

}  // namespace
}  // namespace qbforge::testing
