/*
 * Builds the server result message: the tag, then time, login number, server user name, objective
 * total and the five type scores, joined by commas.
 */
#include "core/score_report.h"

#include "core/to_text.h"

namespace examdesk {

std::string ScoreReportMessage(const ScoreLine& line, const std::string& login_number,
                               const std::string& server_user_name) {
    std::string message = std::string(kScoreReportTag) + line.time + "," + login_number + "," +
                          server_user_name + "," + ToText(line.objective_total);
    for (float score : line.type_scores) message += "," + ToText(score);
    return message;
}

}  // namespace examdesk
