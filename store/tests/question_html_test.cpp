#include "store/question_html.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "store/base64.h"
#include "store/gbk.h"
#include "store/scratch_folder.h"
#include "store/whole_file.h"

namespace store {
namespace {

// Order follows directory_iterator and is unspecified, so tests that make two files do not assume
// which comes first.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files.push_back(entry.path().string());
    }
    return files;
}

// Builds the stored form of a picture. For "image/png", the extension is taken from the text after
// "image/".
std::string Picture(std::string_view type, std::string_view data) {
    return "<IMG style=\"WIDTH: 10px\" src=\"data:" + std::string(type) + ";base64," +
           Base64Encode(data) + "\">";
}

// Builds the stored form of an attachment. The extension is whatever follows "myfile/" and may be
// empty; the link text is GBK.
std::string Attachment(std::string_view extension, std::string_view data) {
    return "<A href=\"file:///data:myfile/" + std::string(extension) + ";base64," +
           Base64Encode(data) + "\">" + gbk("附件") + "</A>";
}

// The content with every path of `folder` cut down to "@" so whole contents
// can be compared.
std::string WithoutPaths(std::string content, const std::string& folder_prefix) {
    // Each hit is cut up to the next quote, so `src="/f/x.png"` becomes `src="@"`. The search goes
    // on from the "@", which the prefix cannot match.
    for (size_t at = content.find(folder_prefix); at != std::string::npos;
         at = content.find(folder_prefix, at)) {
        size_t end = content.find_first_of("\"", at);
        content.replace(at, end - at, "@");
    }
    return content;
}

// An extraction that must leave `before` as it is and write no file.
void ExpectUntouched(const std::function<void(std::string&, std::string_view)>& extract,
                     const std::string& before) {
    testing::ScratchFolder folder;
    std::string content = before;
    extract(content, folder.path());
    EXPECT_EQ(content, before);
    EXPECT_TRUE(FilesIn(folder.path()).empty()) << before;
}

TEST(ExtractImages, WritesEachPictureAndPointsTheContentAtIt) {
    testing::ScratchFolder folder;
    const std::string before = gbk("<P>看图：</P>") + Picture("image/png", "PNG bytes") + "<BR>";
    std::string content = before;
    ExtractImagesToTempFiles(content, folder.path());
    const auto files = FilesIn(folder.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].substr(files[0].size() - 4), ".png");
    EXPECT_EQ(ReadWholeFile(files[0]), "PNG bytes");
    EXPECT_EQ(content, gbk("<P>看图：</P>") + "<IMG style=\"WIDTH: 10px\" src=\"" + files[0] + "\"><BR>");
}

// In the last case the non-picture data URL stops the scan, so the picture after it stays embedded
// too.
TEST(ExtractImages, ContentsLeftAsTheyAre) {
    const std::string cases[] = {
        gbk("<P>没有图片</P>"),
        // lower-case tag: not the stored form
        "<img src=\"data:image/png;base64,QUJD\">",
        // a local picture and a web address: nothing embedded
        "<IMG src=\"/home/u/a.png\"><IMG alt=x src=\"http://example.org/b.gif\">",
        // a data URL that is not a picture stops everything after it
        Picture("text/plain", "abc") + Picture("image/png", "PNG"),
    };
    for (const std::string& before : cases) ExpectUntouched(ExtractImagesToTempFiles, before);
}

TEST(ExtractImages, LocalPictureIsSkippedAndTheNextOneExtracted) {
    testing::ScratchFolder folder;
    std::string content = "<IMG src=\"/home/u/a.png\">" + Picture("image/gif", "GIF");
    ExtractImagesToTempFiles(content, folder.path());
    ASSERT_EQ(FilesIn(folder.path()).size(), 1u);
    EXPECT_EQ(WithoutPaths(content, folder.path()),
              "<IMG src=\"/home/u/a.png\"><IMG style=\"WIDTH: 10px\" src=\"@\">");
}

// Which of the two files the content uses depends on directory order, hence the check of both.
TEST(ExtractImages, IdenticalPicturesShareTheFirstFile) {
    testing::ScratchFolder folder;
    std::string content = Picture("image/jpg", "same") + Picture("image/jpg", "same");
    ExtractImagesToTempFiles(content, folder.path());
    // The second pass writes a file that nothing refers to.
    const auto files = FilesIn(folder.path());
    ASSERT_EQ(files.size(), 2u);
    const bool first_used = content.find(files[0]) != std::string::npos;
    const std::string& used = first_used ? files[0] : files[1];
    const std::string& unused = first_used ? files[1] : files[0];
    EXPECT_EQ(content.find(unused), std::string::npos);
    const std::string expected_tag = "<IMG style=\"WIDTH: 10px\" src=\"" + used + "\">";
    EXPECT_EQ(content, expected_tag + expected_tag);
}

