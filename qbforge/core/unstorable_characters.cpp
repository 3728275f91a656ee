/*
 * Finds, per box, the characters GBK cannot hold, then asks once for all boxes whether to save
 * them as "?" anyway; Yes gives true.
 */
#include "core/unstorable_characters.h"

#include "store/gbk.h"

namespace qbforge {

std::optional<UnstorableField> FindUnstorableCharacters(std::string box, std::string_view utf8) {
    std::string characters = store::CharactersGbkCannotHold(utf8);
    if (characters.empty()) return std::nullopt;
    return UnstorableField{std::move(box), std::move(characters)};
}

bool ConfirmUnstorableCharacters(store::Dialogs& dialogs,
                                 const std::vector<UnstorableField>& fields) {
    // With nothing to report no box is shown and saving goes on.
    if (fields.empty()) return true;
    std::string text = "以下字符无法存入题库，将保存为“?”：\n";
    for (const UnstorableField& field : fields) {
        // Each box gets its own line, its name followed by its characters.
        text += field.box + "：" + field.characters + "\n";
    }
    text += "仍然保存吗？选“否”可以返回修改。";
    return dialogs.Message(text, "有字符无法保存！",
                           store::box::kYesNo + store::box::kIconWarning +
                               store::box::kDefaultButton2) == store::answer::kYes;
}

}  // namespace qbforge
