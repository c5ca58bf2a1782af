/*
 * Checks how the display list is read from and written to Displays.dat, a text file with 48
 * CRLF-ended lines for a display, and what the user is told when a write fails. The fixture clears
 * the program folder and the registry keys first, so a test lays down its own bytes or fills a
 * database, runs the read or write, and then compares fields, file bytes and captured message
 * boxes. The golden record kLobby ties the parts together: fillLobby builds the same record
 * through the setters, and recordWith swaps single lines of it to produce odd or damaged input.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/tests/DisplayDbTestSupport.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"

using namespace lumi;
using lumi::test::appFolder;
using lumi::test::readBytes;
using lumi::test::writeBytes;

namespace {

using DisplayFile = lumi::test::DisplayDbTest;

// The record of the golden file below.
void fillLobby(DisplayDatabaseClass& db) {
    // The setters below take no display index and act on the current display, so the new one must
    // be selected before anything is set.
    db.CurrentDisplayNumber(db.AddNewDisplay("Lobby"));
    db.DisplayType("160");
    db.DisplayHeight(32);
    db.DisplayWidth(160);
    db.IsDisplayColor(true);
    db.ColorsSupported("True");
    db.TempProbeInstalled(true);
    db.DisplayIDs("1,2");
    db.DaylightSavingsTime(true);
    db.ScrollPauseDelay(5);
    db.TempProbeAdjust(-5);
    db.TimeZoneAdjustment(2);
    db.ScrollingTextSpeed(2);
    db.BrightnessLevel(21);
    db.LightSensorMinimum(3);
    db.LightSensorMaximum(9);
    db.IPAddress("192.168.0.20");
    db.CommPort("3001");
    db.BaudRate("9600");
    db.ConnectionMethod(2);
    db.FrameSize(4096);
    db.Switch1(1);
    db.Switch2(-1);
    db.BlinkRateShow(600);
    db.BlinkRateClear(400);
    db.AppDesc("APP 2.18");
    db.BlinkBehavior("Normal");
    db.BlinkTimes("3");
    db.BrightnessScheduleDefaultBrightness(5);
    for (int16_t n = 1; n <= 4; ++n) {
        db.CurrentBrightnessScheduleNumber(n);
        db.BrightnessScheduleXBrightnessLevel(static_cast<int16_t>(n + 1));
        db.BrightnessScheduleXStartTime(std::to_string(n) + ":00 AM");
        db.BrightnessScheduleXStopTime(std::to_string(n) + ":30 PM");
    }
}

// The exact bytes expected from fillLobby, in file order. Texts are quoted, flags are #TRUE# or
// #FALSE#, and numbers stand bare. Seven lines hold values fillLobby never sets, so they pin the
// defaults of a new display: 6, 20, 34 and 35 are empty texts, and 8, 16 and 25 are false flags.
// Changing a line here shifts the meaning of the line numbers passed to recordWith.
const char* const kLobby =
    "\"Lobby\"\r\n160\r\n32\r\n160\r\n#TRUE#\r\n\"\"\r\n\"True\"\r\n#FALSE#\r\n#TRUE#\r\n\"1,"
    "2\"\r\n#TRUE#\r\n"
    "5\r\n-5\r\n2\r\n2\r\n#FALSE#\r\n21\r\n3\r\n9\r\n\"\"\r\n\"192.168.0."
    "20\"\r\n\"3001\"\r\n\"9600\"\r\n2\r\n"
    "#FALSE#\r\n4096\r\n1\r\n-1\r\n600\r\n400\r\n\"APP "
    "2.18\"\r\n\"Normal\"\r\n\"3\"\r\n\"\"\r\n\"\"\r\n5\r\n"
    "2\r\n\"1:00 AM\"\r\n\"1:30 PM\"\r\n3\r\n\"2:00 AM\"\r\n\"2:30 PM\"\r\n4\r\n\"3:00 "
    "AM\"\r\n\"3:30 PM\"\r\n"
    "5\r\n\"4:00 AM\"\r\n\"4:30 PM\"\r\n";

// Counts line feeds, so a CRLF pair counts once and a last line without its ending is not counted.
size_t lineCount(const std::string& bytes) {
    size_t n = 0;
    for (char c : bytes) n += c == '\n';
    return n;
}

// One record of 48 lines with the given values at some lines (1-based).
std::string recordWith(const std::vector<std::pair<int, std::string>>& lines) {
    // Splits the golden record at its CRLF pairs. Each line there has its ending, so find never
    // fails and the loop stops exactly at the end of the text.
    std::string lobby = kLobby;
    std::vector<std::string> l;
    size_t pos = 0;
    while (pos < lobby.size()) {
        size_t nl = lobby.find("\r\n", pos);
        l.push_back(lobby.substr(pos, nl - pos));
        pos = nl + 2;
    }
    // Values go in raw, so the caller supplies the quotes: "\"\"" is an empty quoted text, while
    // "" leaves a blank line. n must lie between 1 and 48, since the index is not checked.
    for (const auto& [n, v] : lines) l[static_cast<size_t>(n - 1)] = v;
    std::string out;
    for (const auto& s : l) out += s + "\r\n";
    return out;
}

// Drops the result of the read, so callers check the display count or the bytes written back. With
// the registry cleared by the fixture, the reader looks in the program folder.
DisplayDatabaseClass readFile(const std::string& bytes) {
    writeBytes(appFolder() / "Displays.dat", bytes);
    DisplayDatabaseClass db;
    db.RetrieveAllDisplayInfoFromDisk();
    return db;
}

}  // namespace

TEST_F(DisplayFile, WritesTheGoldenRecord) {
    DisplayDatabaseClass db;
    fillLobby(db);
    // The name is passed in and out: a bare file name goes in and the full path in the program
    // folder comes back.
    std::string name = "Displays.dat";
    ASSERT_TRUE(db.WriteAllDisplaysToDisk(name));
    EXPECT_EQ(name, (appFolder() / "Displays.dat").string());
    std::string bytes = readBytes(name);
    EXPECT_EQ(bytes, kLobby);
    EXPECT_EQ(lineCount(bytes), 48u);
    // A successful write also records the path in the registry, which is where a later read looks
    // first.
    EXPECT_EQ(GetRegValue("LumicueLite", "Preview", "DisplayDataFile", ""), name);
}

TEST_F(DisplayFile, RoundTripsEveryField) {
    // Three records back to back with nothing between them; the reader has to find the borders by
    // counting lines.
    writeBytes(appFolder() / "Displays.dat", std::string(kLobby) + kLobby + kLobby);
    DisplayDatabaseClass db;
    std::string name = "Displays.dat";
    ASSERT_TRUE(db.RetrieveAllDisplayInfoFromDisk(name));
    EXPECT_EQ(name, (appFolder() / "Displays.dat").string());
    EXPECT_EQ(db.TotalDisplays(), 3);
    // This getter takes no index either, so the read must leave a display selected for it to
    // answer -5.
    EXPECT_EQ(db.TempProbeAdjust(), -5);
    ASSERT_TRUE(db.WriteAllDisplaysToDisk());
    std::string bytes = readBytes(appFolder() / "Displays.dat");
    EXPECT_EQ(bytes, std::string(kLobby) + kLobby + kLobby);
    EXPECT_EQ(lineCount(bytes), 144u);
}

TEST_F(DisplayFile, ReservedFieldsSurvive) {
    DisplayDatabaseClass db = readFile(recordWith({{34, "\"r1, kept\""}, {35, "\"r2\""}}));
    ASSERT_TRUE(db.WriteAllDisplaysToDisk());
    EXPECT_EQ(readBytes(appFolder() / "Displays.dat"),
              recordWith({{34, "\"r1, kept\""}, {35, "\"r2\""}}));
}

TEST_F(DisplayFile, NoDisplaysWritesAnEmptyFile) {
    DisplayDatabaseClass db;
    ASSERT_TRUE(db.WriteAllDisplaysToDisk());
    EXPECT_EQ(readBytes(appFolder() / "Displays.dat"), "");
}

// One case of a value the reader repairs: the raw lines to swap into the golden record, and the
// four fields expected afterwards. Fields a case does not touch keep the golden values 9, "3001",
// 600 and 400.
struct Correction {
    const char* name;
    std::vector<std::pair<int, std::string>> lines;
    int16_t sensorMax;
    std::string commPort;
    int16_t blinkShow;
    int16_t blinkClear;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const Correction& c, std::ostream* os) { *os << c.name; }

class ReadCorrections : public lumi::test::DisplayDbTest,
                        public ::testing::WithParamInterface<Correction> {};

TEST_P(ReadCorrections, AreAppliedToTheRecordRead) {
    const Correction& c = GetParam();
    DisplayDatabaseClass db = readFile(recordWith(c.lines));
    ASSERT_EQ(db.TotalDisplays(), 1);
    EXPECT_EQ(db.Records()[0].LightSensorMaximum, c.sensorMax);
    EXPECT_EQ(db.Records()[0].CommPort, c.commPort);
    EXPECT_EQ(db.Records()[0].BlinkRateShow, c.blinkShow);
    EXPECT_EQ(db.Records()[0].BlinkRateClear, c.blinkClear);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCorrections,
    ::testing::Values(Correction{"SensorMax0Min10", {{18, "10"}, {19, "0"}}, 10, "3001", 600, 400},
                      Correction{"SensorMax0Min3", {{18, "3"}, {19, "0"}}, 9, "3001", 600, 400},
                      Correction{"SensorMax4Min6", {{18, "6"}, {19, "4"}}, 6, "3001", 600, 400},
                      Correction{"NetworkEmptyPort", {{22, "\"\""}}, 9, "3001", 600, 400},
                      Correction{"NetworkPortZero", {{22, "\"0\""}}, 9, "3001", 600, 400},
                      Correction{"NetworkPortText", {{22, "\"abc\""}}, 9, "3001", 600, 400},
                      Correction{"NetworkPort4001", {{22, "\"4001\""}}, 9, "4001", 600, 400},
                      Correction{"DirectEmptyPort", {{22, "\"\""}, {24, "1"}}, 9, "", 600, 400},
                      Correction{"BlinkZero", {{29, "0"}, {30, "0"}}, 9, "3001", 600, 400},
                      Correction{"BlinkOne", {{29, "1"}, {30, "1"}}, 9, "3001", 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// File contents the reader has to reject as a whole.
struct BadFile {
    const char* name;
    std::string bytes;
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class UnreadableFile : public lumi::test::DisplayDbTest,
                       public ::testing::WithParamInterface<BadFile> {};

TEST_P(UnreadableFile, LeavesNoDisplaysAndIsNotOverwritten) {
    writeBytes(appFolder() / "Displays.dat", GetParam().bytes);
    DisplayDatabaseClass db;
    // Gives the list something to lose: the failed read must clear it, not leave the old display
    // standing.
    db.AddNewDisplay("Before");
    EXPECT_FALSE(db.RetrieveAllDisplayInfoFromDisk());
    EXPECT_EQ(db.TotalDisplays(), 0);
    // The record list still holds one entry while the display count is 0, so its size must not be
    // used as the number of displays.
    EXPECT_EQ(db.Records().size(), 1u);
    EXPECT_NE(db.LastFileError().find("could not be read"), std::string::npos);

    // A save after the failed read keeps the file and says why.
    db.AddNewDisplay("New");
    ScopedScriptedMessageBoxes boxes;
    EXPECT_FALSE(db.WriteAllDisplaysToDisk());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Error Occurred");
    EXPECT_NE(boxes->shown()[0].prompt.find("was not written"), std::string::npos);
    EXPECT_EQ(readBytes(appFolder() / "Displays.dat"), GetParam().bytes);
}

// The first file holds a good record and then one cut before its 48th line; the good one is not
// kept either. 40000 lies above 32767, the largest signed 16-bit number.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableFile,
    ::testing::Values(BadFile{"LastRecord47Lines",
                              std::string(kLobby) +
                                  recordWith({}).substr(0, recordWith({}).rfind("\"4:30"))},
                      BadFile{"NumberOutOfRange", recordWith({{3, "40000"}})},
                      BadFile{"FlagNotAFlag", recordWith({{5, "maybe"}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplayFile, MissingFileGivesNoDisplaysAndMayBeWritten) {
    DisplayDatabaseClass db;
    db.AddNewDisplay("Before");
    EXPECT_FALSE(db.RetrieveAllDisplayInfoFromDisk());
    EXPECT_EQ(db.TotalDisplays(), 0);
    // Unlike an unreadable file, a missing one does not block the next save. "Before" is gone by
    // now, so the written file holds the one golden record.
    fillLobby(db);
    ScopedScriptedMessageBoxes boxes;
    EXPECT_TRUE(db.WriteAllDisplaysToDisk());
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(readBytes(appFolder() / "Displays.dat"), kLobby);
}

TEST_F(DisplayFile, EmptyFileLeavesTheListAsItWas) {
    writeBytes(appFolder() / "Displays.dat", "");
    DisplayDatabaseClass db;
    db.AddNewDisplay("A");
    db.AddNewDisplay("B");
    // An empty file counts as a successful read, yet both displays stay in the list.
    EXPECT_TRUE(db.RetrieveAllDisplayInfoFromDisk());
    EXPECT_EQ(db.TotalDisplays(), 2);
}

TEST_F(DisplayFile, NumbersReadWithPointOrComma) {
    // Point and comma both act as the decimal sign and the result is rounded: 31.6 gives 32 and
    // 95,5 gives 96. Blanks around a number are ignored, and a blank line reads as 0.
    DisplayDatabaseClass db =
        readFile(recordWith({{3, "31.6"}, {4, "95,5"}, {12, " 7 "}, {13, ""}}));
    ASSERT_EQ(db.TotalDisplays(), 1);
    EXPECT_EQ(db.Records()[0].DisplayHeight, 32);
    EXPECT_EQ(db.Records()[0].DisplayWidth, 96);
    EXPECT_EQ(db.Records()[0].ScrollPauseDelay, 7);
    EXPECT_EQ(db.Records()[0].TempProbeAdjust, 0);
}

TEST_F(DisplayFile, ReaderFollowsTheRegistryWriterUsesTheProgramFolder) {
    auto other = lumi::test::makeTempDir("elsewhere") / "Other.dat";
    writeBytes(other, kLobby);
    SetRegValue("LumicueLite", "Preview", "DisplayDataFile", other.string());
    DisplayDatabaseClass db;
    // The registered path wins over the name passed in, and name is changed to the file really
    // read.
    std::string name = "Something.dat";
    ASSERT_TRUE(db.RetrieveAllDisplayInfoFromDisk(name));
    EXPECT_EQ(name, other.string());
    EXPECT_EQ(db.TotalDisplays(), 1);
    // The write goes to the program folder although the list came from elsewhere, and the registry
    // then points to the new file.
    std::string written = "Displays.dat";
    ASSERT_TRUE(db.WriteAllDisplaysToDisk(written));
    EXPECT_EQ(written, (appFolder() / "Displays.dat").string());
    EXPECT_EQ(GetRegValue("LumicueLite", "Preview", "DisplayDataFile", ""), written);
}

TEST_F(DisplayFile, WriteFailureShowsTheRightsMessage) {
    // A non-empty folder stands where the file belongs, so the write fails even for root, whom
    // plain file permissions would not stop.
    std::filesystem::create_directories(appFolder() / "Displays.dat" / "blocker");
    DisplayDatabaseClass db;
    fillLobby(db);
    ScopedScriptedMessageBoxes boxes;
    EXPECT_FALSE(db.WriteAllDisplaysToDisk());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Error Occurred");
    EXPECT_EQ(boxes->shown()[0].style, vbCritical);
    std::string folder = appFolder().string();
    // The message names the folder without a closing slash, so the expected text drops one if
    // present.
    if (folder.back() == '/') folder.pop_back();
    EXPECT_EQ(boxes->shown()[0].prompt,
              "Path/File access error\r\nCheck if you have read/write rights to Lumicue Folder " +
                  folder);
}

// Sets or clears a folder's immutable attribute (chattr +i): nothing in it
// can be created, renamed or removed, not even by root.
bool setImmutable(const std::filesystem::path& dir, bool on) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // The current flags are read first and one bit is changed, so the folder's other attributes
    // survive.
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    // Sets nothing if the flags could not be read; otherwise the folder's attributes would be
    // replaced by a made-up value.
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// The display list is a link to a shared copy whose folder cannot be
// written: the box names that folder, not the program folder.
TEST_F(DisplayFile, WriteFailureNamesTheSharedCopysFolder) {
    const std::filesystem::path shared = lumi::test::makeTempDir("shared-displays");
    writeBytes(shared / "Displays.dat", kLobby);
    // A relative link target is resolved from the folder holding the link, hence the path relative
    // to the program folder.
    std::filesystem::create_symlink(std::filesystem::relative(shared, appFolder()) / "Displays.dat",
                                    appFolder() / "Displays.dat");
    ASSERT_TRUE(setImmutable(shared, true)) << "needs root and a file system with attributes";
    // Lifts the attribute when the test ends, also when a later ASSERT returns early; until then
    // nobody could delete the temporary folder's contents.
    struct Clear {
        std::filesystem::path dir;
        ~Clear() { setImmutable(dir, false); }
    } clear{shared};

    DisplayDatabaseClass db;
    ASSERT_TRUE(db.RetrieveAllDisplayInfoFromDisk());
    // Makes the list differ from the file, so that a write that went through would show in the
    // byte comparison below.
    db.DisplayWidth(96);
    ScopedScriptedMessageBoxes boxes;
    EXPECT_FALSE(db.WriteAllDisplaysToDisk());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt,
              "Path/File access error\r\nCheck if you have read/write rights to Lumicue Folder " +
                  shared.string());
    EXPECT_EQ(readBytes(shared / "Displays.dat"), kLobby);
    // The link itself must not be replaced by a regular file, which would cut the program off from
    // the shared copy.
    EXPECT_TRUE(std::filesystem::is_symlink(appFolder() / "Displays.dat"));
}

TEST_F(DisplayFile, WriterRefusesATextTheFileCannotHold) {
    writeBytes(appFolder() / "Displays.dat", kLobby);
    DisplayDatabaseClass db;
    ASSERT_TRUE(db.RetrieveAllDisplayInfoFromDisk());
    // Only code inside the library could store such a text; the writer still
    // keeps the file whole.
    const_cast<DisplayRecord&>(db.Records()[0]).BaudRate = "96\"00";
    ScopedScriptedMessageBoxes boxes;
    EXPECT_FALSE(db.WriteAllDisplaysToDisk());
    ASSERT_EQ(boxes->shown().size(), 1u);
    // The box joins the error number, the description and the action, with no blank after the
    // number.
    EXPECT_EQ(boxes->shown()[0].prompt,
              "5a display text holds a double quote, a carriage return or a line feed while "
              "writing Display data "
              "to disk");
    EXPECT_EQ(readBytes(appFolder() / "Displays.dat"), kLobby);
}

TEST_F(DisplayFile, AListThatReadsCanAlwaysBeSaved) {
    // An unquoted name holding a double quote, and a lone CR inside a quoted
    // field: the reader keeps what the writer can write back.
    writeBytes(appFolder() / "Displays.dat", recordWith({{1, "Lob\"by"}, {23, "\"96\r00\""}}));
    DisplayDatabaseClass db;
    ASSERT_TRUE(db.RetrieveAllDisplayInfoFromDisk());
    ASSERT_EQ(db.TotalDisplays(), 1);
    // The characters the writer would refuse are dropped, not the record: Lob"by becomes Lobby,
    // and 96, CR, 00 becomes 9600. The report's 2 matches the two characters removed, and the
    // saved file equals the golden record again.
    EXPECT_EQ(db.Records()[0].DisplayName, "Lobby");
    EXPECT_EQ(db.Records()[0].BaudRate, "9600");
    EXPECT_NE(ErrorReport::lastReport().find("2 double quote"), std::string::npos)
        << ErrorReport::lastReport();
    ScopedScriptedMessageBoxes boxes;
    ASSERT_TRUE(db.WriteAllDisplaysToDisk());
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(readBytes(appFolder() / "Displays.dat"), kLobby);
}

TEST_F(DisplayFile, WriteFailureOtherThanRightsGivesNumberAndDescription) {
    DisplayDatabaseClass db;
    fillLobby(db);
    ScopedScriptedMessageBoxes boxes;
    // A folder that does not exist is no matter of rights, so the box shows the number 76 and its
    // description instead of the advice on read/write rights.
    std::string name = "no such folder/Displays.dat";
    EXPECT_FALSE(db.WriteAllDisplaysToDisk(name));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Error Occurred");
    EXPECT_EQ(boxes->shown()[0].prompt, "76Path not found while writing Display data to disk");
}
