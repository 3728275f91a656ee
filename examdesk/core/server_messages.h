#pragma once
// The eight messages the exam client and the exam server exchange: a
// 20-byte ASCII tag followed by the payload. Text is GBK; payload fields are
// joined by kFieldSeparator (the score report uses ","); nothing is
// zero-terminated. Parsers read only the bytes they are given and reject a
// message that is short or of another kind with nullopt; the caller decides
// what the student is told.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/question_type.h"

namespace examdesk {

inline constexpr std::size_t kServerTagSize = 20;
inline constexpr std::string_view kFieldSeparator = "~!@#~!@#";

namespace server_tag {
inline constexpr std::string_view kSettingsRequest = "~!torvek__stu_set_up";
inline constexpr std::string_view kSettingsReply = "~!torvek__stu_set_to";
inline constexpr std::string_view kLibraryRequest = "~!torvek__stu_edb_up";
inline constexpr std::string_view kLibraryReply = "~!torvek__stu_edb_to";
inline constexpr std::string_view kLoginRequest = "~!torvek__stu_verity";
inline constexpr std::string_view kLoginReply = "~!torvek__verity_yn0";
inline constexpr std::string_view kScoreReport = "~!torvek__stu_scroe0";
inline constexpr std::string_view kServerNotice = "~!torvek__ok00000000";
}  // namespace server_tag

enum class ServerMessageKind {
    kUnknown,
    kSettingsRequest,
    kSettingsReply,
    kLibraryRequest,
    kLibraryReply,
    kLoginRequest,
    kLoginReply,
    kScoreReport,
    kServerNotice,
};

// By the first 20 bytes, compared byte for byte; shorter messages and other
// tags are kUnknown.
ServerMessageKind ClassifyServerMessage(std::string_view message);

// Per-type values come in the client's type order 1, 2, 3, 5, 7.
inline constexpr std::size_t kServerTypeSlots = kTypeSlotCount;
using PerType = std::array<int32_t, kServerTypeSlots>;
using PerTypeScore = std::array<float, kServerTypeSlots>;

// SettingsReply: 17 fields, numbers read as floating point and truncated
// toward zero.
inline constexpr std::size_t kSettingsReplyFields = 17;
struct ServerSettings {
    std::string library_password;  // field 1 as sent: "" built-in, "-1" refused
    int32_t seconds_left = 0;      // field 2, in seconds
    PerType question_count{};      // fields 3-7
    PerType total_score{};         // fields 8-12
    PerType score_mode{};          // fields 13-17
};

struct ReceivedLibrary {
    std::string edb;  // bytes of the .edb file
    std::string edt;  // bytes of the .EDT file
};

inline constexpr std::size_t kLoginReplyMinFields = 3;
struct LoginReply {
    bool accepted = false;  // field 1 is "y"
    std::string user_name;  // field 2
};

struct LoginRequest {
    std::string login_number;
    std::string enciphered_password;  // Base64 of the DES ciphertext
};

// Values of the score report as the submission computes them.
inline constexpr std::size_t kScoreReportFields = 9;
struct ScoreReport {
    std::string timestamp;     // yyyymmdd_hhmmss
    std::string login_number;  // GBK
    std::string user_name;     // server's user name + "(" + typed name + ")", GBK
    float objective_total = 0;
    PerTypeScore type_scores{};
};

// ---- client to server
std::string BuildSettingsRequest();
std::string BuildLibraryRequest();
// `password` is what the student typed (GBK); it goes out as DesEncipherBytes
// under `key_text`.
std::string BuildLoginRequest(std::string_view login_number, std::string_view password,
                              std::string_view key_text);
// Scores as "%.6g". A "," inside the text fields would shift every field
// after it on the server, so it is sent as the full-width comma; a CR or LF
// would end the line there, so it is sent as a space.
std::string BuildScoreReport(const ScoreReport& report);

// ---- server to client (the client only parses these; tools and tests build them)
std::string BuildSettingsReply(const std::vector<std::string>& fields);
std::string BuildLibraryReply(std::string_view edb, std::string_view edt);
std::string BuildLoginReply(const std::vector<std::string>& fields);
std::string BuildServerNotice(std::string_view text);

// ---- parsers: nullopt for another tag or too few fields
std::optional<ServerSettings> ParseSettingsReply(std::string_view message);
// Exactly two parts: a file image holding the separator would be cut apart
// and written damaged, so such a reply is rejected too.
std::optional<ReceivedLibrary> ParseLibraryReply(std::string_view message);
std::optional<LoginReply> ParseLoginReply(std::string_view message);
std::optional<std::string> ParseServerNotice(std::string_view message);
std::optional<LoginRequest> ParseLoginRequest(std::string_view message);
std::optional<std::vector<std::string>> ParseScoreReport(std::string_view message);

// ---- the reading rules the parsers share
// The payload read as text: the bytes after the tag up to the first NUL.
std::string_view TextPayload(std::string_view message);
// Pieces between separators; an empty text has none, other empty pieces count.
std::vector<std::string_view> SplitAt(std::string_view text, std::string_view separator);
// A decimal text as the server means it: read as a floating-point number
// (leading blanks and trailing garbage ignored, a non-number is 0), truncated
// toward zero and kept within 32 bits.
int32_t ServerNumber(std::string_view text);
// "%.6g", whatever the process's locale.
std::string ScoreText(float value);

}  // namespace examdesk
