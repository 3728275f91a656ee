#pragma once
// A QuestionLibrary held in memory, for the selection rules' own tests: its
// records, a password, and counters of what was opened and read.

#include <set>
#include <string>
#include <vector>

#include "core/question_library.h"
#include "store/database_error.h"

namespace examdesk::testing {

struct MemoryRecord {
    int32_t type = 1;
    float value = 1;
    std::string number;
    int32_t keycount = 4;
    std::string key = "A";
    std::string analysis;
    std::string content;
};

class MemoryLibrary : public QuestionLibrary {
public:
    std::vector<MemoryRecord> records;
    std::string password = "pw";
    int opens_left = 1 << 30;  // opens that may still succeed
    int open_count = 0;
    bool is_open = false;
    int32_t lost_code = store::dberr::kFileNotFound;  // an open once opens_left is used up
    std::set<int32_t> damaged_contents;  // record numbers whose content cannot be read
    std::set<int32_t> damaged_fields;    // record numbers whose fields cannot be read
    int32_t error = 0;

    bool Open(const std::string&, const std::string& given) override {
        if (is_open) return false;
        if (opens_left <= 0) return Fail(lost_code);
        if (given != password) return Fail(store::dberr::kWrongPassword);
        --opens_left;
        ++open_count;
        is_open = true;
        error = 0;
        return true;
    }
    void Close() override { is_open = false; }
    int32_t error_code() const override { return error; }
    void ReadCandidates(CandidateLists& lists) override {
        for (size_t i = 0; i < records.size(); ++i) {
            const int slot = TypeSlotOf(records[i].type);
            if (slot >= 0) {
                lists[slot].push_back({static_cast<int32_t>(i + 1), records[i].type, records[i].value});
            }
        }
    }
    QuestionFields ReadQuestionFields(int32_t record_number) override {
        if (damaged_fields.count(record_number)) {
            Damage();
            return {record_number, "", 0, "", "", 0};
        }
        const MemoryRecord& r = records.at(record_number - 1);
        return {record_number, r.number, r.keycount, r.key, r.analysis, r.value};
    }
    std::string ReadContent(int32_t record_number) override {
        if (damaged_contents.count(record_number)) {
            Damage();
            return "";
        }
        return records.at(record_number - 1).content;
    }

private:
    bool Fail(int32_t code) {
        error = code;
        return false;
    }
    void Damage() {
        if (error == 0) error = store::dberr::kMemoAccessFailed;
    }
};

}  // namespace examdesk::testing
