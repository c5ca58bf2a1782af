// The pure parts: settings record, clock fields, play-order lines, the
// schedule, counters and the file store.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <random>
#include <utility>

#include "platform/Clock.h"
#include "player/FileStore.h"
#include "player/LinkBuffer.h"
#include "player/PlayerLog.h"
#include "player/Receiver.h"
#include "player/Schedule.h"
#include "player/Settings.h"
#include "player/Variables.h"
#include "player/draw/LeBytes.h"
#include "player/draw/PlaySequence.h"
#include "player/draw/PlayerClock.h"
#include "tests/support/Eventually.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/protocol/ByteRoutines.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi::player {
namespace {

// ---------------------------------------------------------------- settings

class SettingsFiles : public ::testing::Test {
  protected:
    void SetUp() override { folder = lumi::test::makeTempDir("settings"); }
    PlayerSettings fresh() { return PlayerSettings(folder, log); }
    // Writes the settings files through the normal save path. The optional change is made to the
    // working settings before the record is built, so it ends up in both files. The assertion
    // needs a void function and ends this helper, not the calling test.
    void saveDefaults(const std::function<void(PlayerSettings&)>& change = {}) {
        PlayerSettings s = fresh();
        s.SetDefaultSettings();
        if (change) change(s);
        s.BuildSettingsRecord();
        ASSERT_TRUE(s.SaveSettingsNow());
    }
    // Follows the order of a start: the record holds the defaults before the files are read, so a
    // load that finds nothing usable still leaves a complete record. ApplySettingsRecord() then
    // carries the record over to `work`, which many tests look at.
    PlayerSettings load() {
        PlayerSettings s = fresh();
        s.SetDefaultSettings();
        s.BuildSettingsRecord();
        s.load_psettings();
        s.ApplySettingsRecord();
        return s;
    }
    std::filesystem::path folder;
    PlayerLog log;
};

TEST_F(SettingsFiles, DefaultsRecord) {
    PlayerSettings s = fresh();
    s.SetDefaultSettings();
    s.BuildSettingsRecord();
    // Single bytes are compared directly. Values that are wider than a byte go through getU16() or
    // getU32(), because an element of `rec` shows one byte of them.
    EXPECT_EQ(s.rec[so::signtype], 164);
    EXPECT_EQ(s.rec[so::mod_type], 34);
    EXPECT_EQ(s.rec[so::DIP_SW5], 0xD0);
    EXPECT_EQ(s.rec[so::DIP_SW1], 0xE4);
    EXPECT_EQ(getU16(&s.rec[so::NetworkPort]), 3001);
    EXPECT_EQ(getU16(&s.rec[so::VideoChip]), 5030);
    EXPECT_EQ(getU32(&s.rec[so::blinkrate]), 750u);
    EXPECT_EQ(getU32(&s.rec[so::pause_rate]), 5000u);
    EXPECT_EQ(s.width(), 128);
    EXPECT_EQ(s.height(), 32);
    EXPECT_EQ(s.rec[345], 16);
    EXPECT_EQ(s.rec[346], 23);
    EXPECT_EQ(getU32(&s.rec[401]), 9600u);
    // The first two bytes of the record hold the checksum of the rest as BuildSettingsRecord()
    // left it; a load later relies on it to detect damage.
    EXPECT_EQ(getU16(&s.rec[0]), s.SettingsChecksum());
}

TEST_F(SettingsFiles, MissingFileKeepsDefaultsAndSkipsSettingsText) {
    // NodeID would change DIP_SW3, as the table of keys further down shows. The value stays 1
    // here, which proves that the text file is not consulted when there is no settings file.
    std::ofstream(folder / "Settings.txt") << "NodeID=9\r\n";
    PlayerSettings s = fresh();
    s.SetDefaultSettings();
    s.BuildSettingsRecord();
    EXPECT_EQ(s.load_psettings(), -1);
    EXPECT_EQ(s.rec[so::DIP_SW3], 1);
    EXPECT_TRUE(log.contains("load_psettings: ( fh < 0 ) || ( fh > MAX_FILES )"));
}

TEST_F(SettingsFiles, BothFilesAreIdenticalAfterASave) {
    saveDefaults();
    EXPECT_EQ(lumi::test::readBytes(folder / "SETTINGS.DAT").size(), kSettingsSize);
    EXPECT_EQ(lumi::test::readBytes(folder / "SETTINGS.DAT"),
              lumi::test::readBytes(folder / "SETTINGS.BAK"));
}

TEST_F(SettingsFiles, ShortFileFallsBackToTheCopy) {
    saveDefaults([](PlayerSettings& s) { s.work.DIP_SW3 = 7; });
    std::string dat = lumi::test::readBytes(folder / "SETTINGS.DAT");
    // One missing byte is enough to refuse the file. The copy still has DIP_SW3 at 7, which
    // differs from the default 1, so the result shows which source was used. The load also writes
    // SETTINGS.DAT back at its full size.
    dat.pop_back();
    std::ofstream(folder / "SETTINGS.DAT", std::ios::binary) << dat;
    const PlayerSettings s = load();
    EXPECT_EQ(s.work.DIP_SW3, 7);
    EXPECT_TRUE(log.contains("load_psettings: BytesRead != sizeof( SSETTINGS )"));
    EXPECT_EQ(lumi::test::readBytes(folder / "SETTINGS.DAT").size(), kSettingsSize);
}

// A damaged SETTINGS.DAT without a copy is not used: it is kept aside as
// SETTINGS.BAD, the defaults are used and saved, and the log says so.
TEST_F(SettingsFiles, DamagedFileWithoutCopyIsKeptAsideForTheDefaults) {
    saveDefaults([](PlayerSettings& s) { s.work.DIP_SW3 = 121; });
    std::string dat = lumi::test::readBytes(folder / "SETTINGS.DAT");
    dat[600] = static_cast<char>(dat[600] + 1);  // the sum no longer matches
    std::ofstream(folder / "SETTINGS.DAT", std::ios::binary) << dat;
    // With the copy gone nothing is left to fall back to, so the load has to choose between the
    // damaged data and the defaults.
    std::filesystem::remove(folder / "SETTINGS.BAK");
    const PlayerSettings s = load();
    EXPECT_EQ(s.work.DIP_SW3, 1);
    EXPECT_TRUE(s.keptDamaged());
    // The set-aside file holds the damaged bytes unchanged, while SETTINGS.DAT and SETTINGS.BAK
    // are a matching pair of defaults again. The value 121 from before the damage must not show up
    // in them.
    EXPECT_EQ(lumi::test::readBytes(folder / "SETTINGS.BAD"), dat);
    const std::string saved = lumi::test::readBytes(folder / "SETTINGS.DAT");
    ASSERT_EQ(saved.size(), kSettingsSize);
    EXPECT_EQ(saved[so::DIP_SW3], 1);
    EXPECT_EQ(saved, lumi::test::readBytes(folder / "SETTINGS.BAK"));
    EXPECT_TRUE(log.contains("load_psettings: damaged SETTINGS.DAT kept as SETTINGS.BAD"));
    EXPECT_TRUE(log.contains("load_psettings: using default settings"));
    // The saved defaults load cleanly the next time.
    const PlayerSettings again = load();
    EXPECT_EQ(again.work.DIP_SW3, 1);
}

TEST_F(SettingsFiles, CopyWithSignTypeZeroIsNeverUsed) {
    // Both files are saved with sign type 0, then the main file is cut short. That leads the load
    // to the copy, whose length and checksum are in order, so the sign type alone is the reason to
    // refuse it.
    saveDefaults([](PlayerSettings& s) {
        s.work.signtype = 0;
        s.work.DIP_SW3 = 7;
    });
    std::ofstream(folder / "SETTINGS.DAT", std::ios::binary) << "short";
    bool reset = false;
    // The steps of load() are spelled out here because that helper passes no callback. The
    // callback must run when the defaults are taken in place of the stored settings.
    PlayerSettings s = fresh();
    s.SetDefaultSettings();
    s.BuildSettingsRecord();
    s.load_psettings([&] { reset = true; });
    s.ApplySettingsRecord();
    EXPECT_EQ(s.work.DIP_SW3, 1);
    EXPECT_TRUE(reset);
    EXPECT_TRUE(log.contains("load_psettings: sset.signtype == 0"));
    EXPECT_TRUE(log.contains("load_psettings: using default settings"));
}

// `offset` names one byte of the record, so a wider setting needs a row for each byte: Width=300
// has one row for DIP_SW2 and one for DIP_SW6.
struct TextCase {
    const char* name;
    const char* line;
    int offset;
    int expected;
};
class SettingsText : public SettingsFiles, public ::testing::WithParamInterface<TextCase> {};

TEST_P(SettingsText, KeyUpdatesTheRecord) {
    // Settings.txt is applied on top of a stored record, so valid settings files have to exist
    // before the text is written.
    saveDefaults();
    std::ofstream(folder / "Settings.txt") << GetParam().line << "\r\n";
    const PlayerSettings s = load();
    EXPECT_EQ(s.rec[static_cast<std::size_t>(GetParam().offset)], GetParam().expected);
}

// Rows with a changed value show what a key does; the "Ignored" rows show that the record stays as
// it was. Key names are matched by exact case, and a blank before the equals sign spoils the match
// while one after it does not. NodeID=300 leaves 300 - 256 = 44 in the low byte. The ignored
// VideoChip row expects 166, the low byte of 5030, where 5000 would have given 136.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsText,
    ::testing::Values(TextCase{"Height32", "Height=32", so::DIP_SW1, 0xE4},
                      TextCase{"Height36", "Height=36", so::DIP_SW1, 0xE4},
                      TextCase{"Height64", "Height=64", so::DIP_SW1, 0xE8},
                      TextCase{"Width300Low", "Width=300", so::DIP_SW2, 0x05},
                      TextCase{"Width300High", "Width=300", so::DIP_SW6, 1},
                      TextCase{"ScrollSpeed0", "ScrollSpeed=0", so::scrspeed, 1},
                      TextCase{"ScrollSpeed7", "ScrollSpeed=7", so::scrspeed, 3},
                      TextCase{"NodeLowByte", "NodeID=300", so::DIP_SW3, 44},
                      TextCase{"VideoChipIgnored", "VideoChip=5000", so::VideoChip, 5030 & 0xFF},
                      TextCase{"OtherCaseIgnored", "autodim=1", so::autodim, 0},
                      TextCase{"BlankBeforeEqualsIgnored", "AutoDim =1", so::autodim, 0},
                      TextCase{"AutoDim", "AutoDim= 1", so::autodim, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TabTables, FieldsFillTheChosenTable) {
    PlayerLog log;
    PlayerSettings s(lumi::test::makeTempDir("tabs"), log);
    const std::string text = "28,,16x";
    // The first digit picks the table, so 2 fills tab_tables[1]. The fields after it are 8, an
    // empty one and 16, and each takes two bytes. The empty field is stored as 0x0909. Parsing
    // stops at the x, and the result 6 is the number of characters used.
    EXPECT_EQ(s.ParseTabTable(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 6u);
    EXPECT_EQ(getU16(&s.work.tab_tables[1][0]), 8);
    EXPECT_EQ(getU16(&s.work.tab_tables[1][2]), 0x0909);
    EXPECT_EQ(getU16(&s.work.tab_tables[1][4]), 16);
    const std::string bad = "9,1";
    // A table digit of 9 is refused, and 0 characters are reported as used.
    EXPECT_EQ(s.ParseTabTable(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size()), 0u);
}

// ---------------------------------------------------------------- clock fields

LocalTime at(int y, int mo, int d, int h, int mi, int s, int wday = 0) {
    LocalTime t;
    t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s, t.wday = wday;
    return t;
}

TEST(ClockFields, TimeAndDateTexts) {
    // Format 0 is the twelve-hour clock without a leading zero, where half past midnight reads
    // 12:30; format 1 is the 24-hour clock with four digits and no colon. 21:05 becomes 9:05, so
    // the minutes keep their zero.
    EXPECT_EQ(FormatTimeField(at(2010, 1, 5, 0, 30, 0), 0), "12:30");
    EXPECT_EQ(FormatTimeField(at(2010, 1, 5, 0, 30, 0), 1), "0030");
    EXPECT_EQ(FormatTimeField(at(2010, 1, 5, 21, 5, 0), 0), "9:05");
    const LocalTime t = at(2010, 1, 5, 9, 0, 0, 2);
    EXPECT_EQ(FormatDateField(t, '1'), "01/05/10");
    EXPECT_EQ(FormatDateField(t, '2'), "January 05, 2010");
    EXPECT_EQ(FormatDateField(t, '7'), "TUESDAY, JANUARY 05, 2010");
    EXPECT_EQ(FormatDateField(t, '4'), "Jan 05");
    EXPECT_EQ(FormatDateField(t, '5'), "Tuesday");
    // An unknown format letter gives an empty text, not a default format.
    EXPECT_EQ(FormatDateField(t, 'x'), "");
}

TEST(ClockFields, Countdown) {
    const Countdown leap = ComputeCountdown(at(2012, 2, 29, 12, 0, 0));
    EXPECT_EQ(leap.f[3], 0);
    // 29 February is day 60 of the leap year 2012, which leaves 366 - 60 = 306 days. Counting with
    // 365 days would give 305.
    EXPECT_EQ(leap.daysInYear, 306u);
    EXPECT_EQ(ComputeCountdown(at(2011, 6, 1, 23, 0, 0)).f[2], 0);
    // For field 9 the text is the third argument as it stands, without padding or grouping; the
    // empty Countdown shows that its contents play no part.
    EXPECT_EQ(FormatCountdownField(Countdown{}, 9, 1005), "1005");
    EXPECT_EQ(FormatCountdownField(Countdown{}, 9, 2000), "2000");
    EXPECT_EQ(FormatCountdownField(Countdown{}, 9, 0), "0");
}

TEST(ClockFields, Temperature) {
    // The literal is split because C and F are hex digits: written in one piece, "\x7FC" would be
    // read as a single, too large escape.
    EXPECT_EQ(FormatTemperatureField(-5, 'C'),
              "-5\x7F"
              "C");
    EXPECT_EQ(FormatTemperatureField(105, 'F'),
              "105\x7F"
              "F");
    // -9999 stands for a missing reading and is shown as XX, without a degree sign or unit.
    EXPECT_EQ(FormatTemperatureField(-9999, 'F'), "XX");
}

TEST(ClockFields, SettingTheClockMovesOnlyThePlayersOffset) {
    PlayerClock c;
    const auto before = std::chrono::system_clock::now();
    c.set(at(2031, 5, 6, 10, 20, 30));
    const LocalTime t = c.now();
    EXPECT_EQ(t.year, 2031);
    EXPECT_EQ(t.hour, 10);
    // The system clock is read before and after set(). Had set() moved it to 2031, the difference
    // would be years instead of a moment.
    EXPECT_LT(std::chrono::system_clock::now() - before, std::chrono::hours(1));
}

TEST(ClockFields, SecondsSince1980) {
    // The first day already counts as a full day, so midnight on 1 January 1980 gives 86400 and
    // not 0. The next check shows that 1980 has 366 days.
    EXPECT_EQ(SecondsSince1980(at(1980, 1, 1, 0, 0, 0)), 86400u);
    EXPECT_EQ(SecondsSince1980(at(1981, 1, 1, 0, 0, 1)) - SecondsSince1980(at(1980, 1, 1, 0, 0, 0)),
              366u * 86400 + 1);
}

// ---------------------------------------------------------------- play orders

struct LineCase {
    const char* name;
    const char* line;
    int entry, exit;
    int delay;
    const char* record;
};
class EntryLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(EntryLines, Parse) {
    const auto& c = GetParam();
    PlayEntry e;
    // The codes are preset to 1 and 2, values that a line with no effect names must leave alone.
    // The parser writes to the entry it is given, so a caller has to set the defaults first.
    e.entryCode = 1;
    e.exitCode = 2;
    CurrentEntry rec;
    rec.blank();
    ASSERT_TRUE(ParsePlayEntry(c.line, e, &rec));
    EXPECT_EQ(e.entryCode, c.entry);
    EXPECT_EQ(e.exitCode, c.exit);
    EXPECT_EQ(e.delay, c.delay);
    EXPECT_EQ(rec.name(), c.record);
}

// Four fields carry both effects, two fields carry the file and the delay, and one field is the
// file alone. An unknown entry effect becomes 19 and an unknown exit effect 0. Names are compared
// by exact case, so CURTAIN_ON counts as unknown. The record keeps the name without its folders,
// and a name without an extension gets a closing dot.
INSTANTIATE_TEST_SUITE_P(
    Table, EntryLines,
    ::testing::Values(
        LineCase{"FourFields", "curtain_on, BMP\\LOGO.BMP, 3000, curtain_off", 3, 4, 3000,
                 "LOGO.BMP"},
        LineCase{"TwoFieldsKeepEffects", "BMP\\LOGO.BMP, 500", 1, 2, 500, "LOGO.BMP"},
        LineCase{"UnknownNames", "sparkle, X.BMP, 1, sparkle", 19, 0, 1, "X.BMP"},
        LineCase{"Containment", "curtain_open, X.BMP, 1, wipe_down", 25, 13, 1, "X.BMP"},
        LineCase{"CaseSensitive", "CURTAIN_ON, X.BMP, 1, CURTAIN_OFF", 19, 0, 1, "X.BMP"},
        LineCase{"NoExtension", "PIC", 1, 2, 0, "PIC."}),
    [](const auto& info) { return std::string(info.param.name); });

// Kinds by extension, also of names longer than a stored entry's twelve
// characters.
TEST(FileKinds, ByExtensionWhateverTheLength) {
    EXPECT_EQ(FileKindOfName("LOGO.bmp"), 0);
    EXPECT_EQ(FileKindOfName("BMP\\A_LONG_PICTURE_NAME.BMP"), 0);
    EXPECT_EQ(FileKindOfName("C:/P/AVI/LONGER_MOVIE_NAME.AVI"), 1);
    EXPECT_EQ(FileKindOfName("TEXT\\MORNING_MESSAGE.TXT"), 2);
    EXPECT_EQ(FileKindOfName("A.BSP"), 5);
    // A name whose extension is absent or unknown gives -1, while an empty name gives -2, so
    // callers can tell the two apart.
    EXPECT_EQ(FileKindOfName("LOGO"), -1);
    EXPECT_EQ(FileKindOfName("LOGO.JPG"), -1);
    EXPECT_EQ(FileKindOfName("A_VERY_LONG_NAME.JPG"), -1);
    EXPECT_EQ(FileKindOfName(""), -2);
}

// A numbered extension (a movie sent as pictures) plays as a native frame
// file; every other name plays by its file kind.
TEST(FileKinds, NumberedMoviePicturesPlayAsFrameFiles) {
    EXPECT_EQ(PlayKindOfName("C:\\BMP\\MOVIE9~1.000"), 5);
    EXPECT_EQ(PlayKindOfName("BMP/CLIP.123"), 5);
    // Exactly three digits are needed: two, four or a letter among them do not count. The dot has
    // to be in the file name itself, so a folder called 1.000 does not turn LOGO into a frame
    // file.
    EXPECT_EQ(PlayKindOfName("CLIP.12"), -1);
    EXPECT_EQ(PlayKindOfName("CLIP.1234"), -1);
    EXPECT_EQ(PlayKindOfName("CLIP.12A"), -1);
    EXPECT_EQ(PlayKindOfName("1.000/LOGO"), -1);
    EXPECT_EQ(PlayKindOfName("LOGO.BMP"), 0);
    EXPECT_EQ(PlayKindOfName(""), -2);
    // Such a picture plays as kind 5, yet the folder is looked up by its file kind, which leads to
    // BMP.
    EXPECT_EQ(FolderNameOfKind(FileKindOfName("CLIP.000")), "BMP");
}

TEST(EntryLinesRejected, ThreeFields) {
    PlayEntry e;
    // Three fields are refused, though one, two and four are accepted: it would be unclear which
    // effect is missing. A null record pointer is allowed.
    EXPECT_FALSE(ParsePlayEntry("a, b, c", e, nullptr));
}

TEST(PlayOrderLines, FromProtocolEntries) {
    ProtocolEntry e;
    e.name = "CLIP.AVI", e.delay = 3000, e.prefix = -1, e.suffix = -1;
    // A movie gets no effect names even though the entry carries effects, and a sound with a delay
    // of 0 gets no delay field either.
    EXPECT_EQ(BuildPlayOrderLine(e, "/p/"), "/p/AVI/CLIP.AVI, 3000");
    e.name = "SONG.WAV", e.delay = 0, e.prefix = 0, e.suffix = 0;
    EXPECT_EQ(BuildPlayOrderLine(e, "/p/"), "/p/WAV/SONG.WAV");
    e.name = "LOGO.BMP", e.delay = 5000, e.prefix = -1, e.suffix = 1005;
    EXPECT_EQ(BuildPlayOrderLine(e, "/p/"), "curtain_on, /p/BMP/LOGO.BMP, 5000, none");
    // The entry is used again, so A.TXT keeps the delay 5000 and the prefix -1 of the picture
    // before it. Only the name and the suffix change.
    e.name = "A.TXT", e.suffix = 1001;
    EXPECT_EQ(BuildPlayOrderLine(e, "/p/"), "curtain_on, /p/TEXT/A.TXT, 5000, jump_off");
    e.name = "DATA.XYZ", e.prefix = -4, e.suffix = 999;
    // An extension that is not known is placed in the BMP folder, and an exit effect of 999 falls
    // back to jump_off.
    EXPECT_EQ(BuildPlayOrderLine(e, "/p/"), "wipe_lr, /p/BMP/DATA.XYZ, 5000, jump_off");
}

TEST(PlayOrderLines, BackToProtocolEntries) {
    ProtocolEntry e = BuildProtocolEntry("dim_on, C:\\P\\BMP\\A.BMP, 200, dim_off\r\n");
    EXPECT_EQ(e.name, "A.BMP");
    // The path is cut to the bare name and the line end is dropped. On a line without effects and
    // delay the prefix is 0.
    EXPECT_EQ(e.delay, 200u);
    EXPECT_EQ(e.prefix, -5);
    EXPECT_EQ(e.suffix, -5);
    e = BuildProtocolEntry("B.BMP\r\n");
    EXPECT_EQ(e.name, "B.BMP");
    EXPECT_EQ(e.prefix, 0);
    // The two mappings are not inverses: -4 becomes a play code, and that code maps back to -7.
    // Code that converts both ways must not expect to get the same number.
    EXPECT_EQ(ProtocolEffectOfCode(EntryCodeOfProtocolEffect(-4)), -7);
}

TEST(PlayOrderBuffer, RefusesWhatDoesNotFit) {
    PlayOrderBuffer b;
    EXPECT_EQ(b.text(), kEmptyPlayOrder);
    EXPECT_EQ(b.findSection(), 12u);
    // The new text alone is as large as the whole room, so with the text already there it cannot
    // fit. The insertion is refused as a whole, and the buffer stays unchanged instead of holding
    // a cut line.
    EXPECT_FALSE(b.insert(12, std::string(kPlayOrderRoom, 'x')));
    EXPECT_EQ(b.text(), kEmptyPlayOrder);
    PlayOrderBuffer last;
    last.setText("[PLAYSEQ1]");
    // The header has ten characters and no line end, so the place after it is the end of the text,
    // position 10.
    EXPECT_EQ(last.findSection(), 10u);
}

TEST(TextLines, LongLinesAreCutWithoutOverflow) {
    std::string line;
    const std::string text = std::string(600, 'a') + "\nb";
    // The result is the position where the next line starts: 600 letters and the line feed give
    // 601, though just 511 characters are kept, one less than the limit. The cut part is skipped
    // and does not show up as a line of its own. At the end of the text the result is -1.
    EXPECT_EQ(ReadTextLine(text, 0, line, 512), 601);
    EXPECT_EQ(line.size(), 511u);
    EXPECT_EQ(ReadTextLine(text, 601, line, 512), 602);
    EXPECT_EQ(line, "b");
    EXPECT_EQ(ReadTextLine(text, 602, line, 512), -1);
}

// ---------------------------------------------------------------- schedule

struct DueCase {
    const char* name;
    const char* line;
    LocalTime now;
    bool due;
};
class ScheduleDue : public ::testing::TestWithParam<DueCase> {};

TEST_P(ScheduleDue, Rule) {
    ScheduleEntry e;
    // A result of 3 or more means the line was accepted; the name, the date and the time are the
    // three fields a line needs.
    ASSERT_GE(ParseScheduleLine(e, GetParam().line), 3);
    EXPECT_EQ(Schedule::IsEntryDue(e, GetParam().now), GetParam().due);
}

// The weekday mask starts with Sunday, so w:0111110 covers Monday to Friday. Its time window
// includes the start and excludes the stop. With the rule d the clock times belong to the first
// and last date, so 23:00 within the year is due. A window from 22:00 to 02:00 does not wrap, and
// a stop date without a stop time is not due even inside its dates. M15 means the 15th of a month,
// Y4M16 the 16th of April.
INSTANTIATE_TEST_SUITE_P(
    Table, ScheduleDue,
    ::testing::Values(
        DueCase{"WeekdayInWindow", "NEWS.INI,01/01/2010-12/31/2010,08:00:00-17:00:00,w:0111110,p1",
                at(2010, 3, 1, 8, 0, 0, 1), true},
        DueCase{"WeekdayAtStop", "NEWS.INI,01/01/2010-12/31/2010,08:00:00-17:00:00,w:0111110,p1",
                at(2010, 3, 1, 17, 0, 0, 1), false},
        DueCase{"Sunday", "NEWS.INI,01/01/2010-12/31/2010,08:00:00-17:00:00,w:0111110,p1",
                at(2010, 3, 7, 9, 0, 0, 0), false},
        DueCase{"PlainAtNight", "NEWS.INI,01/01/2010-12/31/2010,08:00:00-17:00:00,d,p1",
                at(2010, 6, 1, 23, 0, 0, 2), true},
        DueCase{"NoStop", "A.INI,15.03.2010,0800", at(2015, 1, 1, 3, 0, 0, 4), true},
        DueCase{"BeforeStart", "A.INI,15.03.2010,0800", at(2010, 3, 15, 7, 59, 0, 1), false},
        DueCase{"WrapsMidnight", "A.INI,01/01/2010,22:00:00-02:00:00,w:1111111",
                at(2010, 5, 5, 23, 0, 0, 3), false},
        DueCase{"StopDateWithoutTime", "X.INI,01/01/2010-01/31/2010,10:00",
                at(2010, 1, 15, 12, 0, 0, 5), false},
        DueCase{"Monthly", "X.INI,01/01/2010,10:00,M15", at(2010, 4, 15, 12, 0, 0, 4), true},
        DueCase{"Yearly", "X.INI,01/01/2010,10:00,Y4M16", at(2010, 4, 15, 12, 0, 0, 4), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScheduleLines, Rejections) {
    ScheduleEntry e;
    // M40 is no day of a month and Q1 no known rule. Dates with slashes put the month first and
    // dates with dots the day first, so 13/01 and 01.13 both name a month 13. A second rule on one
    // line is refused as well.
    EXPECT_LT(ParseScheduleLine(e, "X.INI,01/01/2010,10:00,M40"), 3);
    EXPECT_LT(ParseScheduleLine(e, "X.INI,01/01/2010,10:00,Q1"), 3);
    EXPECT_LT(ParseScheduleLine(e, "X.INI,13/01/2010,10:00"), 3);
    EXPECT_LT(ParseScheduleLine(e, "X.INI,01.13.2010,10:00"), 3);
    EXPECT_LT(ParseScheduleLine(e, "X.INI,01/01/2010,10:00,W:1111111,M3"), 3);
    // A priority outside the range does not refuse the line; it counts as 0. A dash with nothing
    // after it is accepted as a line without a stop date.
    EXPECT_GE(ParseScheduleLine(e, "X.INI,01/01/2010,10:00,P12"), 3);
    EXPECT_EQ(e.priority, 0);
    EXPECT_GE(ParseScheduleLine(e, "X.INI,01/01/2010-,10:00,p2"), 3);
    EXPECT_FALSE(e.hasStopDate());
    EXPECT_EQ(e.priority, 2);
}

TEST(ScheduleTable, HighestPriorityWins) {
    Schedule s;
    const LocalTime now = at(2010, 6, 1, 12, 0, 0, 2);
    s.build("A.INI,01/01/2010,00:00,p3\r\nB.INI,01/01/2010,00:00,p3\r\n", now);
    s.SelectDueEntries(now);
    // `due` holds entry numbers counted from 1 in file order. Entries that share the highest
    // priority are all due, so two at p3 give 1 and 2, and a third at p5 pushes both out. Lines
    // may end in CR LF or in a bare line feed.
    EXPECT_EQ(s.due, (std::vector<std::uint8_t>{1, 2}));
    s.build("A.INI,01/01/2010,00:00,p3\nB.INI,01/01/2010,00:00,p3\nC.INI,01/01/2010,00:00,p5\n",
            now);
    s.SelectDueEntries(now);
    EXPECT_EQ(s.due, (std::vector<std::uint8_t>{3}));
    // An empty schedule still plays: the table gets one entry for PLAYLIST.INI. A schedule text
    // that fills the whole room leaves one entry too.
    s.build("", now);
    s.SelectDueEntries(now);
    ASSERT_EQ(s.due.size(), 1u);
    EXPECT_EQ(s.table[0].name, "PLAYLIST.INI");
    s.build(std::string(kScheduleFileRoom, 'x'), now);
    EXPECT_EQ(s.table.size(), 1u);
}

// ---------------------------------------------------------------- counters

std::vector<std::uint32_t> run(Variables& v, int steps, int from = 1) {
    // Shows the counter once a second and collects its value, which is the 32-bit number at byte
    // 16. `from` lets a second call go on from the second where the first one ended, so that one
    // second passes in between.
    std::vector<std::uint32_t> values;
    for (int i = from; i < from + steps; ++i) {
        v.UpdateCounters(at(2010, 1, 1, 0, 0, i));
        values.push_back(getU32(v.counter(1) + 16));
    }
    return values;
}

TEST(Counters, CountUpWithReload) {
    Variables v(lumi::test::makeTempDir("vars"));
    std::uint8_t* c = v.counter(1);
    // Byte 1 is the direction (0 up, 1 down), byte 2 the unit (0 seconds, 1 minutes, 2 hours, 3
    // days) and byte 7 turns on the reload. The step is at 4, the start value at 8, the upper
    // limit at 12 and the current value at 16.
    c[0] = 1, c[1] = 0, c[2] = 0, c[7] = 1;
    putU16(c + 4, 2);
    putU32(c + 8, 10);
    putU32(c + 12, 15);
    putU32(c + 16, 10);
    // The first argument counts from 0, while counter() counts from 1, so both refer to the same
    // counter here.
    v.ControlCounter(0, 0, 0, 1, 0);
    // From 10 in steps of 2: 12, 14, then 16 would pass the limit and is held at 15. The next
    // showing reloads 10 and the count starts over.
    EXPECT_EQ(run(v, 6), (std::vector<std::uint32_t>{12, 14, 15, 10, 12, 14}));
}

TEST(Counters, CountDown) {
    Variables v(lumi::test::makeTempDir("vars"));
    std::uint8_t* c = v.counter(1);
    c[0] = 1, c[1] = 1, c[2] = 0;
    putU16(c + 4, 2);
    putU32(c + 8, 5);
    putU32(c + 16, 5);
    v.ControlCounter(0, 0, 0, 1, 0);
    // From 5 in steps of 2: 3, 1, then the count stops at 0 and does not wrap around below it.
    // Once the reload is switched on, the next showing goes back to the start value 5.
    EXPECT_EQ(run(v, 4), (std::vector<std::uint32_t>{3, 1, 0, 0}));
    c[7] = 1;
    EXPECT_EQ(run(v, 1, 5), (std::vector<std::uint32_t>{5}));
}

// A running counter counts the time that passed between two showings, not
// the change of one clock field.
struct GapCase {
    const char* name;
    int frequency;
    LocalTime first, second;
    std::uint32_t started, value;  // after the first and the second showing
};
class CounterGaps : public ::testing::TestWithParam<GapCase> {};

TEST_P(CounterGaps, CountTheTimeBetweenShowings) {
    const auto& g = GetParam();
    Variables v(lumi::test::makeTempDir("vars"));
    std::uint8_t* c = v.counter(1);
    c[0] = 1, c[1] = 0, c[2] = static_cast<std::uint8_t>(g.frequency);
    // The step is 1 and neither a limit nor a start value is set, so the value equals the number
    // of steps counted.
    putU16(c + 4, 1);
    v.ControlCounter(0, 0, 0, 1, 0);
    v.UpdateCounters(g.first);
    EXPECT_EQ(getU32(v.counter(1) + 16), g.started);
    v.UpdateCounters(g.second);
    EXPECT_EQ(getU32(v.counter(1) + 16), g.value);
}

// The first showing counts one step at once for seconds, minutes and hours, but none for days. The
// rest is the time between the showings: 1 + 3723 seconds, 1 + 5 minutes, 1 + 24 hours. From 1 to
// 4 January three midnights pass, so the day counter shows 3 although less than three full days
// went by.
INSTANTIATE_TEST_SUITE_P(
    Table, CounterGaps,
    ::testing::Values(
        // 3,723 s: an hour, two minutes and three seconds.
        GapCase{"SecondsOverAnHour", 0, at(2010, 1, 1, 10, 0, 1), at(2010, 1, 1, 11, 2, 4), 1,
                3724},
        GapCase{"WholeMinutes", 1, at(2010, 1, 1, 10, 0, 30), at(2010, 1, 1, 10, 5, 30), 1, 6},
        GapCase{"WholeHours", 2, at(2010, 1, 1, 10, 20, 0), at(2010, 1, 2, 10, 20, 0), 1, 25},
        // A day counter steps at new days only.
        GapCase{"ThreeNewDays", 3, at(2010, 1, 1, 22, 0, 0), at(2010, 1, 4, 1, 0, 0), 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// On the day clocks go forward (02:00 becomes 03:00) a seconds counter
// counts the seconds that passed, not the jump of the local time; a day
// counter counts the new date once.
TEST(Counters, DaylightSavingChangeDay) {
    Variables v(lumi::test::makeTempDir("vars"));
    for (int n : {1, 2}) {
        std::uint8_t* c = v.counter(n);
        // Counter 1 counts seconds and counter 2 days, so both units pass through the same change
        // of clocks.
        c[0] = 1, c[1] = 0, c[2] = n == 1 ? 0 : 3;
        putU16(c + 4, 1);
        v.ControlCounter(n - 1, 0, 0, 1, 0);
    }
    // 29 March 2026 in Central Europe: 01:59:59 CET is 00:59:59 UTC.
    const std::int64_t utc = 1774745999;
    v.UpdateCounters(at(2026, 3, 29, 1, 59, 59), utc);
    v.UpdateCounters(at(2026, 3, 29, 3, 0, 1), utc + 2);
    // One for the first showing and two for the seconds that passed. The local time fields moved
    // by an hour and two seconds, which would have given 3603.
    EXPECT_EQ(getU32(v.counter(1) + 16), 1u + 2u);
    EXPECT_EQ(getU32(v.counter(2) + 16), 0u);
    // From 03:00:01 to 00:00:01 of the next day are 21 hours. The date changes once, so the day
    // counter goes from 0 to 1.
    v.UpdateCounters(at(2026, 3, 30, 0, 0, 1), utc + 2 + 21 * 3600);
    EXPECT_EQ(getU32(v.counter(2) + 16), 1u);
}

// An hour counter steps when the local clock reaches a whole hour: in zones
// half an hour off UTC too, and on the days their clocks change (one step
// where the clock jumps from 01:59:59 to 03:00:01, one more where it falls
// back to 01:00:00).
struct HourCase {
    const char* name;
    const char* zone;
    std::vector<std::int64_t> utc;   // the moments of the showings
    std::vector<std::string> local;  // the local clock then, "HH:MM:SS"
    std::vector<std::uint32_t> value;
};
// Without this, the test library would print the bytes of the object in its messages; the case
// name is easier to read.
void PrintTo(const HourCase& h, std::ostream* os) { *os << h.name; }
class HourCounters : public ::testing::TestWithParam<HourCase> {};

TEST_P(HourCounters, StepOnLocalHours) {
    const auto& h = GetParam();
    // Keeps the zone in place for the whole test, since toLocal() below depends on it.
    lumi::test::ScopedTimeZone zone(h.zone);
    Variables v(lumi::test::makeTempDir("vars"));
    std::uint8_t* c = v.counter(1);
    c[0] = 1, c[1] = 0, c[2] = 2;
    putU16(c + 4, 1);
    v.ControlCounter(0, 0, 0, 1, 0);
    for (std::size_t i = 0; i < h.utc.size(); ++i) {
        const LocalTime t = PlayerClock::toLocal(
            std::chrono::system_clock::time_point(std::chrono::seconds(h.utc[i])));
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
        // Checks the zone data and the conversion first, so a wrong local time is not mistaken for
        // a counting error.
        EXPECT_EQ(text, h.local[i]) << i;
        v.UpdateCounters(t, h.utc[i]);
        EXPECT_EQ(getU32(v.counter(1) + 16), h.value[i]) << i << " at " << text;
    }
}

// In India the local hour changes at half past the UTC hour. From 10:20 to 10:40 a UTC hour begins
// and nothing is counted, while 11:00:01 counts one step. In Newfoundland the clocks go from
// 01:59:59 back to 01:00:00 one second later, and that counts as a new hour although its number is
// the same. Going forward, two seconds lead from 01:59:59 to 03:00:01 and count as one step, not
// two.
INSTANTIATE_TEST_SUITE_P(
    Table, HourCounters,
    ::testing::Values(HourCase{"India",
                               "Asia/Kolkata",
                               {1780289400, 1780290600, 1780291801},
                               {"10:20:00", "10:40:00", "11:00:01"},
                               {1, 1, 2}},
                      HourCase{"NewfoundlandClocksGoForward",
                               "America/St_Johns",
                               {1772946600, 1772947799, 1772947801, 1772951399, 1772951400},
                               {"01:40:00", "01:59:59", "03:00:01", "03:59:59", "04:00:00"},
                               {1, 1, 2, 2, 3}},
                      HourCase{"NewfoundlandClocksGoBack",
                               "America/St_Johns",
                               {1793506200, 1793507399, 1793507400, 1793509200, 1793511000},
                               {"01:40:00", "01:59:59", "01:00:00", "01:30:00", "02:00:00"},
                               {1, 1, 2, 2, 3}},
                      // 29 March 2026 in Central Europe, 01:59:59 CET to 03:00:01 CEST.
                      HourCase{"CentralEuropeClocksGoForward",
                               "Europe/Berlin",
                               {1774745999, 1774746001, 1774749599, 1774749600},
                               {"01:59:59", "03:00:01", "03:59:59", "04:00:00"},
                               {1, 2, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// A clock set back counts nothing; counting goes on from the new time.
TEST(Counters, ClockSetBackCountsNothing) {
    Variables v(lumi::test::makeTempDir("vars"));
    std::uint8_t* c = v.counter(1);
    c[0] = 1, c[1] = 0, c[2] = 0;
    putU16(c + 4, 1);
    v.ControlCounter(0, 0, 0, 1, 0);
    v.UpdateCounters(at(2010, 1, 1, 10, 0, 10));
    v.UpdateCounters(at(2010, 1, 1, 9, 0, 0));
    // The jump back neither lowers the value nor adds to it. The new time becomes the point to
    // count from, so the five seconds that follow give 1 + 5 = 6.
    EXPECT_EQ(getU32(v.counter(1) + 16), 1u);
    v.UpdateCounters(at(2010, 1, 1, 9, 0, 5));
    EXPECT_EQ(getU32(v.counter(1) + 16), 6u);
}

TEST(VariableFiles, WrongSizeIsReplacedByZeros) {
    const auto folder = lumi::test::makeTempDir("vars");
    std::filesystem::create_directories(folder / "VARIABLE");
    std::ofstream(folder / "VARIABLE" / "TEXTVARS.TXT") << "short";
    Variables v(folder);
    v.LoadVariableFiles();
    // The file is rewritten on disk at its full size, not just replaced in memory. The missing
    // COUNTERS.TXT is created in the same way.
    EXPECT_EQ(lumi::test::readBytes(folder / "VARIABLE" / "TEXTVARS.TXT"), std::string(5120, '\0'));
    EXPECT_EQ(lumi::test::readBytes(folder / "VARIABLE" / "COUNTERS.TXT").size(), 384u);
}

// ---------------------------------------------------------------- file store

TEST(FileStoreSlots, OpenCreateFindAndDelete) {
    const auto folder = lumi::test::makeTempDir("store");
    PlayerLog log;
    FileStore fs(log);
    for (const char* n : {"A.BMP", "B.BMP", "C.BMP", "D.BMP"}) std::ofstream(folder / n) << "x";
    EXPECT_EQ(fs.cf_file_open(folder / "A.BMP"), 0);
    EXPECT_EQ(fs.cf_file_open(folder / "B.BMP"), 1);
    EXPECT_EQ(fs.cf_file_open(folder / "C.BMP"), 2);
    // Three files can be open at a time, in slots 0 to 2. The fourth is refused, and so is
    // creating a file while the slots are taken.
    EXPECT_EQ(fs.cf_file_open(folder / "D.BMP"), -1);
    EXPECT_TRUE(log.contains("cf_file_open - ( filesopened + 1 > MAX_FILES )"));
    EXPECT_EQ(fs.cf_file_create(folder / "E.BMP", nullptr, 0), -1);
    int fh = -1;
    // A search still works with the slots full, because its result goes into the extra slot 3.
    // That slot is not part of the count of open files, so the count stays 3 before and after it
    // is closed.
    EXPECT_EQ(fs.cf_find_file(folder / "D.BMP", &fh), 0);
    EXPECT_EQ(fh, 3);
    EXPECT_EQ(fs.filesOpened(), 3);
    EXPECT_EQ(fs.cf_file_release(3), 1);
    EXPECT_EQ(fs.cf_file_close(3), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fs.cf_file_close(i), 0);
    EXPECT_EQ(fs.filesOpened(), 0);
    // Deleting a file that does not exist has its own result, -999. A handle of 4 lies beyond the
    // search slot and is refused with -1.
    EXPECT_EQ(fs.cf_file_delete(folder / "none.bmp"), -999);
    EXPECT_EQ(fs.cf_file_close(4), -1);
}

// Descriptors of this process on files that are deleted and named `name`.
int heldDeleted(const std::string& name) {
    // On Linux a descriptor whose file was deleted links to its old path followed by " (deleted)".
    // The slash before the name keeps a longer name with the same ending from matching. A
    // descriptor that goes away during the loop gives an empty target, which does not count.
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code lec;
        const std::string target = std::filesystem::read_symlink(e.path(), lec).string();
        if (target.find("/" + name + " (deleted)") != std::string::npos) ++n;
    }
    return n;
}

TEST(FileStoreSlots, DeletedFilesLoseTheirNamesAtOnceAndTheirBlocksSoon) {
    const auto folder = lumi::test::makeTempDir("storedelete");
    PlayerLog log;
    for (const char* name : {"LARGE.BMP", "SMALL.BMP"}) {
        SCOPED_TRACE(name);
        {
            FileStore fs(log);
            // 4 MiB for the large file and 100 bytes for the small one, so that both sizes go
            // through the same checks.
            const std::size_t size = name[0] == 'L' ? 4u << 20 : 100;
            std::ofstream(folder / name, std::ios::binary) << std::string(size, 'x');
            EXPECT_EQ(fs.cf_file_delete(folder / name), 0);
            EXPECT_FALSE(std::filesystem::exists(folder / name));
            // The name is free as soon as the first call returns, even if the data is still held
            // open, so a second call finds nothing to delete.
            EXPECT_EQ(fs.cf_file_delete(folder / name), -999);
            // A new file of the name is a file of its own.
            std::ofstream(folder / name, std::ios::binary) << "new";
            EXPECT_TRUE(lumi::test::eventually([&] { return heldDeleted(name) == 0; },
                                               std::chrono::seconds(30)));
            // Releasing the old file's data must not touch the new file that has taken over its
            // name.
            EXPECT_EQ(lumi::test::readBytes(folder / name), "new");
            EXPECT_EQ(fs.cf_file_delete(folder / name), 0);
        }
        // The file was deleted just before the block ended, so at this point its descriptor may
        // not have been released yet. Destroying the store has to finish that, without any further
        // waiting here.
        EXPECT_EQ(heldDeleted(name), 0);  // the store's end closes what it held
    }
}

TEST(FileStoreSlots, StampAndNames) {
    const auto folder = lumi::test::makeTempDir("store");
    PlayerLog log;
    FileStore fs(log);
    // The order is hour, minute, second, month, day and the year's last two digits: 12:34:56 on 8
    // July 2010.
    const std::uint8_t stamp[6] = {12, 34, 56, 7, 8, 10};
    const int fh = fs.cf_file_create(folder / "LONGNAME.HTML", stamp, 0);
    ASSERT_EQ(fh, 0);
    EXPECT_EQ(fs.slot(fh).name, "LONGNAME");
    // A slot keeps at most three characters of the extension. The file on disk keeps its full
    // name, so the search below still asks for .HTML.
    EXPECT_EQ(fs.slot(fh).ext, "HTM");
    std::size_t written = 0;
    // The result 1 reports success; the number of bytes written is passed back through the last
    // argument.
    EXPECT_EQ(fs.cf_file_write(3, reinterpret_cast<const std::uint8_t*>("abc"), fh, &written), 1);
    fs.cf_file_close(fh);
    int found = -1;
    ASSERT_EQ(fs.cf_find_file(folder / "LONGNAME.HTML", &found), 0);
    // The file was written and closed after it was given its stamp, so finding these values shows
    // that writing did not replace them with the current time. The packed date counts years from
    // 1980, here 30. The packed time stores seconds in steps of two, so 56 becomes 28.
    EXPECT_EQ(fs.slot(found).dosDate, ((2010 - 1980) << 9) | (7 << 5) | 8);
    EXPECT_EQ(fs.slot(found).dosTime, (12 << 11) | (34 << 5) | 28);
    EXPECT_EQ(fs.slot(found).size, 3u);
    FindRecord rec;
    const auto empty = lumi::test::makeTempDir("empty");
    EXPECT_EQ(fs.cf_find_first(empty, rec), -1);
}

}  // namespace
}  // namespace lumi::player

namespace lumi::player {
namespace {

TEST(CellFields, DimmerAndBrightnessTexts) {
    Variables v(lumi::test::makeTempDir("cells"));
    // The text of a cell starts at its fourth byte, after three bytes that are not shown.
    std::memcpy(v.cell(5) + 3, "ABC", 3);
    Variables::Meter meter;
    // Number 160 gives the meter's state and 161 the brightness, where the flag chooses between
    // "m" and "a". The number 5 gives the text of an ordinary cell, whatever the meter says. 162
    // has no field, which is reported as nullopt and differs from an empty text.
    EXPECT_EQ(v.cellField(160, meter, 10, false), "no dimmer");
    meter.enabled = true;
    EXPECT_EQ(v.cellField(160, meter, 10, false), "r0 a0");
    EXPECT_EQ(v.cellField(161, meter, 10, false), "br=10 m");
    EXPECT_EQ(v.cellField(161, meter, 3, true), "br=3 a");
    EXPECT_EQ(v.cellField(5, meter, 3, true), "ABC");
    EXPECT_EQ(v.cellField(162, meter, 3, true), std::nullopt);
}

}  // namespace
}  // namespace lumi::player

namespace lumi::player {
namespace {

// A packet the receiver took in just before its client went keeps that
// client's address after the next client has come, so a resend of it is
// known for the same host's.
TEST(SharedBuffer, AnEndedClientsEpochKeepsItsAddress) {
    LinkBuffer b;
    b.newClient("10.1.2.3");
    // The epoch is the key to the address, so it has to be noted while its client is connected.
    // Ending a client starts an epoch too, which is why `second` is not simply one more than
    // `first`.
    const unsigned first = b.epoch();
    b.endTcpClient();
    b.newClient("10.9.8.7");
    const unsigned second = b.epoch();
    EXPECT_EQ(b.peerOf(first), "10.1.2.3");
    EXPECT_EQ(b.peerOf(second), "10.9.8.7");
    // The epoch of an end alone had no client.
    EXPECT_EQ(b.peerOf(first + 1), "");
}

TEST(SharedBuffer, CompactsAfter16KiBAndDropsOnOverrun) {
    LinkBuffer b;
    int overruns = 0;
    b.onOverrun = [&] { ++overruns; };
    std::vector<std::uint8_t> chunk(20000);
    // The pattern repeats every 251 bytes, not every 256. 16384 is a multiple of 256, so such a
    // pattern would show the same byte before and after a wrong move of the data; here byte 16384
    // must be 69.
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<std::uint8_t>(i % 251);
    b.append(chunk.data(), chunk.size());
    std::uint8_t x = 0;
    for (int i = 0; i < 16384; ++i) ASSERT_TRUE(b.readByte(x));
    EXPECT_EQ(b.unread(), 20000u - 16384);
    ASSERT_TRUE(b.readByte(x));
    EXPECT_EQ(x, 16384 % 251);
    // A chunk that does not fit drops what is unread and is kept itself.
    std::vector<std::uint8_t> big(LinkBuffer::kSize - 100, 7);
    b.append(big.data(), big.size());
    EXPECT_EQ(overruns, 1);
    EXPECT_EQ(b.unread(), big.size());
    ASSERT_TRUE(b.readByte(x));
    EXPECT_EQ(x, 7);
}

}  // namespace
}  // namespace lumi::player

namespace lumi::player {
namespace {

// The receiver on its own: bytes in, results and handshakes out.
struct ReceiverRig {
    // The buffer and the output come before the receiver, so they exist when it is built and are
    // destroyed after it. Both of the receiver's output callbacks write to `out`, which keeps
    // their bytes in the order sent.
    LinkBuffer buffer;
    std::string out;
    Receiver r{buffer, [this](std::string_view b) { out += b; },
               [this](std::string_view b) { out += b; }};
    ReceiverRig() {
        // With no waiting time an empty buffer ends a call at once, so the tests need no real
        // delays. It also means that all bytes have to be in the buffer before the call.
        r.firstByteTimeoutMs = 0;
        r.byteTimeoutMs = 0;
    }
    int feed(const std::string& bytes, int mode = 0) {
        // The bytes are added to whatever an earlier call left unread, so consecutive calls on one
        // rig act like a continuous stream.
        buffer.append(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        return r.ReceivePacket(mode);
    }
};

struct ModemCase {
    const char* name;
    const char* bytes;
    int result;
};
class ModemAnswers : public ::testing::TestWithParam<ModemCase> {};

TEST_P(ModemAnswers, Result) {
    ReceiverRig rig;
    // The same digits would be stray bytes otherwise; this setting makes the receiver read them as
    // numeric answers that end with a carriage return.
    rig.r.modemAnswers = 1;
    EXPECT_EQ(rig.feed(GetParam().bytes), GetParam().result);
}

// Characters other than digits are skipped, so "x3" counts as 3. A number of four digits is
// dropped, and the result is the same -2 as when nothing arrived.
INSTANTIATE_TEST_SUITE_P(Table, ModemAnswers,
                         ::testing::Values(ModemCase{"NoCarrier", "3\r", -9},
                                           ModemCase{"Twelve", "12\r", -8},
                                           ModemCase{"Connect", "1\r", -8},
                                           ModemCase{"Ok", "0\r", -6},
                                           ModemCase{"FourDigitsDropped", "1234\r", -2},
                                           ModemCase{"LettersSkipped", "x3\r", -9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReceiverAlone, StrayBytesAndHandshakes) {
    ReceiverRig rig;
    EXPECT_EQ(rig.feed("x"), -7);
    // The stray byte before was used up, so there is nothing left to read and the result is -2.
    EXPECT_EQ(rig.feed(""), -2);
    EXPECT_EQ(rig.feed("\x10\x06"), -7);
    // The same two bytes are stray in mode 0 but a verdict on a reply in mode 1: 10 06 accepts it
    // with 0, and 10 15 refuses it with 3.
    EXPECT_EQ(rig.feed("\x10\x06", 1), 0);
    EXPECT_EQ(rig.feed("\x10\x15", 1), 3);
    EXPECT_EQ(rig.feed("\x10\x02\x01"), -1);  // cut short
}

TEST(ReceiverAlone, DleBeforeAnOrdinaryByteIsDropped) {
    ReceiverRig rig;
    // Body 01 00 00 00 01 00 05 with data 10h 41h: the 10h is lost.
    const std::string body = std::string("\x01\x00\x00\x00\x01\x00\x05", 7) + "A";
    const std::string frame =
        std::string("\x10\x02\x01\x00\x00\x00\x01\x00\x05\x10\x41\x10\x03", 13) +
        static_cast<char>(CalcBCC(body, false));
    EXPECT_EQ(rig.feed(frame), 1);
    EXPECT_EQ(rig.r.requestLength(), 8u);
    EXPECT_EQ(rig.r.request()[7], 'A');
    EXPECT_EQ(rig.out, std::string("\x10\x06", 2));
}

// A request frame: DST SRC CMD 00 TNL TNH FNC, DLE-stuffed with its check byte.
std::string receiverRequest(std::uint16_t tn, std::uint8_t fnc = 5) {
    // Built from a list of characters so that the zero bytes are kept. The low byte of `tn` ends
    // up at index 4 of the received request, where the tests look to tell one request from
    // another.
    const std::string body = {'\x01',
                              '\x00',
                              '\x00',
                              '\x00',
                              static_cast<char>(tn & 0xFF),
                              static_cast<char>(tn >> 8),
                              static_cast<char>(fnc)};
    return "\x10\x02" + StuffDle(body) + "\x10\x03" + static_cast<char>(CalcBCC(body, false));
}

void appendFrom(LinkBuffer& b, const std::string& bytes, LinkSource from) {
    b.append(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), from);
}

// A manual clock that runs a scripted event in the first wait: what the
// reader threads do while the play thread waits for a byte.
class WaitEventClock : public ManualClock {
  public:
    std::function<void()> inWait;
    void sleepFor(std::chrono::milliseconds d) override {
        ManualClock::sleepFor(d);
        // The event is taken out before it runs, so it happens once even if it leads to another
        // wait itself.
        if (auto f = std::exchange(inWait, nullptr)) f();
    }
};

TEST(ReceiverAlone, AClientLeavingMidPacketCostsItsSuccessorNothing) {
    ReceiverRig rig;
    WaitEventClock clock;
    rig.buffer.setClock(&clock);
    // The rig's zero timeout would end the call before any wait; the event needs at least one wait
    // to run in.
    rig.r.byteTimeoutMs = 1000;
    rig.buffer.newEpoch();  // the first client
    // Six bytes are the start marker and four header bytes, so the receiver is in the middle of a
    // packet when they run out.
    appendFrom(rig.buffer, receiverRequest(1).substr(0, 6), LinkSource::Tcp);
    // While the receiver waits for the rest, the client leaves and the next
    // one connects and sends a whole request.
    clock.inWait = [&] {
        rig.buffer.endTcpClient();
        rig.buffer.newEpoch();
        appendFrom(rig.buffer, receiverRequest(2), LinkSource::Tcp);
    };
    // The cut packet ends with -1, and no byte of the next client has been taken into it. The
    // output is cleared so that the last check sees nothing but the answer to the second request.
    EXPECT_EQ(rig.r.ReceivePacket(0), -1);
    rig.out.clear();
    EXPECT_EQ(rig.r.ReceivePacket(0), 1);
    EXPECT_EQ(rig.r.request()[4], 2);
    EXPECT_EQ(rig.out, std::string("\x10\x06", 2));
}

struct ArrivalCase {
    const char* name;
    // The bytes in the order they arrive, each from its line.
    std::vector<std::pair<std::string, LinkSource>> arrivals;
    int verdict;  // ReceivePacket(1) after the TCP request: 0 ACK, -2 none
};
class VerdictWithTheOtherLine : public ::testing::TestWithParam<ArrivalCase> {};

// While the TCP host's verdict on a reply is awaited, a request on the serial
// line is neither taken as the verdict nor lost.
TEST_P(VerdictWithTheOtherLine, TheSerialRequestIsServedNext) {
    ReceiverRig rig;
    rig.buffer.newEpoch();
    appendFrom(rig.buffer, receiverRequest(1), LinkSource::Tcp);
    // The verdict is tied to a line, so a request from the TCP host has to come first and have a
    // reply prepared.
    ASSERT_EQ(rig.r.ReceivePacket(0), 1);
    rig.r.PrepareReply(0);
    // Each piece keeps its source, which is how the receiver can tell an acknowledgement from the
    // TCP host from bytes that came in on the serial line.
    for (const auto& [bytes, from] : GetParam().arrivals) appendFrom(rig.buffer, bytes, from);
    EXPECT_EQ(rig.r.ReceivePacket(1), GetParam().verdict);
    rig.out.clear();
    EXPECT_EQ(rig.r.ReceivePacket(0), 1);
    // 7 is the number given to each serial request in the table, so this proves that the serial
    // request was kept while the verdict was read. Nothing may remain afterwards, neither in the
    // receiver nor in the buffer.
    EXPECT_EQ(rig.r.request()[4], 7);
    EXPECT_EQ(rig.out, std::string("\x10\x06", 2));
    EXPECT_FALSE(rig.r.hasPending() || rig.buffer.hasUnread());
}

using Arrivals = std::vector<std::pair<std::string, LinkSource>>;
// A serial request alone is no verdict, hence -2. In the last row the acknowledgement arrives
// between the first five bytes of the serial frame and its rest, so it has to be found there and
// the two parts joined again.
INSTANTIATE_TEST_SUITE_P(
    Table, VerdictWithTheOtherLine,
    ::testing::Values(
        ArrivalCase{"SerialRequestAlone", Arrivals{{receiverRequest(7), LinkSource::Serial}}, -2},
        ArrivalCase{
            "SerialRequestBeforeTheAck",
            Arrivals{{receiverRequest(7), LinkSource::Serial}, {"\x10\x06", LinkSource::Tcp}}, 0},
        ArrivalCase{"AckInsideTheSerialRequest",
                    Arrivals{{receiverRequest(7).substr(0, 5), LinkSource::Serial},
                             {"\x10\x06", LinkSource::Tcp},
                             {receiverRequest(7).substr(5), LinkSource::Serial}},
                    0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReceiverAlone, APacketTakesOnlyTheBytesOfItsOwnLine) {
    ReceiverRig rig;
    const std::string serial = receiverRequest(3), tcp = receiverRequest(4);
    // The serial frame is split after four bytes with a whole TCP frame in between. It started
    // first, so it is answered first, although the TCP frame was complete earlier.
    appendFrom(rig.buffer, serial.substr(0, 4), LinkSource::Serial);
    appendFrom(rig.buffer, tcp, LinkSource::Tcp);
    appendFrom(rig.buffer, serial.substr(4), LinkSource::Serial);
    EXPECT_EQ(rig.r.ReceivePacket(0), 1);
    EXPECT_EQ(rig.r.request()[4], 3);
    EXPECT_EQ(rig.r.ReceivePacket(0), 1);
    EXPECT_EQ(rig.r.request()[4], 4);
    EXPECT_EQ(rig.out, std::string("\x10\x06\x10\x06", 4));
}

// A manual clock whose waits let the next piece of a frame arrive.
class PieceClock : public ManualClock {
  public:
    LinkBuffer* buffer = nullptr;
    std::deque<std::string> pieces;
    void sleepFor(std::chrono::milliseconds d) override {
        ManualClock::sleepFor(d);
        // Delivers one piece per wait on the receiver's own thread, so the order is the same in
        // each run. `buffer` has to be set before the first wait.
        if (pieces.empty()) return;
        appendFrom(*buffer, pieces.front(), LinkSource::Tcp);
        pieces.pop_front();
    }
};

// Requests stuffed and checked by the host's routines, arriving in random
// pieces, read back as sent: data rich in 10h and 00h, both check modes,
// and a wrong check byte now and then.
TEST(ReceiverAlone, RandomRequestsInRandomPiecesReadAsSent) {
    // A fixed seed gives the same rounds each time, so a round number from a failure message can
    // be reproduced.
    std::mt19937 rng(60);
    for (int round = 0; round < 400; ++round) {
        const bool newMode = round % 2 == 1;
        // Rounds 3, 10, 17 and so on get a wrong check byte. Seven is odd, so both check modes are
        // hit.
        const bool spoilt = round % 7 == 3;
        std::string body = {'\x01',
                            static_cast<char>(rng() % 3),
                            static_cast<char>(rng() % 3),
                            newMode ? '\xAA' : '\x00',
                            static_cast<char>(rng() % 3 == 0 ? 0x10 : rng()),
                            static_cast<char>(rng()),
                            static_cast<char>(rng() % 3 == 0 ? 0 : rng())};
        // One round in ten carries 16000 to 19999 bytes, so the buffer also has to move its data
        // while a packet is being read. The others stay below 600 bytes.
        const std::size_t n = round % 10 == 0 ? 16000 + rng() % 4000 : rng() % 600;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned kind = rng() % 8;
            body += kind == 0 ? '\x10' : kind == 1 ? '\x00' : static_cast<char>(rng());
        }
        const std::string frame = "\x10\x02" + StuffDle(body) + "\x10\x03" +
                                  static_cast<char>(CalcBCC(body, newMode) ^ (spoilt ? 0x5A : 0));
        ReceiverRig rig;
        PieceClock clock;
        clock.buffer = &rig.buffer;
        rig.buffer.setClock(&clock);
        rig.r.byteTimeoutMs = 10;  // each wait moves the clock this far
        rig.buffer.newEpoch();
        std::size_t at = 0;
        while (at < frame.size()) {
            const std::size_t len = std::min<std::size_t>(frame.size() - at, 1 + rng() % 3000);
            clock.pieces.push_back(frame.substr(at, len));
            at += len;
        }
        // The first piece is in the buffer before the call because the rig does not wait for a
        // first byte. The rest arrives through the waits of the clock.
        appendFrom(rig.buffer, clock.pieces.front(), LinkSource::Tcp);
        clock.pieces.pop_front();
        const int result = rig.r.ReceivePacket(0);
        ASSERT_EQ(result, spoilt ? -5 : 1) << "round " << round;
        EXPECT_EQ(rig.out, spoilt ? std::string("\x10\x15", 2) : std::string("\x10\x06", 2));
        if (!spoilt) {
            ASSERT_EQ(rig.r.requestLength(), body.size()) << "round " << round;
            // The comparison is with the unstuffed body, so doubled 10h bytes must have been
            // reduced to one and zero bytes kept.
            EXPECT_EQ(std::memcmp(rig.r.request(), body.data(), body.size()), 0)
                << "round " << round;
        }
        // An empty queue shows that the receiver read up to the end of the frame, also where it
        // refused the check byte.
        EXPECT_TRUE(clock.pieces.empty());
    }
}

TEST(ReceiverAlone, OverlongPacketIsReadToItsEndAndRefused) {
    ReceiverRig rig;
    // The data has no 10h in it, so the body needs no stuffing and can go into the frame as it is.
    std::string body = std::string("\x01\x00\x00\x00\x01\x00\x05", 7) + std::string(70000, 'a');
    std::string frame = "\x10\x02" + body + "\x10\x03" + static_cast<char>(CalcBCC(body, false));
    EXPECT_EQ(rig.feed(frame), -4);
    EXPECT_EQ(rig.out, std::string("\x10\x15", 2));
    // The rest of an oversized packet must be read and thrown away. If it stayed in the buffer, it
    // would be taken for stray bytes or for the start of the next request.
    EXPECT_FALSE(rig.r.hasPending() || rig.buffer.hasUnread());
}

}  // namespace
}  // namespace lumi::player
