/*
 * Checks the chunked framing used with the exam server. FrameEncoder wraps each message in an
 * envelope, <MsgNNNN>length</MsgNNNN> followed by the bytes, and cuts it into chunks of at most
 * 8192 data bytes, each behind a 20-byte header of magic, id, total, index and length.
 * FrameDecoder takes raw bytes split anywhere and returns FrameEvent values: delivered messages,
 * rejections carrying a FrameFault, or the peer's close. The helpers here build and take apart
 * chunks by hand, so the decoder can be fed headers the encoder never writes. The last fixture
 * moves a fake clock to test how long a half-received chunk may sit before DropStalledChunk
 * discards it.
 */
#include "core/server_frame_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/server_frame_format.h"
#include "core/server_messages.h"
#include "store/clock.h"
#include "store/fake_clock.h"

namespace examdesk {
namespace {

// Reads four bytes as little-endian. The loop starts at the highest offset and shifts each earlier
// byte in below it, so bytes 29 00 00 00 give 41.
uint32_t U32At(const std::string& bytes, std::size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

// Writes the value least significant byte first, the inverse of U32At; U32(8193) gives 01 20 00
// 00.
std::string U32(uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// One chunk built by hand, so that the decoder meets headers our encoder never makes.
std::string Chunk(std::string_view id, uint32_t total, uint32_t index, std::string_view data) {
    // The 20-byte header is magic, id, total, index and data length in that order. The id is
    // appended as given, so an id of other than four bytes shifts every field after it.
    return std::string("EMSG").append(id) + U32(total) + U32(index) +
           U32(static_cast<uint32_t>(data.size())) + std::string(data);
}

// One chunk header and its data, as SplitChunks reads them off the wire.
struct ChunkView {
    std::string id;
    uint32_t total, index, length;
    std::string data;
};

// Walks the wire chunk by chunk, using each length field to find the next header, so it expects
// wire to hold only whole chunks, as encoder output does.
std::vector<ChunkView> SplitChunks(const std::string& wire) {
    std::vector<ChunkView> chunks;
    std::size_t at = 0;
    while (at < wire.size()) {
        ChunkView c{wire.substr(at + 4, 4), U32At(wire, at + 8), U32At(wire, at + 12),
                    U32At(wire, at + 16), {}};
        EXPECT_EQ(wire.substr(at, 4), "EMSG");
        c.data = wire.substr(at + 20, c.length);
        at += 20 + c.length;
        chunks.push_back(c);
    }
    return chunks;
}

// Keeps only delivered message texts and drops rejections and close events, so results compare
// directly with what was sent.
std::vector<std::string> Messages(const std::vector<FrameEvent>& events) {
    std::vector<std::string> messages;
    for (const auto& e : events) {
        if (e.kind == FrameEvent::Kind::kMessage) messages.push_back(e.message);
    }
    return messages;
}

// Collects the fault of each rejection in the order the decoder reported them.
std::vector<FrameFault> Faults(const std::vector<FrameEvent>& events) {
    std::vector<FrameFault> faults;
    for (const auto& e : events) {
        if (e.kind == FrameEvent::Kind::kRejected) faults.push_back(e.fault);
    }
    return faults;
}

// Fills the bytes with (i*131+7) mod 256. Because 131 is odd, the pattern runs through all 256
// byte values, NULs and high bytes included, before it repeats, so a misplaced byte changes the
// result.
std::string Payload(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return bytes;
}

// The 20-byte settings request gets the 21-byte head <Msg0011>20</Msg0011>, which makes total 41
// and the wire 61 bytes. The encoder's first id is 0011 and its next message takes 0012.
TEST(ServerFrameCodec, FirstMessageIsOneChunkWithId0011AndTotal41) {
    FrameEncoder encoder;
    const std::string wire = *encoder.Encode(BuildSettingsRequest());
    ASSERT_EQ(wire.size(), 20u + 41u);
    const auto chunks = SplitChunks(wire);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].id, "0011");
    EXPECT_EQ(chunks[0].total, 41u);
    EXPECT_EQ(chunks[0].index, 0u);
    EXPECT_EQ(chunks[0].length, 41u);
    EXPECT_EQ(chunks[0].data, "<Msg0011>20</Msg0011>~!torvek__stu_set_up");
    EXPECT_EQ(std::string("<Msg0011>20</Msg0011>").size(), 21u);

    EXPECT_EQ(SplitChunks(*encoder.Encode("x"))[0].id, "0012");
}

// After the first call, the loop makes 9988 more calls, for counters 12 through 9999. The call
// after 9999 wraps to 0010, not to 0011, and counting continues from there.
TEST(ServerFrameCodec, IdCounterRunsFrom0011To9999ThenWrapsTo0010) {
    FrameIdCounter ids;
    EXPECT_EQ(ids.Next(), "0011");
    std::string id;
    for (int counter = 12; counter <= 9999; ++counter) id = ids.Next();
    EXPECT_EQ(id, "9999");
    EXPECT_EQ(ids.Next(), "0010");
    EXPECT_EQ(ids.Next(), "0011");
}

// The head <Msg0011>20000</Msg0011> is 24 bytes, so total is 20024 and the last chunk carries
// 20024 - 16384 = 3640 bytes. Every chunk repeats the same id and total, with indexes 0, 1 and 2.
TEST(ServerFrameCodec, MessageOf20000BytesTravelsInChunksOf8192And8192AndTheRest) {
    FrameEncoder encoder;
    const std::string message = Payload(20000);
    const std::string wire = *encoder.Encode(message);
    const auto chunks = SplitChunks(wire);
    const uint32_t total = static_cast<uint32_t>(std::string("<Msg0011>20000</Msg0011>").size()) + 20000;
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].length, 8192u);
    EXPECT_EQ(chunks[1].length, 8192u);
    EXPECT_EQ(chunks[2].length, total - 2 * 8192);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(chunks[i].index, i);
        EXPECT_EQ(chunks[i].total, total);
        EXPECT_EQ(chunks[i].id, "0011");
    }
    FrameDecoder decoder;
    EXPECT_EQ(Messages(decoder.Feed(wire)), std::vector<std::string>{message});
}

