// The platform installed as the programs install it, seen from the library
// engine: a protected library opened with "?" asks with the password dialog.
#include "platform/install_platform.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include "platform/program_folder.h"
#include "store/commands.h"
#include "store/exam_library.h"
#include "store/gbk.h"
#include "store/password_prompt.h"
#include "store/scoped_env.h"
#include "support/drive_modal.h"

namespace platform {
namespace {

using test_support::ClickButtonWithText;
using test_support::WhenModalShown;

// Answers the next password dialog with `password`, notes its message line,
// then goes on with `next`.
void TypePassword(const QString& password, QString* message_line,
                  std::function<void()> next = [] {}) {
    WhenModalShown([password, message_line, next](QWidget* dialog) {
        *message_line = dialog->findChild<QLabel*>("标签_信息")->text();
        dialog->findChild<QLineEdit*>("编辑框_密码")->setText(password);
        ClickButtonWithText(dialog, QString::fromUtf8("确认(&O)"));
        next();
    });
}

TEST(InstallPlatform, ProtectedLibraryOpenedWithQuestionMarkAsksUntilThePasswordFits) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const store::ScopedEnv program_folder(kProgramFolderVariable, QFile::encodeName(folder.path()).toStdString());
    const store::PasswordPrompt before = store::SetPasswordPrompt({});
    const QString current_folder = QDir::currentPath();
    ASSERT_TRUE(InstallPlatform());
    EXPECT_EQ(ProgramFolder(), QFile::encodeName(folder.path()).toStdString());

    const std::string library = (folder.path() + "/lib.edb").toStdString();
    ASSERT_TRUE(store::CreateExamLibrary(library, store::gbk("口令")))
        << store::LastDatabaseError();

    QString first_line;
    QString second_line;
    TypePassword("wrong", &first_line,
                 [&] { TypePassword(QString::fromUtf8("口令"), &second_line); });
    EXPECT_TRUE(store::OpenDatabase(library, "?")) << store::LastDatabaseError();
    EXPECT_EQ(first_line, "");
    EXPECT_EQ(second_line, QString::fromUtf8("密码错误，您还有 2 次重新输入的机会。"));
    store::CloseDatabase();

    store::SetPasswordPrompt(before);
    QDir::setCurrent(current_folder);
}

}  // namespace
}  // namespace platform
