/*
 * Builds and reads the messages exchanged with the exam server. Each message begins with a tag of
 * kServerTagSize bytes that names its kind, followed by fields. The fields are joined by
 * kFieldSeparator, except in the score report, which uses commas. Text payloads end at the first
 * NUL, but the library images are read as raw bytes. The Build functions produce the messages, and
 * the Parse functions check the tag, split the payload and refuse a wrong field count with
 * nullopt. ServerNumber turns numeric fields into clamped 32-bit integers.
 */
#include "core/server_messages.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/csv_field_text.h"
#include "store/stored_text_cipher.h"

namespace examdesk {
namespace {

// No separator goes between the tag and the first field, so empty fields give the tag alone.
std::string Join(std::string_view tag, const std::vector<std::string>& fields,
                 std::string_view separator) {
    std::string message(tag);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) message.append(separator);
        message.append(fields[i]);
    }
    return message;
}

bool HasTag(std::string_view message, std::string_view tag) {
    // A message shorter than a tag is compared whole.
    return message.substr(0, kServerTagSize) == tag;
}

// For a number too large or too small for a double: whether its magnitude
// is below one (a negative exponent, or no non-zero digit before the point).
bool IsBelowOne(std::string_view number) {
    // For example, "1e-400" and "0.000…01" count as below one, while "5e400" does not.
    const std::size_t exponent = number.find_first_of("eE");
    if (exponent != std::string_view::npos && exponent + 1 < number.size() &&
        number[exponent + 1] == '-') {
        return true;
    }
    const std::string_view whole = number.substr(0, number.find_first_of(".eE"));
    return whole.find_first_of("123456789") == std::string_view::npos;
}

}  // namespace

// Anything that begins with none of the eight tags is unknown, including a message shorter than a
// tag.
ServerMessageKind ClassifyServerMessage(std::string_view message) {
    struct Entry {
        std::string_view tag;
        ServerMessageKind kind;
    };
    static constexpr Entry kEntries[] = {
        {server_tag::kSettingsRequest, ServerMessageKind::kSettingsRequest},
        {server_tag::kSettingsReply, ServerMessageKind::kSettingsReply},
        {server_tag::kLibraryRequest, ServerMessageKind::kLibraryRequest},
        {server_tag::kLibraryReply, ServerMessageKind::kLibraryReply},
        {server_tag::kLoginRequest, ServerMessageKind::kLoginRequest},
        {server_tag::kLoginReply, ServerMessageKind::kLoginReply},
        {server_tag::kScoreReport, ServerMessageKind::kScoreReport},
        {server_tag::kServerNotice, ServerMessageKind::kServerNotice},
    };
    for (const Entry& entry : kEntries) {
        if (HasTag(message, entry.tag)) return entry.kind;
    }
    return ServerMessageKind::kUnknown;
}

std::string_view TextPayload(std::string_view message) {
    if (message.size() <= kServerTagSize) return {};
    const std::string_view payload = message.substr(kServerTagSize);
    // For the tag followed by "abc\0xyz" this gives "abc".
    return payload.substr(0, payload.find('\0'));
}

// Empty text gives no pieces. Otherwise there is one piece more than there are separators, so with
// "," the text "a,,b" gives "a", "", "b" and a trailing separator gives a final empty piece.
std::vector<std::string_view> SplitAt(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    if (text.empty()) return pieces;
    for (;;) {
        const std::size_t at = text.find(separator);
        if (at == std::string_view::npos) break;
        pieces.push_back(text.substr(0, at));
        text.remove_prefix(at + separator.size());
    }
    pieces.push_back(text);
    return pieces;
}

// Skips leading spaces and tabs and one '+', which from_chars itself refuses. It then reads the
// longest number at the front and ignores what follows, so " 12.9abc" gives 12 and "-3.7" gives
// -3.
int32_t ServerNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Even when the value is out of range, end marks the close of the matched number, so its
        // digits and exponent can be inspected.
        const std::string_view number(text.data(), static_cast<std::size_t>(end - text.data()));
        if (IsBelowOne(number)) return 0;
        value = number.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    } else if (error != std::errc() || std::isnan(value)) {
        return 0;
    }
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    // Values beyond the int range, infinity included, clamp to its ends, so "1e20" gives
    // 2147483647.
    if (value <= kMin) return std::numeric_limits<int32_t>::min();
    if (value >= kMax) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(value));
}

