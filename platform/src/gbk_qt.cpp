/*
 * Converts between Qt strings and GBK byte strings by way of UTF-8 and the store's converters; the
 * Typed pair uses the converters that handle markup on the way out and references on the way in.
 */
#include "platform/gbk_qt.h"

#include "store/gbk.h"

namespace platform {

QString FromGbk(std::string_view gbk) {
    const std::string utf8 = store::GbkToUtf8(gbk);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

namespace {

// A view into the array's own bytes, so each caller hands the temporary from toUtf8 straight to
// the converter within one expression.
std::string_view Bytes(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace

std::string ToGbk(const QString& text) { return store::Utf8ToGbk(Bytes(text.toUtf8())); }

std::string HtmlToGbk(const QString& html) { return store::Utf8HtmlToGbk(Bytes(html.toUtf8())); }

std::string TypedToGbk(const QString& text) { return HtmlToGbk(text); }

QString TypedFromGbk(std::string_view gbk) {
    const std::string utf8 = store::GbkWithReferencesToUtf8(gbk);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace platform
