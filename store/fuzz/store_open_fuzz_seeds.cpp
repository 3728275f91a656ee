// Writes the seed corpus of store_open_fuzz: libraries made by our own
// engine, plain and protected, with text, memo, byte-set and number fields,
// live and deleted records.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_library_input.h"
#include "store/commands.h"
#include "store/database_names.h"
#include "store/exam_library.h"
#include "store/record_commands.h"

namespace {

using namespace store;
using namespace store::fuzzing;

// A missing or unreadable file gives an empty string, because the iterators compare equal at once;
// the seed then gets an empty part instead of a failure.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Packs the library's .edb and memo bytes behind the flags (JoinInput) into one fuzzer input named
// seed-<name>. It then removes both library files, so only seeds are left in the folder.
bool Seed(const std::string& folder, const std::string& name, uint8_t flags) {
    const std::string edb = folder + "/" + name + ".edb";
    LibraryInput input{flags, ReadFile(edb), ReadFile(MemoFileName(edb))};
    std::ofstream out(folder + "/seed-" + name, std::ios::binary | std::ios::trunc);
    const std::string bytes = JoinInput(input);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Whether the removals succeed is ignored; the result reports only the state of the seed's
    // stream.
    std::remove(edb.c_str());
    std::remove(MemoFileName(edb).c_str());
    return bool(out);
}

// Question i gets a content of 300 * i + 20 copies of letter 'a' + i inside <P> tags. For example,
// i = 3 gives 920 'd's, so later records need ever larger memo space.
bool ExamLibrary(const std::string& folder, const std::string& name, const std::string& password,
                 int questions) {
    const std::string path = folder + "/" + name + ".edb";
    if (!CreateExamLibrary(path, password) || !OpenDatabase(path, password)) return false;
    for (int i = 0; i < questions; ++i) {
        const std::string content = "<P>" + std::string(size_t(300 * i + 20), char('a' + i)) + "</P>";
        if (!AppendRecord({std::string("Q") + std::to_string(i), content, 1 + i % 5, 4,
                           std::string("ABD"), 2.5f, std::string("title")})) {
            return false;
        }
    }
    // With two or more questions, record 2 is deleted so the seed holds a deleted record among
    // live ones. With zero or one question, nothing is deleted.
    if (questions > 1) {
        GoToRecord(2);
        DeleteRecords();
    }
    // The library is closed before Seed reads its files back.
    CloseAllDatabases();
    return true;
}

bool AllTypes(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name + ".edb";
    // Type codes 1 to 12, one field each. The values appended below follow the same order, ending
    // with a 600-byte byte set and an 1100-character memo text.
    const std::vector<FieldInf> fields = {{"b", 1, 0}, {"s", 2, 0}, {"i", 3, 0}, {"l", 4, 0},
                                          {"f", 5, 0}, {"d", 6, 0}, {"ok", 7, 0}, {"t", 8, 0},
                                          {"p", 9, 0}, {"name", 10, 19}, {"data", 11, 0},
                                          {"memo", 12, 0}};
    if (!CreateDatabase(path, fields) || !OpenDatabase(path)) return false;
    for (int i = 0; i < 3; ++i) {
        if (!AppendRecord({TypedValue::Byte(uint8_t(i)), TypedValue::Short(int16_t(-i)), i,
                           TypedValue::Int64(1LL << 40), 1.5f, 2.25, i % 2 == 0,
                           TypedValue::DateTime(45000.5), TypedValue::SubroutinePointer(9u),
                           std::string("name"), TypedValue::ByteSet(std::string(600, char(i))),
                           std::string(1100, 'm')})) {
            return false;
        }
    }
    CloseAllDatabases();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // Each library is written and turned into its seed before the next is made. The && chain stops
    // at the first failure, leaving later seeds unwritten.
    bool ok = ExamLibrary(folder, "protected", kFuzzPassword, 3) &&
              Seed(folder, "protected", kWithPassword | kDeleteAndPack) &&
              ExamLibrary(folder, "plain", "", 4) && Seed(folder, "plain", kCopyIntoItself) &&
              ExamLibrary(folder, "empty", "", 0) && Seed(folder, "empty", kReadOnly) &&
              AllTypes(folder, "types") && Seed(folder, "types", kDeleteAndPack | kCopyIntoItself);
    // The code printed is whatever LastDatabaseError holds, even when the failing step was a
    // seed's own file write.
    if (!ok) std::fprintf(stderr, "could not write the seeds (code %d)\n", LastDatabaseError());
    return ok ? 0 : 1;
}
