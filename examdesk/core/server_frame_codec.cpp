/*
 * Encodes outgoing messages and decodes incoming bytes for the exam-server link. Sending takes the
 * next id from FrameIdCounter, wraps the message in an envelope and cuts the envelope into headed
 * chunks. Receiving runs in three stages. Feed buffers the bytes, TakeChunks cuts whole chunks out
 * of buffer_ by their headers, TakeChunk joins consecutive chunks into gathered_ (or drops those
 * of a refused message unread), and TakeEnvelopes splits the finished bytes into messages or the
 * close. The transport calls Feed for each read and may call DropStalledChunk on a timer. Once the
 * close is seen, the decoder takes nothing more.
 */
#include "core/server_frame_codec.h"

#include <algorithm>
#include <limits>

#include "core/server_frame_format.h"
#include "store/clock.h"

namespace examdesk {
namespace {

// Writes the low byte first, so 8192 goes out as 00 20 00 00.
void PutUint32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads four bytes back into a number, the byte at offset + 3 ending up on top. The caller must
// hold the whole header before calling.
uint32_t GetUint32(std::string_view bytes, std::size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return value;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// n of an envelope: decimal digits only, and no larger than what follows.
std::optional<std::size_t> ParseLength(std::string_view digits, std::size_t available) {
    // An empty digit run fails. Leading zeros are accepted, so "07" reads as 7.
    if (digits.empty()) return std::nullopt;
    std::size_t value = 0;
    for (char c : digits) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::size_t>(c - '0');
        if (value > available) return std::nullopt;  // also keeps the sum from overflowing
    }
    return value;
}

}  // namespace

std::string FrameIdCounter::Next() {
    // The counter moves before it is used, so the first id is "0011", and after 9999 the next id
    // is "0010".
    counter_ = counter_ >= frame::kLastId ? frame::kFirstId : counter_ + 1;
    const std::string text = "0000" + std::to_string(counter_);
    // "0000" + "11" is "000011", and its last four characters give "0011". A four-digit counter
    // needs no padding.
    return text.substr(text.size() - frame::kIdSize);
}

// For id "0011" and the message "hello" this gives "<Msg0011>5</Msg0011>hello".
std::string MakeEnvelope(std::string_view id, std::string_view message) {
    std::string envelope;
    envelope.reserve(32 + message.size());
    envelope.append(frame::kEnvelopeOpen).append(id).append(">");
    envelope.append(std::to_string(message.size()));
    envelope.append(frame::kEnvelopeClose).append(id).append(">");
    envelope.append(message);
    return envelope;
}

std::optional<std::string> MakeChunks(std::string_view id, std::string_view envelope) {
    if (envelope.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    const auto total = static_cast<uint32_t>(envelope.size());
    // A ceiling division. A 20000-byte envelope gives three chunks of 8192, 8192 and 3616 bytes
    // with indexes 0, 1 and 2, and each header carries the total 20000.
    const std::size_t chunk_count = (envelope.size() + frame::kMaxChunkData - 1) / frame::kMaxChunkData;
    std::string wire;
    wire.reserve(envelope.size() + chunk_count * frame::kChunkHeaderSize);
    uint32_t index = 0;
    for (std::size_t offset = 0; offset < envelope.size(); offset += frame::kMaxChunkData, ++index) {
        const std::string_view data = envelope.substr(offset, frame::kMaxChunkData);
        wire.append(frame::kMagic).append(id);
        PutUint32(wire, total);
        PutUint32(wire, index);
        PutUint32(wire, static_cast<uint32_t>(data.size()));
        wire.append(data);
    }
    return wire;
}

std::optional<std::string> FrameEncoder::Encode(std::string_view message) {
    // The envelope adds at most 30 bytes; keep the total within 32 bits.
    if (message.empty() || message.size() > std::numeric_limits<uint32_t>::max() - 64) {
        return std::nullopt;
    }
    // The id is taken only after the checks, so a refused message does not advance the counter.
    const std::string id = ids_.Next();
    return MakeChunks(id, MakeEnvelope(id, message));
}

std::string FrameEncoder::EncodeClose() {
    const std::string id = ids_.Next();
    // The close envelope "<Msg" id ">0</Msg" id ">" is 20 bytes, so it always fits in one chunk
    // and MakeChunks cannot fail here.
    return *MakeChunks(id, MakeEnvelope(id, {}));
}

const char* FrameFaultName(FrameFault fault) {
    switch (fault) {
        case FrameFault::kNoMagic: return "data without chunk header";
        case FrameFault::kChunkTooLong: return "chunk longer than 8192 bytes";
        case FrameFault::kOutOfSequence: return "chunk out of sequence";
        case FrameFault::kOverlongMessage: return "chunks longer than their message";
        case FrameFault::kBadEnvelope: return "malformed envelope";
        case FrameFault::kStalled: return "transfer stalled";
        case FrameFault::kMessageTooLarge: return "message larger than 512 MiB";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}

std::vector<FrameEvent> FrameDecoder::Feed(std::string_view bytes) {
    std::vector<FrameEvent> events;
    if (peer_closed_) return events;
    // Only bytes that actually arrive refresh the stall clock, so an empty feed does not reset it.
    if (!bytes.empty()) last_bytes_ms_ = store::CurrentClock().TickCountMs();
    buffer_.append(bytes);
    TakeChunks(events);
    // Compact once per feed, not once per chunk: a large feed stays linear.
    buffer_.erase(0, start_);
    start_ = 0;
    return events;
}

// This is also true between two complete chunks of an unfinished message, which HasPartialChunk
// does not count.
bool FrameDecoder::HasPartial() const { return start_ < buffer_.size() || gathering_; }

uint64_t FrameDecoder::PartialChunkIdleMs() const {
    if (!HasPartialChunk()) return 0;
    const uint64_t now = store::CurrentClock().TickCountMs();
    // A tick that has not moved past the latest bytes reads as no idle time.
    return now > last_bytes_ms_ ? now - last_bytes_ms_ : 0;
}

bool FrameDecoder::DropStalledChunk(uint64_t limit_ms) {
    if (!HasPartialChunk() || PartialChunkIdleMs() <= limit_ms) return false;
    // Only the buffered chunk bytes are given up. gathered_ keeps the chunks already joined, so
    // the next chunk can still continue the message.
    DropBuffered();
    return true;
}

// Marks every buffered byte as taken. The bytes are erased on the next Feed.
void FrameDecoder::DropBuffered() { start_ = buffer_.size(); }

void FrameDecoder::TakeChunks(std::vector<FrameEvent>& events) {
    while (!peer_closed_ && start_ < buffer_.size()) {
        const std::string_view rest = std::string_view(buffer_).substr(start_);
        // The magic is checked on as many of its bytes as have arrived, so
        // garbage goes at once instead of waiting for a whole header.
        const std::size_t magic_seen = std::min(rest.size(), frame::kMagic.size());
        if (rest.substr(0, magic_seen) != frame::kMagic.substr(0, magic_seen)) {
            DropBuffered();
            events.push_back(FrameEvent::Rejected(FrameFault::kNoMagic));
            return;
        }
        // A partial header waits for more bytes, and buffer_ keeps them.
        if (rest.size() < frame::kChunkHeaderSize) return;
        ChunkHeader header;
        header.id = rest.substr(frame::kIdOffset, frame::kIdSize);
        header.total = GetUint32(rest, frame::kTotalOffset);
        header.index = GetUint32(rest, frame::kIndexOffset);
        header.length = GetUint32(rest, frame::kDataLengthOffset);
        // The length is checked before waiting for the data, so a bad header cannot make the
        // decoder hold more than 8212 bytes for one chunk.
        if (header.length > frame::kMaxChunkData) {
            DropBuffered();
            events.push_back(FrameEvent::Rejected(FrameFault::kChunkTooLong));
            return;
        }
        if (rest.size() < frame::kChunkHeaderSize + header.length) return;
        const std::string_view data = rest.substr(frame::kChunkHeaderSize, header.length);
        // Advance first: TakeChunk may end the stream.
        start_ += frame::kChunkHeaderSize + header.length;
        TakeChunk(header, data, events);
    }
    // Whatever followed the close envelope in this feed is discarded.
    if (peer_closed_) DropBuffered();
}

bool FrameDecoder::TakeRefusedChunk(const ChunkHeader& header, std::size_t data_size) {
    // Once a chunk fails to continue the refused message, the refusal ends for good and that chunk
    // goes on to normal handling.
    refusing_ = refusing_ && header.id == refused_id_ && header.total == refused_total_ &&
                header.index == refused_next_index_;
    if (!refusing_) return false;
    ++refused_next_index_;
    refused_seen_ += data_size;
    // The refusal ends by itself once the dropped chunks have brought all of the announced total.
    refusing_ = refused_seen_ < refused_total_;
    return true;
}

void FrameDecoder::TakeChunk(const ChunkHeader& header, std::string_view data,
                             std::vector<FrameEvent>& events) {
    if (TakeRefusedChunk(header, data.size())) return;
    // Only a first chunk can start a refusal. A later chunk with a huge total ends up rejected as
    // out of sequence or overlong.
    if (header.index == 0 && header.total > frame::kMaxMessageTotal) {
        if (gathering_) events.push_back(FrameEvent::Rejected(FrameFault::kOutOfSequence));
        gathering_ = false;
        gathered_.clear();
        events.push_back(FrameEvent::Rejected(FrameFault::kMessageTooLarge));
        refusing_ = true;
        refused_id_.assign(header.id);
        refused_total_ = header.total;
        refused_next_index_ = 1;
        refused_seen_ = data.size();
        return;
    }
    const bool continues = gathering_ && header.id == gathered_id_ &&
                           header.total == gathered_total_ && header.index == next_index_;
    if (!continues) {
        const bool dropped_gathered = gathering_;
        gathering_ = false;
        gathered_.clear();
        // A message can only begin with its first chunk; a stray later one
        // would be joined into garbage.
        if (header.index != 0) {
            events.push_back(FrameEvent::Rejected(FrameFault::kOutOfSequence));
            return;
        }
        // The loss of the previous partial message is reported only after the new first chunk has
        // been accepted.
        if (dropped_gathered) events.push_back(FrameEvent::Rejected(FrameFault::kOutOfSequence));
        gathering_ = true;
        gathered_id_.assign(header.id);
        gathered_total_ = header.total;
        next_index_ = 0;
    }
    // Because gathered_ never grows past gathered_total_, this subtraction cannot wrap. For
    // example, with a total of 100 and 90 bytes gathered, a 20-byte chunk is rejected.
    if (data.size() > gathered_total_ - gathered_.size()) {
        gathering_ = false;
        gathered_.clear();
        events.push_back(FrameEvent::Rejected(FrameFault::kOverlongMessage));
        return;
    }
    gathered_.append(data);
    ++next_index_;
    if (gathered_.size() == gathered_total_) {
        gathering_ = false;
        const std::string joined = std::move(gathered_);
        // A moved-from string has an unspecified value, so it is cleared before it is appended to
        // again.
        gathered_.clear();
        if (joined.empty()) {
            // A first chunk with total 0 and no data completes at once with nothing in it.
            events.push_back(FrameEvent::Rejected(FrameFault::kBadEnvelope));
            return;
        }
        TakeEnvelopes(joined, events);
    }
}

// One joined message may hold several envelopes back to back. Each must parse, and the first bad
// one ends the walk after the good ones before it have been reported.
void FrameDecoder::TakeEnvelopes(std::string_view joined, std::vector<FrameEvent>& events) {
    while (!joined.empty()) {
        // The check needs "<Msg" at the start and '>' at index 8. The four id characters between
        // them are not compared with the chunk id.
        if (joined.size() < frame::kEnvelopeDigitsOffset ||
            joined.substr(0, frame::kEnvelopeOpen.size()) != frame::kEnvelopeOpen ||
            joined[frame::kEnvelopeDigitsOffset - 1] != '>') {
            events.push_back(FrameEvent::Rejected(FrameFault::kBadEnvelope));
            return;
        }
        const std::string_view id = joined.substr(frame::kEnvelopeOpen.size(), frame::kIdSize);
        // The digits of n end at the first '<' after index 9.
        const std::size_t digits_end = joined.find('<', frame::kEnvelopeDigitsOffset);
        if (digits_end == std::string_view::npos ||
            joined.size() - digits_end < frame::kEnvelopeTailSize) {
            events.push_back(FrameEvent::Rejected(FrameFault::kBadEnvelope));
            return;
        }
        std::string tail(frame::kEnvelopeClose);
        tail.append(id).append(">");
        // For "<Msg0011>5</Msg0011>hello", digits_end is 10 and body is 20. The length 5 fits in
        // the 5 remaining bytes, and the message is "hello".
        const std::size_t body = digits_end + frame::kEnvelopeTailSize;
        const auto length = ParseLength(
            joined.substr(frame::kEnvelopeDigitsOffset, digits_end - frame::kEnvelopeDigitsOffset),
            joined.size() - body);
        if (!length || joined.substr(digits_end, frame::kEnvelopeTailSize) != tail) {
            events.push_back(FrameEvent::Rejected(FrameFault::kBadEnvelope));
            return;
        }
        // An n of 0 is the peer's close. The rest of joined is ignored, and peer_closed_ stops
        // TakeChunks and every later Feed.
        if (*length == 0) {
            peer_closed_ = true;
            events.push_back(FrameEvent::PeerClosed());
            return;
        }
        events.push_back(FrameEvent::Message(std::string(joined.substr(body, *length))));
        joined.remove_prefix(body + *length);
    }
}

}  // namespace examdesk
