#pragma once
// Records that can be checked after the fact: every value of a question is
// derived from its number, so a reader can tell a whole record from a torn
// or mixed one without knowing the order it was written in.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "store/commands.h"
#include "store/typed_value.h"

namespace store::testing {

struct PatternQuestion {
    std::string number;
    std::string content;  // 100 .. 1300 bytes: one to three memo blocks
    int32_t type = 0;
    std::string key;
    float value = 0;
};

inline PatternQuestion MakePatternQuestion(int writer, int index) {
    PatternQuestion q;
    char number[20];
    std::snprintf(number, sizeof number, "W%d-%06d", writer, index);
    q.number = number;
    const size_t length = 100 + size_t((index * 7 + writer * 13) % 1201);
    q.content.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        q.content.push_back(static_cast<char>('a' + (i + size_t(index) + size_t(writer)) % 26));
    }
    q.type = 1 + (index + writer) % 5;
    q.key = std::string(size_t(1 + index % 40), static_cast<char>('A' + writer % 26));
    q.value = float(index % 100) * 0.5f;
    return q;
}

// Field order of an exam library: number, content, type, keycount, key, value.
inline std::vector<TypedValue> PatternValues(const PatternQuestion& q) {
    return {TypedValue(q.number), TypedValue(q.content), TypedValue(q.type),
            TypedValue(int32_t(q.content.size())), TypedValue(q.key), TypedValue(q.value)};
}

// Reads the current record and tells whether it is the pattern question it
// names; *writer and *index receive what its number says.
inline bool CurrentRecordIsWhole(int* writer, int* index) {
    const std::string number = ReadFieldText("number");
    if (std::sscanf(number.c_str(), "W%d-%d", writer, index) != 2) return false;
    const PatternQuestion q = MakePatternQuestion(*writer, *index);
    return number == q.number && ReadFieldText("content") == q.content &&
           ReadFieldInt("type") == q.type &&
           ReadFieldInt("keycount") == int32_t(q.content.size()) &&
           ReadFieldText("key") == q.key && ReadFieldFloat("value") == q.value &&
           LastDatabaseError() == 0;
}

}  // namespace store::testing

namespace store::testing {

// Appends pattern questions first .. first + n - 1 of a writer to the
// current database.
inline bool AppendPatternQuestions(int writer, int first, int n) {
    for (int i = first; i < first + n; ++i) {
        if (!AppendRecord(PatternValues(MakePatternQuestion(writer, i)))) return false;
    }
    return true;
}

// The indexes of the pattern questions of the current database in record
// order, -1 for a record that is not whole. Leaves the current record after
// the last.
inline std::vector<int> PatternIndexes() {
    std::vector<int> indexes;
    for (GoToFirstRecord(); !IsAfterLastRecord(); SkipRecords()) {
        int writer = -1, index = -1;
        indexes.push_back(CurrentRecordIsWhole(&writer, &index) ? index : -1);
    }
    return indexes;
}

}  // namespace store::testing
