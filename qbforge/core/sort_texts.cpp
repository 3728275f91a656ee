#include "core/sort_texts.h"

#include <utility>

namespace qbforge {

void SortTexts(std::vector<std::string>& texts) {
    // std::string compares its bytes as unsigned char, which is the rule.
    for (size_t i = 0; i + 1 < texts.size(); ++i) {
        size_t smallest = i;
        for (size_t j = i + 1; j < texts.size(); ++j) {
            if (texts[j] < texts[smallest]) smallest = j;
        }
        if (smallest != i) std::swap(texts[i], texts[smallest]);
    }
}

}  // namespace qbforge