// An empty message yields no value and so consumes no id. The close is an envelope of length 0
// with no payload.
TEST(ServerFrameCodec, EncoderRefusesTheEmptyMessageButFramesTheClose) {
    FrameEncoder encoder;
    EXPECT_FALSE(encoder.Encode("").has_value());
    const auto close = SplitChunks(encoder.EncodeClose());
    ASSERT_EQ(close.size(), 1u);
    EXPECT_EQ(close[0].data, "<Msg0011>0</Msg0011>");  // the refused message took no id
}

// Feeds the three-message stream in two parts, cut at every offset from 0 to the full length, then
// one byte at a time. The decoder must hold a partial header, data or envelope across calls. The
// 9000-byte payload spans two chunks and the third message holds a NUL, so neither a chunk
// boundary nor a NUL may end a message.
TEST(ServerFrameCodec, ReassemblesWhereverTheStreamIsSplit) {
    FrameEncoder encoder;
    const std::vector<std::string> sent = {BuildSettingsRequest(), Payload(9000),
                                           std::string("a\0b", 3)};
    std::string wire;
    for (const auto& m : sent) wire += *encoder.Encode(m);

    for (std::size_t split = 0; split <= wire.size(); ++split) {
        FrameDecoder decoder;
        auto events = decoder.Feed(std::string_view(wire).substr(0, split));
        const auto rest = decoder.Feed(std::string_view(wire).substr(split));
        events.insert(events.end(), rest.begin(), rest.end());
        ASSERT_EQ(Messages(events), sent) << "split at " << split;
        ASSERT_TRUE(Faults(events).empty()) << "split at " << split;
        // Once the last byte of the last frame has been fed, nothing may stay buffered.
        ASSERT_FALSE(decoder.HasPartial());
    }

    FrameDecoder byte_by_byte;
    std::vector<std::string> received;
    for (char c : wire) {
        for (const auto& m : Messages(byte_by_byte.Feed(std::string_view(&c, 1)))) received.push_back(m);
    }
    EXPECT_EQ(received, sent);
}