// A second occurrence of the same data URL is replaced wherever it is, even inside a comment, and
// even with the case of its type and base64 text changed.
TEST(ExtractImages, ReplacesOtherOccurrencesIgnoringCase) {
    testing::ScratchFolder folder;
    std::string content = "<IMG src=\"data:image/png;base64,QUJD\"><!-- DATA:IMAGE/PNG;BASE64,qujd -->";
    ExtractImagesToTempFiles(content, folder.path());
    const auto files = FilesIn(folder.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(content, "<IMG src=\"" + files[0] + "\"><!-- " + files[0] + " -->");
}

TEST(ExtractImages, ExtensionCannotLeaveTheTemporaryFolder) {
    testing::ScratchFolder folder;
    std::string content = Picture("image/../../escaped", "x");
    ExtractImagesToTempFiles(content, folder.path());
    const auto files = FilesIn(folder.path());
    ASSERT_EQ(files.size(), 1u);
    // The extension loses its slashes, so the only file lands directly in the folder, its name
    // ending in dots and "escaped".
    EXPECT_EQ(files[0].substr(files[0].size() - 12), ".....escaped");
}

// A non-ASCII extension was written under its GBK bytes while the content
// pointed at a name with "?" in their place, so the picture was missing.
struct ExtensionCase {
    std::string gbk_extension;
    std::string disk_ending;  // UTF-8
};

// The last two cases show that bytes which are not GBK text are dropped from the name: a lone
// 0xFF, and a lead byte with no trail.
const ExtensionCase kExtensionCases[] = {
    {gbk("图片"), ".图片"},
    {gbk("乗"), ".乗"},                       // its trail byte is 0x5C, a "\\" in ASCII
    {"p\xFFng", ".png"},                     // a byte that is no GBK text is left out
    {"png" + gbk("档") + "\x81", ".png档"},  // and so is a lead byte without its trail
};

TEST(ExtractImages, NonAsciiExtensionNamesOneFileOnDiskAndInTheContent) {
    for (const ExtensionCase& c : kExtensionCases) {
        testing::ScratchFolder folder;
        std::string content = Picture("image/" + c.gbk_extension, "picture bytes");
        ExtractImagesToTempFiles(content, folder.path());
        const auto files = FilesIn(folder.path());
        ASSERT_EQ(files.size(), 1u) << c.disk_ending;
        EXPECT_TRUE(files[0].ends_with(c.disk_ending)) << files[0];
        // The page shows the content as UTF-8: the source must be that file.
        EXPECT_EQ(GbkToUtf8(content), "<IMG style=\"WIDTH: 10px\" src=\"" + files[0] + "\">");
    }
}

TEST(ExtractAttachments, NonAsciiExtensionNamesOneFileOnDiskAndInTheContent) {
    for (const ExtensionCase& c : kExtensionCases) {
        testing::ScratchFolder folder;
        std::string content = Attachment(c.gbk_extension, "attached bytes");
        ExtractAttachmentsToTempFiles(content, folder.path());
        const auto files = FilesIn(folder.path());
        ASSERT_EQ(files.size(), 1u) << c.disk_ending;
        EXPECT_TRUE(files[0].ends_with(c.disk_ending)) << files[0];
        const std::string shown = GbkToUtf8(content);
        const std::string prefix = "<A href=\"file:///";
        const std::string target = shown.substr(prefix.size(), shown.find("\">") - prefix.size());
        EXPECT_EQ(AttachmentUrlFormToPath(target), files[0]);
        EXPECT_EQ(ReadWholeFile(AttachmentUrlFormToPath(target)), "attached bytes");
    }
}

TEST(ExtractImages, LargePictureIsExtracted) {
    testing::ScratchFolder folder;
    // 3 MiB of 0xA5 bytes. A content under 200 bytes afterwards shows the whole base64 text was
    // replaced.
    const std::string data(3 << 20, '\xA5');
    std::string content = gbk("<P>大图</P>") + Picture("image/bmp", data) + "<P>end</P>";
    ExtractImagesToTempFiles(content, folder.path());
    const auto files = FilesIn(folder.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadWholeFile(files[0]), data);
    EXPECT_LT(content.size(), 200u);
}

TEST(ExtractAttachments, WritesTheFileAndLinksItInUrlForm) {
    testing::ScratchFolder outer;
    const std::string folder = outer / "with space";
    std::filesystem::create_directory(folder);
    std::string content = "<P>" + Attachment("pdf", "%PDF") + "</P>";
    ExtractAttachmentsToTempFiles(content, folder);
    const auto files = FilesIn(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadWholeFile(files[0]), "%PDF");
    EXPECT_EQ(files[0].substr(files[0].size() - 4), ".pdf");
    EXPECT_EQ(content, "<P><A href=\"file:///" + AttachmentPathToUrlForm(files[0]) + "\">" +
                           gbk("附件") + "</A></P>");
    // The space in the folder name appears as %20 in the link.
    EXPECT_NE(content.find("with%20space/"), std::string::npos);
}

// An empty extension still gets the joining dot.
TEST(ExtractAttachments, NoExtensionGivesANameEndingInADot) {
    testing::ScratchFolder folder;
    std::string content = Attachment("", "data");
    ExtractAttachmentsToTempFiles(content, folder.path());
    const auto files = FilesIn(folder.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].back(), '.');
    EXPECT_NE(content.find(AttachmentPathToUrlForm(files[0]) + "\">"), std::string::npos);
}

