#pragma once
// The boxes and file dialogs around opening and creating banks, shared by
// every operation that needs an open bank.

#include <optional>
#include <string>

#include "core/bank_fault.h"
#include "store/dialogs.h"

namespace qbforge {

// The guard's box: "你没有打开题库，请打开或新建一个！". The work window then
// offers the open dialog (BankOpenGuard); the save buttons show the box only,
// with their own icon.
void ShowNoBankBox(store::Dialogs& dialogs, int icon = store::box::kIconError);

// The open dialog of OpenQuestionBank; nullopt when cancelled.
std::optional<std::string> ChooseBankToOpen(store::Dialogs& dialogs,
                                            const std::string& program_folder);

// The box of a chosen file that was not opened, naming it and the cause
// (QuestionBank::LastFaultReason); the bank open before stays open.
void ShowBankRefusedBox(store::Dialogs& dialogs, const std::string& path,
                        const std::string& reason);

// The box of a search or a count that could not read the bank: the cause
// ("题库文件已经损坏。"), so that an empty or short list is never taken for
// what the bank holds.
void ShowBankNotReadBox(store::Dialogs& dialogs, const std::string& reason);

// "题目没有删除，" and the cause (QuestionBank::LastFaultReason, which names
// a refused side file), when the bank refused a deletion.
void ShowNotDeletedBox(store::Dialogs& dialogs, const std::string& reason);

// CreateBankFile: the save dialog; an existing file is kept (and said so),
// a new one gets the template. The chosen path, or "" when cancelled or when
// the file could not be written (a box names it). `*created`, when given, is
// set when the template was written here.
std::string CreateBankFile(store::Dialogs& dialogs, const std::string& program_folder,
                           bool* created = nullptr);

// CreateNewBank's question whether to open the new bank (No is the default).
bool AskToOpenNewBank(store::Dialogs& dialogs);

// "当前数据库为：" + path, for the status bar and the window title (UTF-8).
std::string CurrentBankCaption(const std::string& path);

}  // namespace qbforge
