// Libraries the exam cannot trust: a question asking for more answer
// controls than the sheet shows, a library cut short. Each is refused with a
// box before the exam begins; nothing hangs.
#include <filesystem>

#include "store/built_in_password.h"
#include "tests/ui/support/demo_exam.h"

namespace examdesk {
namespace {

class RefusedLibraryTest : public testing::DemoExam {
protected:
    // The demo library with its first single-choice question asking for
    // `keycount` options.
    std::string SeedWithOptions(int32_t keycount) {
        SeedDemo();
        std::vector<demo::DemoQuestion> questions = demo::DemoQuestions();
        for (demo::DemoQuestion& question : questions) {
            if (question.type != kSingleChoice) continue;
            question.keycount = keycount;
            EXPECT_TRUE(demo::WriteExamLibrary(dir_ / demo::kDemoLibraryName,
                                               store::BuiltInPassword(), questions));
            return question.number;
        }
        ADD_FAILURE() << "no single-choice question";
        return {};
    }
};

TEST_F(RefusedLibraryTest, HugeOptionCountIsRefusedBeforeAnyControlIsBuilt) {
    const std::string number = SeedWithOptions(2000000000);
    EXPECT_FALSE(StartExam());
    const auto* box = FindBox("考试库错误！");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->text.find("试题【" + number + "】有 2000000000 个选项"), std::string::npos)
        << box->text;
    EXPECT_FALSE(session().sheet_built);
    EXPECT_TRUE(exit_codes_.empty());  // back to the start window for another choice
}

TEST_F(RefusedLibraryTest, ALibraryCutShortIsRefusedAtTheStart) {
    SeedDemo();
    const std::string edb = dir_ / demo::kDemoLibraryName;
    std::filesystem::resize_file(edb, std::filesystem::file_size(edb) - 1);
    MakeProgram().OpenStartWindow();
    ASSERT_TRUE(testing::WaitUntil([&] { return BoxShown("考试库错误！"); }));
    EXPECT_EQ(FindBox("考试库错误！")->text,
              "考试库【" + edb + "】已损坏，试题内容无法读取：数据库文件尺寸错误");
    EXPECT_EQ(program_->exam_window(), nullptr);
}

}  // namespace
}  // namespace examdesk
