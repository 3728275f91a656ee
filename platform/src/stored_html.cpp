#include "platform/stored_html.h"

#include <array>

namespace platform {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsNameChar(char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Elements whose text is not markup: a "<a" inside them is not a tag.
bool HoldsRawText(const std::string& name) {
    static constexpr std::array<std::string_view, 10> kRaw = {
        "script", "style", "xmp", "iframe", "noembed", "noframes", "noscript", "textarea",
        "title", "plaintext"};
    for (std::string_view raw : kRaw) {
        if (name == raw) return true;
    }
    return false;
}

// Index of the '>' that ends the tag whose attributes start at `from`, or the
// end of the text. A quote opens a value only right after '=', as in a
// browser; inside a value, '>' does not end the tag.
std::size_t TagEnd(std::string_view html, std::size_t from) {
    char quote = 0;
    char last = 0;  // last character outside a value that is not a space
    for (std::size_t i = from; i < html.size(); ++i) {
        const char c = html[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
            continue;
        }
        if ((c == '"' || c == '\'') && last == '=') {
            quote = c;
            last = 0;
            continue;
        }
        if (c == '>') return i;
        if (!IsSpace(c)) last = c;
    }
    return html.size();
}

// Where the end tag of a raw-text element begins, or the end of the text.
std::size_t RawTextEnd(std::string_view html, std::size_t from, const std::string& name) {
    const std::string end_tag = "</" + name;
    for (std::size_t i = html.find("</", from); i != std::string_view::npos;
         i = html.find("</", i + 2)) {
        if (Lower(html.substr(i, end_tag.size())) == end_tag) return i;
    }
    return html.size();
}

}  // namespace

std::string WithStoredTagCase(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    std::size_t i = 0;
    while (i < html.size()) {
        if (html[i] != '<') {
            const std::size_t next = html.find('<', i);
            const std::size_t stop = next == std::string_view::npos ? html.size() : next;
            out.append(html.substr(i, stop - i));
            i = stop;
            continue;
        }
        if (html.substr(i, 4) == "<!--") {
            const std::size_t end = html.find("-->", i + 4);
            const std::size_t stop = end == std::string_view::npos ? html.size() : end + 3;
            out.append(html.substr(i, stop - i));
            i = stop;
            continue;
        }
        const bool closing = i + 1 < html.size() && html[i + 1] == '/';
        const std::size_t name_start = i + 1 + (closing ? 1 : 0);
        if (name_start >= html.size() || !IsAsciiLetter(html[name_start])) {
            // "<!DOCTYPE", "<?xml", or a '<' that starts no tag at all.
            const bool declaration = !closing && name_start < html.size() &&
                                     (html[name_start] == '!' || html[name_start] == '?');
            const std::size_t stop =
                declaration ? std::min(html.size(), TagEnd(html, name_start) + 1) : i + 1;
            out.append(html.substr(i, stop - i));
            i = stop;
            continue;
        }
        std::size_t name_end = name_start;
        while (name_end < html.size() && IsNameChar(html[name_end])) ++name_end;
        const std::string_view name = html.substr(name_start, name_end - name_start);
        const std::string lower = Lower(name);
        const std::size_t tag_end = TagEnd(html, name_end);
        const std::size_t stop = std::min(html.size(), tag_end + 1);

        out.append(html.substr(i, name_start - i));
        out.append(lower == "img" || lower == "a" ? Upper(name) : std::string(name));
        out.append(html.substr(name_end, stop - name_end));
        i = stop;
        if (!closing && HoldsRawText(lower)) {
            const std::size_t raw_end =
                lower == "plaintext" ? html.size() : RawTextEnd(html, i, lower);
            out.append(html.substr(i, raw_end - i));
            i = raw_end;
        }
    }
    return out;
}

}  // namespace platform
