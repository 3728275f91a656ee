/*
 * Reads and edits INI text held in memory, and wraps that in helpers that read and write whole
 * files. Every query first splits the text into Line records that keep byte offsets into the
 * original text. An edit can therefore splice new bytes in while every other byte, including
 * comments, blank lines and line endings, is copied through unchanged. Section and key lookups
 * take the first match and compare names with EqualIgnoringAsciiCaseGbk, and a key is searched
 * only between its section header and the next header. The file helpers read the whole file, call
 * FindIniValue or SetIniValue, and write back only when the text changed or the file did not
 * exist.
 */
#include "store/ini_file.h"

#include <cstdint>
#include <vector>

#include "store/gbk_case.h"
#include "store/gbk_chars.h"
#include "store/whole_file.h"

namespace store {
namespace {

// Blank means space, tab or CR; newline is left out because lines are already split on it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Position of `wanted` (an ASCII byte) in GBK text, never inside a
// double-byte character; npos when absent.
size_t FindGbk(std::string_view text, char wanted) {
    for (size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) {
        if (text[i] == wanted) return i;
    }
    return std::string_view::npos;
}

// One physical line of the text, described by offsets into it rather than copies, so SetIniValue
// can cut the text at those offsets. kind stays kOther for blank lines, comments, an unclosed '['
// and lines without '='. name points into the text and is valid only while that text is.
struct Line {
    enum class Kind { kOther, kSection, kKey };
    Kind kind = Kind::kOther;
    size_t begin = 0;        // first byte of the line
    size_t content_end = 0;  // before its line ending
    size_t end = 0;          // after its line ending
    std::string_view name;   // section or key name, trimmed
    size_t value_begin = 0;  // key lines: the byte after "="
    size_t value_end = 0;    // key lines: content end without a stray CR

    // True when the line ended with '\n'; only a last line with no final newline has end equal to
    // content_end.
    bool terminated() const { return end > content_end; }
    bool blank(std::string_view text) const {
        return Trim(text.substr(begin, content_end - begin)).empty();
    }
};

// The kind is decided after leading blanks are skipped, so '  ; note' is a comment and '  [a]' is
// a header.
Line ClassifyLine(std::string_view text, size_t begin, size_t content_end, size_t end) {
    Line line;
    line.begin = begin;
    line.content_end = content_end;
    line.end = end;
    std::string_view content = text.substr(begin, content_end - begin);
    size_t lead = 0;
    while (lead < content.size() && IsBlank(content[lead])) ++lead;
    std::string_view rest = content.substr(lead);
    if (rest.empty() || rest.front() == ';') return line;
    if (rest.front() == '[') {
        // Anything after the first ']' is ignored, so '[a] ; x' names section 'a'; a header with
        // no ']' is treated as an ordinary line.
        size_t close = FindGbk(rest, ']');
        if (close == std::string_view::npos) return line;
        line.kind = Line::Kind::kSection;
        line.name = Trim(rest.substr(1, close - 1));
        return line;
    }
    // The first '=' splits name from value, so 'k=a=b' has key 'k' and value 'a=b'.
    size_t equals = FindGbk(rest, '=');
    if (equals == std::string_view::npos) return line;
    std::string_view name = Trim(rest.substr(0, equals));
    if (name.empty()) return line;
    line.kind = Line::Kind::kKey;
    line.name = name;
    // value_begin is an offset in the whole text: line start, plus skipped blanks, plus the '='
    // position, plus one. For '  k = v' starting at 10, lead is 2 and equals is 2, giving 15, the
    // space before 'v'.
    line.value_begin = begin + lead + equals + 1;
    // SplitLines drops only a CR directly before '\n'. A last line 'k=v\r' with no newline, or a
    // line ending '\r\r\n', still carries a CR here, and the loop below keeps it out of the value.
    line.value_end = content_end;
    while (line.value_end > line.value_begin && text[line.value_end - 1] == '\r') --line.value_end;
    return line;
}

// Empty text yields no lines, and a final '\n' does not produce an extra empty line.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t newline = text.find('\n', begin);
        size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
        size_t content_end = newline == std::string_view::npos ? text.size() : newline;
        // The newline check keeps a lone CR at the very end of the text inside the content of the
        // last line.
        if (newline != std::string_view::npos && content_end > begin && text[content_end - 1] == '\r') {
            --content_end;
        }
        lines.push_back(ClassifyLine(text, begin, content_end, end));
        begin = end;
    }
    return lines;
}

// Index of the first section line named `section`; lines.size() when none.
size_t FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        // A repeated header is never reached, so keys under a second '[a]' are invisible to both
        // lookup and edit.
        if (lines[i].kind == Line::Kind::kSection &&
            EqualIgnoringAsciiCaseGbk(lines[i].name, section)) {
            return i;
        }
    }
    return lines.size();
}

// Index of the line after the section that starts at `header`.
size_t SectionEnd(const std::vector<Line>& lines, size_t header) {
    size_t i = header + 1;
    while (i < lines.size() && lines[i].kind != Line::Kind::kSection) ++i;
    return i;
}

size_t FindKey(const std::vector<Line>& lines, size_t header, size_t section_end,
               std::string_view key) {
    // The search starts after the header, so key lines above the first header belong to no section
    // and are never found.
    for (size_t i = header + 1; i < section_end; ++i) {
        if (lines[i].kind == Line::Kind::kKey && EqualIgnoringAsciiCaseGbk(lines[i].name, key)) {
            return i;
        }
    }
    return section_end;
}

