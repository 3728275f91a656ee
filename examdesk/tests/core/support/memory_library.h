#pragma once
// A QuestionLibrary held in memory, for the selection rules' own tests: its
// records, a password, and counters of what was opened and read.

#include <string>
#include <vector>

#include "core/question_library.h"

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

    bool Open(const std::string&, const std::string& given) override {
        if (is_open || given != password || opens_left <= 0) return false;
        --opens_left;
        ++open_count;
        is_open = true;
        return true;
    }
    void Close() override { is_open = false; }
    void ReadCandidates(CandidateLists& lists) override {
        for (size_t i = 0; i < records.size(); ++i) {
            const int slot = TypeSlotOf(records[i].type);
            if (slot >= 0) {
                lists[slot].push_back({static_cast<int32_t>(i + 1), records[i].type, records[i].value});
            }
        }
    }
    QuestionFields ReadQuestionFields(int32_t record_number) override {
        const MemoryRecord& r = records.at(record_number - 1);
        return {record_number, r.number, r.keycount, r.key, r.analysis, r.value};
    }
    std::string ReadContent(int32_t record_number) override {
        return records.at(record_number - 1).content;
    }
};

}  // namespace examdesk::testing
