/*
 * Turns a UTF-16 string into a double-quoted script string literal that evaluates back to the same
 * code units.
 */
#include "platform/script_text_literal.h"

namespace platform {
namespace {

void AppendEscape(QString& out, char16_t unit) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += QLatin1String("\\u");
    for (int shift = 12; shift >= 0; shift -= 4) out += QLatin1Char(kHex[(unit >> shift) & 0xF]);
}

}  // namespace

QString ScriptTextLiteral(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    out += QLatin1Char('"');
    const QChar* units = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = units[i].unicode();
        switch (unit) {
            case u'"': out += QLatin1String("\\\""); continue;
            case u'\\': out += QLatin1String("\\\\"); continue;
            case u'\n': out += QLatin1String("\\n"); continue;
            case u'\r': out += QLatin1String("\\r"); continue;
            case u'\t': out += QLatin1String("\\t"); continue;
            // Older script parsers treat both as line terminators, which would end the literal.
            case u'\u2028':
            case u'\u2029': AppendEscape(out, unit); continue;
            default: break;
        }
        if (unit < 0x20) {
            AppendEscape(out, unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(units[i + 1].unicode())) {
            out += units[i];
            out += units[++i];
        } else if (QChar::isSurrogate(unit)) {
            AppendEscape(out, unit);
        } else {
            out += units[i];
        }
    }
    out += QLatin1Char('"');
    return out;
}

}  // namespace platform
