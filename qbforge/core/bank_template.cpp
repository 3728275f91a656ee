#include "core/bank_template.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace qbforge {
namespace {

// Header offsets of the SQLite file format that the template sets.
constexpr size_t kPageSizeOffset = 16;
constexpr size_t kWriteVersionOffset = 18;
constexpr size_t kReadVersionOffset = 19;
constexpr size_t kReservedBytesOffset = 20;
constexpr size_t kMaxPayloadFractionOffset = 21;
constexpr size_t kMinPayloadFractionOffset = 22;
constexpr size_t kLeafPayloadFractionOffset = 23;
constexpr size_t kChangeCounterOffset = 24;
constexpr size_t kFirstFreeTrunkOffset = 32;
constexpr size_t kFreePageCountOffset = 36;
constexpr size_t kSchemaCookieOffset = 40;
constexpr size_t kSchemaFormatOffset = 44;
constexpr size_t kTextEncodingOffset = 56;
constexpr size_t kFileHeaderSize = 100;

constexpr uint8_t kLeafTablePage = 0x0D;
constexpr uint32_t kQuestionTableRoot = 2;
constexpr uint32_t kFreeTrunkPage = 3;

void Put16(std::string& bytes, size_t at, uint16_t v) {
    bytes[at] = static_cast<char>(v >> 8);
    bytes[at + 1] = static_cast<char>(v & 0xFF);
}

void Put32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// SQLite's big-endian variable-length integer (values here stay below 2^56).
std::string Varint(uint64_t v) {
    std::string out;
    do {
        out.insert(out.begin(), static_cast<char>(v & 0x7F));
        v >>= 7;
    } while (v != 0);
    for (size_t i = 0; i + 1 < out.size(); ++i) out[i] = static_cast<char>(out[i] | 0x80);
    return out;
}

// The schema row (type, name, tbl_name, rootpage, sql) as a record.
std::string SchemaRecord() {
    const std::string_view table = "table";
    const std::string_view name = "t_question";
    auto text_type = [](std::string_view s) { return Varint(13 + 2 * s.size()); };
    std::string types = text_type(table) + text_type(name) + text_type(name) + Varint(1) +
                        text_type(kCreateQuestionTable);
    std::string body;
    body.append(table).append(name).append(name);
    body.push_back(static_cast<char>(kQuestionTableRoot));
    body.append(kCreateQuestionTable);
    // The header size counts itself; one byte is enough for this record.
    return Varint(types.size() + 1) + types + body;
}

void PutEmptyLeafHeader(std::string& bytes, size_t at, uint16_t cells, uint16_t content_start) {
    bytes[at] = static_cast<char>(kLeafTablePage);
    Put16(bytes, at + 1, 0);  // no free block
    Put16(bytes, at + 3, cells);
    // A content start of 65536 would be written as 0; pages here are 1024.
    Put16(bytes, at + 5, content_start);
    bytes[at + 7] = 0;  // no fragmented bytes
}

std::string BuildTemplate() {
    std::string bytes(kBankTemplateSize, '\0');
    const std::string_view magic("SQLite format 3\0", 16);
    bytes.replace(0, magic.size(), magic);
    Put16(bytes, kPageSizeOffset, kBankPageSize);
    bytes[kWriteVersionOffset] = 1;
    bytes[kReadVersionOffset] = 1;
    bytes[kReservedBytesOffset] = 0;
    bytes[kMaxPayloadFractionOffset] = 64;
    bytes[kMinPayloadFractionOffset] = 32;
    bytes[kLeafPayloadFractionOffset] = 32;
    Put32(bytes, kChangeCounterOffset, 2);
    Put32(bytes, kFirstFreeTrunkOffset, kFreeTrunkPage);
    Put32(bytes, kFreePageCountOffset, 1);
    Put32(bytes, kSchemaCookieOffset, 5);
    Put32(bytes, kSchemaFormatOffset, 1);
    Put32(bytes, kTextEncodingOffset, 1);
    // The in-header database size stays 0: readers then take the size from
    // the file, as they do for files written by older engines.

    // Page 1: the schema table with its one row, cell placed at the page end.
    const std::string record = SchemaRecord();
    const std::string cell = Varint(record.size()) + Varint(1) + record;
    const size_t cell_start = kBankPageSize - cell.size();
    PutEmptyLeafHeader(bytes, kFileHeaderSize, 1, static_cast<uint16_t>(cell_start));
    Put16(bytes, kFileHeaderSize + 8, static_cast<uint16_t>(cell_start));
    bytes.replace(cell_start, cell.size(), cell);

    // Page 2: the empty root of t_question.
    PutEmptyLeafHeader(bytes, kBankPageSize, 0, static_cast<uint16_t>(kBankPageSize));

    // Page 3: a free-list trunk with no next trunk and no leaves (all zero).
    return bytes;
}

}  // namespace

const std::string& BankTemplate() {
    static const std::string bytes = BuildTemplate();
    return bytes;
}

bool WriteBankTemplate(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const std::string& bytes = BankTemplate();
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    const bool ok = ::close(fd) == 0 && written == bytes.size();
    if (!ok) std::remove(path.c_str());
    return ok;
}

}  // namespace qbforge