// Formats like %g with six significant digits, so 87.5 gives "87.5" and 1234567 gives
// "1.23457e+06".
std::string ScoreText(float value) {
    char text[32];
    const auto result =
        std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

std::string BuildSettingsRequest() { return std::string(server_tag::kSettingsRequest); }

std::string BuildLibraryRequest() { return std::string(server_tag::kLibraryRequest); }

std::string BuildLoginRequest(std::string_view login_number, std::string_view password,
                              std::string_view key_text) {
    // The login number goes out as typed, and only the password is enciphered with the key text.
    return Join(server_tag::kLoginRequest,
                {std::string(login_number), store::DesEncipherBytes(password, key_text)},
                kFieldSeparator);
}

std::string BuildScoreReport(const ScoreReport& report) {
    // The fields are the timestamp as given, the quoted login number and user name, the objective
    // total, then one field per type score.
    std::vector<std::string> fields = {report.timestamp, CsvFieldText(report.login_number),
                                       CsvFieldText(report.user_name),
                                       ScoreText(report.objective_total)};
    for (float score : report.type_scores) fields.push_back(ScoreText(score));
    return Join(server_tag::kScoreReport, fields, ",");
}

std::string BuildSettingsReply(const std::vector<std::string>& fields) {
    return Join(server_tag::kSettingsReply, fields, kFieldSeparator);
}

std::string BuildLibraryReply(std::string_view edb, std::string_view edt) {
    return Join(server_tag::kLibraryReply, {std::string(edb), std::string(edt)}, kFieldSeparator);
}

std::string BuildLoginReply(const std::vector<std::string>& fields) {
    return Join(server_tag::kLoginReply, fields, kFieldSeparator);
}

std::string BuildServerNotice(std::string_view text) {
    return std::string(server_tag::kServerNotice).append(text);
}

std::optional<ServerSettings> ParseSettingsReply(std::string_view message) {
    if (!HasTag(message, server_tag::kSettingsReply)) return std::nullopt;
    const auto fields = SplitAt(TextPayload(message), kFieldSeparator);
    // Extra fields are ignored. After the password and the seconds come three blocks of
    // kServerTypeSlots fields: the counts, then the totals, then the modes.
    if (fields.size() < kSettingsReplyFields) return std::nullopt;
    ServerSettings settings;
    settings.library_password.assign(fields[0]);
    settings.seconds_left = ServerNumber(fields[1]);
    for (std::size_t slot = 0; slot < kServerTypeSlots; ++slot) {
        settings.question_count[slot] = ServerNumber(fields[2 + slot]);
        settings.total_score[slot] = ServerNumber(fields[2 + kServerTypeSlots + slot]);
        settings.score_mode[slot] = ServerNumber(fields[2 + 2 * kServerTypeSlots + slot]);
    }
    return settings;
}

std::optional<ReceivedLibrary> ParseLibraryReply(std::string_view message) {
    if (!HasTag(message, server_tag::kLibraryReply)) return std::nullopt;
    // The file images are bytes: no cut at a NUL here.
    const auto parts = SplitAt(message.substr(kServerTagSize), kFieldSeparator);
    // A payload that splits into anything other than exactly two parts is refused.
    if (parts.size() != 2) return std::nullopt;
    return ReceivedLibrary{std::string(parts[0]), std::string(parts[1])};
}

std::optional<LoginReply> ParseLoginReply(std::string_view message) {
    if (!HasTag(message, server_tag::kLoginReply)) return std::nullopt;
    const auto fields = SplitAt(TextPayload(message), kFieldSeparator);
    if (fields.size() < kLoginReplyMinFields) return std::nullopt;
    // Only an exact "y" in the first field counts as acceptance, and the second field carries the
    // text. Any further fields are ignored.
    return LoginReply{fields[0] == "y", std::string(fields[1])};
}

std::optional<std::string> ParseServerNotice(std::string_view message) {
    if (!HasTag(message, server_tag::kServerNotice)) return std::nullopt;
    return std::string(TextPayload(message));
}

std::optional<LoginRequest> ParseLoginRequest(std::string_view message) {
    if (!HasTag(message, server_tag::kLoginRequest)) return std::nullopt;
    const auto fields = SplitAt(TextPayload(message), kFieldSeparator);
    if (fields.size() != 2) return std::nullopt;
    return LoginRequest{std::string(fields[0]), std::string(fields[1])};
}

std::optional<std::vector<std::string>> ParseScoreReport(std::string_view message) {
    if (!HasTag(message, server_tag::kScoreReport)) return std::nullopt;
    const auto fields = SplitAt(TextPayload(message), ",");
    // Here the field count must match exactly, and the fields are returned as text without
    // conversion.
    if (fields.size() != kScoreReportFields) return std::nullopt;
    return std::vector<std::string>(fields.begin(), fields.end());
}

}  // namespace examdesk