// Both envelopes travel as one chunked message. After the first envelope's declared length, the
// decoder must read a new envelope head from the remaining bytes.
TEST(ServerFrameCodec, SeveralEnvelopesInOneJoinedBufferAreTakenInTurn) {
    const std::string joined = MakeEnvelope("0011", "first") + MakeEnvelope("0011", "second!");
    FrameDecoder decoder;
    EXPECT_EQ(Messages(decoder.Feed(*MakeChunks("0011", joined))),
              (std::vector<std::string>{"first", "second!"}));
}

// Bytes after the close envelope, even a complete later frame, produce no events, and Feed keeps
// returning nothing once peer_closed() is set.
TEST(ServerFrameCodec, CloseEnvelopeEndsTheStream) {
    FrameEncoder encoder;
    const std::string wire = *encoder.Encode("before") + encoder.EncodeClose() + *encoder.Encode("after");
    FrameDecoder decoder;
    const auto events = decoder.Feed(wire);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].message, "before");
    EXPECT_EQ(events[1].kind, FrameEvent::Kind::kPeerClosed);
    EXPECT_TRUE(decoder.peer_closed());
    EXPECT_TRUE(decoder.Feed(*encoder.Encode("later")).empty());
}

// One malformed input, named for failure messages, with the faults the decoder must report for it,
// in order.
struct BadInput {
    const char* name;
    std::string bytes;
    std::vector<FrameFault> faults;
};

// Each case goes to a fresh decoder, must report exactly its listed faults, and must then decode a
// whole frame fed on the next call. first_chunk is a full 8192-byte first chunk of a two-chunk
// message, so the cases built on it test what may follow a message in progress.
TEST(ServerFrameCodec, MalformedInputIsRejectedAndTheNextFrameStillDecodes) {
    using F = FrameFault;
    const std::string two_chunks = *MakeChunks("0011", MakeEnvelope("0011", Payload(9000)));
    const std::string first_chunk = two_chunks.substr(0, 20 + 8192);
    const std::string good_tail = two_chunks.substr(20 + 8192);
    auto envelope_chunk = [](std::string text) {
        return Chunk("0011", static_cast<uint32_t>(text.size()), 0, text);
    };
    // In the skipped-index case, bytes 12 to 15 of the tail's header, its index field, become 2
    // where 1 is due. The huge length exceeds any integer. The last case shows that bytes after a
    // complete envelope are still parsed as the next envelope head.
    const std::vector<BadInput> cases = {
        {"data without magic", "GARBAGE-GARBAGE-GARBAGE-", {F::kNoMagic}},
        {"magic broken after two bytes", "EMXG", {F::kNoMagic}},
        {"chunk longer than 8192", Chunk("0011", 9000, 0, "").substr(0, 16) + U32(8193), {F::kChunkTooLong}},
        {"next chunk with another id", first_chunk + Chunk("0012", 1, 1, "x"), {F::kOutOfSequence}},
        {"next chunk skips an index", first_chunk + good_tail.substr(0, 12) + U32(2) + good_tail.substr(16),
         {F::kOutOfSequence}},
        {"first chunk with index 1", Chunk("0011", 5, 1, "abcde"), {F::kOutOfSequence}},
        {"more data than the total", Chunk("0011", 3, 0, "abcde"), {F::kOverlongMessage}},
        {"empty total", Chunk("0011", 0, 0, ""), {F::kBadEnvelope}},
        {"not an envelope", envelope_chunk("<Msx0011>1</Msg0011>a"), {F::kBadEnvelope}},
        {"letters in the length", envelope_chunk("<Msg0011>1a</Msg0011>ab"), {F::kBadEnvelope}},
        {"no length", envelope_chunk("<Msg0011></Msg0011>a"), {F::kBadEnvelope}},
        {"length past the end", envelope_chunk("<Msg0011>99</Msg0011>abc"), {F::kBadEnvelope}},
        {"huge length", envelope_chunk("<Msg0011>99999999999999999999999</Msg0011>abc"), {F::kBadEnvelope}},
        {"no closing tag", envelope_chunk("<Msg0011>12345"), {F::kBadEnvelope}},
        {"closing tag of another id", envelope_chunk("<Msg0011>1</Msg0012>a"), {F::kBadEnvelope}},
        {"cut envelope head", envelope_chunk("<Msg00"), {F::kBadEnvelope}},
        {"good then garbage in one buffer", envelope_chunk("<Msg0011>1</Msg0011>a<junk"), {F::kBadEnvelope}},
    };
    for (const BadInput& c : cases) {
        FrameDecoder decoder;
        const auto events = decoder.Feed(c.bytes);
        EXPECT_EQ(Faults(events), c.faults) << c.name;
        // A complete frame on its own read decodes after the fault.
        FrameEncoder encoder;
        EXPECT_EQ(Messages(decoder.Feed(*encoder.Encode("next"))), std::vector<std::string>{"next"}) << c.name;
    }
}