// Left alone: an upper-case HREF, a lower-case tag, a plain local file URL, and a data type other
// than myfile. That last one also stops the real attachment after it.
TEST(ExtractAttachments, OnlyTheStoredFormIsTouched) {
    const std::string cases[] = {
        "<A HREF=\"file:///data:myfile/doc;base64,QUJD\">x</A>",
        "<a href=\"file:///data:myfile/doc;base64,QUJD\">x</a>",
        "<A href=\"file:///home/u/a.doc\">x</A>",
        "<A href=\"file:///data:text/doc;base64,QUJD\">x</A>" + Attachment("doc", "later"),
    };
    for (const std::string& before : cases) ExpectUntouched(ExtractAttachmentsToTempFiles, before);
}

// With no writable folder, nothing is returned, yet the link still points into that folder and the
// base64 text is gone.
TEST(ExtractAttachments, UnwritableFolderLeavesLinksToMissingFiles) {
    std::string content = Attachment("txt", "abc");
    EXPECT_TRUE(ExtractAttachmentsToTempFiles(content, "/nonexistent-folder").empty());
    EXPECT_NE(content.find("file:///nonexistent-folder/"), std::string::npos);
    EXPECT_EQ(content.find("base64"), std::string::npos);
}

// What the extraction returns is what the student may save from the page:
// the attachment files it wrote, and no other file the content names.
TEST(ExtractAttachments, ReturnsTheFilesItWroteInOrder) {
    testing::ScratchFolder folder;
    std::string content = Attachment("doc", "first") + "<A href=\"file:///etc/passwd\">x</A>" +
                          Picture("image/png", "PNG") + Attachment("pdf", "second");
    const std::vector<std::string> written = ExtractAttachmentsToTempFiles(content, folder.path());
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(ReadWholeFile(written[0]), "first");
    EXPECT_EQ(ReadWholeFile(written[1]), "second");
    EXPECT_EQ(FilesIn(folder.path()).size(), 2u);
    for (const std::string& path : written) {
        EXPECT_NE(content.find("file:///" + AttachmentPathToUrlForm(path) + "\">"), std::string::npos);
    }
}

// The URL form drops the leading slash and writes each space as %20. Backslashes become slashes
// and a drive letter is kept.
TEST(AttachmentUrlForm, RoundTripsLocalPaths) {
    struct Case {
        const char* path;
        const char* url_form;
    } cases[] = {
        {"/tmp/a b.doc", "tmp/a%20b.doc"},
        {"/tmp/x  y/1a.", "tmp/x%20%20y/1a."},
        {"/tmp/plain.pdf", "tmp/plain.pdf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AttachmentPathToUrlForm(c.path), c.url_form);
        EXPECT_EQ(AttachmentUrlFormToPath(c.url_form), c.path);
    }
    EXPECT_EQ(AttachmentPathToUrlForm("C:\\a b\\c.doc"), "C:/a%20b/c.doc");
}

}  // namespace
}  // namespace store
