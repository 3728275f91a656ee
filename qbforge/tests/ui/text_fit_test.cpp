// Texts of the authoring program fit the boxes they were designed for, in the
// fonts the program uses: the capture tool's hint panel and position label,
// the editor's hint in the status bar and the numbers in the 编号 column.
// The capture tool is pictured for a person to look at.
#include <QDir>
#include <QGroupBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStyledItemDelegate>
#include <QTest>

#include <cstdlib>

#include "capture/screen_capture_hint_layout.h"
#include "capture/screen_capture_label.h"
#include "core/question_types.h"
#include "platform/designed_fonts.h"
#include "screen_capture_test_support.h"
#include "support/text_fit.h"
#include "ui/question_editor.h"
#include "ui/screen_capture_hint_panel.h"
#include "ui/screen_capture_window.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

using platform::test_support::ExpectAllFit;
using platform::test_support::NameOf;
using platform::test_support::SeenLabelText;
using platform::test_support::TextBox;

QString ArtifactPath(const char* name) {
    const char* scratch = std::getenv("EXAM_TEST_TMP");
    QDir folder(scratch != nullptr ? QString::fromLocal8Bit(scratch) + "/.." : QDir::tempPath());
    folder.mkpath("artifacts");
    return folder.absoluteFilePath(QString("artifacts/") + name);
}

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Every line of the hint panel in every state, over the darkest and the
// lightest pixels (three-digit numbers leave no room to break the colour
// line), in the panel's font and rows of 12 pixels.
TEST(CaptureTextFitTest, HintPanelLinesFitTheirRows) {
    std::vector<TextBox> boxes;
    for (HintState state : {HintState::kNeither, HintState::kDrawing, HintState::kSelected}) {
        for (int value : {0, 5, 255}) {
            for (const HintLine& line : HintPanelLines(state, value, value, value)) {
                boxes.push_back({"hint panel line", FromUtf8(line.text), platform::SongFont(),
                                 QRect(0, 0, line.width, line.height),
                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap});
            }
        }
    }
    ExpectAllFit(boxes);
}

// Three-digit positions and sizes stay inside the label's frame.
TEST(CaptureTextFitTest, PositionLabelStaysInsideItsFrame) {
    for (const CaptureRect& selection :
         {CaptureRect{300, 250, 500, 400}, CaptureRect{0, 0, 998, 998}}) {
        const PositionLabel label = MakePositionLabel(selection, 999, 999, 1280);
        // Text runs from (x, y); the frame's lines are its inclusive edges.
        const QRect inside(0, 0, label.frame.right - label.x, label.frame.bottom - label.y);
        const QFont font = platform::SongFont(kLabelLineHeight);
        EXPECT_LE(QFontMetrics(font).lineSpacing(), kLabelLineHeight);
        std::vector<TextBox> boxes;
        for (int i = 0; i < kLabelLineCount; ++i) {
            boxes.push_back({"position label line", FromUtf8(label.lines[std::size_t(i)]), font,
                             QRect(0, i * kLabelLineHeight, inside.width(),
                                   inside.height() - i * kLabelLineHeight)});
        }
        ExpectAllFit(boxes);
    }
}

TEST(CaptureTextFitTest, PictureOfThePanelOverLightPixelsAndTheLabel) {
    QImage light(640, 480, QImage::Format_RGB32);
    light.fill(QColor(250, 250, 245));
    ScreenCaptureWindow window(light, CaptureOptions{});
    window.show();
    CaptureHintPanel* panel = window.hint_panel();
    panel->move(kHintPanelLeft, kHintPanelTop);
    capture_test::Press(&window, {400, 350});
    capture_test::Move(&window, {300, 250}, Qt::LeftButton);
    panel->ShowState(HintState::kSelected, QColor(255, 255, 255));
    EXPECT_TRUE(panel->grab().save(ArtifactPath("capture_hint_panel.png")));
    EXPECT_TRUE(window.grab().copy(0, 0, 420, 420).save(ArtifactPath("capture_tool_label.png")));
    capture_test::Release(&window, {300, 250});
    window.close();
}

class WorkWindowTextFitTest : public WorkWindowTest {};

