// The start window's rows draw every character of a library's name: the
// underscore of "my_exams" too, which the designed Song face draws below its
// line. The row is rendered with its name and with a space in place of the
// underscore; the pictures differ only if the underscore is drawn.
#include <QApplication>
#include <QTreeWidget>

#include "demo_library.h"
#include "store/built_in_password.h"
#include "tests/ui/support/exam_fixture.h"
#include "ui/start_window.h"

namespace examdesk {
namespace {

class UnderscoreRowsTest : public testing::ExamFixture {};

TEST_F(UnderscoreRowsTest, StartWindowRowsDrawTheUnderscoreOfALibraryName) {
    std::vector<demo::DemoQuestion> questions = demo::DemoQuestions();
    questions.resize(3);
    for (const char* name : {"my_exams.edb", "other.edb"}) {
        ASSERT_TRUE(demo::WriteExamLibrary(dir_ / name, store::BuiltInPassword(), questions));
    }
    MakeProgram().OpenStartWindow();
    ASSERT_NE(program_->start_window(), nullptr);
    QTreeWidget* list = program_->start_window()->library_list();
    ASSERT_TRUE(testing::WaitUntil([&] { return list->topLevelItemCount() == 2; }));
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(0).contains("my_exams")) row = list->topLevelItem(i);
    }
    ASSERT_NE(row, nullptr);
    // The name stands whole in the row (the folder in front of it too).
    ASSERT_LE(list->fontMetrics().horizontalAdvance(row->text(0)), list->visualItemRect(row).width());
    QApplication::processEvents();
    const QImage with = list->viewport()->grab().toImage();
    row->setText(0, row->text(0).replace("my_exams", "my exams"));
    QApplication::processEvents();
    EXPECT_FALSE(with == list->viewport()->grab().toImage()) << "the underscore is not drawn";
}

}  // namespace
}  // namespace examdesk
