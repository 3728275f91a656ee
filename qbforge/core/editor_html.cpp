#include "core/editor_html.h"

#include <boost/regex.hpp>

#include <vector>

#include "core/gbk_text.h"
#include "store/base64.h"
#include "store/gbk.h"
#include "store/gbk_case.h"
#include "store/question_html.h"
#include "store/whole_file.h"

namespace qbforge {
namespace {

constexpr auto kOneLine = boost::regex_constants::match_not_dot_newline;

// Sub-match `group` of every match, in order. A pattern the engine gives up
// on (too complex for the text) finds nothing rather than failing the save.
std::vector<std::string> CollectGroups(const std::string& text, const boost::regex& pattern,
                                       int group) {
    std::vector<std::string> found;
    try {
        for (boost::sregex_iterator it(text.begin(), text.end(), pattern, kOneLine), end;
             it != end; ++it) {
            found.push_back((*it)[group].str());
        }
    } catch (const std::runtime_error&) {
        found.clear();
    }
    return found;
}

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string ExtensionOf(std::string_view name, std::string_view fallback) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::string(fallback);
    return LowerAscii(std::string(name.substr(dot + 1)));
}

// The Base64 text of a local file named in the content (GBK), or "" when it
// cannot be read or is empty.
std::string EncodedFile(const std::string& gbk_path) {
    std::string path = store::GbkToUtf8(gbk_path);
    if (path.empty()) return {};
    if (path.front() != '/') path.insert(path.begin(), '/');
    const auto bytes = store::ReadWholeFile(path);
    return bytes ? store::Base64EncodeData(*bytes) : std::string();
}

std::string EscapeForPattern(std::string_view text) {
    static const std::string_view kSpecial = R"(\^$.|?*+()[]{})";
    std::string escaped;
    for (char c : text) {
        if (kSpecial.find(c) != std::string_view::npos) escaped.push_back('\\');
        escaped.push_back(c);
    }
    return escaped;
}

}  // namespace

std::optional<std::string> ExtractBodyInnerHtml(std::string_view body_outer_html,
                                                store::Dialogs& dialogs) {
    const std::string html(body_outer_html);
    boost::smatch tag;
    static const boost::regex kAnyTag("<(.*?)>", boost::regex::perl | boost::regex::icase);
    if (!boost::regex_search(html, tag, kAnyTag, kOneLine)) {
        dialogs.Message("不是网页内容。", "", store::box::kIconWarning);
        return std::nullopt;
    }
    // The start tag is escaped so that its attributes are matched literally.
    const boost::regex body("<" + EscapeForPattern(tag[1].str()) + ">(.*?)</BODY>",
                            boost::regex::perl | boost::regex::icase);
    boost::smatch inner;
    bool found = false;
    try {
        found = boost::regex_search(html, inner, body);
    } catch (const std::runtime_error&) {
        found = false;
    }
    if (!found) {
        dialogs.Message("没有找到body", "", store::box::kIconWarning);
        return std::nullopt;
    }
    return inner[1].str();
}

std::string EmbedImages(std::string content) {
    static const boost::regex kImage(R"re(<IMG(.*?)src="(.*?)"(.*?)>)re", boost::regex::perl);
    for (const std::string& source : CollectGroups(content, kImage, 2)) {
        if (source.empty() || source.rfind("data:", 0) == 0) continue;
        std::string path = source;
        store::ReplaceAllIgnoringAsciiCase(path, "file:///", "");
        store::ReplaceAllIgnoringAsciiCase(path, "file://", "");
        const std::string encoded = EncodedFile(ReplaceAllGbk(path, "%20", " "));
        if (encoded.empty()) continue;
        store::ReplaceAllIgnoringAsciiCase(
            content, source, "data:image/" + ExtensionOf(source, "jpg") + ";base64," + encoded);
    }
    return content;
}

std::string EmbedAttachments(std::string content) {
    static const boost::regex kLink(R"re(<A(\s)href="file:///(.*?)">)re", boost::regex::perl);
    for (const std::string& target : CollectGroups(content, kLink, 2)) {
        if (target.empty() || target.rfind("data:", 0) == 0) continue;
        const std::string encoded = EncodedFile(store::AttachmentUrlFormToPath(target));
        if (encoded.empty()) continue;
        store::ReplaceAllIgnoringAsciiCase(
            content, target, "data:myfile/" + ExtensionOf(target, "") + ";base64," + encoded);
    }
    return content;
}

}  // namespace qbforge
