/*
 * Cuts pasted GBK text into one piece per question. From each piece it derives a title of at most
 * 127 bytes and an HTML body with markup characters escaped. It also fills the draft's defaults
 * and shows the boxes that open and close a paste.
 */
#include "core/smart_paste.h"

#include "core/gbk_text.h"

namespace qbforge {

std::vector<std::string> SplitSmartPaste(std::string_view gbk_text) {
    // Three CRLFs are one line end followed by two empty lines.
    return SplitGbk(gbk_text, "\r\n\r\n\r\n");
}

std::string SmartPasteTitle(std::string_view piece) { return std::string(FirstWholeChars(piece, 127)); }

std::string SmartPasteHtml(std::string_view text) {
    std::string html;
    html.reserve(text.size());
    // Works byte by byte, e.g. "a<b" becomes "a&lt;b". Every other byte, quotes included, passes
    // unchanged.
    for (const char c : text) {
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            default:
                html.push_back(c);
        }
    }
    return html;
}

void ApplySmartPasteDefaults(QuestionDraft& draft) {
    // Only empty boxes change, so values the teacher typed are kept.
    if (draft.key.empty()) draft.key = "A";
    if (draft.value.empty()) draft.value = "4";
    if (draft.option_count.empty()) draft.option_count = "4";
}

bool AskSmartPaste(store::Dialogs& dialogs) {
    return dialogs.Message(
               "智能粘贴的工作原理是把剪贴板上的内容分拆成各题，分拆的依据是各题目间有2个空行"
               "（空段）,仅支持纯文本，你确定吗？",
               "各题间是回车产生的2个空行，请先设置好各题的分值与选项数，你确定吗？",
               store::box::kYesNo + store::box::kIconQuestion) == store::answer::kYes;
}

void ShowSmartPasteDone(store::Dialogs& dialogs) {
    dialogs.Message("请修改左侧列表中的题目，包括内容、可供选项、分值、答案等，",
                    "一定要修改左侧列表中各题。");
}

}  // namespace qbforge