// The rejection of the trailing '<junk' does not undo the envelope before it, so 'a' is still
// delivered.
TEST(ServerFrameCodec, GoodEnvelopeBeforeAMalformedOneIsKept) {
    FrameDecoder decoder;
    const std::string text = "<Msg0011>1</Msg0011>a<junk";
    const auto events = decoder.Feed(Chunk("0011", static_cast<uint32_t>(text.size()), 0, text));
    EXPECT_EQ(Messages(events), std::vector<std::string>{"a"});
}

// The fresh frame, with id 0012 and index 0, arrives while the 9000-byte message waits for its
// index 1. The decoder reports kOutOfSequence, drops the unfinished message and decodes the fresh
// one from the same bytes instead of discarding them.
TEST(ServerFrameCodec, InterruptedMessageGivesWayToAFreshOne) {
    FrameEncoder encoder;
    const std::string interrupted = *encoder.Encode(Payload(9000));
    const std::string fresh = *encoder.Encode("fresh");
    FrameDecoder decoder;
    const auto events = decoder.Feed(interrupted.substr(0, 20 + 8192) + fresh);
    EXPECT_EQ(Faults(events), std::vector<FrameFault>{FrameFault::kOutOfSequence});
    EXPECT_EQ(Messages(events), std::vector<std::string>{"fresh"});
}

// The refusal comes once, after the first chunk's data, and HasPartial stays false, so an
// announced total this large keeps no bytes. Continuing chunks with indexes 1 to 3 are passed over
// with no events.
TEST(ServerFrameCodec, MessageAnnouncedLargerThanAnyLibraryIsRefusedAtItsFirstHeader) {
    const auto too_large = static_cast<uint32_t>(frame::kMaxMessageTotal + 1);
    const std::string data(frame::kMaxChunkData, 'L');
    FrameDecoder decoder;
    // The header alone, before any data: nothing is refused or kept yet.
    EXPECT_TRUE(decoder.Feed(Chunk("0011", too_large, 0, data).substr(0, 20)).empty());
    EXPECT_EQ(Faults(decoder.Feed(data)), std::vector<FrameFault>{FrameFault::kMessageTooLarge});
    EXPECT_FALSE(decoder.HasPartial()) << "no byte of the refused message is held";

    // The chunks that continue it go unread and unreported ...
    for (uint32_t index = 1; index <= 3; ++index) {
        EXPECT_TRUE(decoder.Feed(Chunk("0011", too_large, index, data)).empty()) << index;
        EXPECT_FALSE(decoder.HasPartial());
    }
    // ... and the next message decodes.
    FrameEncoder encoder;
    EXPECT_EQ(Messages(decoder.Feed(*encoder.Encode("next"))), std::vector<std::string>{"next"});

    // The largest allowed total is gathered as usual.
    FrameDecoder at_limit;
    const auto limit = static_cast<uint32_t>(frame::kMaxMessageTotal);
    // A total of exactly kMaxMessageTotal is allowed, so this first chunk starts a partial
    // message.
    EXPECT_TRUE(at_limit.Feed(Chunk("0012", limit, 0, data)).empty());
    EXPECT_TRUE(at_limit.HasPartial());
    // A refusal also ends a message that was being gathered.
    EXPECT_EQ(Faults(at_limit.Feed(Chunk("0013", UINT32_MAX, 0, data))),
              (std::vector<FrameFault>{FrameFault::kOutOfSequence, FrameFault::kMessageTooLarge}));
}

