// Question content as the authoring program writes it shows in the exam as
// the teacher typed it: characters GBK cannot hold are kept there as numeric
// character references, which the paper's page shows as the characters.
#include "platform/browser_control.h"
#include "store/built_in_password.h"
#include "tests/ui/support/demo_exam.h"

namespace examdesk {
namespace {

class LibraryTextTest : public testing::DemoExam {};

TEST_F(LibraryTextTest, CharacterReferencesInContentShowAsTheirCharacters) {
    SeedDemo();
    std::vector<demo::DemoQuestion> questions = demo::DemoQuestions();
    // Every single-choice question is drawn for the paper.
    for (demo::DemoQuestion& question : questions) {
        if (question.type == kSingleChoice) question.content = store::gbk("<P>笑&#128512; 价&#8361;</P>");
    }
    ASSERT_TRUE(demo::WriteExamLibrary(dir_ / demo::kDemoLibraryName, store::BuiltInPassword(),
                                       questions));
    ASSERT_TRUE(StartExam());
    const QString shown = QString::fromUtf8("笑\U0001F600 价\u20A9");
    EXPECT_TRUE(testing::WaitUntil([&] {
        return window().browser()->RunScript("document.body ? document.body.innerText : ''")
            .toString()
            .contains(shown);
    }));
}

}  // namespace
}  // namespace examdesk
