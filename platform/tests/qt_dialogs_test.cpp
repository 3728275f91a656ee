// The real boxes, driven offscreen: the self-closing box, the answers of the
// button styles and the default caption.
#include "platform/qt_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/chinese_texts.h"
#include "platform/file_filter.h"
#include "platform/installed_dialogs.h"
#include "platform/timed_message.h"
#include "support/drive_modal.h"

namespace platform {
namespace {

using test_support::ClickButtonWithText;
using test_support::WhenModalShown;

TEST(QtDialogs, TimedBoxClosesItselfAndSaysSo) {
    QtDialogs dialogs;
    ScopedDialogs installed(dialogs);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ShowTimedMessage("已经有程序在运行！", "程序已经运行，请不要重复！", 150),
              store::answer::kTimedOut);
    EXPECT_GE(clock.elapsed(), 140);
}

TEST(QtDialogs, AnswersTheButtonPressedWithTheDefaultCaption) {
    struct Case {
        int style;
        QString press;
        int answer;
    };
    const Case cases[] = {
        {store::box::kOk, "确定", store::answer::kOk},
        {store::box::kOkCancel + store::box::kIconWarning, "取消", store::answer::kCancel},
        {store::box::kYesNo + store::box::kIconQuestion, "是(&Y)", store::answer::kYes},
        {store::box::kYesNo + store::box::kDefaultButton2, "否(&N)", store::answer::kNo},
        {store::box::kRetryCancel + store::box::kIconWarning, "重试(&R)", store::answer::kRetry},
        {store::box::kRetryCancel, "取消", store::answer::kCancel},
    };
    QtDialogs dialogs;
    for (const Case& c : cases) {
        QString caption;
        QString text;
        WhenModalShown([&](QWidget* box) {
            caption = box->windowTitle();
            text = static_cast<QMessageBox*>(box)->text();
            ClickButtonWithText(box, c.press);
        });
        EXPECT_EQ(dialogs.Message("<b>1 < 2</b>", "", c.style, 0), c.answer) << c.style;
        EXPECT_EQ(caption, QString::fromUtf8("信息："));
        EXPECT_EQ(text, "<b>1 < 2</b>");
    }
}

TEST(QtDialogs, DefaultButtonTwoIsFocusedForEnter) {
    QtDialogs dialogs;
    QString default_text;
    WhenModalShown([&](QWidget* box) {
        default_text = static_cast<QMessageBox*>(box)->defaultButton()->text();
        static_cast<QMessageBox*>(box)->defaultButton()->click();
    });
    EXPECT_EQ(dialogs.Message("?", "c", store::box::kYesNo + store::box::kDefaultButton2, 0),
              store::answer::kNo);
    EXPECT_EQ(default_text, QString::fromUtf8("否(&N)"));
}

TEST(QtDialogs, InputReturnsTypedTextOrNothingWhenCancelled) {
    QtDialogs dialogs;
    WhenModalShown([](QWidget* box) {
        auto* input = static_cast<QInputDialog*>(box);
        EXPECT_EQ(input->textValue(), "initial");
        input->setTextValue(QString::fromUtf8("张三"));
        input->accept();
    });
    EXPECT_EQ(dialogs.Input("请输入姓名", "姓名", "initial"), std::optional<std::string>("张三"));

    WhenModalShown([](QWidget* box) { static_cast<QInputDialog*>(box)->reject(); });
    EXPECT_EQ(dialogs.Input("p", "c", ""), std::nullopt);
}

TEST(QtDialogs, InputPromptShowsANameAsItIsSpelt) {
    QtDialogs dialogs;
    const QString prompt = QString::fromUtf8("保存到 <b>x</b><img src=\"a.png\">？");
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    WhenModalShown([&](QWidget* box) {
        auto* label = box->findChild<QLabel*>();
        if (label != nullptr) {
            shown = label->text();
            format = label->textFormat();
        }
        static_cast<QInputDialog*>(box)->reject();
    });
    dialogs.Input(prompt.toStdString(), "c", "");
    EXPECT_EQ(shown, prompt);
    EXPECT_EQ(format, Qt::PlainText);
}

// The attachment's name box: its whole caption fits the title bar beside
// the window manager's icon and buttons (bold, as title bars set it), and
// the path it starts with shows whole in its field.
TEST(QtDialogs, InputBoxShowsItsWholeCaptionAndTheTextItStartsWith) {
    QtDialogs dialogs;
    const QString caption = QString::fromUtf8("请输入附件的显示名称：");
    const QString path =
        QString::fromUtf8("/home/teacher/文档/第三单元/实验报告的格式与要求（二〇二六年修订版）.docx");
    int box_width = 0;
    int caption_width = 0;
    int field_room = 0;
    int path_width = 0;
    WhenModalShown([&](QWidget* box) {
        QFont bold = box->font();
        bold.setBold(true);
        box_width = box->width();
        caption_width = QFontMetrics(bold).horizontalAdvance(caption);
        if (auto* field = box->findChild<QLineEdit*>()) {
            const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
            field_room = field->width() - 2 * frame - 4;
            path_width = QFontMetrics(field->font()).horizontalAdvance(field->text());
        }
        static_cast<QInputDialog*>(box)->reject();
    });
    dialogs.Input("请输入附件的名称", caption.toStdString(), path.toStdString());
    // Icon, three buttons and their margins take about 150 pixels.
    EXPECT_GE(box_width, caption_width + 150);
    EXPECT_GT(path_width, 200);
    EXPECT_GE(field_room, path_width);
}

TEST(QtDialogs, PasswordInputIsMasked) {
    QtDialogs dialogs;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    WhenModalShown([&](QWidget* box) {
        auto* input = static_cast<QInputDialog*>(box);
        echo = input->textEchoMode();
        input->setTextValue("secret");
        input->accept();
    });
    EXPECT_EQ(dialogs.PasswordInput("密码", ""), std::optional<std::string>("secret"));
    EXPECT_EQ(echo, QLineEdit::Password);
}

// Types `name` into the name field and accepts, as a user would (selectFile
// leaves a field that has the focus alone).
void ChooseFile(QFileDialog* dialog, const QString& name) {
    auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(field, nullptr);
    field->setText(name);
    static_cast<QDialog*>(dialog)->accept();  // through QDialog, where it is public
}

// A folder holding the bank "old.tk" (with the text "kept"), and the request
// of the bank dialogs in it.
struct BankFolder {
    BankFolder() {
        EXPECT_TRUE(folder.isValid());
        QFile existing(folder.filePath("old.tk"));
        EXPECT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("kept");
        request.title = "打开存在的题库文件";
        request.filter = "题库文件（*.tk）|*.tk|*.*|*.*";
        request.default_extension = "tk";
        request.start_folder = QFile::encodeName(folder.path()).toStdString();
    }
    std::string PathOf(const QString& name) const {
        return QFile::encodeName(folder.filePath(name)).toStdString();
    }

