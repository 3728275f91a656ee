// A fill-in key with characters GBK cannot hold, answered on the real
// answer sheet by a student who types exactly the key: full marks, in a
// library written as the authoring program exports one, and in one made
// before such keys were kept (a "?" where the character was).
#include <QLineEdit>

#include "core/scoring.h"
#include "platform/gbk_qt.h"
#include "store/built_in_password.h"
#include "tests/ui/support/demo_exam.h"

namespace examdesk {
namespace {

class TypedKeyAnswerTest : public testing::DemoExam {};

TEST_F(TypedKeyAnswerTest, AStudentTypingTheKeyExactlyGetsFullMarks) {
    SeedDemo();
    const struct {
        const char* typed;   // what the teacher and the student type
        std::string key;     // as the library holds it
    } keys[] = {
        {"H\u2082O", platform::TypedToGbk(QString::fromUtf8("H\u2082O"))},
        {"x\u00B2+1", platform::TypedToGbk(QString::fromUtf8("x\u00B2+1"))},
        {"1.5m\u00B3", platform::TypedToGbk(QString::fromUtf8("1.5m\u00B3"))},
        {"H\u2082O", "H?O"},  // a library made before
    };
    // The demo draws fill-in questions until 24 points: these four of 6.
    std::vector<demo::DemoQuestion> questions;
    for (demo::DemoQuestion& q : demo::DemoQuestions()) {
        if (q.type != kFillIn) questions.push_back(q);
    }
    int n = 0;
    for (const auto& k : keys) {
        demo::DemoQuestion q;
        q.number = "26121408000" + std::to_string(n) + "_10000" + std::to_string(n);
        q.type = kFillIn;
        q.keycount = 1;
        q.key = k.key;
        q.value = 6;
        q.title = "t" + std::to_string(n++);
        q.content = "<p>q</p>";
        questions.push_back(q);
    }
    ASSERT_TRUE(demo::WriteExamLibrary(dir_ / demo::kDemoLibraryName, store::BuiltInPassword(),
                                       questions));
    ASSERT_TRUE(StartExam());

    int typed = 0;
    for (int index = 1; index <= session().QuestionTotal(); ++index) {
        auto [type, q] = QuestionAt(index);
        if (type != kFillIn) continue;
        for (const auto& k : keys) {
            if (q->key != k.key) continue;
            auto* blank = qobject_cast<QLineEdit*>(sheet().ControlByTag(AnswerTag(index, 1)));
            ASSERT_NE(blank, nullptr);
            blank->setText(QString::fromUtf8(k.typed));
            ++typed;
        }
    }
    ASSERT_EQ(typed, 4);
    dialogs_.QueueInput("student");
    ASSERT_TRUE(SubmitWithTheButton());
    for (PaperQuestion& q : session().Slot(kFillIn).selected_questions) {
        EXPECT_EQ(q.obtained, 6.0f) << q.key << " answered " << q.answer;
    }
    EXPECT_EQ(session().Slot(kFillIn).type_score, 24.0f);
}

}  // namespace
}  // namespace examdesk
