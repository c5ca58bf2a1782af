/*
 * Checks the splitting, converting, joining and looking up of file paths that may hold Windows
 * separators, other letter case and Windows-1252 accents. The split, convert and join tests work
 * on text alone. The lookup tests first write real files under a temporary folder and then ask for
 * them by differently spelled names, expecting the path as it stands on disk.
 */
#include <gtest/gtest.h>

#include "platform/FileRoutines.h"
#include "platform/Paths.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;

namespace {

struct SplitCase {
    const char* name;
    const char* path;
    const char* folder;
    const char* file;
};

// gtest finds this overload through the argument's type and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

// Paths as stored files hold them; '/' separates as well as '\' on this system.
const SplitCase kSplits[] = {
    {"FullPath", "C:\\Shows\\Spring.LQ3", "C:\\Shows", "Spring.LQ3"},
    {"BareName", "Spring.LQ3", "Spring.LQ3", "Spring.LQ3"},
    {"EndsInSeparator", "C:\\Shows\\", "C:\\Shows", ""},
    {"DriveRoot", "C:\\", "C:", ""},
    {"LeadingSeparator", "\\Spring.LQ3", "", "Spring.LQ3"},
    {"ForwardSlashes", "C:/Shows/Spring.LQ3", "C:/Shows", "Spring.LQ3"},
    {"Empty", "", "", ""},
    {"NetworkPath", "\\\\server\\share\\Spring.LQ3", "\\\\server\\share", "Spring.LQ3"},
    {"MixedSeparators", "C:\\Shows/Sub\\A.LQ3", "C:\\Shows/Sub", "A.LQ3"},
    {"LocalPath", "/home/u/.local/share/lumicue/Data/x.bmp", "/home/u/.local/share/lumicue/Data",
     "x.bmp"},
    {"Root", "/", "", ""},
};

class PathSplit : public testing::TestWithParam<SplitCase> {};

// The cut is at the last separator, which belongs to neither part: "C:\" gives "C:" and "". A text
// without a separator comes back as both parts, so the folder part of "Spring.LQ3" is the file
// name itself.
TEST_P(PathSplit, FolderAndFileParts) {
    EXPECT_EQ(GetPathFromString(GetParam().path), GetParam().folder);
    EXPECT_EQ(GetFileNameFromString(GetParam().path), GetParam().file);
}

// The last argument turns each case name into part of the test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Samples, PathSplit, testing::ValuesIn(kSplits),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameterized suite is registered as Samples/PathSplit, so this plain test forms a suite of
// its own and has no parameter.
TEST(PathSplit, LongPathsDoNotOverflow) {
    std::string longPath = std::string(40000, 'a') + "\\b.txt";
    EXPECT_EQ(GetPathFromString(longPath), std::string(40000, 'a'));
    EXPECT_EQ(GetFileNameFromString(longPath), "b.txt");
}

TEST(Paths, ToLocalPath) {
    // Separators are replaced one for one: a doubled backslash gives two slashes, and a drive
    // letter stays in place.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Shows\\A.LQ3", "C:/Shows/A.LQ3"},
        {"Data\\x.bmp", "Data/x.bmp"},
        {"/abs/x", "/abs/x"},
        {"", ""},
        {"a\\\\b", "a//b"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(toLocalPath(in), out) << in;
}

TEST(Paths, JoinPath) {
    // Separators of either kind where the two parts meet shrink to one slash, while those inside a
    // part stay as they are, as in "Data\x.bmp". An empty folder adds no slash, but an empty name
    // leaves one at the end.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"a", "b", "a/b"},     {"a/", "b", "a/b"},
        {"a\\", "\\b", "a/b"}, {"a//", "//b", "a/b"},
        {"", "b", "b"},        {"/", "b", "/b"},
        {"a", "", "a/"},       {"/app/", "Data\\x.bmp", "/app/Data\\x.bmp"},
    };
    for (auto [f, n, out] : cases) EXPECT_EQ(joinPath(f, n), out) << f << " + " << n;
}

TEST(Paths, FindFileIgnoresLetterCase) {
    auto dir = test::makeTempDir("find");
    test::writeBytes(dir / "Shows" / "Spring.LQ3", "x");
    std::string root = dir.string();
    const std::pair<std::string, bool> cases[] = {
        {root + "/Shows/Spring.LQ3", true},
        {root + "/shows/SPRING.lq3", true},
        {root + "\\SHOWS\\spring.LQ3", true},
        {root + "/Shows", true},
        {root + "/Shows/Summer.LQ3", false},
        {root + "/Other/Spring.LQ3", false},
        {"", false},
    };
    for (const auto& [stored, found] : cases) {
        auto f = findFile(stored);
        EXPECT_EQ(f.has_value(), found) << stored;
        // A failed EXPECT does not stop the test, so f is tested again before it is dereferenced.
        if (found && f) {
            EXPECT_TRUE(std::filesystem::exists(*f)) << stored;  // the name as it is on disk
        }
    }
    // The result has the spelling on disk, not the one asked for.
    EXPECT_EQ(*findFile(root + "/shows/spring.lq3"), dir / "Shows" / "Spring.LQ3");
    EXPECT_TRUE(fileExists(root + "\\SHOWS\\SPRING.LQ3"));
    EXPECT_FALSE(fileExists(root + "/shows"));  // a folder is not a file
}

// Stored names are Windows-1252; the names on disk are UTF-8.
TEST(Paths, StoredNamesWithAccentsMeetUtf8Names) {
    auto dir = test::makeTempDir("accents");
    test::writeBytes(dir / "Caf\xC3\xA9s" / "Caf\xC3\xA9.LQ3", "x");  // "Cafés/Café.LQ3" on disk
    const std::string root = dir.string();
    // Besides the separators, the character set is converted: the single byte E9 becomes the two
    // bytes C3 A9.
    EXPECT_EQ(toLocalPath("Caf\xE9s\\Caf\xE9.LQ3"), "Caf\xC3\xA9s/Caf\xC3\xA9.LQ3");
    EXPECT_EQ(toLocalPath(root + "/Caf\xC3\xA9s/x"), root + "/Caf\xC3\xA9s/x");  // UTF-8 stays
    const std::string stored[] = {
        root + "\\Caf\xE9s\\Caf\xE9.LQ3",        // as a playfile holds it
        root + "/CAF\xC9S/caf\xE9.lq3",          // other letter case, accents too
        root + "/Caf\xC3\xA9s/Caf\xC3\xA9.LQ3",  // a path found on disk before
    };
    for (const auto& name : stored) {
        auto f = findFile(name);
        // An ASSERT, because the next check dereferences f.
        ASSERT_TRUE(f.has_value()) << name;
        EXPECT_EQ(*f, dir / "Caf\xC3\xA9s" / "Caf\xC3\xA9.LQ3");
    }
    // Letter case is ignored but accents are not: a plain e does not match the accented one.
    EXPECT_FALSE(fileExists(root + "/Cafes/Cafe.LQ3"));
    // storedNameOf converts the other way, two bytes back to E9, and leaves the slashes alone.
    EXPECT_EQ(storedNameOf(dir / "Caf\xC3\xA9s" / "Caf\xC3\xA9.LQ3"),
              root + "/Caf\xE9s/Caf\xE9.LQ3");
    // A character without a place in the code page becomes "?", so such a name cannot be turned
    // back into the one on disk.
    EXPECT_EQ(storedNameOf("\xE2\x82\xAC and \xE4\xB8\xAD"),
              "\x80 and ?");  // euro sign; none in the code page
}

}  // namespace