    QTemporaryDir folder;
    store::FileDialogRequest request;
};

TEST(QtDialogs, FileDialogsTakeTitleFilterFolderAndDefaultExtension) {
    BankFolder bank;
    const QTemporaryDir& folder = bank.folder;
    const store::FileDialogRequest& request = bank.request;
    QtDialogs dialogs;

    QString title;
    QStringList filters;
    QString shown_folder;
    WhenModalShown([&](QWidget* box) {
        auto* dialog = static_cast<QFileDialog*>(box);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        shown_folder = dialog->directory().absolutePath();
        ChooseFile(dialog, "old.tk");
    });
    EXPECT_EQ(dialogs.OpenFile(request), QFile::encodeName(folder.filePath("old.tk")).toStdString());
    EXPECT_EQ(title, QString::fromUtf8("打开存在的题库文件"));
    EXPECT_EQ(filters, ToQtNameFilters(request.filter));
    EXPECT_EQ(shown_folder, folder.path());

    WhenModalShown([](QWidget* box) {
        ChooseFile(static_cast<QFileDialog*>(box), QString::fromUtf8("新题库"));
    });
    EXPECT_EQ(dialogs.SaveFile(request),
              QFile::encodeName(folder.filePath(QString::fromUtf8("新题库.tk"))).toStdString());

    WhenModalShown([](QWidget* box) { static_cast<QFileDialog*>(box)->reject(); });
    EXPECT_EQ(dialogs.OpenFile(request), std::nullopt);
}

// An export into an existing library adds to it and an existing bank is
// merged: the save dialog hands the existing file back without a question
// about replacing it (whose No would keep the dialog from ever returning it).
TEST(QtDialogs, SaveDialogReturnsAnExistingFileWithoutAskingToReplaceIt) {
    BankFolder bank;
    QtDialogs dialogs;
    QStringList asked;
    WhenModalShown([&](QWidget* box) {
        auto* dialog = static_cast<QFileDialog*>(box);
        // Whatever shows over the dialog is noted and refused, and the dialog
        // given up, so that a question cannot hang the test.
        auto* over = new QTimer(dialog);
        QObject::connect(over, &QTimer::timeout, [dialog, &asked] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal == dialog) return;
            asked << static_cast<QMessageBox*>(modal)->text();
            static_cast<QDialog*>(modal)->reject();
            dialog->reject();
        });
        over->start(10);
        ChooseFile(dialog, "old.tk");
    });
    EXPECT_EQ(dialogs.SaveFile(bank.request), bank.PathOf("old.tk"));
    EXPECT_TRUE(asked.isEmpty()) << asked.join("|").toStdString();
    QFile existing(bank.folder.filePath("old.tk"));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "kept");
}

// Qt draws the file dialog's own labels and buttons; on this system's
// Chinese desktop they are Chinese like every text of the programs.
TEST(QtDialogs, FileDialogShowsItsOwnTextsInChinese) {
    ASSERT_TRUE(InstallChineseTexts());
    BankFolder bank;
    QtDialogs dialogs;
    QStringList buttons;
    WhenModalShown([&](QWidget* box) {
        for (const QPushButton* button : box->findChildren<QPushButton*>()) {
            if (button->isVisible()) buttons << button->text();
        }
        static_cast<QFileDialog*>(box)->reject();
    });
    EXPECT_EQ(dialogs.SaveFile(bank.request), std::nullopt);
    EXPECT_TRUE(buttons.contains(QString::fromUtf8("取消"))) << buttons.join("|").toStdString();
    EXPECT_FALSE(buttons.contains("Cancel")) << buttons.join("|").toStdString();
}

}  // namespace
}  // namespace platform
