/*
 * Keeps the set of UTF-8 paths counted as chosen, and builds the per-save callback that lets those
 * through and asks the teacher about any other.
 */
#include "core/chosen_files.h"

#include <map>
#include <memory>

namespace qbforge {

void ChosenFiles::Add(const std::string& path) {
    if (!path.empty()) paths_.insert(path);
}

void ChosenFiles::AddNamedBy(const std::string& content) {
    for (const std::string& path : LocalFilesNamedBy(content)) Add(path);
}

bool ChosenFiles::Contains(const std::string& path) const { return paths_.count(path) != 0; }

MayEmbedFile ChosenFiles::AskingWith(store::Dialogs& dialogs) {
    // Every copy of the returned function shares this map, so one save asks about each path once.
    // A Yes also joins the lasting set, while a No lasts only as long as the function. The
    // function keeps `this` and `dialogs` by reference, so both must outlive it.
    auto answers = std::make_shared<std::map<std::string, bool>>();
    return [this, &dialogs, answers](const std::string& path) {
        if (Contains(path)) return true;
        const auto asked = answers->find(path);
        if (asked != answers->end()) return asked->second;
        // Enter answers No: a key pressed by habit stores no foreign file.
        const bool yes = dialogs.Message(EmbedFileQuestion(path), kEmbedFileCaption,
                                         store::box::kYesNo + store::box::kIconQuestion +
                                             store::box::kDefaultButton2) == store::answer::kYes;
        (*answers)[path] = yes;
        if (yes) Add(path);
        return yes;
    };
}

std::string EmbedFileQuestion(const std::string& path) {
    return "题目内容引用了本机文件：\n" + path +
           "\n这个文件不是在本程序中插入的。要把它的内容保存到题库中吗？\n"
           "选“否”则不保存这个文件，题目中的引用保持原样。";
}

}  // namespace qbforge
