// A question number's underscore is drawn in the list ("261214080000_100002",
// not "261214080000 100002"): the row is rendered with the number and with a
// space in place of the underscore; the pictures differ only if it is drawn.
#include <QApplication>

#include "core/question_types.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

class NumberUnderscoreTest : public WorkWindowTest {};

TEST_F(NumberUnderscoreTest, TheListDrawsTheUnderscoreOfANumber) {
    OpenNewBank("numbers.tk");
    const std::string number = InsertQuestion(kSingleChoice, "t", "A", U("<p>q</p>"));
    ASSERT_NE(number.find('_'), std::string::npos);
    QuestionList& list = *window().lists->list;
    QTreeWidgetItem* row = list.topLevelItem(0);
    ASSERT_NE(row, nullptr);
    list.scrollToItem(row);
    QApplication::processEvents();
    const QImage with = list.viewport()->grab().toImage();
    row->setText(QuestionList::kNumberColumn, row->text(QuestionList::kNumberColumn).replace('_', ' '));
    QApplication::processEvents();
    EXPECT_FALSE(with == list.viewport()->grab().toImage()) << "the underscore is not drawn";
}

}  // namespace
}  // namespace qbforge::testing
