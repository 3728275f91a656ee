#pragma once
// The local files that the teacher put into the question content in this
// program (an inserted picture, a capture, an attachment, and the files a
// loaded question's pictures and attachments were written to). Saving
// embeds these without asking; any other local file that the content names
// (content from another bank, a pasted page) is embedded only after a box
// names it and the teacher says Yes, which then counts as choosing it. The
// set lasts as long as the editor.

#include <set>
#include <string>

#include "core/editor_html.h"
#include "store/dialogs.h"

namespace qbforge {

class ChosenFiles {
public:
    // A UTF-8 path, as the content names it.
    void Add(const std::string& path);
    // Every local file that `content` (GBK, stored tag form) names.
    void AddNamedBy(const std::string& content);
    bool Contains(const std::string& path) const;

    // For one save: chosen files pass; for any other the box (No the
    // default) asks once per save, whatever the number of references to it.
    MayEmbedFile AskingWith(store::Dialogs& dialogs);

private:
    std::set<std::string> paths_;
};

// The box's text for `path`.
std::string EmbedFileQuestion(const std::string& path);
inline constexpr const char* kEmbedFileCaption = "保存本机文件？";

}  // namespace qbforge
