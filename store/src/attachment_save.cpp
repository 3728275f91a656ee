/*
 * Saves a copy of a stored attachment to a place the user picks. SaveAttachmentAs first checks
 * that the attachment file can still be opened for reading. It then builds a save-dialog request
 * whose filter, default extension and start name come from the attachment's extension and the link
 * text, with the start folder taken from HOME. AttachmentSaveName turns the link text into a file
 * name other systems accept, and falls back to the attachment's own name when nothing usable is
 * left. A failed check or copy ends in an error box through Refuse, while cancelling the dialog
 * ends quietly with false.
 */
#include "store/attachment_save.h"

#include <cstdlib>
#include <memory>

#include "store/database_names.h"
#include "store/file_copy.h"

namespace store {
namespace {

// Room for the extension within the 255 bytes a name may have.
constexpr size_t kLongestStem = 200;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Strips the six ASCII whitespace bytes that IsSpace knows from both ends, so an all-space text
// becomes empty.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view LastPart(std::string_view path) {
    // Both slash and backslash count as separators. With neither, the whole path comes back, and a
    // path ending in a separator gives an empty part.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Also what other systems refuse in a name, so that the copy can go on to a
// memory stick as it is.
bool FitsInName(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Only control bytes and DEL are dropped by this test; bytes of 0x80 and up pass, so the UTF-8
    // characters of a name are kept.
    if (byte < 0x20 || byte == 0x7F) return false;
    return std::string_view(":*?\"<>|").find(c) == std::string_view::npos;
}

// At most `limit` bytes, never ending inside a UTF-8 character.
std::string CutAtCharacter(std::string text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view end) {
    if (text.size() < end.size()) return false;
    text.remove_prefix(text.size() - end.size());
    for (size_t i = 0; i < end.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(end[i])) return false;
    }
    return true;
}

// The extension of the temporary file (the attachment's own), without dot.
std::string_view ExtensionOf(std::string_view attachment_path) {
    const std::string_view name = LastPart(attachment_path);
    // Only the last dot of the last path part counts, so "a.tar.gz" gives "gz" and a dot in a
    // folder name is never taken.
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

FileDialogRequest SaveRequest(std::string_view link_text, const std::string& attachment_path) {
    FileDialogRequest request;
    request.title = kAttachmentSaveTitle;
    const std::string extension(ExtensionOf(attachment_path));
    // The filter is a list of description|pattern pairs. For "pdf" the attachment's own type comes
    // first and "all files" second; with no extension only "all files" is offered.
    request.filter = extension.empty() ? "所有文件|*.*"
                                       : extension + "文件|*." + extension + "|所有文件|*.*";
    request.default_extension = extension;
    if (const char* home = std::getenv("HOME"); home != nullptr) request.start_folder = home;
    request.start_name = AttachmentSaveName(link_text, attachment_path);
    return request;
}

bool Readable(FileSystem& fs, const std::string& path) {
    std::unique_ptr<File> file;
    return fs.Open(path, FileAccess::kRead, ShareMode::kDenyNone, OpenDisposition::kOpenExisting,
                   &file) == FileError::kNone;
}

bool Refuse(Dialogs& dialogs, const std::string& cause) {
    dialogs.Message("附件没有另存。\n" + cause, kAttachmentSaveTitle, box::kIconError);
    return false;
}

}  // namespace

std::string AttachmentSaveName(std::string_view link_text, std::string_view attachment_path) {
    std::string name;
    for (char c : LastPart(Trimmed(link_text))) {
        if (FitsInName(c)) name += c;
    }
    // No hidden file, and no "." or "..".
    const size_t first = name.find_first_not_of(". ");
    // Example: the link text "..notes" loses its leading dots and becomes "notes"; ".." alone
    // becomes empty.
    name = CutAtCharacter(first == std::string::npos ? std::string() : name.substr(first), kLongestStem);
    while (!name.empty() && IsSpace(name.back())) name.pop_back();
    // Nothing usable in the link text, so the attachment file's own name is offered, e.g.
    // "abc.pdf" for "/tmp/x/abc.pdf".
    if (name.empty()) return std::string(LastPart(attachment_path));
    const std::string_view extension = ExtensionOf(attachment_path);
    // Example: link "Report.PDF" with attachment "abc.pdf" is kept as it is, because the case is
    // ignored; link "notes" becomes "notes.pdf".
    if (!extension.empty() && !EndsWithIgnoringAsciiCase(name, "." + std::string(extension))) {
        name += "." + std::string(extension);
    }
    return name;
}

bool SaveAttachmentAs(Dialogs& dialogs, const std::string& attachment_path,
                      std::string_view link_text, FileSystem& fs) {
    if (!Readable(fs, attachment_path)) {
        return Refuse(dialogs, "附件的文件“" + attachment_path + "”已经不在了或者无法读取。");
    }
    FileDialogRequest request = SaveRequest(link_text, attachment_path);
    for (;;) {
        const std::optional<std::string> chosen = dialogs.SaveFile(request);
        // A cancelled dialog or an empty choice returns false without any message.
        if (!chosen || chosen->empty()) return false;
        std::string cause;
        CopyOutcome outcome = CopyFileOnto(attachment_path, *chosen, false, &cause, fs);
        if (outcome == CopyOutcome::kExists) {
            const int answer = dialogs.Message("“" + *chosen + "”已经存在。\n要替换它吗？", "确认另存为",
                                               box::kYesNo + box::kIconWarning + box::kDefaultButton2);
            // Any answer but Yes opens the dialog again at the chosen folder and name, so the user
            // can pick another file.
            if (answer != answer::kYes) {
                request.start_folder = FolderOf(*chosen);
                request.start_name = LastPart(*chosen);
                continue;
            }
            outcome = CopyFileOnto(attachment_path, *chosen, true, &cause, fs);
        }
        if (outcome == CopyOutcome::kCopied) return true;
        // Every outcome other than a copy shows the cause that CopyFileOnto filled in.
        return Refuse(dialogs, cause);
    }
}

}  // namespace store
