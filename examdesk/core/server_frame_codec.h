#pragma once
// Framing of exam-server messages without sockets: the encoder turns a
// message into the chunks that go on the wire, the decoder turns whatever
// bytes arrive, split anywhere, back into messages. Both are plain values;
// the transport owns one of each per connection. Layout: server_frame_format.h.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace examdesk {

// The 4-character ids a sender puts on its messages: the last four
// characters of "0000" + counter, the counter starting at 10, incremented
// before each message and wrapping from 9999 back to 10.
class FrameIdCounter {
public:
    std::string Next();

private:
    int counter_ = 10;
};

// "<Msg" id ">" n "</Msg" id ">" followed by the message bytes.
std::string MakeEnvelope(std::string_view id, std::string_view message);

// The chunks (header + data, concatenated) that carry `envelope` under `id`.
// nullopt when the envelope is too long for the 32-bit total of the header.
std::optional<std::string> MakeChunks(std::string_view id, std::string_view envelope);

class FrameEncoder {
public:
    // The wire bytes of one message; each call takes the next id. nullopt
    // (and no id used) for an empty message, which the peer would read as a
    // close, and for one too long for the header.
    std::optional<std::string> Encode(std::string_view message);

    // The n = 0 envelope that tells the peer this side closes.
    std::string EncodeClose();

private:
    FrameIdCounter ids_;
};

// Why received bytes were thrown away.
enum class FrameFault {
    kNoMagic,          // buffered bytes did not begin with "EMSG"
    kChunkTooLong,     // a header announced more than 8192 data bytes
    kOutOfSequence,    // a chunk did not continue the message being gathered
    kOverlongMessage,  // chunks brought more bytes than their header's total
    kBadEnvelope,      // the joined bytes were not a well-formed envelope
    kStalled,          // the peer stopped sending in the middle of a chunk
    kMessageTooLarge,  // a first chunk announced more than frame::kMaxMessageTotal
};

const char* FrameFaultName(FrameFault fault);

struct FrameEvent {
    enum class Kind { kMessage, kPeerClosed, kRejected };
    Kind kind = Kind::kMessage;
    std::string message;            // kMessage: the message bytes
    FrameFault fault = FrameFault::kNoMagic;  // kRejected

    static FrameEvent Message(std::string bytes) { return {Kind::kMessage, std::move(bytes), {}}; }
    static FrameEvent PeerClosed() { return {Kind::kPeerClosed, {}, {}}; }
    static FrameEvent Rejected(FrameFault f) { return {Kind::kRejected, {}, f}; }
};

// Reassembles messages from the received stream. Chunks are joined while
// each continues the previous one (same id and total, index one above);
// anything else drops what was gathered. Nothing is read past the bytes
// that have arrived, whatever a header or an envelope claims. A message
// whose first header announces more than frame::kMaxMessageTotal is refused
// there, and the chunks that continue it are dropped unread and unreported.
// After the peer's close envelope every further byte is ignored.
class FrameDecoder {
public:
    // Takes the next bytes of the stream and returns, in order, what they
    // completed.
    std::vector<FrameEvent> Feed(std::string_view bytes);

    // True while bytes of an unfinished chunk or message are held.
    bool HasPartial() const;

    // True while bytes of a chunk that has not fully arrived are held.
    bool HasPartialChunk() const { return start_ < buffer_.size(); }

    // Milliseconds of the installed clock since the stream last brought
    // bytes for the unfinished chunk; 0 when there is none.
    uint64_t PartialChunkIdleMs() const;

    // Gives up the bytes of a chunk that made no progress for more than
    // `limit_ms`; chunks of the message that were already complete are kept,
    // so a peer that pauses between two chunks loses nothing. True when
    // bytes were given up.
    bool DropStalledChunk(uint64_t limit_ms);

    bool peer_closed() const { return peer_closed_; }

private:
    struct ChunkHeader {
        std::string_view id;
        uint32_t total = 0;
        uint32_t index = 0;
        uint32_t length = 0;
    };

    void TakeChunks(std::vector<FrameEvent>& events);
    void TakeChunk(const ChunkHeader& header, std::string_view data,
                   std::vector<FrameEvent>& events);
    void TakeEnvelopes(std::string_view joined, std::vector<FrameEvent>& events);
    void DropBuffered();

    std::string buffer_;      // received bytes not yet taken as chunks
    std::size_t start_ = 0;   // first untaken byte of buffer_
    uint64_t last_bytes_ms_ = 0;  // tick of the latest bytes received

    bool TakeRefusedChunk(const ChunkHeader& header, std::size_t data_size);

    // The message refused as too large, while its chunks still arrive.
    bool refusing_ = false;
    std::string refused_id_;
    uint32_t refused_total_ = 0;
    uint64_t refused_next_index_ = 0;
    uint64_t refused_seen_ = 0;

    bool gathering_ = false;  // chunks of one message are being joined
    std::string gathered_id_;
    uint32_t gathered_total_ = 0;
    uint64_t next_index_ = 0;
    std::string gathered_;

    bool peer_closed_ = false;
};

}  // namespace examdesk
