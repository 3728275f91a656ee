#pragma once
// Question content (GBK HTML) carries its pictures and attachments inside
// itself as Base64 data URLs:
//   picture:    <IMG ... src="data:image/<ext>;base64,<data>">
//   attachment: <A href="file:///data:myfile/<ext>;base64,<data>">text</A>
// A browser cannot show those, so before a question is shown the data are
// written to temporary files and the content is changed to point at them.
// The patterns are case-sensitive on purpose: content is stored with upper
// case "<IMG" and "<A", and tags written otherwise are left alone.

#include <string>
#include <string_view>
#include <vector>

namespace store {

// Writes every embedded picture to a temporary file named after its type
// ("<hex>.png") and replaces every occurrence of its source text (ignoring
// ASCII case) by the file's path. A type in Chinese names the file in UTF-8
// on disk and in GBK in the content, the same name; bytes of the type that
// are no GBK text are left out of it. A source without ";base64," (a file path,
// a web address) is passed over; a data URL that is not "image/" stops the
// extraction, leaving it and every later picture as it is. A file that
// cannot be written is not reported: the browser shows a missing picture.
// temp_folder: where the files go (default: the system's temporary folder).
void ExtractImagesToTempFiles(std::string& content, std::string_view temp_folder = {});

// The same for attachments ("myfile/" in place of "image/"); the link then
// reads "file:///" followed by the file's path in URL form. An attachment
// without extension gets a file whose name ends in ".". Returns the paths of
// the files it wrote, in order: what the student may save from the page
// that shows this content, and nothing else.
std::vector<std::string> ExtractAttachmentsToTempFiles(std::string& content,
                                                       std::string_view temp_folder = {});

// The bytes of a Base64 text, decoded as every stored Base64 text is.
std::string Base64DecodeData(std::string_view text);

// What follows "file:///" in a link to a local file: "/" separators, "%20"
// for each space, no leading "/" ("/tmp/a b.doc" -> "tmp/a%20b.doc").
std::string AttachmentPathToUrlForm(std::string_view path);
// The local path back from such a link target ("tmp/a%20b.doc" -> "/tmp/a b.doc").
std::string AttachmentUrlFormToPath(std::string_view url_form);

}  // namespace store
