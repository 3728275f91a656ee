// Opens arbitrary .edb and .EDT bytes, plain or with a password, reads every
// field of every record (one by one and in one pass), writes a record and, on request, deletes, packs and
// copies. Whatever the bytes, the engine must answer with a result code:
// no crash, no read outside a buffer, no endless walk.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_library_input.h"
#include "store/command_support.h"
#include "store/commands.h"
#include "store/field_value.h"
#include "store/record_field_scan.h"
#include "store/record_commands.h"

namespace {

using namespace store;
using namespace store::fuzzing;

// Enough records to reach every code path; more only costs time.
constexpr int kMaxRecordsVisited = 64;

const std::string& Folder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/store-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A value of each field's own type, so that the append writes every field.
std::vector<TypedValue> ValuesFor(const TableDatabase& db) {
    std::vector<TypedValue> values;
    for (const FieldDescriptor& field : db.fields()) {
        switch (FieldTypeToTypeTag(field.type)) {
            case TypeTag::kText: values.emplace_back(std::string(700, 'q')); break;
            case TypeTag::kByteSet: values.push_back(TypedValue::ByteSet(std::string(1300, '\x01'))); break;
            case TypeTag::kDouble: values.emplace_back(2.5); break;
            case TypeTag::kLogical: values.emplace_back(true); break;
            case TypeTag::kNone: values.emplace_back(); break;
            default: values.emplace_back(7); break;
        }
    }
    return values;
}

void ReadEveryField(int32_t fields) {
    int visited = 0;
    for (GoToFirstRecord(); !IsAfterLastRecord() && visited < kMaxRecordsVisited; SkipRecords(), ++visited) {
        for (int32_t k = 1; k <= fields; ++k) ReadField(k);
    }
}

// Every field of every record again, through the one-pass read.
void ReadEveryFieldInOnePass(const TableDatabase& db) {
    std::vector<std::string> names;
    for (const FieldDescriptor& field : db.fields()) names.push_back(field.Name());
    const std::vector<std::string_view> views(names.begin(), names.end());
    ReadFieldsOfEveryRecord(views, [](int32_t, const std::vector<TypedValue>&) {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const LibraryInput input = SplitInput(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string edb = Folder() + "/lib.edb";
    WriteFile(edb, input.edb);
    WriteFile(Folder() + "/lib.EDT", input.edt);

    OpenDatabaseOptions options;
    options.read_only = (input.flags & kReadOnly) != 0;
    if (input.flags & kWithPassword) options.password = kFuzzPassword;
    if (!OpenDatabase(edb, options)) return 0;
    TableDatabase& db = *ProcessDatabaseList().Current();
    const int32_t fields = db.field_count();

    ReadEveryField(fields);
    int32_t count = 0, next_serial = 1;
    const bool small = db.ReadRecordCount(&count, &next_serial) == 0 && count <= kMaxRecordsVisited;
    if (small) ReadEveryFieldInOnePass(db);
    if (AppendRecord(ValuesFor(db)) && fields > 0) {
        WriteField(db.fields().front().Name(), ValuesFor(db).front());
    }
    if (small && (input.flags & kDeleteAndPack)) {
        bool odd = false;
        DeleteRecords([&odd] { return odd = !odd; });
        PackDatabase();
    }
    if (small && (input.flags & kCopyIntoItself) && ProcessDatabaseList().Current() != nullptr) {
        AppendRecordsFrom("lib", [] { return ReadField(1).ToInt() % 2 == 0; });
    }
    if (ProcessDatabaseList().Current() != nullptr) ReadEveryField(fields);
    CloseAllDatabases();
    return 0;
}
