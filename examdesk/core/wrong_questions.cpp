#include "core/wrong_questions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <vector>

#include "core/library_open.h"
#include "store/checked_library_open.h"
#include "store/commands.h"
#include "store/database_error.h"
#include "store/database_names.h"
#include "store/exam_library.h"
#include "store/link_guard.h"
#include "store/record_commands.h"
#include "store/whole_file.h"

namespace examdesk {
namespace {

constexpr const char* kSourceAlias = "source";
constexpr const char* kTargetAlias = "errEdb";
constexpr const char* kExportFailed = "本打算将你做错的题目导出到当前文件夹下，但是失败了！";
constexpr const char* kFailedCaption = "失败！";
constexpr const char* kCongratulations = "恭喜！";

// Closes every database when the operation ends, whichever way it ends.
struct CloseAllOnExit {
    ~CloseAllOnExit() { store::CloseAllDatabases(); }
};

// Opens a library that is about to be written, in a folder others may
// write: the files opened are the files whose names were checked.
store::CheckedLibraryOpen OpenForWriting(const std::string& path, const char* alias,
                                         const std::string& password) {
    store::OpenDatabaseOptions options;
    options.alias = alias;
    options.password = password;
    return store::OpenLibraryAsChecked(path, options);
}

std::string InFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Tells the window that long work runs for as long as the scope lasts.
class BusyWhile {
public:
    explicit BusyWhile(const BusyChanged& busy_changed) : busy_changed_(busy_changed) {
        if (busy_changed_) busy_changed_(true);
    }
    ~BusyWhile() {
        if (busy_changed_) busy_changed_(false);
    }
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;

private:
    const BusyChanged& busy_changed_;
};

// The numbers of the paper's questions that `test` picks, in paper order.
template <typename Test>
std::vector<std::string> NumbersOf(const ExamSession& session, Test test) {
    std::vector<std::string> numbers;
    for (const auto& slot : session.types) {
        for (int i = 0; i < slot.LoopCount(); ++i) {
            const PaperQuestion& q = slot.selected_questions[i];
            if (test(q)) numbers.push_back(q.number);
        }
    }
    return numbers;
}

// Why a typed name cannot name the new library, or null when it can. The
// library is kept in the program's folder, as the closing box says: a name
// that reaches into another folder ("../x", "a/b") would write it elsewhere.
// The backslash is refused too, as the separator students know from other
// systems. An empty name or one of dots only ("", ".", "..") would make a
// hidden file (".edb", "...edb") the start window shows as a nameless
// library. The typed text is UTF-8, whose multi-byte characters never
// contain these bytes.
const char* NameRefusal(const std::string& name) {
    if (name.find_first_of("/\\") != std::string::npos) {
        return "错题库的名字中不能有“/”或“\\”：错题库只能保存在程序的当前文件夹下，请换一个名字。";
    }
    if (name.find_first_not_of('.') == std::string::npos) {
        return "错题库的名字不能是空的，也不能只有“.”：请换一个名字。";
    }
    return nullptr;
}

// The files of a library that are not there before an export, so that a
// failed export can take away what it made and nothing else.
class NewFiles {
public:
    explicit NewFiles(const std::string& library) {
        for (const std::string& path : {library, store::MemoFileName(library)}) {
            struct stat st;
            if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) missing_.push_back(path);
        }
    }
    void RemoveAgain() const {
        for (const std::string& path : missing_) ::unlink(path.c_str());
    }

private:
    std::vector<std::string> missing_;
};

// Creates the target when missing, opens both libraries and appends the
// wrong questions. Empty when all arrived, else what failed, for the box.
std::string CopyWrongQuestions(const ExamSession& session, const std::string& target,
                               const std::string& built_in_password,
                               const std::vector<std::string>& wrong_numbers) {
    if (!store::FileExists(target) && !store::CreateExamLibrary(target, built_in_password)) {
        return LibraryErrorMessage(target, "无法建立", store::LastDatabaseError());
    }
    // The current library is only read here; one that may not be written
    // opens read-only.
    const LibraryOpenResult source =
        OpenLibraryForReading(session.library_path, session.library_password_in_use, kSourceAlias);
    if (!source.opened) return LibraryErrorMessage(session.library_path, kCannotOpenText, source.code);
    const store::CheckedLibraryOpen opened = OpenForWriting(target, kTargetAlias, built_in_password);
    if (!opened.refusal.empty()) return opened.refusal;
    if (!opened.opened || !store::SelectDatabase(kTargetAlias)) {
        return LibraryErrorMessage(target, kCannotOpenText, store::LastDatabaseError());
    }
    // One pass over the library for all wrong questions, appended in the
    // order one copy per question would append them.
    if (!wrong_numbers.empty() &&
        !store::AppendRecordsInKeyOrder(
            kSourceAlias, [] { return store::ReadFieldText(store::exam_field::kNumber); },
            wrong_numbers)) {
        return LibraryErrorMessage(target, kCannotWriteText, store::LastDatabaseError());
    }
    return {};
}

}  // namespace

bool IsAnsweredWrongly(const PaperQuestion& q) {
    return static_cast<double>(q.value) - (static_cast<double>(q.obtained) + 0.001) > 1e-7;
}

