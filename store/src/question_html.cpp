#include "store/question_html.h"

#include <boost/regex.hpp>

#include <exception>
#include <vector>

#include "store/base64.h"
#include "store/gbk.h"
#include "store/gbk_case.h"
#include "store/temp_file_name.h"
#include "store/whole_file.h"

namespace store {
namespace {

constexpr std::string_view kBase64Marker = ";base64,";

// What one kind of embedded file looks like: the pattern whose second
// sub-match is the text to replace, and the type prefix of its data URL.
struct EmbeddedKind {
    const char* pattern;
    std::string_view type_prefix;
    bool url_form;  // the replacement path is written as a link target
};

const EmbeddedKind kPictures{R"re(<IMG(.*?)src="(.*?)")re", "image/", false};
const EmbeddedKind kAttachments{R"re(<A(\s)href="file:///(.*?)">)re", "myfile/", true};

// Sub-match 2 of every match, in order of appearance. A regular-expression
// failure (a content too complex to match) gives what was found before it.
std::vector<std::string> CollectTargets(const std::string& content, const char* pattern) {
    std::vector<std::string> targets;
    try {
        const boost::regex expression(pattern);
        boost::sregex_iterator end;
        for (boost::sregex_iterator it(content.begin(), content.end(), expression); it != end; ++it) {
            targets.push_back((*it)[2].str());
        }
    } catch (const std::exception&) {
    }
    return targets;
}

// The piece of `text` after the first `separator`, up to the next one.
std::string_view PieceAfter(std::string_view text, std::string_view separator) {
    size_t at = text.find(separator);
    std::string_view rest = text.substr(at + separator.size());
    return rest.substr(0, rest.find(separator));
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from)) {
        result.append(text.substr(0, at));
        result.append(to);
        text.remove_prefix(at + from.size());
    }
    result.append(text);
    return result;
}

// The extension of the file on disk, from the GBK extension in the content.
// Names on disk are UTF-8 and the content gets the name converted back to
// GBK, so the extension is converted first: both then name one file. Bytes
// that are no GBK text would come back as "?" and are left out, and so is
// anything that could lead the file out of the temporary folder or break its
// name (separators are looked for in the UTF-8 form, where a GBK trail byte
// cannot pass for one).
std::string DiskExtension(std::string_view gbk_extension) {
    std::string safe;
    for (char c : ReplaceAll(GbkToUtf8(gbk_extension), "\xEF\xBF\xBD", "")) {  // U+FFFD
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) continue;
        safe += c;
    }
    if (GbkToUtf8(Utf8ToGbk(safe)) == safe) return safe;
    // A character that does not come back as itself: ASCII alone is safe.
    std::erase_if(safe, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return safe;
}

// The files written, in order.
std::vector<std::string> ExtractEmbeddedFiles(std::string& content, const EmbeddedKind& kind,
                                              std::string_view temp_folder) {
    std::vector<std::string> written;
    for (const std::string& target : CollectTargets(content, kind.pattern)) {
        if (target.find(kBase64Marker) == std::string::npos) continue;  // not embedded
        std::string_view header = std::string_view(target).substr(0, target.find(kBase64Marker));
        if (header.find(kind.type_prefix) == std::string_view::npos) break;
        const std::string extension = DiskExtension(PieceAfter(header, kind.type_prefix));
        const std::optional<std::string> made =
            CreateTempFile(extension, Base64DecodeData(PieceAfter(target, kBase64Marker)), temp_folder);
        const std::string path = made ? *made : MakeTempFileNameWithExtension(extension, temp_folder);
        if (made) written.push_back(path);
        const std::string shown = kind.url_form ? AttachmentPathToUrlForm(path) : path;
        ReplaceAllIgnoringAsciiCase(content, target, Utf8ToGbk(shown));
    }
    return written;
}

}  // namespace

void ExtractImagesToTempFiles(std::string& content, std::string_view temp_folder) {
    ExtractEmbeddedFiles(content, kPictures, temp_folder);
}

std::vector<std::string> ExtractAttachmentsToTempFiles(std::string& content,
                                                       std::string_view temp_folder) {
    return ExtractEmbeddedFiles(content, kAttachments, temp_folder);
}

std::string Base64DecodeData(std::string_view text) { return Base64Decode(text); }

std::string AttachmentPathToUrlForm(std::string_view path) {
    std::string url = ReplaceAll(ReplaceAll(path, "\\", "/"), " ", "%20");
    if (!url.empty() && url.front() == '/') url.erase(0, 1);
    return url;
}

std::string AttachmentUrlFormToPath(std::string_view url_form) {
    std::string path = ReplaceAll(url_form, "%20", " ");
    if (path.empty() || path.front() != '/') return "/" + path;
    return path;
}

}  // namespace store
