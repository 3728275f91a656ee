/*
 * Converts a filter text of alternating name and pattern pieces, separated by '|', into Qt dialog
 * name filters. Each piece's ';'-separated patterns are rewritten with case-insensitive bracket
 * classes.
 */
#include "platform/file_filter.h"

#include <QString>

#include <vector>

namespace platform {
namespace {

// Empty pieces are kept: "a;;b" gives "a", "" and "b", and an empty text gives one empty piece.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

// "*.edb" -> "*.[eE][dD][bB]": the dialog's matching is case-sensitive on
// this system while the programs' names are not. A pattern that already holds
// a bracket class is left as written.
QString CaseInsensitivePattern(const QString& pattern) {
    // The all-files pattern "*.*" becomes "*", so that names without a dot match too.
    if (pattern == "*.*") return "*";
    if (pattern.contains('[')) return pattern;
    QString out;
    for (const QChar c : pattern) {
        // Only ASCII letters are bracketed; every other character, wildcards included, passes
        // through unchanged.
        if (c.unicode() < 128 && c.isLetter()) {
            out += '[';
            out += c.toLower();
            out += c.toUpper();
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

QString QtPatterns(std::string_view patterns) {
    QStringList converted;
    for (const std::string_view piece : SplitAt(patterns, ';')) {
        const QString pattern = QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size()))
                                    .trimmed();
        if (!pattern.isEmpty()) converted << CaseInsensitivePattern(pattern);
    }
    // When every pattern is empty or blank, the list falls back to "*".
    return converted.isEmpty() ? QString("*") : converted.join(' ');
}

}  // namespace

QStringList ToQtNameFilters(std::string_view filter) {
    QStringList filters;
    if (filter.empty()) return filters;
    const std::vector<std::string_view> pieces = SplitAt(filter, '|');
    for (std::size_t i = 0; i < pieces.size(); i += 2) {
        const std::string_view name = pieces[i];
        // A trailing name without patterns serves as its own patterns: "Text|*.txt|*.log" yields
        // "Text (*.[tT][xX][tT])" and "*.log (*.[lL][oO][gG])".
        const std::string_view patterns = i + 1 < pieces.size() ? pieces[i + 1] : name;
        if (name.empty() && patterns.empty()) continue;
        filters << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) + " (" +
                       QtPatterns(patterns) + ")";
    }
    return filters;
}

}  // namespace platform
