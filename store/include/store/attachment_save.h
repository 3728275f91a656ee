#pragma once
// The student keeps a file that the teacher attached to a question: the
// attachment's temporary file (what ExtractAttachmentsToTempFiles wrote for
// the page) is copied to a place the student chooses in a save box.
//
// The copy goes through the link guards (file_copy.h): it is created new, so
// nothing is written through a link planted under the chosen name; a file
// or link that is there already is replaced only when the student says so,
// as a save box asks, and never through another user's link. Whatever
// stops the copy is said in a box; nothing of a failed copy is left.

#include <string>
#include <string_view>

#include "store/dialogs.h"
#include "store/file_seam.h"

namespace store {

inline constexpr const char* kAttachmentSaveTitle = "目标另存为";

// The name the save box proposes (UTF-8): the link's text, which the
// teacher gave the attachment (the editor proposes the attached file's
// path, so only its last part counts), with the attachment's extension
// behind it unless it ends in that already; the temporary file's own name
// when the text leaves no name. Characters that cannot stand in a file
// name are left out.
std::string AttachmentSaveName(std::string_view link_text, std::string_view attachment_path);

// Asks where to save `attachment_path` (proposing AttachmentSaveName) and
// copies it there. A name that is taken is replaced after a Yes; after a
// No the save box comes again, as it would by itself. true when the copy
// is in place; false when the student cancelled or a box said why it
// could not be made.
bool SaveAttachmentAs(Dialogs& dialogs, const std::string& attachment_path,
                      std::string_view link_text, FileSystem& fs = DefaultFileSystem());

}  // namespace store
