#pragma once
// The result message the client sends to the exam server after a submission
// in network mode: the 20-byte tag, then nine GBK text fields joined by ","
// (no separator after the tag, none at the end). The framing is the
// transport's business.

#include <string>

#include "core/results_log.h"

namespace examdesk {

inline constexpr const char* kScoreReportTag = "~!torvek__stu_scroe0";

// Fields: the line's time, the login number, the server user name (already
// followed by "(" + typed name + ")"), the objective total and the scores of
// types 1, 2, 3, 5, 7 ("%.6g").
std::string ScoreReportMessage(const ScoreLine& line, const std::string& login_number,
                               const std::string& server_user_name);

}  // namespace examdesk
