// Files of the model that link to a shared copy stay links through a save by
// their real writers, and the shared copy holds what was saved.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/settings/MostRecentlyUsed.h"
#include "core/settings/SettingsInfoClass.h"
#include "core/tests/DisplayDbTestSupport.h"
#include "platform/MessageBox.h"

namespace {

using namespace lumi;
using lumi::test::appFolder;
namespace fs = std::filesystem;

// Each test gets its own instance, so `shared_` starts empty and the shared folder is made at the
// first call of `shareByLink`. Later files of the same test land in the same folder, where their
// differing names keep them apart.
class SharedCopies : public lumi::test::DisplayDbTest {
  protected:
    // Moves `file` (which the test just wrote) into the shared folder and
    // leaves a link to it in its place; the shared copy's path.
    fs::path shareByLink(const fs::path& file) {
        if (shared_.empty()) shared_ = test::makeTempDir("shared-copies");
        const fs::path copy = shared_ / file.filename();
        // The move has to come first: `create_symlink` throws when the path is still taken.
        // `fs::rename` works only within one file system, so the temporary folder and the program
        // folder must share one.
        fs::rename(file, copy);
        fs::create_symlink(copy, file);
        return copy;
    }
    static void expectStillLinked(const fs::path& link, const fs::path& copy) {
        // `is_symlink` looks at the link itself and catches a writer that put a plain file in its
        // place; `equivalent` follows it and catches a link that now leads elsewhere.
        EXPECT_TRUE(fs::is_symlink(link)) << link;
        EXPECT_TRUE(fs::equivalent(link, copy)) << link;
    }
    fs::path shared_;
};

TEST_F(SharedCopies, DisplayListStaysShared) {
    DisplayDatabaseClass db;
    db.AddNewDisplay("Lobby");
    ASSERT_TRUE(db.WriteAllDisplaysToDisk());
    const fs::path file = appFolder() / "Displays.dat";
    const fs::path copy = shareByLink(file);
    db.AddNewDisplay("Hall");
    ASSERT_TRUE(db.WriteAllDisplaysToDisk());
    expectStillLinked(file, copy);
    // A fresh object can only know what it reads through the link, so a count of 2 shows that both
    // "Lobby" and "Hall" reached the file.
    DisplayDatabaseClass back;
    ASSERT_TRUE(back.RetrieveAllDisplayInfoFromDisk());
    EXPECT_EQ(back.TotalDisplays(), 2);
}

TEST_F(SharedCopies, SettingsAndRecentListStayShared) {
    SettingsInfoClass s;
    s.GetSettingsFromDisk("LumicueLite.ini");
    ASSERT_TRUE(s.SaveSettingsToDisk("LumicueLite.ini"));
    const fs::path ini = SettingsInfoClass::SettingsFilePath();
    const fs::path iniCopy = shareByLink(ini);
    s.DefaultDelay(7);
    ASSERT_TRUE(s.SaveSettingsToDisk("LumicueLite.ini"));
    expectStillLinked(ini, iniCopy);
    SettingsInfoClass back;
    back.GetSettingsFromDisk("LumicueLite.ini");
    EXPECT_EQ(back.DefaultDelay(), 7);

    MostRecentlyUsed m;
    m.AddFileToMostRecentlyUsedList("C:\\Shows\\A.LQ3");
    const fs::path mru = appFolder() / "LumicueLite.MRU";
    const fs::path mruCopy = shareByLink(mru);
    m.AddFileToMostRecentlyUsedList("C:\\Shows\\B.LQ3");
    expectStillLinked(mru, mruCopy);
    // Read from the shared copy itself: the newest name comes first, each in quotes and ended by
    // CR LF.
    EXPECT_EQ(test::readBytes(mruCopy), "\"C:\\Shows\\B.LQ3\"\r\n\"C:\\Shows\\A.LQ3\"\r\n");
}

TEST_F(SharedCopies, PlayfileStaysShared) {
    const fs::path dir = test::makeTempDir("shared-playfile");
    const fs::path file = dir / "show.LQ3";
    FrameInfoClass p;
    p.CurrentFrame(1);
    p.DelayTime(2000);
    ASSERT_TRUE(p.WritePlayfileToDisk(file.string()));
    const fs::path copy = shareByLink(file);
    p.DelayTime(4500);
    // In place before the second save, so that a box raised by overwriting the file would be
    // recorded and fail the check below.
    ScopedScriptedMessageBoxes boxes;
    ASSERT_TRUE(p.WritePlayfileToDisk(file.string()));
    EXPECT_TRUE(boxes->shown().empty());
    expectStillLinked(file, copy);
    FrameInfoClass back;
    ASSERT_TRUE(back.GetPlayfileFromDisk(file.string())) << back.LastFileError();
    // The delay is read for the frame selected here, the same one it was set for.
    back.CurrentFrame(1);
    EXPECT_EQ(back.DelayTime(), 4500);
}

}  // namespace