bool IsAnsweredRightly(const PaperQuestion& q) {
    return static_cast<double>(q.value) - (static_cast<double>(q.obtained) + 0.001) < -1e-7;
}

store::RecordCondition MatchQuestionNumber(const std::string& number) {
    return [number] { return store::ReadFieldText(store::exam_field::kNumber) == number; };
}

int ExportWrongQuestions(const ExamSession& session, store::Dialogs& dialogs,
                         const std::string& program_folder, const std::string& built_in_password,
                         const BusyChanged& busy_changed) {
    std::string target = InFolder(program_folder, kWrongQuestionLibraryName);
    if (session.library_path.find(kWrongQuestionMarker) != std::string::npos) {
        const int choice = dialogs.Message(
            "当前的题库集中了你以前做错的题，你打算把做对了的题目从当前库中删除，还是打算把本次做错的"
            "题生成另外一个错题库？",
            "是否删除做对的题？", store::box::kIconQuestion + store::box::kYesNo);
        if (choice == store::answer::kYes) {
            return DeleteCorrectQuestions(session, dialogs, busy_changed) ? kExportDeleted
                                                                          : kExportNothing;
        }
        const std::optional<std::string> name =
            dialogs.Input("将把当前又做错的题目集中成一个新的考试库，请输入考试库名字：",
                          "请输入错题库的名字：", "又做错的题");
        if (!name) return kExportNothing;
        if (const char* refusal = NameRefusal(*name)) {
            dialogs.Message(refusal, "名字不合适！", store::box::kIconError);
            return kExportNothing;
        }
        target = InFolder(program_folder, *name + ".edb");
    }
    // The program folder may be shared: a link another user put at either
    // file's name would have every student's questions written where he chose.
    if (const std::string refusal = store::LibraryWriteRefusal(target); !refusal.empty()) {
        dialogs.Message(std::string(kExportFailed) + "\n" + refusal, kFailedCaption,
                        store::box::kIconError);
        return kExportNothing;
    }

    CloseAllOnExit close_all;
    const std::vector<std::string> wrong_numbers = NumbersOf(session, IsAnsweredWrongly);
    const NewFiles made(target);
    std::string cause;
    {
        BusyWhile busy(busy_changed);
        cause = CopyWrongQuestions(session, target, built_in_password, wrong_numbers);
    }
    if (!cause.empty()) {
        // Not opened, or some wrong questions did not arrive: no success box,
        // and a library made for this export is not left half made, where it
        // would break every later export and show in the start window.
        store::CloseAllDatabases();
        made.RemoveAgain();
        dialogs.Message(std::string(kExportFailed) + "\n" + cause, kFailedCaption,
                        store::box::kIconError);
        return kExportNothing;
    }
    dialogs.Message("当前做错的题目保存在程序的当前目录下。", kCongratulations,
                    store::box::kIconInformation);
    return kExportDone;
}

bool DeleteCorrectQuestions(const ExamSession& session, store::Dialogs& dialogs,
                            const BusyChanged& busy_changed) {
    CloseAllOnExit close_all;
    const char* failed = "本打算将你做错的题目导出到当前文件夹下，但是失败了！！";
    const std::string not_writable =
        LibraryErrorMessage(session.library_path, kCannotWriteText, store::dberr::kAccessDenied) +
        "。做对的题目没有删除。";
    // Deleting and packing rewrite the library: never through another user's link.
    const store::CheckedLibraryOpen opened =
        OpenForWriting(session.library_path, kSourceAlias, session.library_password_in_use);
    if (!opened.refusal.empty()) {
        dialogs.Message(std::string(failed) + "\n" + opened.refusal, kFailedCaption,
                        store::box::kIconError);
        return false;
    }
    if (!opened.opened) {
        // A library the student may read but not write says so, rather than
        // the failure of an export that was never asked for.
        const bool readable =
            OpenLibraryForReading(session.library_path, session.library_password_in_use).opened;
        dialogs.Message(readable ? not_writable : std::string(failed), kFailedCaption,
                        store::box::kIconError);
        return false;
    }
    const std::vector<std::string> right = NumbersOf(session, IsAnsweredRightly);
    const std::set<std::string> right_numbers(right.begin(), right.end());
    bool done = false;
    {
        BusyWhile busy(busy_changed);
        // One pass over the library deletes the records of every number.
        const bool deleted = right_numbers.empty() || store::DeleteRecords([&right_numbers] {
                                 return right_numbers.count(store::ReadFieldText(
                                            store::exam_field::kNumber)) > 0;
                             });
        // Packed before the student is told, so that the box never announces
        // a deletion that did not happen.
        done = deleted && store::PackDatabase();
    }
    if (!done) {
        const bool refused = store::LastDatabaseError() == store::dberr::kAccessDenied;
        dialogs.Message(refused ? not_writable : std::string(failed), kFailedCaption,
                        store::box::kIconError);
        return false;
    }
    dialogs.Message("恭喜你，已经成功的删除了当前题库中你做的题目了。", kCongratulations,
                    store::box::kIconInformation);
    return true;
}

}  // namespace examdesk
