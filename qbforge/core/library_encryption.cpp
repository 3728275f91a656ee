#include "core/library_encryption.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "store/file_copy.h"
#include "core/gbk_text.h"
#include "core/library_reading.h"
#include "store/commands.h"
#include "store/crc32.h"
#include "store/database_names.h"
#include "store/exam_settings_file.h"
#include "store/gbk.h"
#include "store/ini_file.h"
#include "store/random_source.h"
#include "store/stored_text_cipher.h"
#include "store/whole_file.h"

namespace qbforge {
namespace {

namespace fs = std::filesystem;
using store::CopyFileOnto;
using store::CopyOutcome;

std::string BaseOf(std::string_view path) {
    return std::string(path.substr(0, path.size() >= 4 ? path.size() - 4 : 0));
}

// Copies and notes in `written` every target this copy wrote; a target that
// was there before and could not be replaced is not this run's (the copy
// leaves it as it was). *cause says why a copy failed.
CopyOutcome Copy(const std::string& from, const std::string& to, bool replace,
                 std::vector<std::string>& written, std::string* cause) {
    const CopyOutcome outcome = CopyFileOnto(from, to, replace, cause);
    if (outcome == CopyOutcome::kCopied) written.push_back(to);
    return outcome;
}

void RemoveFiles(const std::vector<std::string>& paths) {
    std::error_code ignored;
    for (const std::string& path : paths) fs::remove(path, ignored);
}

// The memo companion as it is on disk (lib.EDT or lib.edt), and the copy's
// name with the same extension.
struct MemoNames {
    std::string source;
    std::string copy;
};

MemoNames MemoNamesOf(const std::string& library, const std::string& copy) {
    const std::string source = store::ResolveNameCase(BaseOf(library) + ".edt");
    return {source, BaseOf(copy) + source.substr(source.size() - 4)};
}

}  // namespace

std::string GenerateLibraryPassword() {
    store::RandomSource& random = store::CurrentRandomSource();
    random.SeedFromClock();
    const std::string digits = std::to_string(random.Integer(10000, 99999));
    return digits + "_" + std::to_string(store::Crc32Bytes(digits));
}

std::string EncryptedCopyPath(std::string_view library_path) {
    return BaseOf(library_path) + "(new).edb";
}

std::string DroppedLibraryName(std::string_view dropped_names) {
    const std::string_view first = dropped_names.substr(0, dropped_names.find("\r\n"));
    if (first.size() < 4) return {};
    const std::string extension = UpperAscii(first.substr(first.size() - 4));
    if (extension != ".EDB" && extension != ".EDT") return {};
    return BaseOf(first) + ".EDB";
}

EncryptionResult EncryptExamLibrary(
    const std::string& library_path, store::Dialogs& dialogs, const std::string& built_in_password,
    const std::function<void(const std::string& enciphered_password)>& show_password) {
    EncryptionResult result;
    const std::string path = store::ResolveNameCase(library_path);
    if (path.empty() || !store::FileExists(path)) {
        dialogs.Message("文件[" + library_path + "]不存在！请检查后再输入！", "文件不存在！",
                        store::box::kIconError);
        return result;
    }
    if (!OpenLibraryToRead(path, built_in_password)) {
        dialogs.Message("考试库[" + path + "]打不开，可能选错了考试库（已经加密的考试库不能再加密）。",
                        "考试库打开失败！", store::box::kIconError);
        result.outcome = EncryptionOutcome::kNotOpened;
        return result;
    }
    store::CloseDatabase(path);
    store::EnsureExamSettingsFile(path);

    const std::string password = GenerateLibraryPassword();
    const std::string enciphered = store::DesEncipherBytes(password, built_in_password);

    const std::string base = BaseOf(path);
    const std::string copy = EncryptedCopyPath(path);
    const std::string copy_settings = store::ExamSettingsFileName(copy);
    const MemoNames memo = MemoNamesOf(path, copy);
    std::vector<std::string> written;
    std::string cause;
    // Without its memo file or its settings the copy could not be used; what
    // this run wrote is removed again so that a new attempt is not refused.
    auto fail = [&](const std::string& what) {
        RemoveFiles(written);
        dialogs.Message(what + "，没有生成加密的考试库。", "加密失败！", store::box::kIconError);
        result.outcome = EncryptionOutcome::kFailed;
        return result;
    };
    // A copy of any case of the name counts as existing; so does a link of
    // the name, which is never written through.
    const CopyOutcome copied = store::FileExists(store::ResolveNameCase(copy))
                                   ? CopyOutcome::kExists
                                   : Copy(path, copy, false, written, &cause);
    if (copied == CopyOutcome::kFailed) return fail("文件[" + path + "]无法复制（" + cause + "）");
    if (copied == CopyOutcome::kExists) {
        dialogs.Message("文件[" + base + "(new).edb/edt/.ini]已经存在，请先删除这3个文件再处理！",
                        "文件已经存在！无法继续处理！", store::box::kIconError);
        result.outcome = EncryptionOutcome::kCopiesExist;
        return result;
    }

    if (Copy(memo.source, memo.copy, true, written, &cause) != CopyOutcome::kCopied) {
        return fail("文件[" + memo.source + "]无法复制（" + cause + "）");
    }
    if (Copy(store::ExamSettingsFileName(path), copy_settings, true, written, &cause) !=
        CopyOutcome::kCopied) {
        return fail("设置文件[" + copy_settings + "]无法写入（" + cause + "）");
    }
    if (!store::WriteIniString(copy_settings, store::gbk(store::exam_settings::kGeneralSection),
                               store::gbk(store::exam_settings::kLibraryPasswordKey),
                               enciphered)) {
        return fail("设置文件[" + copy_settings + "]无法写入");
    }
    if (!store::OpenDatabase(copy, built_in_password)) {
        return fail("复制的考试库[" + copy + "]打不开");
    }
    const bool protected_copy = store::SetDatabasePassword(password);
    store::CloseDatabase(copy);
    if (!protected_copy) return fail("复制的考试库[" + copy + "]无法设置新密码");

    result.enciphered_password = enciphered;
    if (show_password) show_password(enciphered);

    dialogs.Message("加密成功，考试库已经加密，密码已经放在相应的ini文件里。加密后的文件无法再进行编辑处理。加密后的文件名为[" +
                        base + "（new).edb]",
                    "加密成功");
    result.outcome = EncryptionOutcome::kEncrypted;
    return result;
}

}  // namespace qbforge
