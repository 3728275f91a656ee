/*
 * Checks how exam libraries are found. DiscoverLibraries writes server.ini from its template when
 * the file is missing and lists the server address from an existing one first. FolderLibraries
 * lists folder files whose extension is edb in any letter case. DroppedLibraries turns a
 * CRLF-separated drop list into edb rows. Each row pairs display text with kServerEntryData or
 * kLibraryEntryData.
 */
#include "core/library_discovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "store/gbk.h"
#include "store/scratch_folder.h"
#include "store/whole_file.h"

namespace examdesk {
namespace {

// Writes a one-byte file, so only the file's name matters to discovery.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(ServerIni, FreshFolderGetsThe169ByteTemplateAndNoServerEntry) {
    store::testing::ScratchFolder dir;
    EXPECT_TRUE(DiscoverLibraries(dir.path()).empty());
    const auto written = store::ReadWholeFile(dir / "server.ini");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->size(), 169u);
    EXPECT_EQ(*written, ServerIniTemplate());
    // The template ends with an empty address key, and a fresh folder lists no server row at all.
    EXPECT_EQ(written->substr(written->size() - 15), store::gbk("\r\n服务器ip地址="));
}

TEST(ServerIni, ExistingFileIsKeptAndItsAddressBecomesTheFirstRow) {
    store::testing::ScratchFolder dir;
    const std::string ini = store::gbk("[服务器设置]\r\n服务器ip地址=10.0.0.7\r\n");
    ASSERT_TRUE(store::WriteWholeFile(dir / "server.ini", ini));
    Touch(dir / "b.edb");
    const auto rows = DiscoverLibraries(dir.path());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (LibraryEntry{"从服务器取数据(10.0.0.7)", kServerEntryData}));
    EXPECT_EQ(rows[1], (LibraryEntry{dir / "b.edb", kLibraryEntryData}));
    // Discovery only reads an existing server.ini; its bytes stay exactly as written.
    EXPECT_EQ(*store::ReadWholeFile(dir / "server.ini"), ini);
}

TEST(FolderLibraries, ExtensionComparedLowerCasedAfterTheLastDot) {
    store::testing::ScratchFolder dir;
    // Listed: a.EDB, b.edb, e.Edb and the dotless "edb". Left out: c.edb.bak, d.edt, f.edbx and
    // the directory folder.edb.
    for (const char* name : {"a.EDB", "b.edb", "c.edb.bak", "edb", "d.edt", "e.Edb", "f.edbx"}) {
        Touch(dir / name);
    }
    std::filesystem::create_directory(dir / "folder.edb");
    std::vector<std::string> texts;
    for (const auto& row : FolderLibraries(dir.path() + "/")) texts.push_back(row.text);
    EXPECT_EQ(texts, (std::vector<std::string>{dir / "a.EDB", dir / "b.edb", dir / "e.Edb",
                                               dir / "edb"}));
}

TEST(FolderLibraries, MissingFolderListsNothing) {
    EXPECT_TRUE(FolderLibraries("/nonexistent/folder/for/sure").empty());
}

TEST(DroppedLibraries, EdbAndEdtBecomeEdbRowsInDropOrder) {
    // Names ending in edt or edb come back ending in EDB, while other extensions are dropped. The
    // repeated /x/one yields two rows, in drop order.
    const auto rows = DroppedLibraries("/x/one.edt\r\n/x/two.txt\r\n/y/Three.Edb\r\n/x/one.edb");
    std::vector<std::string> texts;
    for (const auto& row : rows) {
        EXPECT_EQ(row.data, kLibraryEntryData);
        texts.push_back(row.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"/x/one.EDB", "/y/Three.EDB", "/x/one.EDB"}));
    EXPECT_TRUE(DroppedLibraries("").empty());
    // Unlike FolderLibraries, a bare "edb" with no dot is not taken from a drop list.
    EXPECT_TRUE(DroppedLibraries("edb").empty());
}

}  // namespace
}  // namespace examdesk
