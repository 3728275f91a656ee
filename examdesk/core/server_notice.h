#pragma once
// What a notice of the exam server may cost the exam: the text its box shows
// is bounded to what a person reads in one box, and the notices that wait
// for their box are bounded in number and size, however many the server
// sends and however long they are. The countdown and the clock never wait
// for a notice to be laid out.

#include <cstddef>
#include <string>
#include <string_view>

namespace examdesk {

// Characters (GBK, a double-byte character counting once) a notice box shows.
inline constexpr std::size_t kNoticeShownCharacters = 2000;
// Notices that wait while one is on the screen; later ones are counted, not kept.
inline constexpr std::size_t kMaxWaitingNotices = 64;

// The line that replaces what a notice box leaves out.
inline constexpr const char* kNoticeCutLine = "……（通告太长，其余部分没有显示）";

// The box text of a ServerNotice (UTF-8): its text up to the first NUL, cut
// to kNoticeShownCharacters with kNoticeCutLine behind when there was more,
// and a line naming `left_out` notices that were not kept while this one
// waited.
std::string NoticeBoxText(std::string_view message, std::size_t left_out = 0);

// The start of a ServerNotice that NoticeBoxText needs to show the same box:
// the tag and enough bytes to see kNoticeShownCharacters characters and
// whether more follow. A waiting notice keeps only this.
std::string_view NoticeWorthKeeping(std::string_view message);

}  // namespace examdesk
