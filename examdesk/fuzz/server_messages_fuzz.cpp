// libFuzzer target: arbitrary bytes from an exam server, fed to the frame
// decoder in pieces of varying size, every decoded message and the raw input
// given to every message parser. Also checks that any message survives the
// trip through encoder and decoder unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/server_frame_codec.h"
#include "core/server_messages.h"
#include "store/clock.h"
#include "store/fake_clock.h"

namespace {

using namespace examdesk;

void ParseEveryWay(std::string_view message) {
    (void)ClassifyServerMessage(message);
    (void)ParseSettingsReply(message);
    (void)ParseLibraryReply(message);
    (void)ParseLoginReply(message);
    (void)ParseServerNotice(message);
    (void)ParseLoginRequest(message);
    (void)ParseScoreReport(message);
    for (std::string_view field : SplitAt(TextPayload(message), kFieldSeparator)) {
        (void)ServerNumber(field);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The first byte picks how the stream is cut into reads.
    const std::size_t step = size == 0 ? 1 : static_cast<std::size_t>(data[0] % 97) + 1;
    store::FakeClock clock;
    const store::ScopedClock use_clock(clock);
    FrameDecoder decoder;
    for (std::size_t offset = 0; offset < input.size(); offset += step) {
        for (const FrameEvent& event : decoder.Feed(input.substr(offset, step))) {
            if (event.kind == FrameEvent::Kind::kMessage) ParseEveryWay(event.message);
        }
    }
    clock.AdvanceTicks(1);
    decoder.DropStalledChunk(0);

    ParseEveryWay(input);

    if (!input.empty()) {
        FrameEncoder encoder;
        FrameDecoder round_trip;
        const auto events = round_trip.Feed(*encoder.Encode(input));
        if (events.size() != 1 || events[0].kind != FrameEvent::Kind::kMessage ||
            events[0].message != input) {
            __builtin_trap();
        }
    }
    return 0;
}
