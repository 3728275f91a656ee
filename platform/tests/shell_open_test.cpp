// Opening outside the program, caught by URL handlers instead of real
// programs; and the word-processor list, tried with programs that exist or not.
#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/word_processor.h"
#include "store/program_settings.h"
#include "store/scoped_env.h"

namespace platform {
namespace {

// Collects every URL handed to it. QDesktopServices finds the handler slot by its name "Open", so
// it must stay a slot of a Q_OBJECT class, which is why the moc output is included at the end.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened << url; }
};

// Handlers for the file and http schemes catch the openings, so nothing real is launched. The
// empty path is refused before any handler, which leaves exactly four URLs, in call order.
TEST(ShellOpen, PathsOpenAsLocalFilesAndAddressesAsThemselves) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    QDesktopServices::setUrlHandler("http", &catcher, "Open");
    // The space and the '#' must survive as part of a local path and not be read as a URL
    // fragment.
    const QString page = QString::fromUtf8("/tmp/试卷 1#.htm");
    EXPECT_TRUE(ShellOpen(page));
    EXPECT_TRUE(ShellOpen("/tmp"));
    EXPECT_TRUE(ShellOpen("http://192.168.0.1/成绩"));
    // An argument that is already a file URL keeps its escapes, and toLocalFile decodes "%20" back
    // to a space.
    EXPECT_TRUE(ShellOpen("file:///tmp/a%20b.htm"));
    EXPECT_FALSE(ShellOpen(""));
    QDesktopServices::unsetUrlHandler("file");
    QDesktopServices::unsetUrlHandler("http");

    ASSERT_EQ(catcher.opened.size(), 4);
    EXPECT_EQ(catcher.opened[0].toLocalFile(), page);
    EXPECT_EQ(catcher.opened[1].toLocalFile(), "/tmp");
    EXPECT_EQ(catcher.opened[2].host(), "192.168.0.1");
    EXPECT_EQ(catcher.opened[3].toLocalFile(), "/tmp/a b.htm");
}

// The sources are checked from strongest to weakest: a list set by the caller, then the variable,
// then the settings file, then the built-in list. The settings variable points at a file that does
// not exist yet, and the programs variable is unset.
TEST(WordProcessor, ListComesFromCallerVariableSettingThenDefault) {
    QTemporaryDir folder;
    const QString settings = folder.filePath("settings.ini");
    const store::ScopedEnv settings_variable(store::kProgramSettingsEnv, QFile::encodeName(settings).toStdString());
    const store::ScopedEnv programs_variable(kWordProcessorsVariable, std::nullopt);
    SetWordProcessorCommands({});
    EXPECT_EQ(WordProcessorCommands().first(), "lowriter");
    EXPECT_EQ(WordProcessorCommands().last(), "wps");

    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[programs]\r\nword_processors=/opt/kingsoft/wps; lowriter\r\n");
    file.close();
    EXPECT_EQ(WordProcessorCommands(), QStringList({"/opt/kingsoft/wps", "lowriter"}));

    // Entries are split on ';', trimmed, and empty ones are dropped, so " abiword ; ;libreoffice
    // --writer --nologo;" gives two commands.
    qputenv(kWordProcessorsVariable, " abiword ; ;libreoffice --writer --nologo;");
    EXPECT_EQ(WordProcessorCommands(), QStringList({"abiword", "libreoffice --writer --nologo"}));

    SetWordProcessorCommands({"wps"});
    EXPECT_EQ(WordProcessorCommands(), QStringList({"wps"}));
    // The empty list clears the caller's choice so that later tests read the other sources again.
    SetWordProcessorCommands({});
}

// Commands are tried in order, each as a program followed by its arguments. "true" exists and
// starts, so the second list succeeds on its second entry.
TEST(WordProcessor, TheFirstProgramThatStartsEndsTheSearch) {
    SetWordProcessorCommands({"/no/such/writer --writer", "/no/such/wps"});
    EXPECT_FALSE(StartWordProcessor());
    SetWordProcessorCommands({"/no/such/writer", "true --writer"});
    EXPECT_TRUE(StartWordProcessor());
    SetWordProcessorCommands({});
}

}  // namespace
}  // namespace platform

#include "shell_open_test.moc"
