#include "platform/gbk_qt.h"

#include "store/gbk.h"

namespace platform {

QString FromGbk(std::string_view gbk) {
    const std::string utf8 = store::GbkToUtf8(gbk);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToGbk(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return store::Utf8ToGbk(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

}  // namespace platform
