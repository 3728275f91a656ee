#include "page_pictures.h"

#include <QFile>
#include <QUrl>

#include <optional>
#include <utility>

#include "store/gbk_case.h"
#include "store/process_temp_folder.h"
#include "store/temp_file_name.h"

namespace platform {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && store::EqualIgnoringAsciiCaseGbk(text.substr(0, start.size()), start);
}

struct Range {
    size_t begin;
    size_t end;
};

// A start tag, read from `at` (just after its "<") as the engine's tokenizer
// reads one: its name, where it ends (after its ">", or at the end of the
// markup), and the value of its first src attribute when that is quoted.
struct StartTag {
    std::string_view name;
    size_t end = 0;
    std::optional<Range> source;
};

StartTag ReadStartTag(std::string_view html, size_t at) {
    const size_t size = html.size();
    const auto ends_name = [&](size_t i) { return IsSpace(html[i]) || html[i] == '/' || html[i] == '>'; };
    StartTag tag;
    const size_t name = at;
    while (at < size && !ends_name(at)) ++at;
    tag.name = html.substr(name, at - name);
    bool source_seen = false;
    for (;;) {
        while (at < size && (IsSpace(html[at]) || html[at] == '/')) ++at;
        if (at >= size) break;
        if (html[at] == '>') {
            ++at;
            break;
        }
        const size_t attribute = at;
        ++at;  // a name may start with "=", which then is a letter of it
        while (at < size && !ends_name(at) && html[at] != '=') ++at;
        const bool is_source = store::EqualIgnoringAsciiCaseGbk(html.substr(attribute, at - attribute), "src");
        const bool first_source = is_source && !source_seen;
        source_seen = source_seen || is_source;
        while (at < size && IsSpace(html[at])) ++at;
        if (at >= size || html[at] != '=') continue;  // an attribute without a value
        ++at;
        while (at < size && IsSpace(html[at])) ++at;
        if (at >= size) break;
        const char quote = html[at];
        if (quote == '"' || quote == '\'') {
            const size_t end = html.find(quote, at + 1);
            if (end == std::string_view::npos) {
                at = size;
                break;
            }
            if (first_source) tag.source = Range{at + 1, end};
            at = end + 1;
        } else {
            while (at < size && !IsSpace(html[at]) && html[at] != '>') ++at;
        }
    }
    tag.end = at;
    return tag;
}

bool IsBase64Text(std::string_view text) {
    for (char c : text) {
        if (!IsLetter(c) && !IsDigit(c) && c != '+' && c != '/' && c != '=' && !IsSpace(c)) return false;
    }
    return true;
}

struct EmbeddedPicture {
    std::string_view type;  // "image/png"
    std::string_view base64;
};

// The type and base64 text of `value` when it is a base64 picture address
// ("data:image/png;base64,...").
std::optional<EmbeddedPicture> PictureAddress(std::string_view value) {
    constexpr std::string_view kData = "data:";
    constexpr std::string_view kImage = "image/";
    constexpr std::string_view kBase64 = ";base64,";
    if (!StartsWithIgnoringCase(value, kData) || !StartsWithIgnoringCase(value.substr(kData.size()), kImage)) {
        return {};
    }
    size_t at = kData.size() + kImage.size();
    const size_t subtype = at;
    while (at < value.size() && (IsLetter(value[at]) || IsDigit(value[at]) || value[at] == '.' ||
                                 value[at] == '+' || value[at] == '-')) {
        ++at;
    }
    if (at == subtype || !StartsWithIgnoringCase(value.substr(at), kBase64)) return {};
    const std::string_view base64 = value.substr(at + kBase64.size());
    if (!IsBase64Text(base64)) return {};
    return EmbeddedPicture{value.substr(kData.size(), at - kData.size()), base64};
}

// The extension of a picture's file, from its type: what the engine needs
// to know the picture by (drawings in SVG above all; the others it knows by
// their first bytes).
std::string FileExtension(std::string_view type) {
    std::string subtype = store::FoldAsciiCaseGbk(type.substr(type.find('/') + 1));
    if (subtype == "svg+xml") return "svg";
    for (char c : subtype) {
        if (!IsLetter(c) && !IsDigit(c)) return "img";
    }
    return subtype;
}

// A file named in markup: inside quotes, where an address holding a quote
// or a reference's "&" would say something else.
bool FitsInMarkup(const QString& address) {
    for (QChar c : address) {
        if (c == '"' || c == '\'' || c == '&' || c == '<' || c == '>') return false;
    }
    return true;
}

}  // namespace

PagePictures::~PagePictures() {
    Remove(last_);
    Remove(before_);
}

// Files of a folder other than the program's own (a program without one)
// stay, as everything the program writes there does.
void PagePictures::Remove(std::vector<Picture>& pictures) {
    for (const Picture& picture : pictures) store::RemoveTempFile(picture.path);
    pictures.clear();
}

std::string PagePictures::TakeOut(std::string_view html) {
    Remove(before_);
    before_ = std::exchange(last_, {});
    std::string shown;
    size_t copied = 0;
    for (size_t at = html.find('<'); at != std::string_view::npos && at + 1 < html.size(); at = html.find('<', at)) {
        if (!IsLetter(html[at + 1])) {
            ++at;
            continue;
        }
        const StartTag tag = ReadStartTag(html, at + 1);
        at = tag.end;
        if (!tag.source || !store::EqualIgnoringAsciiCaseGbk(tag.name, "img")) continue;
        const std::string_view value = html.substr(tag.source->begin, tag.source->end - tag.source->begin);
        const std::optional<EmbeddedPicture> embedded = PictureAddress(value);
        if (!embedded || embedded->base64.size() < kSmallestTakenOut) continue;
        // As the engine reads a data address: white space in it does not count.
        const QByteArray bytes = QByteArray::fromBase64(
            QByteArray::fromRawData(embedded->base64.data(), qsizetype(embedded->base64.size())));
        const std::optional<std::string> path = store::CreateTempFile(
            FileExtension(embedded->type), std::string_view(bytes.constData(), size_t(bytes.size())));
        if (!path) continue;
        const QString address =
            QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(*path))).toString(QUrl::FullyEncoded);
        if (!FitsInMarkup(address)) {
            store::RemoveTempFile(*path);
            continue;
        }
        if (shown.empty()) shown.reserve(html.size() / 8);
        shown.append(html.substr(copied, tag.source->begin - copied));
        shown.append(address.toStdString());
        last_.push_back({address, QString::fromLatin1(embedded->type.data(), qsizetype(embedded->type.size())),
                         bytes, *path});
        copied = tag.source->end;
    }
    if (last_.empty()) return std::string(html);
    shown.append(html.substr(copied));
    return shown;
}

QString PagePictures::PutBack(const QString& html) const {
    QString restored = html;
    for (const std::vector<Picture>* pictures : {&last_, &before_}) {
        for (const Picture& picture : *pictures) {
            if (!restored.contains(picture.address)) continue;
            restored.replace(picture.address,
                             "data:" + picture.type + ";base64," + QString::fromLatin1(picture.bytes.toBase64()));
        }
    }
    return restored;
}

std::vector<QString> PagePictures::files() const {
    std::vector<QString> paths;
    for (const Picture& picture : last_) paths.push_back(QFile::decodeName(QByteArray::fromStdString(picture.path)));
    return paths;
}

}  // namespace platform
