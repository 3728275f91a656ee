// Every character of the designed Song face is drawn on the last line of a
// box and in a list row: the face draws "_" below its line, where a box or a
// row exactly one line high used to cut it off. Each widget is rendered
// with the text and with a space in place of the underscore; the two
// pictures differ only if the underscore is drawn.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "platform/designed_fonts.h"
#include "platform/qt_dialogs.h"
#include "support/drive_modal.h"

namespace platform {
namespace {

QString WithSpace(QString text) { return text.replace('_', ' '); }

QImage Picture(QWidget* widget) {
    QApplication::processEvents();
    return widget->grab().toImage();
}

TEST(Underscore, TheSongFaceDrawsBelowItsLineAndRowsMakeRoomForIt) {
    InstallDesignedFonts();
    EXPECT_GE(GlyphRoomBelowLine(SongFont()), 1);
}

TEST(Underscore, DrawnInListAndTreeRows) {
    InstallDesignedFonts();
    for (const QString& text : {QStringLiteral("my_exams"), QStringLiteral("261214080000_100002")}) {
        QListWidget list;
        list.resize(240, 80);
        auto* row = new QListWidgetItem(text, &list);
        list.show();
        const QImage with = Picture(list.viewport());
        row->setText(WithSpace(text));
        EXPECT_FALSE(with == Picture(list.viewport())) << "list: " << text.toStdString();

        QTreeWidget tree;
        tree.resize(240, 80);
        tree.setUniformRowHeights(true);
        auto* item = new QTreeWidgetItem(&tree, QStringList{text});
        tree.show();
        const QImage with_tree = Picture(tree.viewport());
        item->setText(0, WithSpace(text));
        EXPECT_FALSE(with_tree == Picture(tree.viewport())) << "tree: " << text.toStdString();
    }
}

// The box's text as it is drawn, for `text` in a real message box.
QImage BoxTextPicture(const QString& text) {
    QImage picture;
    test_support::WhenModalShown([&picture](QWidget* box) {
        QApplication::processEvents();
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) picture = Picture(label);
        test_support::ClickButtonWithText(box, QString::fromUtf8("确定"));
    });
    QtDialogs dialogs;
    dialogs.Message(text.toStdString(), "网页", store::box::kIconInformation, 0);
    return picture;
}

TEST(Underscore, DrawnOnTheLastLineOfABox) {
    InstallDesignedFonts();
    for (const QString& text : {QString::fromUtf8("页面保存在 /home/my_exams"),
                               QString::fromUtf8("考试库已经损坏：\n/home/my_exams/a_b.edb")}) {
        const QImage with = BoxTextPicture(text);
        ASSERT_FALSE(with.isNull());
        EXPECT_FALSE(with == BoxTextPicture(WithSpace(text))) << text.toStdString();
    }
}

}  // namespace
}  // namespace platform
