// Saving an attachment where the student chooses: the file arrives byte for
// byte, a taken name is replaced only after a Yes, no link of another user
// is written through, and whatever stops the copy is said in a box.
#include "store/attachment_save.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "store/faulty_file_system.h"
#include "store/file_bytes.h"
#include "store/scratch_folder.h"
#include "store/scripted_dialogs.h"

namespace store {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 54321;

// Every byte value, NULs and line ends among them: nothing may be converted.
std::string AllBytes() {
    std::string bytes;
    for (int round = 0; round < 3; ++round) {
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    }
    return bytes;
}

TEST(AttachmentSaveName, TheLinkTextWithTheAttachmentsExtension) {
    const std::string long_text(100, 'x');
    const std::string chinese_run = [] {
        std::string text;
        for (int i = 0; i < 90; ++i) text += "题";  // 3 bytes each in UTF-8
        return text;
    }();
    struct Case {
        std::string link_text;
        const char* attachment;
        std::string expected;
    } cases[] = {
        {"练习一", "/t/1a2b.doc", "练习一.doc"},
        {"/home/teacher/练习 一.doc", "/t/1a2b.doc", "练习 一.doc"},  // the editor's proposal
        {"C:\\work\\plan.xls", "/t/1a2b.xls", "plan.xls"},
        {"Sheet.DOC", "/t/1a2b.doc", "Sheet.DOC"},
        {"  notes  ", "/t/1a2b.txt", "notes.txt"},
        {"a:b*c?\"d<e>f|g\th", "/t/1a2b.txt", "abcdefgh.txt"},
        {".hidden", "/t/1a2b.pdf", "hidden.pdf"},
        {"..", "/t/1a2b.pdf", "1a2b.pdf"},
        {"", "/t/1a2b.pdf", "1a2b.pdf"},
        {"folder/", "/t/1a2b.pdf", "1a2b.pdf"},
        {"readme", "/t/1a2b.", "readme"},  // an attachment without extension
        {long_text, "/t/1a2b.doc", long_text + ".doc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AttachmentSaveName(c.link_text, c.attachment), c.expected) << c.link_text;
    }
    // A long name is cut between characters, and keeps its extension.
    const std::string cut = AttachmentSaveName(chinese_run, "/t/1a2b.doc");
    EXPECT_LE(cut.size(), 255u);
    EXPECT_EQ(cut.substr(cut.size() - 4), ".doc");
    EXPECT_EQ((cut.size() - 4) % 3, 0u) << cut;
    EXPECT_EQ(chinese_run.compare(0, cut.size() - 4, cut, 0, cut.size() - 4), 0);
}

class SaveAttachmentTest : public ::testing::Test {
protected:
    void SetUp() override { testing::WriteFileBytes(attachment_, AllBytes()); }

    bool Save(FileSystem& file_system = DefaultFileSystem()) {
        return SaveAttachmentAs(dialogs_, attachment_, "练习", file_system);
    }
    int SaveBoxes() const {
        int n = 0;
        for (const auto& shown : dialogs_.shown()) n += shown.kind == ScriptedDialogs::Kind::kSaveFile;
        return n;
    }

    testing::ScratchFolder temp_;
    testing::ScratchFolder chosen_;
    const std::string attachment_ = temp_ / "1a2b.doc";
    ScriptedDialogs dialogs_;
};

TEST_F(SaveAttachmentTest, TheFileArrivesByteForByteUnderTheChosenName) {
    const std::string target = chosen_ / "saved.doc";
    dialogs_.QueueFile(target);
    EXPECT_TRUE(Save());
    EXPECT_EQ(testing::ReadFileBytes(target), AllBytes());
    ASSERT_EQ(dialogs_.shown().size(), 1u);  // the save box only
    const auto& box = dialogs_.shown()[0];
    EXPECT_EQ(box.kind, ScriptedDialogs::Kind::kSaveFile);
    EXPECT_EQ(box.text, kAttachmentSaveTitle);
    EXPECT_EQ(box.start_name, "练习.doc");
    EXPECT_EQ(box.filter, "doc文件|*.doc|所有文件|*.*");
    EXPECT_EQ(testing::ReadFileBytes(attachment_), AllBytes());
}

TEST_F(SaveAttachmentTest, CancelSavesNothing) {
    EXPECT_FALSE(Save());  // no file queued: the box is cancelled
    EXPECT_EQ(SaveBoxes(), 1);
    EXPECT_TRUE(dialogs_.MessageTexts().empty());
    EXPECT_TRUE(fs::is_empty(chosen_.path()));
}

// As a save box asks: Yes replaces; No comes back to the save box, where
// another name or a cancel follows.
TEST_F(SaveAttachmentTest, ATakenNameIsReplacedOnlyAfterYes) {
    const std::string taken = chosen_ / "taken.doc";
    const std::string other = chosen_ / "other.doc";
    struct Case {
        int answer;
        bool then_other_name;
        bool saved;
        std::string taken_holds;
    } cases[] = {
        {answer::kYes, false, true, AllBytes()},
        {answer::kNo, false, false, "before"},
        {answer::kNo, true, true, "before"},
    };
    for (const Case& c : cases) {
        dialogs_.Clear();
        fs::remove(other);
        testing::WriteFileBytes(taken, "before");
        dialogs_.QueueFile(taken);
        dialogs_.QueueAnswer(c.answer);
        if (c.then_other_name) dialogs_.QueueFile(other);
        EXPECT_EQ(Save(), c.saved) << c.answer;
        EXPECT_EQ(testing::ReadFileBytes(taken), c.taken_holds);
        EXPECT_EQ(fs::exists(other), c.then_other_name);
        if (c.then_other_name) {
            EXPECT_EQ(testing::ReadFileBytes(other), AllBytes());
        }
        ASSERT_FALSE(dialogs_.shown().empty());
        const auto& question = dialogs_.shown()[1];
        EXPECT_EQ(question.kind, ScriptedDialogs::Kind::kMessage);
        EXPECT_EQ(question.caption, "确认另存为");
        EXPECT_NE(question.text.find(taken), std::string::npos);
        EXPECT_EQ(question.style, box::kYesNo + box::kIconWarning + box::kDefaultButton2);
        EXPECT_EQ(SaveBoxes(), c.answer == answer::kYes ? 1 : 2);
        // Nothing left beside the files.
        EXPECT_EQ(std::distance(fs::directory_iterator(chosen_.path()), fs::directory_iterator()),
                  c.then_other_name ? 2 : 1);
    }
}

TEST_F(SaveAttachmentTest, AnotherUsersLinkIsNeverWrittenThrough) {
    const std::string victim = chosen_ / "victim.txt";
    testing::WriteFileBytes(victim, "another user's file");
    const std::string link = chosen_ / "planted.doc";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    if (::lchown(link.c_str(), kOtherUser, kOtherUser) != 0) GTEST_SKIP() << "lchown needs root";
    dialogs_.QueueFile(link);
    dialogs_.QueueAnswer(answer::kYes);  // even a Yes to replacing it
    EXPECT_FALSE(Save());
    EXPECT_EQ(testing::ReadFileBytes(victim), "another user's file");
    EXPECT_TRUE(fs::is_symlink(link));
    const auto texts = dialogs_.MessageTexts();
    ASSERT_EQ(texts.size(), 2u);  // the question, then why nothing was saved
    EXPECT_NE(texts[1].find("其他用户建立的链接"), std::string::npos) << texts[1];
    EXPECT_EQ(dialogs_.shown().back().style, box::kIconError);
}

TEST_F(SaveAttachmentTest, WhatStopsTheCopyIsSaidAndNothingIsLeft) {
    // The attachment's file is gone: said before any save box.
    {
        ScriptedDialogs dialogs;
        EXPECT_FALSE(SaveAttachmentAs(dialogs, temp_ / "gone.doc", "练习"));
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Kind::kMessage);
        EXPECT_NE(dialogs.shown()[0].text.find("gone.doc"), std::string::npos);
    }
    // A folder that does not exist.
    dialogs_.QueueFile(chosen_ / "missing/saved.doc");
    EXPECT_FALSE(Save());
    ASSERT_EQ(dialogs_.MessageTexts().size(), 1u);
    EXPECT_NE(dialogs_.MessageTexts()[0].find("missing/saved.doc"), std::string::npos);

    // A write that fails part-way, new and replacing.
    for (bool replacing : {false, true}) {
        dialogs_.Clear();
        const std::string target = chosen_ / "saved.doc";
        fs::remove(target);
        if (replacing) testing::WriteFileBytes(target, "before");
        FaultyFileSystem faulty;
        faulty.FailAfter(FaultyFileSystem::Op::kWrite, 0, FileError::kDiskFull);
        dialogs_.QueueFile(target);
        dialogs_.QueueAnswer(answer::kYes);
        EXPECT_FALSE(Save(faulty)) << replacing;
        EXPECT_EQ(dialogs_.shown().back().style, box::kIconError);
        EXPECT_EQ(fs::exists(target), replacing);
        if (replacing) {
            EXPECT_EQ(testing::ReadFileBytes(target), "before");
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(chosen_.path()), fs::directory_iterator()),
                  replacing ? 1 : 0);
    }
}

}  // namespace
}  // namespace store
