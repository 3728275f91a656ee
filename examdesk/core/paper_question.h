#pragma once
// One question of the current paper. Texts are GBK bytes.

#include <cstdint>
#include <string>

namespace examdesk {

struct PaperQuestion {
    std::string number;     // the library's `number` field
    int32_t type = 0;       // set only where a candidate is copied; nothing reads it later
    int32_t keycount = 1;   // options or blanks, at least 1
    float value = 0;        // this question's score in this paper
    std::string key;        // answer key as stored
    std::string answer;     // the student's answer
    int32_t record_number = 0;  // 1-based record of the question in the library
    std::string analysis;   // the library's `other1`
    float obtained = 0;     // score obtained
};

}  // namespace examdesk
