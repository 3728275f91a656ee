#pragma once
// The empty question bank every new `.tk` file starts as: a three-page SQLite
// database (page size 1024, UTF-8) whose schema holds the one t_question
// table, with the third page on the free list.

#include <string>
#include <string_view>

namespace qbforge {

// The statement of the bank's one table, exactly as the schema holds it.
inline constexpr std::string_view kCreateQuestionTable =
    "CREATE TABLE t_question (number TEXT(19), content BLOB, type INTEGER, keycount INTEGER, "
    "key TEXT(500), value NUMERIC, title TEXT(250), user TEXT(20), text1 TEXT(500), "
    "text2 TEXT(500), text3 TEXT(500), other1 BLOB, other2 BLOB, other3 BLOB)";

inline constexpr size_t kBankPageSize = 1024;
inline constexpr size_t kBankTemplateSize = 3 * kBankPageSize;

// The 3072 template bytes, laid out by our own encoder of the SQLite file
// format (header, schema leaf page, empty table root, free-list trunk).
const std::string& BankTemplate();

// Creates `path` (it must not exist) holding the template. False when the
// file exists or cannot be written completely; a partly written file is
// removed again.
bool WriteBankTemplate(const std::string& path);

}  // namespace qbforge
