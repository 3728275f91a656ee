#pragma once
// An answer sheet as plain data: the checked controls and the blank texts by
// AnswerTag, as the window's sheet would report them.

#include <map>
#include <set>
#include <string>

#include "core/scoring.h"

namespace examdesk::testing {

class MapSheet : public AnswerSheetReader {
public:
    MapSheet& Check(int tag) {
        checked_.insert(tag);
        return *this;
    }
    MapSheet& Type(int tag, std::string text) {
        blanks_[tag] = std::move(text);
        return *this;
    }
    bool IsChecked(int tag) const override { return checked_.count(tag) != 0; }
    std::string BlankText(int tag) const override {
        auto it = blanks_.find(tag);
        return it == blanks_.end() ? std::string() : it->second;
    }

private:
    std::set<int> checked_;
    std::map<int, std::string> blanks_;
};

}  // namespace examdesk::testing