// Strips one pair of matching quotes only; a lone quote or a mismatched pair is returned as is.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// New lines follow the text's own convention: CRLF if any CRLF appears, else LF if any newline
// appears. Text with no newline at all, including empty text, gets CRLF.
std::string LineEndingOf(std::string_view text) {
    if (text.find("\r\n") != std::string_view::npos) return "\r\n";
    if (text.find('\n') != std::string_view::npos) return "\n";
    return "\r\n";
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos ||
           text.find('\0') != std::string_view::npos;
}

// Rejects input that would not read back as the same section and key. A ']' ends the header early,
// an '=' in the key moves the split, and a key starting with ';' or '[' is read as a comment or
// header. A CR, LF or NUL would break the line.
bool CanStore(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || key.empty()) return false;
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
    if (FindGbk(section, ']') != std::string_view::npos) return false;
    if (FindGbk(key, '=') != std::string_view::npos) return false;
    return key.front() != ';' && key.front() != '[';
}

}  // namespace

std::optional<std::string> FindIniValue(std::string_view ini_text, std::string_view section,
                                        std::string_view key) {
    const std::vector<Line> lines = SplitLines(ini_text);
    section = Trim(section);
    key = Trim(key);
    size_t header = FindSection(lines, section);
    if (header == lines.size()) return std::nullopt;
    size_t section_end = SectionEnd(lines, header);
    size_t found = FindKey(lines, header, section_end, key);
    if (found == section_end) return std::nullopt;
    const Line& line = lines[found];
    // The value is trimmed of blanks before unquoting, so 'k =  "a b" ' gives 'a b' while the
    // inner blank survives.
    return std::string(Unquote(Trim(ini_text.substr(line.value_begin, line.value_end - line.value_begin))));
}

std::optional<std::string> SetIniValue(std::string_view ini_text, std::string_view section,
                                       std::string_view key, std::string_view value) {
    if (!CanStore(section, key, value)) return std::nullopt;
    section = Trim(section);
    key = Trim(key);
    const std::vector<Line> lines = SplitLines(ini_text);
    const std::string eol = LineEndingOf(ini_text);
    // The key goes in trimmed and the value exactly as given, with no quoting added.
    const std::string key_line = std::string(key) + "=" + std::string(value);
    std::string result;

    size_t header = FindSection(lines, section);
    // An absent section is appended at the end, with a line ending put first if the text does not
    // already end in '\n'.
    if (header == lines.size()) {
        result = std::string(ini_text);
        if (!result.empty() && result.back() != '\n') result += eol;
        result += "[" + std::string(section) + "]" + eol + key_line + eol;
        return result;
    }

    size_t section_end = SectionEnd(lines, header);
    size_t found = FindKey(lines, header, section_end, key);
    // Only the bytes from just after '=' to value_end are replaced, so 'name = old\r\n' set to
    // 'new' becomes 'name =new\r\n'. The key's spelling and the line ending are kept.
    if (found != section_end) {
        const Line& line = lines[found];
        result.reserve(ini_text.size() + value.size());
        result.append(ini_text.substr(0, line.value_begin));
        result.append(value);
        result.append(ini_text.substr(line.value_end));
        return result;
    }

    // After the section's last non-empty line, so that the empty lines that
    // separate it from the next section stay below the new key.
    size_t last = header;
    for (size_t i = header + 1; i < section_end; ++i) {
        if (!lines[i].blank(ini_text)) last = i;
    }
    // For '[a]\nx=1\n\n[b]\n', adding y=2 to a anchors on 'x=1' and gives
    // '[a]\nx=1\ny=2\n\n[b]\n'. In a section with no non-blank lines, the anchor is the header
    // itself.
    const Line& anchor = lines[last];
    result.append(ini_text.substr(0, anchor.end));
    // An anchor without a newline can only be the text's last line, so the ending goes before the
    // new key and the text still ends without one.
    if (anchor.terminated()) {
        result += key_line + eol;
    } else {
        result += eol + key_line;
    }
    result.append(ini_text.substr(anchor.end));
    return result;
}

std::string ReadIniString(const std::string& path, std::string_view section,
                          std::string_view key, std::string_view default_value) {
    if (std::optional<std::string> text = ReadWholeFile(path)) {
        if (std::optional<std::string> value = FindIniValue(*text, section, key)) return *value;
    }
    while (!default_value.empty() && default_value.back() == ' ') default_value.remove_suffix(1);
    // The trailing spaces removed above come off the default only; a value found in the file is
    // returned as FindIniValue gave it.
    return std::string(default_value);
}

int ReadIniInt(const std::string& path, std::string_view section, std::string_view key,
               int default_value) {
    std::optional<std::string> text = ReadWholeFile(path);
    if (!text) return default_value;
    std::optional<std::string> value = FindIniValue(*text, section, key);
    // An empty value counts as missing, so 'k=' yields the default rather than 0.
    if (!value || value->empty()) return default_value;
    return IniTextToInt(*value);
}

bool WriteIniString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value) {
    std::optional<std::string> old_text = ReadWholeFile(path);
    if (!old_text) {
        if (FileExists(path)) return false;  // there but unreadable: do not overwrite it
        // A missing file is edited as empty text, which makes SetIniValue append a new section.
        old_text.emplace();
    }
    std::optional<std::string> new_text = SetIniValue(*old_text, section, key, value);
    if (!new_text) return false;
    // Nothing is written when the edit changed no byte of an existing file.
    if (*new_text == *old_text && FileExists(path)) return true;
    return ReplaceFileContents(path, *new_text);
}

// Skips leading spaces and control bytes but stops at NUL, takes one sign, then reads digits up to
// the first non-digit; no digits give 0. The magnitude wraps modulo 2^32 and negation is done
// unsigned, so '  -12x' gives -12 and '4294967297' gives 1.
int IniTextToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] != '\0' && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    if (negative) magnitude = 0u - magnitude;
    return static_cast<int32_t>(magnitude);
}

}  // namespace store
