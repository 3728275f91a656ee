/*
 * Maps question type codes to GBK names through one table indexed by code, built on first use, and
 * maps names back by scanning kQuestionTypes.
 */
#include "core/question_types.h"

#include "store/gbk.h"

namespace qbforge {
namespace {

const std::array<std::string, 8>& Names() {
    static const std::array<std::string, 8> names = {
        "", store::gbk("单选题"), store::gbk("多选题"), store::gbk("判断题"),
        "", store::gbk("填空题"), "",                   store::gbk("主观题")};
    return names;
}

}  // namespace

const std::string& TypeName(int64_t code) {
    static const std::string kNone;
    // The table has slots 0 to 7, so only codes 1 to 7 index it. Slots 0, 4 and 6 hold empty
    // names.
    if (code < 1 || code > 7) return kNone;
    return Names()[static_cast<size_t>(code)];
}

int TypeCodeOfName(const std::string& gbk_name) {
    // Codes 4 and 6 are not scanned, so an empty name gives 0 instead of matching an empty slot.
    for (int code : kQuestionTypes) {
        if (TypeName(code) == gbk_name) return code;
    }
    return 0;
}

}  // namespace qbforge
