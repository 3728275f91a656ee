// Writes the seed corpus of server_messages_fuzz into the folder named by the
// first argument: framed streams of every message the server sends, a few
// that the client sends, and the same messages unframed.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/server_frame_codec.h"
#include "core/server_frame_format.h"
#include "core/server_messages.h"
#include "store/gbk.h"

int main(int argc, char** argv) {
    using namespace examdesk;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    ScoreReport report;
    report.timestamp = "20240102_030405";
    report.login_number = "1001";
    report.user_name = store::gbk("张三(李四)");
    report.objective_total = 87.5f;
    report.type_scores = {40, 20.5f, 10, 17, 0};

    const std::vector<std::string> messages = {
        BuildSettingsReply({"", "2700.9", "10", "5", "5", "-1", "0", "40", "20", "10", "20", "0", "0",
                            "1", "3", "0", "1"}),
        BuildSettingsReply({"-1", "1e3"}),
        BuildLibraryReply(std::string(9000, 'e'), std::string("\0memo", 5)),
        BuildLoginReply({"y", store::gbk("张三"), "x"}),
        BuildLoginReply({"n", "", ""}),
        BuildServerNotice(store::gbk("考试还剩十分钟")),
        BuildLoginRequest("1001", "pw", "BuiltIn8"),
        BuildScoreReport(report),
        BuildSettingsRequest(),
    };

    int written = 0;
    const auto write = [&](const std::string& bytes) {
        std::ofstream(folder / ("seed_" + std::to_string(written++)), std::ios::binary) << bytes;
    };
    std::string all;
    for (const std::string& message : messages) {
        FrameEncoder encoder;
        const std::string framed = *encoder.Encode(message);
        write(framed);
        write(message);
        all += framed;
    }
    FrameEncoder encoder;
    write(all + encoder.EncodeClose());
    // Two envelopes joined in one chunk.
    write(*MakeChunks("0011", MakeEnvelope("0011", messages[3]) + MakeEnvelope("0011", messages[5])));
    return 0;
}