TEST_F(WorkWindowTextFitTest, EditorHintAndQuestionNumbersFitTheirBoxes) {
    const auto parts = window().status_bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(parts.isEmpty());
    ExpectAllFit({SeenLabelText(parts.front(), U(kEditorHint))});

    OpenNewBank("numbers.tk");
    InsertQuestion(kSingleChoice, "一", "a", U("<p>一</p>"));
    InsertQuestion(kFillIn, "二", "b", U("<p>二</p>"));
    window().search->query->click();
    QuestionList& list = *window().lists->list;
    ASSERT_EQ(list.RowCount(), 2);
    // The cell's check box, margins and number together within the column.
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.font = list.font();
    for (int row = 0; row < list.RowCount(); ++row) {
        const QModelIndex cell = list.model()->index(row, QuestionList::kNumberColumn);
        EXPECT_LE(list.itemDelegate()->sizeHint(option, cell).width(),
                  list.columnWidth(QuestionList::kNumberColumn))
            << cell.data().toString().toStdString();
    }
}

// The export group's caption stays inside its frame; the controls inside keep
// the designed font.
TEST_F(WorkWindowTextFitTest, TheExportCaptionFitsItsGroup) {
    QGroupBox& group = *window().exports;
    QStyleOptionGroupBox option;
    option.initFrom(&group);
    option.text = group.title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label = group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &group);
    // The style gives the caption the room it needs: that room ends inside
    // the frame, as far from the right edge as it starts from the left.
    EXPECT_LT(label.right(), group.width() - label.left());
    ExpectAllFit({{U("分组框_数据库导出"), group.title(), group.font(), label, Qt::AlignLeft | Qt::AlignVCenter}});
    for (const QWidget* control : {static_cast<QWidget*>(window().exports->to_bank), static_cast<QWidget*>(window().exports->start)}) {
        EXPECT_EQ(control->font().letterSpacing(), 0) << NameOf(control).toStdString();
        EXPECT_EQ(control->font().pixelSize(), platform::kDesignedFontPixels) << NameOf(control).toStdString();
    }
}

// 统计 on a large bank: the counts show whole in the random scope's boxes,
// whose widened gaps stay inside the radio, and the statistics line fits its
// part of the status bar while the editor's hint still fits the other part.
TEST_F(WorkWindowTextFitTest, CountsAndTheStatisticsLineOfALargeBankShowWhole) {
    OpenNewBank("large.tk");
    QuestionBank& bank = window().session().bank;
    ASSERT_TRUE(bank.Execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 219999) "
        "INSERT INTO t_question (number, type) SELECT 'n' || i, "
        "CASE WHEN i < 100000 THEN 1 WHEN i % 4 = 0 THEN 2 WHEN i % 4 = 1 THEN 3 "
        "WHEN i % 4 = 2 THEN 5 ELSE 7 END FROM n"));
    ASSERT_TRUE(bank.Commit());
    bank.Begin();
    window().exports->statistics->click();
    ExportGroup& e = *window().exports;
    ASSERT_EQ(e.random_counts[0]->text(), U("100000"));
    ASSERT_EQ(e.random_counts[1]->text(), U("30000"));

    std::vector<TextBox> boxes;
    for (const QLineEdit* box : e.random_counts) {
        // The text stands inside the frame and the edit's own margins.
        const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
        boxes.push_back({NameOf(box), box->text(), box->font(),
                         QRect(0, 0, box->width() - 2 * frame - 4, box->height()),
                         Qt::AlignLeft | Qt::AlignVCenter});
        EXPECT_TRUE(e.random->geometry().contains(box->geometry())) << NameOf(box).toStdString();
    }
    EXPECT_LE(e.random->sizeHint().width(), e.random->width());

    const auto parts = window().status_bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(parts[1]->text().contains(U("总记录数：220000,单选100000条")));
    boxes.push_back(SeenLabelText(parts[1], parts[1]->text()));
    ExpectAllFit(boxes);
    // The two lines cannot both fit the bar: the one shown last is whole.
    emit window().editor->HintRequested(U(kEditorHint));
    ExpectAllFit({SeenLabelText(parts[0], U(kEditorHint))});
    window().exports->statistics->click();
    ExpectAllFit({SeenLabelText(parts[1], parts[1]->text())});
    for (QLineEdit* box : e.random_counts) box->setText("0");
}

}  // namespace
}  // namespace qbforge::testing
