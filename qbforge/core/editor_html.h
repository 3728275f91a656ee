#pragma once
// The question content taken from the editor's document, and the local
// pictures and attachments in it turned into data URLs so that the stored
// content carries its files (the format the exam client reads).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/dialogs.h"

namespace qbforge {

// ReadEditorHtml's text part: the inner HTML of the body, given the body's
// outerHTML (GBK). When the text holds no tag ("不是网页内容。") or no body
// ("没有找到body") the warning is shown and nothing is given, so a save stops
// instead of overwriting the stored content.
std::optional<std::string> ExtractBodyInnerHtml(std::string_view body_outer_html,
                                                store::Dialogs& dialogs);

// Asked before a local file (its UTF-8 path) is embedded; false leaves the
// reference as it is.
using MayEmbedFile = std::function<bool(const std::string& path)>;

// EmbedImages: every picture source of an "<IMG ... src=\"...\">" that names a
// readable local file (a path or a file: URL) that `may_embed` allows is
// replaced by "data:image/<ext>;base64,<data>"; each source where it stands,
// so a file named several times, in one form or another, is embedded in
// each. Sources that are data already, web addresses, missing files and
// anything but regular files (a device, a pipe) stay as they are, without
// asking.
std::string EmbedImages(const std::string& content, const MayEmbedFile& may_embed);

// EmbedAttachments: every link target after "<A href=\"file:///" that names a
// readable local file that `may_embed` allows is replaced by
// "data:myfile/<ext>;base64,<data>"; the link then reads
// "file:///data:myfile/...".
std::string EmbedAttachments(const std::string& content, const MayEmbedFile& may_embed);

// The UTF-8 paths of the local files that the two above would embed from
// `content` (GBK, stored tag form), in order, each once; files that do not
// exist are named too.
std::vector<std::string> LocalFilesNamedBy(const std::string& content);

}  // namespace qbforge
