#include "core/editor_html.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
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

// `text` with sub-match `group` of every match replaced, where it stands, by
// what `replacement` gives for it (nothing keeps it). Replacing each match in
// place rather than every occurrence of its text means that one reference
// can never be replaced inside another: "/tmp/a.png" inside
// "file:///tmp/a.png" stays for that reference's own turn. A pattern the
// engine gives up on changes nothing.
std::string ReplaceGroups(
    const std::string& text, const boost::regex& pattern, int group,
    const std::function<std::optional<std::string>(const std::string&)>& replacement) {
    std::string replaced;
    try {
        auto kept_from = text.begin();
        for (boost::sregex_iterator it(text.begin(), text.end(), pattern, kOneLine), end;
             it != end; ++it) {
            const auto& sub = (*it)[group];
            const std::optional<std::string> with = replacement(sub.str());
            if (!with) continue;
            replaced.append(kept_from, sub.first);
            replaced += *with;
            kept_from = sub.second;
        }
        replaced.append(kept_from, text.end());
    } catch (const std::runtime_error&) {
        return text;
    }
    return replaced;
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

// The UTF-8 path of a local file named in the content (GBK); "" for none.
std::string LocalPath(const std::string& gbk_path) {
    std::string path = store::GbkToUtf8(gbk_path);
    if (path.empty()) return {};
    if (path.front() != '/') path.insert(path.begin(), '/');
    return path;
}

std::string PicturePath(const std::string& source) {
    if (source.empty() || source.rfind("data:", 0) == 0) return {};
    std::string path = source;
    store::ReplaceAllIgnoringAsciiCase(path, "file:///", "");
    store::ReplaceAllIgnoringAsciiCase(path, "file://", "");
    return LocalPath(ReplaceAllGbk(path, "%20", " "));
}

std::string AttachmentPath(const std::string& target) {
    if (target.empty() || target.rfind("data:", 0) == 0) return {};
    return LocalPath(store::AttachmentUrlFormToPath(target));
}

// The Base64 text of a local file, or "" when it is no regular file, cannot
// be read, is empty or may not be embedded. Reading a device or a pipe
// would never end.
std::string EncodedFile(const std::string& path, const MayEmbedFile& may_embed) {
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return {};
    if (!may_embed(path)) return {};
    const auto bytes = store::ReadWholeFile(path);
    return bytes ? store::Base64EncodeData(*bytes) : std::string();
}

// The embedding of each file, read once however often it is named.
class EmbeddedFiles {
public:
    explicit EmbeddedFiles(const MayEmbedFile& may_embed) : may_embed_(may_embed) {}

    // The data URL "data:<kind>/<ext>;base64,..." of the file at `path`;
    // nothing when it is not embedded (see EncodedFile).
    std::optional<std::string> DataUrl(const std::string& path, const std::string& kind,
                                       const std::string& extension) {
        auto found = encoded_.find(path);
        if (found == encoded_.end()) {
            found = encoded_.emplace(path, EncodedFile(path, may_embed_)).first;
        }
        if (found->second.empty()) return std::nullopt;
        return "data:" + kind + "/" + extension + ";base64," + found->second;
    }

private:
    const MayEmbedFile& may_embed_;
    std::map<std::string, std::string> encoded_;
};

const boost::regex& ImagePattern() {
    static const boost::regex kImage(R"re(<IMG(.*?)src="(.*?)"(.*?)>)re", boost::regex::perl);
    return kImage;
}

const boost::regex& AttachmentPattern() {
    static const boost::regex kLink(R"re(<A(\s)href="file:///(.*?)">)re", boost::regex::perl);
    return kLink;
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

std::string EmbedImages(const std::string& content, const MayEmbedFile& may_embed) {
    EmbeddedFiles files(may_embed);
    return ReplaceGroups(content, ImagePattern(), 2, [&](const std::string& source) {
        return files.DataUrl(PicturePath(source), "image", ExtensionOf(source, "jpg"));
    });
}

std::string EmbedAttachments(const std::string& content, const MayEmbedFile& may_embed) {
    EmbeddedFiles files(may_embed);
    return ReplaceGroups(content, AttachmentPattern(), 2, [&](const std::string& target) {
        return files.DataUrl(AttachmentPath(target), "myfile", ExtensionOf(target, ""));
    });
}

std::vector<std::string> LocalFilesNamedBy(const std::string& content) {
    std::vector<std::string> paths;
    auto add = [&paths](const std::string& path) {
        if (!path.empty() && std::find(paths.begin(), paths.end(), path) == paths.end()) {
            paths.push_back(path);
        }
    };
    for (const std::string& source : CollectGroups(content, ImagePattern(), 2)) add(PicturePath(source));
    for (const std::string& target : CollectGroups(content, AttachmentPattern(), 2)) {
        add(AttachmentPath(target));
    }
    return paths;
}

}  // namespace qbforge
