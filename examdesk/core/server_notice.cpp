#include "core/server_notice.h"

#include "core/server_messages.h"
#include "store/gbk.h"

namespace examdesk {
namespace {

bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// The length in bytes of the first `characters` characters of `text`, a
// double-byte character never cut apart.
std::size_t BytesOfCharacters(std::string_view text, std::size_t characters) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < characters && at < text.size(); ++n) {
        const bool pair = IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size();
        at += pair ? 2 : 1;
    }
    return at;
}

}  // namespace

std::string NoticeBoxText(std::string_view message, std::size_t left_out) {
    const std::string_view text = TextPayload(message);
    const std::size_t shown = BytesOfCharacters(text, kNoticeShownCharacters);
    std::string box = store::GbkToUtf8(text.substr(0, shown));
    if (shown < text.size()) box += std::string("\n") + kNoticeCutLine;
    if (left_out > 0) {
        box += "\n（服务器发来的通告太多，另有 " + std::to_string(left_out) + " 条没有显示）";
    }
    return box;
}

std::string_view NoticeWorthKeeping(std::string_view message) {
    // Every character takes at most two bytes: one character more than is
    // shown tells that the text goes on.
    const std::size_t keep = kServerTagSize + 2 * (kNoticeShownCharacters + 1);
    return message.substr(0, keep);
}

}  // namespace examdesk
