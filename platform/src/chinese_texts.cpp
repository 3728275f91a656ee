#include "platform/chinese_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

bool InstallChineseTexts() {
    static QTranslator* translator = nullptr;
    if (translator != nullptr) return true;
    auto* loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    translator = loaded;
    return true;
}

}  // namespace platform
