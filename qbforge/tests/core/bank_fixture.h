#pragma once
// Small banks made by our own code for the tests: the template file plus a
// few rows inserted through the bank's own connection.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bank_template.h"
#include "core/question_bank.h"
#include "store/gbk.h"

namespace qbforge::testing {

struct FixtureRow {
    std::string number = "";
    std::string title = "";  // UTF-8 here, stored as GBK text
    int type = 1;
    std::string content = "";  // UTF-8 here, stored as GBK bytes
    std::string key = "A";
    double value = 2;
};

inline void InsertRows(QuestionBank& bank, const std::vector<FixtureRow>& rows) {
    for (const FixtureRow& row : rows) {
        ASSERT_TRUE(bank.Execute(
            "INSERT INTO t_question (number, content, type, keycount, key, value, title, user, "
            "other1) VALUES (?, ?, ?, 4, ?, ?, ?, 'guest', ?)",
            {row.number, Blob{store::gbk(row.content)}, row.type, store::gbk(row.key), row.value,
             store::gbk(row.title), Blob{store::gbk("分析 " + row.title)}}));
    }
    bank.Commit();
    bank.Begin();
}

// Writes the template at `path`, opens it in `bank` and adds the rows.
inline void MakeBank(QuestionBank& bank, const std::string& path,
                     const std::vector<FixtureRow>& rows) {
    ASSERT_TRUE(WriteBankTemplate(path));
    ASSERT_TRUE(bank.Open(path));
    InsertRows(bank, rows);
}

// A bank file with rows, closed again.
inline void MakeBankFile(const std::string& path, const std::vector<FixtureRow>& rows) {
    QuestionBank bank;
    MakeBank(bank, path, rows);
}

inline int64_t CountRows(QuestionBank& bank) { return bank.RowCount().value_or(-1); }

// The first row in table order that holds `number` (GBK), as a list row
// stands for it; row id 0 when there is none.
inline BankRowRef RowOf(QuestionBank& bank, const std::string& number) {
    auto row = bank.Prepare("SELECT rowid FROM t_question WHERE number = ? ORDER BY rowid LIMIT 1",
                            {number});
    return {row && row->Step() ? row->Int(0) : 0, number};
}

inline bool HasNumber(QuestionBank& bank, const std::string& number) {
    return RowOf(bank, number).rowid != 0;
}

}  // namespace qbforge::testing
