#include "core/export_workflow.h"

#include <filesystem>

#include "core/bank_dialogs.h"
#include "core/export_questions.h"
#include "store/commands.h"
#include "store/database_names.h"
#include "store/exam_library.h"
#include "store/exam_settings_file.h"
#include "store/link_guard.h"
#include "store/whole_file.h"

namespace qbforge {
namespace {

// The same file as the open bank, also when named another way.
bool IsOpenBank(const QuestionBank& bank, const std::string& target) {
    if (target == bank.BankPath()) return true;
    std::error_code error;
    return std::filesystem::equivalent(target, bank.BankPath(), error) && !error;
}

void RemoveTarget(const std::string& target, bool bank_target) {
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    if (!bank_target) std::filesystem::remove(store::MemoFileName(target), ignored);
}

}  // namespace

std::string ChooseExamLibraryTarget(store::Dialogs& dialogs, const std::string& program_folder,
                                    const std::string& password, bool* created) {
    const auto path =
        dialogs.SaveFile({"新建的考试库放在哪儿？（如选择已经存在的考试库，则将合并考试内容！）",
                          "考试库文件（*.edb）|*.edb|*.*|*.*", "edb", program_folder, ""});
    if (!path || path->empty()) return {};
    // A library is merged into or made here: never through a link that
    // another user put at its name or at its memo file's.
    if (const std::string refusal = store::LibraryWriteRefusal(*path); !refusal.empty()) {
        dialogs.Message(refusal, "错误！", store::box::kIconError);
        return {};
    }
    if (store::FileExists(*path)) {
        dialogs.Message("此文件已经存在，新的内容将合并到此考试库中！", "文件已经存在，内容将合并！",
                        store::box::kIconInformation);
        return *path;
    }
    if (!store::CreateExamLibrary(*path, password)) {
        // A library whose password could not be set stays open; close it so
        // that a later attempt can open it again.
        store::CloseDatabase(*path);
        return {};
    }
    if (created != nullptr) *created = true;
    return *path;
}

ExportResult StartExport(QuestionBank& bank, store::Dialogs& dialogs, const ExportRequest& request,
                         const std::string& program_folder, const std::string& password,
                         ExportProgress& progress) {
    ExportResult result;
    if (!bank.BankOpen()) {
        ShowNoBankBox(dialogs);
        result.outcome = ExportOutcome::kNeedsBank;
        return result;
    }
    if (!request.scope) {
        // Without a scope nothing says which rows to take; exporting some
        // other set of rows would be reported as the teacher's choice.
        dialogs.Message("请选择导出哪些题目（随机、搜索结果、所有数据或打勾的数据）。", "没有选择导出范围！",
                        store::box::kIconError);
        result.outcome = ExportOutcome::kRefused;
        return result;
    }
    // A count that is no number is refused before a library is made for it.
    if (const std::string refusal = RandomCountRefusal(request); !refusal.empty()) {
        ShowRandomCountRefusal(dialogs, refusal);
        result.outcome = ExportOutcome::kRefused;
        return result;
    }
    bool created = false;
    result.target = request.to_bank
                        ? CreateBankFile(dialogs, program_folder, &created)
                        : ChooseExamLibraryTarget(dialogs, program_folder, password, &created);
    if (result.target.empty()) return result;
    if (IsOpenBank(bank, result.target)) {
        dialogs.Message("不允许自身复制！", "有毛病！", store::box::kIconError);
        result.outcome = ExportOutcome::kRefused;
        return result;
    }

    bank.ClearFault();
    bank.Begin();
    progress.Show();
    const bool exported =
        request.to_bank
            ? ExportToBank(bank, dialogs, request, result.target, progress)
            : ExportToExamLibrary(bank, dialogs, request, result.target, password, progress);
    bank.Commit();
    progress.Hide();

    if (!exported) {
        // A file made for this export from a bank that could not be read
        // (an empty library, or one cut off anywhere) would pass for an
        // export.
        const BankFault fault = bank.LastFault();
        if (created && fault != BankFault::kNone) RemoveTarget(result.target, request.to_bank);
        dialogs.Message("导出失败！" + (fault == BankFault::kNone ? std::string()
                                                                  : bank.LastFaultReason()),
                        "失败！", store::box::kIconError);
        result.outcome = ExportOutcome::kFailed;
        return result;
    }
    if (!request.to_bank) {
        store::EnsureExamSettingsFile(result.target);
        dialogs.Message(
            "把导出后产生的.edb/.edt/.ini文件复制到<examdesk.exe>所在的位置，如果有必要，可以设置相关的<考试设置.ini>",
            "导出成功！", store::box::kIconInformation);
    }
    result.outcome = ExportOutcome::kExported;
    return result;
}

}  // namespace qbforge
