#pragma once
// The wire format that carries every exam-server message, the same in both
// directions. Integers are little-endian.
//
// A message of n bytes (n >= 1) travels behind an ASCII envelope
// "<Msg" id ">" n "</Msg" id ">", id being 4 characters; n = 0 announces
// that the sender closes the connection. Envelope plus message bytes (T
// bytes in all) are cut into chunks of at most kMaxChunkData bytes, each
// behind a kChunkHeaderSize-byte header:
//
//   offset 0   4 bytes  magic "EMSG"
//   offset 4   4 bytes  id, the envelope's 4 characters
//   offset 8   4 bytes  T, unsigned
//   offset 12  4 bytes  chunk index, unsigned, 0 for the first chunk
//   offset 16  4 bytes  data length of this chunk, unsigned, <= kMaxChunkData

#include <cstddef>
#include <string_view>

namespace examdesk::frame {

inline constexpr std::string_view kMagic = "EMSG";
inline constexpr std::size_t kIdSize = 4;
inline constexpr std::size_t kChunkHeaderSize = 20;
inline constexpr std::size_t kMaxChunkData = 8192;

inline constexpr std::size_t kMagicOffset = 0;
inline constexpr std::size_t kIdOffset = 4;
inline constexpr std::size_t kTotalOffset = 8;
inline constexpr std::size_t kIndexOffset = 12;
inline constexpr std::size_t kDataLengthOffset = 16;

inline constexpr std::string_view kEnvelopeOpen = "<Msg";   // then id and ">"
inline constexpr std::string_view kEnvelopeClose = "</Msg";  // then id and ">"
// "<Msg" + id + ">": the digits of n start here.
inline constexpr std::size_t kEnvelopeDigitsOffset = kEnvelopeOpen.size() + kIdSize + 1;
// "</Msg" + id + ">" after the digits.
inline constexpr std::size_t kEnvelopeTailSize = kEnvelopeClose.size() + kIdSize + 1;

// The sender's id counter: starts here, is incremented before each message
// and wraps from kLastId back to kFirstId.
inline constexpr int kFirstId = 10;
inline constexpr int kLastId = 9999;

// The largest T a receiver takes: the library message is the largest there
// is, and a school's exam library is far below 512 MiB. A larger one is
// refused at its first chunk header, before its bytes are gathered.
inline constexpr std::size_t kMaxMessageTotal = std::size_t(512) * 1024 * 1024;

// The receiver reads the socket in blocks of this size.
inline constexpr std::size_t kReadBlockSize = 10240;

}  // namespace examdesk::frame
