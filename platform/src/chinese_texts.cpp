#include "platform/chinese_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {
namespace {

// Loads one of Qt's translation catalogues into the application; false when
// it is not installed.
bool InstallCatalogue(const char* name) {
    auto* loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    return true;
}

}  // namespace

bool InstallChineseTexts() {
    static bool installed = false;
    if (installed) return true;
    if (!InstallCatalogue("qtbase_zh_CN")) return false;
    // The browser control's own menu (back, reload, save page, view source)
    // comes from the engine's catalogue.
    InstallCatalogue("qtwebengine_zh_CN");
    installed = true;
    return true;
}

}  // namespace platform
