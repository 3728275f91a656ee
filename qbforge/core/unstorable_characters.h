#pragma once
// Characters the bank cannot hold. The bank keeps text as GBK; in question
// content (HTML) such a character is written as a numeric character
// reference, but in the plain-text boxes (title, key, analysis) it can only
// become "?". The user is told which ones before the question is saved and
// may go back to change them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/dialogs.h"

namespace qbforge {

struct UnstorableField {
    std::string box;         // the box as the user knows it, UTF-8 ("标题")
    std::string characters;  // UTF-8, each character once, in order of appearance
};

// The box's characters that GBK cannot hold; nullopt when it has none.
std::optional<UnstorableField> FindUnstorableCharacters(std::string box, std::string_view utf8);

// Names the characters of every field and says they will be saved as "?"
// (Yes saves, No goes back; No is the default). True when there are none or
// the user saves all the same.
bool ConfirmUnstorableCharacters(store::Dialogs& dialogs,
                                 const std::vector<UnstorableField>& fields);

}  // namespace qbforge
