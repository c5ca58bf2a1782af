/*
 * Checks how SettingsInfoClass moves values between its properties and the [LumicueLite] section
 * of an ini file in the program folder. The fixture gives each test folders of its own, and most
 * tests write the file, load it into an object, change properties, save, and then compare the
 * bytes or load a second object. A save merges the object's own changes into the file as it stands
 * at that moment, which is what lets several holders and even several processes share it. Other
 * tests fix how text becomes numbers and flags, how a failed save is reported and which values
 * validate() rejects.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "core/settings/SettingsInfoClass.h"
#include "core/tests/DisplayDbTestSupport.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"

using namespace lumi;
using lumi::test::appFolder;
using lumi::test::readBytes;
using lumi::test::writeBytes;

namespace {

// Adds a documents folder to the display database fixture, because loading settings also creates
// the playfile folder there.
class Settings : public lumi::test::DisplayDbTest {
  protected:
    // The base must run first, since it prepares the surroundings the rest relies on. The variable
    // sends the documents folder to a temporary directory, so a test does not create folders in
    // the real one.
    void SetUp() override {
        DisplayDbTest::SetUp();
        docs_ = lumi::test::makeTempDir("docs");
        setenv("XDG_DOCUMENTS_DIR", docs_.c_str(), 1);
    }
    std::filesystem::path ini() const { return appFolder() / "LumicueLite.ini"; }
    std::string playfileFolder() const { return (docs_ / "Lumicue Sign Playfiles").string(); }
    std::string pictureFolder() const { return (appFolder() / "Vornex Graphics").string(); }

    // The ini a save of the defaults writes.
    std::string defaultIni() const {
        // The test compares whole bytes, so key order, number format and CRLF are all part of the
        // expectation. The two folder paths are inserted because they differ from run to run.
        return "[LumicueLite]\r\nLastGraphicPath=" + pictureFolder() +
               "\r\nDisplayHeight=64\r\nDisplayWidth=128\r\nDelayMinimum=0\r\nDelayMaximum="
               "10000\r\n"
               "DelayStep=500\r\nWizardMode=False\r\nSwitchOperated=False\r\nDisplayID=1\r\n"
               "ScrollPauseDelay=5\r\nTemperatureProbeAdjustment=0\r\nTimeZoneAdjustment=0\r\n"
               "ResetOnGetParameters=True\r\nScrollingTextSpeed=2\r\nUseDaylightSavingsTime="
               "True\r\n"
               "DisplayBrightnessLevel=5\r\nSensorLimitMinimum=3\r\nSensorLimitMaximum=7\r\n"
               "ScheduleDefaultBrightness=5\r\n"
               "ScheduledStartTime1=12:00 AM\r\nScheduledStopTime1=12:00 "
               "AM\r\nScheduledBrightnessLevel1=5\r\n"
               "ScheduledStartTime2=12:00 AM\r\nScheduledStopTime2=12:00 "
               "AM\r\nScheduledBrightnessLevel2=5\r\n"
               "ScheduledStartTime3=12:00 AM\r\nScheduledStopTime3=12:00 "
               "AM\r\nScheduledBrightnessLevel3=5\r\n"
               "ScheduledStartTime4=12:00 AM\r\nScheduledStopTime4=12:00 "
               "AM\r\nScheduledBrightnessLevel4=5\r\n"
               "DoesDisplaySupporColor=False\r\nLastPlayfilePath=" +
               playfileFolder() +
               "\r\nSupportOldFirmware=False\r\nPlayAutoEnable=True\r\nChooseDispGetInfo=False\r\n"
               "ChooseDispTransmit=False\r\nAVIFixedDelay=False\r\nAVIDelay=50\r\nDefaultDelay="
               "3\r\n"
               "BroadcastTRDelay=500\r\nShowImage=True\r\nAVICrop=False\r\nBMPCrop=False\r\n";
    }

    // Replaces the whole file with a single key, so every other setting is absent and takes its
    // default. The result comes from a new object and owes nothing to an earlier load.
    SettingsInfoClass loadWith(const std::string& key, const std::string& value) {
        writeBytes(ini(), "[LumicueLite]\r\n" + key + "=" + value + "\r\n");
        SettingsInfoClass s;
        s.GetSettingsFromDisk();
        return s;
    }

    std::filesystem::path docs_;
};

}  // namespace

TEST_F(Settings, NoFileGivesDefaultsAndWritesNothing) {
    SettingsInfoClass s;
    s.GetSettingsFromDisk("LumicueLite.ini");
    // Loading has one side effect on disk, the playfile folder checked below; the ini file itself
    // first appears with a save.
    EXPECT_FALSE(std::filesystem::exists(ini()));
    EXPECT_TRUE(std::filesystem::is_directory(playfileFolder()));
    EXPECT_EQ(s.LastPlayfilePath(), playfileFolder());
    EXPECT_EQ(s.LastGraphicFilePath(), pictureFolder());
    EXPECT_EQ(s.DisplayHeight(), 64);
    EXPECT_EQ(s.DisplayWidth(), 128);
    EXPECT_EQ(s.DelayMaximum(), 10000);
    EXPECT_EQ(s.DelayStep(), 500);
    EXPECT_TRUE(s.ResetOnGetParameters());
    EXPECT_TRUE(s.PlayAutoEnable());
    EXPECT_TRUE(s.ShowImages());
    EXPECT_FALSE(s.AVIFixedDelay());
    EXPECT_EQ(s.AVIDelay(), 50);
    EXPECT_EQ(s.DefaultDelay(), 3);
    EXPECT_EQ(s.BroadcastTRDelay(), 500);
    EXPECT_EQ(s.DisplayID(), "1");
    // Chooses which of the four schedule entries the BrightnessSchedule properties refer to, so it
    // has to come before them.
    s.ScheduleNumber(3);
    EXPECT_EQ(s.BrightnessScheduleStartTime(), "12:00 AM");
    EXPECT_EQ(s.BrightnessScheduleBrightnessLevel(), 5);
}

TEST_F(Settings, SaveWritesTheFortyFourKeysInOrder) {
    SettingsInfoClass s;
    s.GetSettingsFromDisk();
    ASSERT_TRUE(s.SaveSettingsToDisk());
    std::string bytes = readBytes(ini());
    EXPECT_EQ(bytes, defaultIni());
    size_t keys = 0;
    // Each key line holds one equals sign, so counting them counts keys, provided the temporary
    // folder names contain none.
    for (char c : bytes) keys += c == '=';
    EXPECT_EQ(keys, 44u);
}

TEST_F(Settings, RoundTripsAndKeepsOtherSectionsAndKeys) {
    // The comment, the foreign section and the unknown key must outlive the save. DelayStep stands
    // ahead of its usual place to show that a key is updated where it is found.
    writeBytes(ini(),
               "; mine\r\n[Other]\r\nA=1\r\n[LumicueLite]\r\nCustomKey=kept\r\nDelayStep=250\r\n");
    SettingsInfoClass s;
    s.GetSettingsFromDisk();
    EXPECT_EQ(s.DelayStep(), 250);
    s.DelayStep(0.5);
    s.TimeZoneAdjust(-3);
    s.AVICrop(true);
    s.ScheduleNumber(2);
    s.BrightnessScheduleStopTime("6:00 PM");
    ASSERT_TRUE(s.SaveSettingsToDisk());
    std::string bytes = readBytes(ini());
    // rfind with position 0 can only match at the very start, so this checks that the file begins
    // with exactly these lines. The keys that were absent follow after them.
    EXPECT_EQ(
        bytes.rfind(
            "; mine\r\n[Other]\r\nA=1\r\n[LumicueLite]\r\nCustomKey=kept\r\nDelayStep=0.5\r\n", 0),
        0u);
    EXPECT_NE(bytes.find("TimeZoneAdjustment=-3\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("ScheduledStopTime2=6:00 PM\r\n"), std::string::npos);

    SettingsInfoClass again;
    again.GetSettingsFromDisk();
    EXPECT_EQ(again.DelayStep(), 0.5);
    EXPECT_EQ(again.TimeZoneAdjust(), -3);
    EXPECT_TRUE(again.AVICrop());
    again.ScheduleNumber(2);
    EXPECT_EQ(again.BrightnessScheduleStopTime(), "6:00 PM");
    // Loading and saving with no change in between must reproduce the file byte for byte.
    ASSERT_TRUE(again.SaveSettingsToDisk());
    EXPECT_EQ(readBytes(ini()), bytes);
}

// One row of the conversion table. The name becomes part of the test's name, so it has to be
// unique and made of letters and digits.
struct SettingCase {
    const char* name;
    const char* key;
    const char* value;
    double expected;  // what the property reads after a load on a new object
};

// GoogleTest finds this by argument type and prints the row's name on a failure; without it the
// struct would appear as raw bytes.
void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture's folders and loadWith to GetParam, which TEST_P needs.
class SettingsValues : public Settings, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SettingsValues, ConvertByTheKeysRule) {
    const SettingCase& c = GetParam();
    SettingsInfoClass s = loadWith(c.key, c.value);
    std::string key = c.key;
    // Picks the property that belongs to the key. A key missing from this chain yields -999, which
    // no row expects, so a new row without its branch fails instead of passing unnoticed.
    double got = key == "DelayMaximum"     ? s.DelayMaximum()
                 : key == "DelayStep"      ? s.DelayStep()
                 : key == "DelayMinimum"   ? s.DelayMinimum()
                 : key == "DisplayHeight"  ? s.DisplayHeight()
                 : key == "DisplayWidth"   ? s.DisplayWidth()
                 : key == "AVIDelay"       ? s.AVIDelay()
                 : key == "PlayAutoEnable" ? (s.PlayAutoEnable() ? 1 : 0)
                                           : -999;
    EXPECT_EQ(got, c.expected);
}

// The rules differ from key to key. DelayMaximum turns 0 or plain text into its default of 10000,
// while an empty DelayMinimum is simply 0. Heights round halves to the even number, so 2.5 gives 2
// and 3.5 gives 4, and they take the leading 12 of "12abc", which AVIDelay reads as 0. A width of
// 40000 does not fit 16 signed bits and becomes 0. PlayAutoEnable defaults to true when its key is
// missing, yet reads false when the key is there but empty.
INSTANTIATE_TEST_SUITE_P(
    Rules, SettingsValues,
    ::testing::Values(SettingCase{"DelayMaximumZero", "DelayMaximum", "0", 10000},
                      SettingCase{"DelayMaximumText", "DelayMaximum", "abc", 10000},
                      SettingCase{"DelayStepEmpty", "DelayStep", "", 500},
                      SettingCase{"DelayStepComma", "DelayStep", "0,25", 0.25},
                      SettingCase{"DelayMinimumEmpty", "DelayMinimum", "", 0},
                      SettingCase{"HeightHalfToEven2", "DisplayHeight", "2.5", 2},
                      SettingCase{"HeightHalfToEven4", "DisplayHeight", "3.5", 4},
                      SettingCase{"HeightLeadingNumber", "DisplayHeight", "12abc", 12},
                      SettingCase{"HeightHex", "DisplayHeight", "&H10", 16},
                      SettingCase{"WidthOutOfRange", "DisplayWidth", "40000", 0},
                      SettingCase{"AVIDelayTrailingText", "AVIDelay", "12abc", 0},
                      SettingCase{"AVIDelayEmpty", "AVIDelay", "", 0},
                      SettingCase{"AVIDelayBlanks", "AVIDelay", " 75 ", 75},
                      SettingCase{"PlayAutoLower", "PlayAutoEnable", "true", 1},
                      SettingCase{"PlayAutoUpper", "PlayAutoEnable", "TRUE", 1},
                      SettingCase{"PlayAutoMinusOne", "PlayAutoEnable", "-1", 1},
                      SettingCase{"PlayAutoOne", "PlayAutoEnable", "1", 1},
                      SettingCase{"PlayAutoZero", "PlayAutoEnable", "0", 0},
                      SettingCase{"PlayAutoYes", "PlayAutoEnable", "yes", 0},
                      SettingCase{"PlayAutoEmpty", "PlayAutoEnable", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Settings, LongValuesAreCut) {
    // Of 300 characters the first 254 are kept; the rest is dropped without an error.
    SettingsInfoClass s = loadWith("DisplayID", std::string(300, 'x'));
    EXPECT_EQ(s.DisplayID(), std::string(254, 'x'));
}

TEST_F(Settings, FloppyPlayfilePath) {
    // Only a lower case "a:" is replaced by "c:", whether it comes from the file or from the
    // setter. The upper case path at the end passes through unchanged.
    SettingsInfoClass s = loadWith("LastPlayfilePath", "a:\\shows");
    EXPECT_EQ(s.LastPlayfilePath(), "c:");
    EXPECT_EQ(s.LastPlayfilePath(), "c:");
    s.LastPlayfilePath("a:\\other");
    EXPECT_EQ(s.LastPlayfilePath(), "c:");
    s.LastPlayfilePath("A:\\other");
    EXPECT_EQ(s.LastPlayfilePath(), "A:\\other");
}

TEST_F(Settings, ScheduleNumberOutOfRangeFails) {
    SettingsInfoClass s;
    s.GetSettingsFromDisk();
    for (int16_t bad : {int16_t{0}, int16_t{5}}) {
        // The setter takes any number without complaint. The error comes when a schedule property
        // is read or written, so a caller must be ready for it there.
        s.ScheduleNumber(bad);
        EXPECT_THROW(s.BrightnessScheduleStartTime(), VbError);
        EXPECT_THROW(s.BrightnessScheduleBrightnessLevel(3), VbError);
    }
    writeBytes(ini(), "[LumicueLite]\r\nScheduledStartTime3=7:15 AM\r\n");
    s.GetSettingsFromDisk();
    // A valid number makes the same object usable again after the failures above.
    s.ScheduleNumber(3);
    EXPECT_EQ(s.BrightnessScheduleStartTime(), "7:15 AM");
}

TEST_F(Settings, ShowFullPathIsNotStored) {
    SettingsInfoClass s;
    s.ShowFullPath(true);
    // The save succeeds, but the flag lives only in this object, so a new one starts with false.
    ASSERT_TRUE(s.SaveSettingsToDisk());
    SettingsInfoClass t;
    t.GetSettingsFromDisk();
    EXPECT_FALSE(t.ShowFullPath());
}

TEST_F(Settings, FileNameArgumentDoesNotMoveTheFile) {
    writeBytes(ini(), "[LumicueLite]\r\nDefaultDelay=9\r\n");
    SettingsInfoClass s;
    // The name is not used to find the file: the 9 comes from LumicueLite.ini, although no
    // Elsewhere.ini exists.
    s.GetSettingsFromDisk("Elsewhere.ini");
    EXPECT_EQ(s.DefaultDelay(), 9);
}

TEST_F(Settings, AppPathWithoutTrailingSeparator) {
    auto dir = lumi::test::makeTempDir("apppath");
    // The path ends without a separator, so the loader must add one. Plain joining would look for
    // a file beside the folder, and DefaultDelay would stay at 3 instead of 7.
    SetRegValue("Lumicue3", "Settings", "AppPath", dir.string());
    writeBytes(dir / "LumicueLite.ini", "[LumicueLite]\r\nDefaultDelay=7\r\n");
    SettingsInfoClass s;
    s.GetSettingsFromDisk();
    EXPECT_EQ(s.DefaultDelay(), 7);
}

// The editor, the schedulers and the plug-ins each hold a settings object: a
// save writes what this object changed over the file as it is then.
TEST_F(Settings, SaveKeepsWhatAnotherHolderChanged) {
    SettingsInfoClass editor;
    editor.GetSettingsFromDisk();
    ASSERT_TRUE(editor.SaveSettingsToDisk());
    // Loaded after the editor's first save, so both objects begin with the same values and later
    // differences come from the edits below.
    SettingsInfoClass plugin;
    plugin.GetSettingsFromDisk();

    plugin.DefaultDelay(9);
    ASSERT_TRUE(plugin.SaveSettingsToDisk());
    // Another program (or the user) edits the file by hand meanwhile.
    std::string text = readBytes(ini());
    // 18 is the length of the text being replaced, so the line keeps its size and its line break.
    text.replace(text.find("ScrollPauseDelay=5"), 18, "ScrollPauseDelay=8");
    writeBytes(ini(), text);

    // The editor still holds the old 3 and 5 for the two values changed meanwhile. If its save
    // wrote everything it holds, the 9 and the 8 would be lost.
    editor.DelayStep(250);
    ASSERT_TRUE(editor.SaveSettingsToDisk());
    SettingsInfoClass back;
    back.GetSettingsFromDisk();
    EXPECT_EQ(back.DefaultDelay(), 9);
    EXPECT_EQ(back.ScrollPauseDelay(), 8);
    EXPECT_EQ(back.DelayStep(), 250);

    // A key this object changed again is written again; one the file lost is
    // written back whatever this object did.
    editor.DefaultDelay(4);
    text = readBytes(ini());
    // 15 characters cover the key, its value and the CRLF, so the whole line goes and no blank one
    // stays behind.
    text.erase(text.find("AVICrop=False\r\n"), 15);
    writeBytes(ini(), text);
    ASSERT_TRUE(editor.SaveSettingsToDisk());
    back.GetSettingsFromDisk();
    EXPECT_EQ(back.DefaultDelay(), 4);
    EXPECT_NE(readBytes(ini()).find("AVICrop=False\r\n"), std::string::npos);
    EXPECT_EQ(back.ScrollPauseDelay(), 8);
}

// Two programs share one settings file, each through a link in its own
// folder, and save at the same time: the editor its settings, another program
// a key of its own. Each finds the value it saved last still there before it
// saves the next.
TEST_F(Settings, ProgramsSavingThroughLinksOfTheirOwnLoseNoValue) {
    const std::filesystem::path shared = lumi::test::makeTempDir("shared-settings");
    const std::filesystem::path other = lumi::test::makeTempDir("other-program");
    writeBytes(shared / "LumicueLite.ini", "[Other]\r\nCount=0\r\n");
    // create_symlink fails on a path that exists, while removing a missing file is no error, so
    // this is correct either way.
    std::filesystem::remove(ini());
    std::filesystem::create_symlink(shared / "LumicueLite.ini", ini());
    const std::filesystem::path otherLink = other / "settings.ini";
    std::filesystem::create_symlink(shared / "LumicueLite.ini", otherLink);

    constexpr int kSaves = 150;
    // The pipe is a starting gate. Both children block in read until the last write end is closed,
    // which happens once the parent has started both, so their saves overlap as much as possible.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    // Runs `save(i)` for i = 1..kSaves in a process of its own; its exit code
    // counts the saves that found the previous value gone.
    auto start = [&](const std::function<std::string()>& read,
                     const std::function<bool(int)>& save) {
        // The child leaves through _exit and does not return from here, so it runs neither the
        // rest of the test nor the fixture's clean-up. A failed fork returns -1 to the parent and
        // is caught by the ASSERT_GT below.
        const pid_t pid = ::fork();
        if (pid != 0) return pid;
        ::close(gate[1]);
        char c;
        // Nothing is ever written to the pipe; read returns 0 at end of file. That needs the
        // child's own copy of the write end closed first, or it would wait for itself.
        while (::read(gate[0], &c, 1) > 0) {
        }
        int lost = 0;
        for (int i = 1; i <= kSaves; ++i) {
            // The first round has no earlier value to look for. Later, for example at i = 7, the
            // file must still say 6, or the other process has written an older state over it.
            if (i > 1 && read() != std::to_string(i - 1)) ++lost;
            // 255 is kept for a failed save. The count of losses is capped at 254 so that it
            // cannot be mistaken for one, nor wrap to 0 in the eight bits of an exit code.
            if (!save(i)) ::_exit(255);
        }
        ::_exit(std::min(lost, 254));
    };
    const pid_t editor =
        start([&] { return GetPrivateProfileString("LumicueLite", "DefaultDelay", "", ini()); },
              [](int i) {
                  // A new object for each save loads the file as it is now, as a separately
                  // started program would.
                  SettingsInfoClass s;
                  s.GetSettingsFromDisk();
                  s.DefaultDelay(static_cast<int16_t>(i));
                  return s.SaveSettingsToDisk();
              });
    const pid_t program =
        start([&] { return GetPrivateProfileString("Other", "Count", "", otherLink); },
              [&](int i) {
                  // Goes straight to the ini function through the second link. The two paths
                  // differ while the file is the same, so protection tied to the path as given
                  // would not keep these writers apart.
                  return WritePrivateProfileString("Other", "Count", std::to_string(i), otherLink);
              });
    ::close(gate[0]);
    ::close(gate[1]);
    for (const auto& [pid, who] : {std::pair{editor, "editor"}, std::pair{program, "program"}}) {
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << who;
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << who << " found its last value gone (255: a save failed)";
    }
    // A save that put a new file at the link's own path would cut that program off from the shared
    // file, so both links must still be links.
    EXPECT_TRUE(std::filesystem::is_symlink(ini()));
    EXPECT_TRUE(std::filesystem::is_symlink(otherLink));
    EXPECT_EQ(GetPrivateProfileString("LumicueLite", "DefaultDelay", "", ini()),
              std::to_string(kSaves));
    EXPECT_EQ(GetPrivateProfileString("Other", "Count", "", ini()), std::to_string(kSaves));
}

TEST_F(Settings, UnwritableFileIsReportedAndKept) {
    // A directory with something in it at the ini path can be neither opened as a file nor
    // replaced by one. The load copes with that, and the save has to return false.
    std::filesystem::create_directories(ini() / "blocker");
    SettingsInfoClass s;
    s.GetSettingsFromDisk();
    EXPECT_FALSE(s.SaveSettingsToDisk());
}

// A save where the user saved that fails tells why, in a box, once per
// reason; a later save that succeeds clears the reason.
TEST_F(Settings, AFailedSaveWhereTheUserSavedSaysWhyOnce) {
    // Takes the place of real message boxes for this test and records each one, so their number
    // and text can be checked.
    ScopedScriptedMessageBoxes boxes;
    std::filesystem::create_directories(ini() / "blocker");
    SettingsInfoClass s;
    s.GetSettingsFromDisk();
    EXPECT_FALSE(s.SaveSettingsAndTell());
    ASSERT_FALSE(s.LastSaveError().empty());
    // The reason must name the file, so that the user can tell which path could not be written.
    EXPECT_NE(s.LastSaveError().find(ini().string()), std::string::npos) << s.LastSaveError();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_NE(boxes->shown()[0].prompt.find(s.LastSaveError()), std::string::npos)
        << boxes->shown()[0].prompt;
    // Fails for the same reason, which the object remembers, so the user is not shown a second
    // box.
    EXPECT_FALSE(s.SaveSettingsAndTell());
    EXPECT_EQ(boxes->shown().size(), 1u) << "the same reason was told twice";
    // remove_all is needed because the directory has an entry in it. With the path free, the next
    // save succeeds and clears the remembered reason without a box.
    std::filesystem::remove_all(ini());
    EXPECT_TRUE(s.SaveSettingsAndTell());
    EXPECT_TRUE(s.LastSaveError().empty());
    EXPECT_EQ(boxes->shown().size(), 1u);
}

TEST(SettingsDebugId, NumbersInstances) {
    // Members of one declaration are constructed from left to right, so `a` takes its number first
    // and `b` the next one.
    SettingsInfoClass a, b;
    EXPECT_EQ(b.ClassDebugID(), a.ClassDebugID() + 1);
}

namespace lumi {
namespace {

TEST(SettingsInfoClassRanges, DefaultsAndLoadedDefaultsAreValidAValueOutOfRangeIsNamed) {
    SettingsInfoClass s;
    EXPECT_TRUE(s.validate());
    s.GetSettingsFromDisk("LumicueLite.ini");
    EXPECT_TRUE(s.validate());
    std::string why;
    // The setter stores the value as given; the range is judged only when validate() is called,
    // and the optional string then names the property.
    s.AVIDelay(-1);
    EXPECT_FALSE(s.validate(&why));
    EXPECT_EQ(why, "AVIDelay out of range");
    // Put back in range so that the next failure can only come from the delay limits.
    s.AVIDelay(50);
    // 20000 is above the default DelayMaximum of 10000, so the check compares the two values with
    // each other.
    s.DelayMinimum(20000);
    EXPECT_FALSE(s.validate(&why));
    EXPECT_EQ(why, "DelayMinimum above DelayMaximum");
}

}  // namespace
}  // namespace lumi