// A message of two chunks received under a clock that the test moves.
class ReceiveStall : public ::testing::Test {
protected:
    // Members are built in declaration order: the fake clock, then use_clock, which is given it,
    // then message before the wire that encodes it, and the decoder last. Ticks count
    // milliseconds, as PartialChunkIdleMs shows below.
    store::FakeClock clock;
    store::ScopedClock use_clock{clock};
    const std::string message = Payload(9000);
    const std::string wire = *FrameEncoder().Encode(message);
    // The whole first chunk is the 20-byte header plus 8192 data bytes. The envelope head
    // <Msg0011>9000</Msg0011> is 23 bytes, so total is 9023 and the second chunk carries 831
    // bytes.
    const std::size_t first_chunk = 20 + 8192;
    FrameDecoder decoder;
};

// A server that pauses between two chunks of the library, however long,
// still delivers it: only a chunk that has begun can stall.
TEST_F(ReceiveStall, PauseBetweenChunksLosesNothing) {
    // After a whole chunk nothing is mid-chunk, so even 600000 idle ticks give DropStalledChunk
    // nothing to drop.
    EXPECT_TRUE(decoder.Feed(wire.substr(0, first_chunk)).empty());
    EXPECT_FALSE(decoder.HasPartialChunk());
    clock.AdvanceTicks(10 * 60 * 1000);
    EXPECT_FALSE(decoder.DropStalledChunk(20000));
    EXPECT_EQ(Messages(decoder.Feed(wire.substr(first_chunk))), std::vector<std::string>{message});
}

// A chunk that stops arriving for more than the limit loses its own bytes
// only: the message's earlier chunks stay, and the same chunk sent again
// completes it.
TEST_F(ReceiveStall, StalledChunkLosesOnlyItsOwnBytes) {
    EXPECT_FALSE(decoder.DropStalledChunk(0));  // nothing held
    // Feeds the first chunk plus 30 bytes of the second, its 20-byte header and 10 data bytes, so
    // a chunk is now in progress.
    decoder.Feed(wire.substr(0, first_chunk + 30));
    clock.AdvanceTicks(15000);
    decoder.Feed(wire.substr(first_chunk + 30, 10));  // progress: the wait starts over
    clock.AdvanceTicks(15000);
    // Idle time counts from the last progress: 15000 here, under the 20000 limit.
    EXPECT_FALSE(decoder.DropStalledChunk(20000));
    clock.AdvanceTicks(5000);
    EXPECT_FALSE(decoder.DropStalledChunk(20000));  // exactly the limit is not more than it
    clock.AdvanceTicks(1);
    // Since the last progress, 15000 + 5000 + 1 ticks give 20001 ms, one past the limit, so the
    // next call drops the partial chunk.
    EXPECT_EQ(decoder.PartialChunkIdleMs(), 20001u);
    EXPECT_TRUE(decoder.DropStalledChunk(20000));
    EXPECT_FALSE(decoder.HasPartialChunk());
    EXPECT_TRUE(decoder.HasPartial());  // the first chunk is still held

    // The whole second chunk is fed again from its header. Together with the held first chunk, it
    // completes the message with no fault.
    const auto events = decoder.Feed(wire.substr(first_chunk));
    EXPECT_TRUE(Faults(events).empty());
    EXPECT_EQ(Messages(events), std::vector<std::string>{message});

    FrameEncoder encoder;
    // The decoder is left ready for the next message.
    EXPECT_EQ(Messages(decoder.Feed(*encoder.Encode("next"))), std::vector<std::string>{"next"});
}

}  // namespace
}  // namespace examdesk
