// Entry point of every window test: one QApplication for the whole run.
#include <QApplication>
#include <QByteArray>
#include <gtest/gtest.h>

#include "platform/designed_fonts.h"
#include "platform/walled_engine.h"
#include "store/scratch_folder.h"

namespace {

// What CTest gives the window tests, so that an executable run by hand
// behaves the same; a value the caller set is kept.
void UseWindowTestDefaults() {
    const struct {
        const char* name;
        const char* value;
    } defaults[] = {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
        {"QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox"},
        {"QT_QUICK_BACKEND", "software"},
    };
    for (const auto& d : defaults) {
        if (!qEnvironmentVariableIsSet(d.name)) qputenv(d.name, QByteArray(d.value));
    }
    // A page that hoards memory on purpose (a test of a page running out of
    // memory) ends its process soon, not after gigabytes of a shared machine.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--js-flags")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --js-flags=--max-old-space-size=256");
    }
}

}  // namespace

int main(int argc, char** argv) {
    store::testing::UseBuildScratchRootUnlessSet();
    ::testing::InitGoogleTest(&argc, argv);
    UseWindowTestDefaults();
    // The pages under test stand behind the same walls as the programs' pages.
    platform::UseWalledEngine();
    // Window tests run side by side: each has a runtime folder of its own for
    // the programs' single-instance locks and the browser engine's sockets,
    // removed after the application is gone.
    const store::testing::ScratchFolder runtime("runtime");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path()));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The windows are measured and pictured in the fonts the programs use.
    platform::InstallDesignedFonts();
    return RUN_ALL_TESTS();
}
