/*
 * Wraps each bank prompt in one call on store::Dialogs, so every caller gets the same titles,
 * icons and file filter. Most functions only show a box or a dialog and pass its answer back.
 * CreateBankFile holds the only logic: after a save dialog it either keeps an existing file,
 * writes the template into a new one, or reports a write that failed. Callers read its empty
 * result as nothing to open.
 */
#include "core/bank_dialogs.h"

#include <sys/stat.h>

#include "core/bank_template.h"

namespace qbforge {
namespace {

// Pipe-separated label and pattern pairs, .tk files first and then all files; ChooseBankToOpen and
// CreateBankFile both use it.
constexpr const char* kBankFilter = "题库文件（*.tk）|*.tk|*.*|*.*";

// Any successful stat counts, so a folder with the chosen name is also taken as existing.
bool PathExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

void ShowNoBankBox(store::Dialogs& dialogs, int icon) {
    dialogs.Message("你没有打开题库，请打开或新建一个！", "没有题库错误！", icon);
}

std::optional<std::string> ChooseBankToOpen(store::Dialogs& dialogs,
                                            const std::string& program_folder) {
    return dialogs.OpenFile({"打开存在的题库文件", kBankFilter, "tk", program_folder, ""});
}

void ShowBankRefusedBox(store::Dialogs& dialogs, const std::string& path,
                        const std::string& reason) {
    dialogs.Message("没有打开文件[" + path + "]：" + reason, "题库没有打开！",
                    store::box::kIconError);
}

void ShowBankNotReadBox(store::Dialogs& dialogs, const std::string& reason) {
    dialogs.Message(reason, "题库读取失败！", store::box::kIconError);
}

void ShowNotDeletedBox(store::Dialogs& dialogs, const std::string& reason) {
    dialogs.Message("题目没有删除，" + reason, "删除失败！", store::box::kIconError);
}

std::string CreateBankFile(store::Dialogs& dialogs, const std::string& program_folder,
                           bool* created) {
    const auto path = dialogs.SaveFile({"题库放在哪儿？（文件存在则将打开它，否则新建一个）",
                                        kBankFilter, "tk", program_folder, ""});
    // A cancelled dialog and an empty name both return "" without a box.
    if (!path || path->empty()) return {};
    // An existing file is returned as it is and never overwritten with the template.
    if (PathExists(*path)) {
        dialogs.Message("此文件已经存在，新题目将合并到此题库中！", "文件已经存在！",
                        store::box::kIconInformation);
        return *path;
    }
    // On every other path `*created` is left untouched, so a caller must set it to false
    // beforehand.
    if (WriteBankTemplate(*path)) {
        if (created != nullptr) *created = true;
        return *path;
    }
    // The teacher chose a place and would otherwise see nothing happen.
    dialogs.Message("没有建立题库文件[" + *path + "]：这个位置不能写入文件。", "题库没有建立！",
                    store::box::kIconError);
    return {};
}

bool AskToOpenNewBank(store::Dialogs& dialogs) {
    // True only for Yes; the second button is the default, so pressing Enter answers No.
    return dialogs.Message("是否要打开这个新建的题库文件？", "打开它吗？",
                           store::box::kYesNo + store::box::kIconQuestion +
                               store::box::kDefaultButton2) == store::answer::kYes;
}

std::string CurrentBankCaption(const std::string& path) { return "当前数据库为：" + path; }

}  // namespace qbforge
