/*
 * Checks the policy without the window or the plug-in host: how stored text is read, what saving
 * writes, where the published file goes and what the policy does to a playfile. Tests work on the
 * real registry store, so the fixture clears the restriction key and points the database setting
 * at a new temporary folder before each one. The playfile tests build their frames in memory,
 * apply a policy and compare the resulting values.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/playfile/FrameInfoClass.h"
#include "platform/AtomicFile.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "plugins/nyxFeatureRestrPLG/RestrictionPolicy.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

// Writes raw text past RestrictionPolicy, so tests can store values the window would never
// produce.
void store(const char* name, const std::string& value) {
    SetRegValue("LumicueLite", "Restriction", name, value);
}

class RestrictionPolicyTest : public testing::Test {
  protected:
    // Deleting the key makes every value absent, not just empty, at the start of a test. The
    // "Remote" folder is deliberately not created here; tests that expect a published file make it
    // themselves.
    void SetUp() override {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE,
                                                  "Software\\Vornex\\LumicueLite\\Restriction");
        folder = test::makeTempDir("restrict");
        // The database file need not exist, since only its folder is used to place
        // "Restrictions.txt".
        SetRegValue("LumicueLite", "Database", "AdminLocation", (folder / "admin.mdb").string());
    }
    fs::path folder;
};

// The first half covers absent values, the second text that has to be normalised.
TEST_F(RestrictionPolicyTest, StoredValuesReadAsTheWindowShowsThem) {
    RestrictionPolicy empty = RestrictionPolicy::LoadData();
    EXPECT_EQ(empty.blinking + empty.inverse + empty.scrolling + empty.fixedDelay + empty.avi, 0);
    EXPECT_EQ(empty.fixedDelayText, "0");
    EXPECT_EQ(empty.comMsgPercent, "0");
    EXPECT_EQ(empty.playsPerDay, "0");
    EXPECT_EQ(empty.storeNum, "");

    store("Fixed Delay", "2.50");
    store("Community Msg Percent", "abc");
    // Only the leading number counts and the blank before it is skipped, which gives "12".
    store("Plays Per Day", " 12 per day");
    // The store number is not treated as a number, so its leading zeros and its letter survive.
    store("Store Num", "0042x");
    store("Blinking", "1");
    // A fraction is rounded before it is taken as a state: 0.6 becomes 1, a ticked box.
    store("Inverse", "0.6");
    store("Scrolling", "2");
    // A number outside 0 to 2 reads as clear, so 7 gives 0.
    store("AVI", "7");
    const RestrictionPolicy p = RestrictionPolicy::LoadData();
    EXPECT_EQ(p.fixedDelayText, "2.5");
    EXPECT_EQ(p.comMsgPercent, "0");
    EXPECT_EQ(p.playsPerDay, "12");
    EXPECT_EQ(p.storeNum, "0042x");
    EXPECT_EQ(p.blinking, 1);
    EXPECT_EQ(p.inverse, 1);
    EXPECT_EQ(p.scrolling, 2);
    EXPECT_EQ(p.avi, 0);
}

TEST_F(RestrictionPolicyTest, SavingStoresTheValuesAndPublishesTheFile) {
    fs::create_directories(folder / "Remote");
    RestrictionPolicy p;
    p.inverse = 1;
    p.fixedDelayText = "2.5";
    // Saving does not normalise: "ab" goes unchanged into both the registry and the file, and
    // would turn into "0" only when loaded.
    p.comMsgPercent = "ab";
    p.storeNum = "17";
    ASSERT_TRUE(p.SaveData());
    EXPECT_EQ(GetRegValue("LumicueLite", "Restriction", "Inverse", ""), "1");
    EXPECT_EQ(GetRegValue("LumicueLite", "Restriction", "Blinking", ""), "0");
    EXPECT_EQ(GetRegValue("LumicueLite", "Restriction", "Community Msg Percent", ""), "ab");
    // The first four entries say what is allowed, so they are the reverse of the stored switches:
    // inverse = 1 is published as FALSE and blinking = 0 as TRUE. "Is Delay Fixed" is not
    // reversed, so 0 gives FALSE.
    EXPECT_EQ(loadFile(folder / "Remote" / "Restrictions.txt").value_or(""),
              "Blinking Text=TRUE\r\n\r\n"
              "Inverse Text=FALSE\r\n\r\n"
              "Scrolling Text=TRUE\r\n\r\n"
              "Play AVI=TRUE\r\n\r\n"
              "Is Delay Fixed=FALSE\r\n\r\n"
              "Fixed Delay=2.5\r\n\r\n"
              "Community Message Percent=ab\r\n\r\n"
              "Plays Per Day=0\r\n\r\n"
              "Store #=17\r\n\r\n");
}

// The registry is written first, so the values remain although the call returns false. Saving does
// not create the missing folder.
TEST_F(RestrictionPolicyTest, WithoutTheRemoteFolderTheValuesAreStoredButNoFile) {
    RestrictionPolicy p;
    p.scrolling = 1;
    std::string error;
    EXPECT_FALSE(p.SaveData(&error));
    EXPECT_NE(error.find("Remote"), std::string::npos);
    EXPECT_EQ(GetRegValue("LumicueLite", "Restriction", "Scrolling", ""), "1");
    EXPECT_FALSE(fs::exists(folder / "Remote"));
}

// The store's file replaced by a folder: the registry refuses every write.
TEST_F(RestrictionPolicyTest, ARefusedRegistryWriteIsReported) {
    fs::create_directories(folder / "Remote");
    // Makes sure the store's file exists to be copied aside, and gives the old value that must
    // survive the refused write.
    store("Blinking", "0");
    const fs::path file = RegistryStore::instance().folder() / "HKLM.reg";
    const fs::path kept = folder / "HKLM.reg.kept";
    fs::copy_file(file, kept);
    fs::remove(file);
    // The inner folder keeps the blocking one from being empty, so it cannot simply be removed or
    // replaced as an empty folder could.
    fs::create_directories(file / "in the way");
    RestrictionPolicy p;
    p.blinking = 1;
    std::string error;
    const bool saved = p.SaveData(&error);
    // The real file is put back before the checks, because the last one reads the registry again.
    fs::remove_all(file);
    fs::copy_file(kept, file);
    EXPECT_FALSE(saved);
    // rfind with position 0 matches only at the start, so this tests for a prefix. The file must
    // not be published either when the values were refused.
    EXPECT_EQ(error.rfind("The restrictions could not be stored in the registry", 0), 0u) << error;
    EXPECT_FALSE(fs::exists(folder / "Remote" / "Restrictions.txt"));
    EXPECT_EQ(GetRegValue("LumicueLite", "Restriction", "Blinking", ""), "0");
}

TEST_F(RestrictionPolicyTest, TheFileLiesBesideTheDatabaseOrInTheProgramFolder) {
    EXPECT_EQ(RestrictionPolicy::restrictionsFile(),
              (folder / "Remote" / "Restrictions.txt").string());
    SetRegValue("LumicueLite", "Database", "AdminLocation", "C:\\Shows\\Db\\admin.mdb");
    // The folder part stays as it was stored and the rest is added with forward slashes, hence the
    // mixed separators.
    EXPECT_EQ(RestrictionPolicy::restrictionsFile(), "C:\\Shows\\Db/Remote/Restrictions.txt");
    // A server address has no folder, so it falls back to the program folder exactly as an empty
    // setting does.
    SetRegValue("LumicueLite", "Database", "AdminLocation", "postgresql://sched@db.local/lumi");
    const std::string onServer = RestrictionPolicy::restrictionsFile();
    SetRegValue("LumicueLite", "Database", "AdminLocation", "");
    EXPECT_EQ(RestrictionPolicy::restrictionsFile(), onServer);
    EXPECT_EQ(onServer, GetAppPath() + "Remote/Restrictions.txt");
}

// Frames: 1 movie, 2 text (line 2 scrolls, line 1 blinks and is inverse),
// 3 command file, 4 blank, 5 picture.
std::unique_ptr<FrameInfoClass> fixture() {
    // The setters act on the current frame and line, so each selection must come before the values
    // meant for it. Every delay is different, which shows at once which frame a policy changed.
    // Frame 4 is never given a type and so stays blank.
    auto pf = std::make_unique<FrameInfoClass>();
    pf->TotalFrames(5);
    pf->CurrentFrame(1);
    pf->FrameType(1);
    pf->PictureFileType(1);
    pf->PicturefileName("clip.avi");
    // Starts at 1 so that a policy without the AVI restriction visibly sets it back to 0.
    pf->AVIFrames(1);
    pf->DelayTime(7000);
    pf->CurrentFrame(2);
    pf->FrameType(2);
    pf->DelayTime(4000);
    pf->TotalLinesAllowed(2);
    pf->CurrentLineNumber(1);
    pf->CurrentLineText("hello");
    pf->Blinking(true);
    pf->Inverse(true);
    pf->CurrentLineNumber(2);
    pf->CurrentLineText("world");
    pf->Scrolling(true);
    pf->CurrentFrame(3);
    pf->FrameType(4);
    pf->commandfile("x.cmd");
    pf->DelayTime(5000);
    pf->CurrentFrame(5);
    pf->FrameType(1);
    pf->PictureFileType(0);
    pf->PicturefileName("p.bmp");
    pf->DelayTime(6000);
    return pf;
}

// The values a policy can change, in the order the case table lists them. Delays are in
// milliseconds.
struct Outcome {
    int16_t aviFrames;
    double movieDelay, textDelay, commandDelay, pictureDelay;
    bool blink, inverse, scroll;
};

// Moves the playfile's current frame and line as it reads, and leaves frame 5 selected.
Outcome outcome(FrameInfoClass& pf) {
    Outcome o{};
    pf.CurrentFrame(1);
    o.aviFrames = pf.AVIFrames();
    o.movieDelay = pf.DelayTime();
    pf.CurrentFrame(2);
    o.textDelay = pf.DelayTime();
    pf.CurrentLineNumber(1);
    o.blink = pf.Blinking();
    o.inverse = pf.Inverse();
    pf.CurrentLineNumber(2);
    o.scroll = pf.Scrolling();
    pf.CurrentFrame(3);
    o.commandDelay = pf.DelayTime();
    pf.CurrentFrame(5);
    o.pictureDelay = pf.DelayTime();
    return o;
}

TEST_F(RestrictionPolicyTest, PolicyOutcomesOverOnePlayfile) {
    struct Case {
        const char* name;
        RestrictionPolicy policy;
        int defaultDelay;
        Outcome expected;
    };
    auto policy = [](int avi, int fixed, const char* delay, int blink, int inverse, int scroll) {
        RestrictionPolicy p;
        p.avi = avi;
        p.fixedDelay = fixed;
        p.fixedDelayText = delay;
        p.blinking = blink;
        p.inverse = inverse;
        p.scrolling = scroll;
        return p;
    };
    // Policies give seconds and frames hold milliseconds, so a default of 3 gives 3000 and a fixed
    // 2.5 gives 2500. The fixed delay wins over the movie's default delay and reaches all four
    // non-blank frames. With an empty text it counts as 0, so every delay becomes 0. The last case
    // shows that a greyed switch restricts nothing, even with "9" as its delay.
    const Case cases[] = {
        {"nothing configured",
         RestrictionPolicy{},
         3,
         {0, 7000, 4000, 5000, 6000, true, true, true}},
        {"AVI, default 3",
         policy(1, 0, "0", 0, 0, 0),
         3,
         {1, 3000, 4000, 5000, 6000, true, true, true}},
        {"AVI, default 40",
         policy(1, 0, "0", 0, 0, 0),
         40,
         {1, 40000, 4000, 5000, 6000, true, true, true}},
        {"AVI and fixed 2.5",
         policy(1, 1, "2.5", 0, 0, 0),
         3,
         {1, 2500, 2500, 2500, 2500, true, true, true}},
        {"fixed, no number", policy(0, 1, "", 0, 0, 0), 3, {0, 0, 0, 0, 0, true, true, true}},
        {"scrolling only",
         policy(0, 0, "0", 0, 0, 1),
         3,
         {0, 7000, 4000, 5000, 6000, true, true, false}},
        {"all lines",
         policy(0, 0, "0", 1, 1, 1),
         3,
         {0, 7000, 4000, 5000, 6000, false, false, false}},
        {"switch of 2",
         policy(2, 2, "9", 2, 2, 2),
         3,
         {0, 7000, 4000, 5000, 6000, true, true, true}},
    };
    for (const Case& c : cases) {
        // ApplyRestrictions edits in place, so each case needs its own new playfile.
        auto pf = fixture();
        ApplyRestrictions(*pf, c.policy, c.defaultDelay);
        const Outcome o = outcome(*pf);
        EXPECT_EQ(o.aviFrames, c.expected.aviFrames) << c.name;
        EXPECT_EQ(o.movieDelay, c.expected.movieDelay) << c.name;
        EXPECT_EQ(o.textDelay, c.expected.textDelay) << c.name;
        EXPECT_EQ(o.commandDelay, c.expected.commandDelay) << c.name;
        EXPECT_EQ(o.pictureDelay, c.expected.pictureDelay) << c.name;
        EXPECT_EQ(o.blink, c.expected.blink) << c.name;
        EXPECT_EQ(o.inverse, c.expected.inverse) << c.name;
        EXPECT_EQ(o.scroll, c.expected.scroll) << c.name;
    }
}

// No frame gets a type, so both are blank. With every switch on, a fixed delay of 9 would give
// 9000 if blank frames were not skipped; the delay must still be 1234.
TEST_F(RestrictionPolicyTest, BlankFramesOnlyAreLeftAlone) {
    FrameInfoClass pf;
    pf.TotalFrames(2);
    pf.CurrentFrame(1);
    pf.DelayTime(1234);
    pf.PlayFileHasChanged(false);
    ApplyRestrictions(
        pf,
        [] {
            RestrictionPolicy p;
            p.avi = p.fixedDelay = p.blinking = p.inverse = p.scrolling = 1;
            p.fixedDelayText = "9";
            return p;
        }(),
        3);
    pf.CurrentFrame(1);
    EXPECT_EQ(pf.DelayTime(), 1234);
}

}  // namespace
