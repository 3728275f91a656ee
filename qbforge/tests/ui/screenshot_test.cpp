// Pictures of the authoring program's windows (the work window with a
// question loaded), kept under build/artifacts/ for a person to look at.
#include <QDir>
#include <QPixmap>

#include <cstdlib>

#include "core/question_types.h"
#include "ui/about_window.h"
#include "ui/encryption_window.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

// Uses the folder above EXAM_TEST_TMP when that variable is set, and the system temp folder
// otherwise. The artifacts folder is created there if it is missing, and its absolute path is
// returned even if creation failed, so a failed save shows up only later, at the grab().save()
// check.
QString ArtifactsFolder() {
    const char* scratch = std::getenv("EXAM_TEST_TMP");
    QDir folder(scratch != nullptr ? QString::fromLocal8Bit(scratch) + "/.." : QDir::tempPath());
    folder.mkpath("artifacts");
    return folder.absoluteFilePath("artifacts");
}

class ScreenshotTest : public WorkWindowTest {};

TEST_F(ScreenshotTest, WorkWindowWithAQuestionLoaded) {
    OpenNewBank("shot.tk");
    InsertQuestion(kSingleChoice, "三角形内角和", "c",
                   U("<p>三角形的内角和是多少度？</p><p>A. 90　B. 120　<b>C. 180</b>　D. 360</p>"));
    InsertQuestion(kFillIn, "填空：中国首都", "北京", U("<p>中国的首都是______。</p>"));
    window().search->query->click();
    ASSERT_EQ(window().lists->list->RowCount(), 2);
    QuestionList& list = *window().lists->list;
    // The row is picked by comparing the title cell in GBK, so the test does not depend on which
    // of the two questions the search lists first.
    SelectRow(list.CellGbk(0, QuestionList::kTitleColumn) == store::gbk("三角形内角和") ? 0 : 1);
    // The analysis is set only after the row is selected, because selecting loads that question
    // into the editor and would replace text set earlier.
    window().editor->analysis->setPlainText(U("三角形三个内角之和为180度。"));
    // The page draws on its own time.
    platform::WaitPumping(500000);

    const QString path = ArtifactsFolder() + "/qbforge_work_window.png";
    // The path is streamed into the failure message, so a failed save names the file it could not
    // write.
    ASSERT_TRUE(window().grab().save(path, "PNG")) << path.toStdString();
    EXPECT_EQ(window().size(), QSize(994, 586));
}

TEST(ScreenshotOfSmallWindowsTest, EncryptionWindowAndAboutBox) {
    EncryptionWindow encryption("", "");
    encryption.password->setText(U("当前数据库密码为：kQ80T5Whf9MZU8VqZernYw=="));
    EXPECT_TRUE(encryption.grab().save(ArtifactsFolder() + "/qbforge_encryption_window.png", "PNG"));
    AboutWindow about;
    EXPECT_TRUE(about.grab().save(ArtifactsFolder() + "/qbforge_about_box.png", "PNG"));
}

}  // namespace
}  // namespace qbforge::testing
