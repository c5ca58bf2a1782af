/*
 * Drives MostRecentlyUsed through its file on disk, its registry value and its walking calls, and
 * checks all three against each other. An add puts the name at the top, rewrites the file as
 * quoted lines ended by CRLF, and stores the path of that file in the registry, where a later
 * instance finds it. Several tests therefore build a second instance to see what was really
 * stored, while others write the file first and then construct. The walk keeps its position inside
 * the instance, so GetFirstFileName and GetNextFile calls depend on their order.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/settings/MostRecentlyUsed.h"
#include "core/tests/DisplayDbTestSupport.h"
#include "platform/RegAccess.h"

using namespace lumi;
using lumi::test::appFolder;
using lumi::test::readBytes;
using lumi::test::writeBytes;

namespace {

using RecentList = lumi::test::DisplayDbTest;

// Adds and removals are written here even when the list was read from another file that the
// registry named.
std::filesystem::path mruFile() { return appFolder() / "LumicueLite.MRU"; }

// Collects names until the first empty string, which is the only end mark the walk has. It moves
// the position kept in `m`, so a GetNextFile after it continues from the end.
std::vector<std::string> walk(MostRecentlyUsed& m) {
    std::vector<std::string> out;
    for (std::string s = m.GetFirstFileName(); !s.empty(); s = m.GetNextFile()) out.push_back(s);
    return out;
}

}  // namespace

TEST_F(RecentList, NoFileIsAnEmptyList) {
    MostRecentlyUsed m;
    EXPECT_EQ(m.TotalFilesInList(), 0);
    EXPECT_EQ(m.GetFirstFileName(), "");
    EXPECT_EQ(m.GetNextFile(), "");
    EXPECT_FALSE(std::filesystem::exists(mruFile()));
}

TEST_F(RecentList, AddWritesNewestFirst) {
    MostRecentlyUsed m;
    m.AddFileToMostRecentlyUsedList("C:\\Shows\\A.LQ3");
    m.AddFileToMostRecentlyUsedList("C:\\Shows\\B, with comma.LQ3");
    m.AddFileToMostRecentlyUsedList("C:\\Shows\\C.LQ3");
    EXPECT_EQ(
        readBytes(mruFile()),
        "\"C:\\Shows\\C.LQ3\"\r\n\"C:\\Shows\\B, with comma.LQ3\"\r\n\"C:\\Shows\\A.LQ3\"\r\n");
    EXPECT_EQ(GetRegValue("LumicueLite", "Settings", "MRU", ""), mruFile().string());
    MostRecentlyUsed other;
    EXPECT_EQ(other.TotalFilesInList(), 3);
    EXPECT_EQ(walk(other),
              (std::vector<std::string>{"C:\\Shows\\C.LQ3", "C:\\Shows\\B, with comma.LQ3",
                                        "C:\\Shows\\A.LQ3"}));
    // The walk above has used up the list, and a further call stays empty instead of starting
    // again at the top.
    EXPECT_EQ(other.GetNextFile(), "");
}

TEST_F(RecentList, SameNameInOtherCaseKeepsOneEntry) {
    MostRecentlyUsed m;
    m.AddFileToMostRecentlyUsedList("C:\\Shows\\A.LQ3");
    // The match ignores case but the newer spelling wins, so the single entry is the lower case
    // one.
    m.AddFileToMostRecentlyUsedList("c:\\shows\\a.lq3");
    EXPECT_EQ(m.TotalFilesInList(), 1);
    EXPECT_EQ(m.GetFileName(1), "c:\\shows\\a.lq3");
}

TEST_F(RecentList, ReAddMovesToTheTop) {
    MostRecentlyUsed m;
    for (const char* n : {"a", "b", "c", "d"}) m.AddFileToMostRecentlyUsedList(n);
    // Before this call the list is d, c, b, a. Taking b out and putting it on top leaves the
    // others in their order: b, d, c, a.
    m.AddFileToMostRecentlyUsedList("b");  // third
    EXPECT_EQ(walk(m), (std::vector<std::string>{"b", "d", "c", "a"}));
}

TEST_F(RecentList, EmptyNameTouchesNothing) {
    MostRecentlyUsed m;
    m.AddFileToMostRecentlyUsedList("");
    EXPECT_FALSE(std::filesystem::exists(mruFile()));
}

TEST_F(RecentList, HasNoLengthLimit) {
    MostRecentlyUsed m;
    for (int i = 0; i < 31; ++i) m.AddFileToMostRecentlyUsedList("f" + std::to_string(i));
    EXPECT_EQ(m.TotalFilesInList(), 31);
}

TEST_F(RecentList, PurgeWritesOneEmptyItem) {
    MostRecentlyUsed m;
    m.AddFileToMostRecentlyUsedList("a");
    m.PurgeMRUList();
    // A purged list is still a file with one quoted empty item, and a reader must not count that
    // item as an entry.
    EXPECT_EQ(readBytes(mruFile()), "\"\"\r\n");
    MostRecentlyUsed again;
    EXPECT_EQ(again.TotalFilesInList(), 0);
}

TEST_F(RecentList, IndexOutsideGivesEmpty) {
    MostRecentlyUsed m;
    for (const char* n : {"a", "b", "c"}) m.AddFileToMostRecentlyUsedList(n);
    // Positions run from 1, the newest, to the total. With c, b, a stored, 3 gives "a", while 0,
    // -1 and 4 give an empty string instead of failing.
    EXPECT_EQ(m.GetFileName(0), "");
    EXPECT_EQ(m.GetFileName(-1), "");
    EXPECT_EQ(m.GetFileName(4), "");
    EXPECT_EQ(m.GetFileName(3), "a");
}

TEST_F(RecentList, WalkBeforeFirstStartsAtTheFirst) {
    writeBytes(mruFile(), "\"x\"\r\n\"y\"\r\n");
    MostRecentlyUsed m;
    EXPECT_EQ(m.GetNextFile(), "x");
    EXPECT_EQ(m.GetNextFile(), "y");
}

TEST_F(RecentList, RemoveKeepsTheOthersAndDropsEmptyItems) {
    writeBytes(mruFile(), "\"a\"\r\n\"\"\r\n\"b\"\r\n");
    MostRecentlyUsed m;
    // A name that is not in the list still causes a rewrite, and that rewrite drops the empty item
    // in the middle.
    m.RemoveFileFromMostRecentlyUsed("zzz");
    EXPECT_EQ(readBytes(mruFile()), "\"a\"\r\n\"b\"\r\n");
    m.RemoveFileFromMostRecentlyUsed("A");
    EXPECT_EQ(readBytes(mruFile()), "\"b\"\r\n");
    // Removing an empty name leaves the remaining entry alone.
    m.RemoveFileFromMostRecentlyUsed("");
    EXPECT_EQ(readBytes(mruFile()), "\"b\"\r\n");
}

TEST_F(RecentList, ReadsTheRegistryFileWritesTheProgramFolder) {
    auto other = lumi::test::makeTempDir("mru") / "Other.MRU";
    writeBytes(other, "\"elsewhere\"\r\n");
    // Must be set before the instance is built, so that its list comes from this file. The first
    // add then carries "elsewhere" over to the program folder and points the registry there.
    SetRegValue("LumicueLite", "Settings", "MRU", other.string());
    MostRecentlyUsed m;
    EXPECT_EQ(m.GetFirstFileName(), "elsewhere");
    m.AddFileToMostRecentlyUsedList("new");
    EXPECT_EQ(readBytes(mruFile()), "\"new\"\r\n\"elsewhere\"\r\n");
    EXPECT_EQ(GetRegValue("LumicueLite", "Settings", "MRU", ""), mruFile().string());
}

TEST_F(RecentList, ChangesOfAnotherInstanceSurvive) {
    // Both instances exist before there is a file, so `b` starts empty. It can only end up with
    // "from a" if its add reads the file again before writing.
    MostRecentlyUsed a, b;
    a.AddFileToMostRecentlyUsedList("from a");
    b.AddFileToMostRecentlyUsedList("from b");
    EXPECT_EQ(walk(b), (std::vector<std::string>{"from b", "from a"}));
}

TEST_F(RecentList, UnwritableFileEmptiesTheInstanceAndKeepsTheFile) {
    MostRecentlyUsed m;
    m.AddFileToMostRecentlyUsedList("a");
    std::string before = readBytes(mruFile());
    std::filesystem::remove(mruFile());
    // A directory that is not empty now stands at the file's path, so the file can be neither
    // opened for writing nor replaced. The instance then shows no entries, not even the "a" it
    // held.
    std::filesystem::create_directories(mruFile() / "blocker");
    m.AddFileToMostRecentlyUsedList("b");
    EXPECT_EQ(m.TotalFilesInList(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(mruFile()));
}

TEST_F(RecentList, NamesTheFileCannotHoldAreRefused) {
    MostRecentlyUsed m;
    m.AddFileToMostRecentlyUsedList("good");
    // A quote would end the stored item early and a line break would split it in two, so neither
    // name may reach the file or the count.
    m.AddFileToMostRecentlyUsedList("bad\"name");
    m.AddFileToMostRecentlyUsedList("bad\nname");
    EXPECT_EQ(readBytes(mruFile()), "\"good\"\r\n");
    EXPECT_EQ(m.TotalFilesInList(), 1);
}
