/*
 * Checks the text of the exported schedule, first from entries built in memory and then through a
 * store that writes SCHEDULE.DAT. The store test depends on its order: the database is opened and
 * filled, a display is chosen, and only then are the strobe settings varied between exports. Those
 * settings live outside the store, so a change to them affects the next export.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "OnBoardFixtures.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "scheduling/onboard/ScheduleFile.h"
#include "scheduling/onboard/clsScheduleAccess.h"

using namespace lumi;
using namespace lumi::onboard;

namespace {

// The day goes into the date field, but the time field keeps the full value with its day. The
// export must therefore take only the time part from it.
ScheduleEntry entry(const char* po, Date start, Date stop, int32_t type, int32_t data,
                    int32_t priority = 2, bool strobe = false, int32_t status = Status_Active) {
    ScheduleEntry e;
    e.PlayOrderFileName = po;
    e.StartDate = dayOf(start);
    e.StartTime = start;
    e.stopDate = dayOf(stop);
    e.stopTime = stop;
    e.PatternType = type;
    e.PatternData = data;
    e.Priority = priority;
    e.StrobeOn = strobe;
    e.StatusCode = status;
    return e;
}

// Binary mode keeps the \r\n line ends as written, so the comparison also covers them on Windows.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(ScheduleFile, GoldenTexts) {
    const Date mar1 = makeDate(2025, 3, 1), mar31 = makeDate(2025, 3, 31);
    const auto at = [](Date day, int h, int m, int s = 0) {
        return day + (h * 3600 + m * 60 + s) / 86400.0;
    };
    // A weekly or monthly window that crosses midnight becomes two lines with the same pattern,
    // the early hours first: 22:00 to 02:00 gives 00:00:00-02:00:00 and 22:00:00-23:59:59. Daily
    // entries stay on one line because they are a continuous span, and so does yearly 256, which
    // is written as daily. Equal start and stop times do not count as crossing midnight. Cancelled
    // entries give no line, which leaves just the closing blank line.
    struct Case {
        const char* name;
        std::vector<ScheduleEntry> entries;
        std::string text;
    } cases[] = {
        {"weekly",
         {entry("MORNING", at(mar1, 8, 0), at(mar31, 17, 0), 2, 62)},
         "MORNING,03/01/2025-03/31/2025,08:00:00-17:00:00,w:0111110,p2\r\n\r\n"},
        {"weekly strobe",
         {entry("MORNING", at(mar1, 8, 0), at(mar31, 17, 0), 2, 62, 2, true)},
         "STROBE.INI,03/01/2025-03/31/2025,08:00:00-08:00:15,w:0111110,p2\r\n"
         "MORNING,03/01/2025-03/31/2025,08:00:01-17:00:00,w:0111110,p2\r\n\r\n"},
        {"split",
         {entry("NIGHT", at(mar1, 22, 0), at(mar31, 2, 0), 2, 32, 1)},
         "NIGHT,03/01/2025-03/31/2025,00:00:00-02:00:00,w:0000010,p1\r\n"
         "NIGHT,03/01/2025-03/31/2025,22:00:00-23:59:59,w:0000010,p1\r\n\r\n"},
        {"split strobe",
         {entry("NIGHT", at(mar1, 22, 0), at(mar31, 2, 0), 4, 15, 10, true)},
         "NIGHT,03/01/2025-03/31/2025,00:00:00-02:00:00,m15,p10\r\n"
         "STROBE.INI,03/01/2025-03/31/2025,22:00:00-22:00:15,m15,p10\r\n"
         "NIGHT,03/01/2025-03/31/2025,22:00:00-23:59:59,m15,p10\r\n\r\n"},
        {"daily never split",
         {entry("D", at(mar1, 22, 0), at(makeDate(2025, 3, 2), 2, 0), 1, 0)},
         "D,03/01/2025-03/02/2025,22:00:00-02:00:00,d,p2\r\n\r\n"},
        {"equal times",
         {entry("E", at(mar1, 9, 0), at(mar31, 9, 0), 2, 127)},
         "E,03/01/2025-03/31/2025,09:00:00-09:00:00,w:1111111,p2\r\n\r\n"},
        {"yearly",
         {entry("Y", at(mar1, 9, 0), at(mar31, 10, 0), 8, 3097)},
         "Y,03/01/2025-03/31/2025,09:00:00-10:00:00,y12m25,p2\r\n\r\n"},
        {"yearly 256",
         {entry("Y", at(mar1, 22, 0), at(mar31, 2, 0), 8, 256)},
         "Y,03/01/2025-03/31/2025,22:00:00-02:00:00,d,p2\r\n\r\n"},
        {"strobe past midnight",
         {entry("S", at(mar1, 23, 59, 50), at(mar31, 23, 59, 59), 2, 1, 2, true)},
         "STROBE.INI,03/01/2025-03/31/2025,23:59:50-00:00:05,w:1000000,p2\r\n"
         "S,03/01/2025-03/31/2025,23:59:51-23:59:59,w:1000000,p2\r\n\r\n"},
        {"all cancelled",
         {entry("A", at(mar1, 8, 0), at(mar31, 9, 0), 2, 1, 1, false, Status_Canceled),
          entry("B", at(mar1, 8, 0), at(mar31, 9, 0), 2, 1, 1, false, Status_Cancel_Loaded)},
         "\r\n"},
    };
    // With 1 and 15, the strobe line lasts 15 seconds from the start and the play line begins 1
    // second after it: 08:00:00-08:00:15, then 08:00:01. After a split the play line keeps its
    // start of 22:00:00. A strobe end past midnight wraps, so 23:59:50 gives 00:00:05.
    for (const Case& c : cases) EXPECT_EQ(scheduleFileText(c.entries, 1, 15), c.text) << c.name;
}

TEST(ScheduleFile, StoreExportStoresTheSliceAndKeepsTheFileOnABadSetting) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    ScopedScriptedMessageBoxes boxes;
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(onboard::test::freshScheduleDatabase(folder));
    onboard::test::addEntry(store, {"Lobby", "a.LQ3", makeDate(2025, 3, 1, 8, 0),
                                    makeDate(2025, 3, 31, 17, 0), kPatternWeekly, 62});
    store.CurrentDisplay("Lobby");
    // These two values are set without SaveRow, and the export must still use them.
    store.PlayOrderFileName(1, "PO00000.INI");
    store.StrobeOn(1, true);
    // Missing before the first export, stored by it.
    EXPECT_EQ(GetRegValue("Lumicue3", "OnBoardScheduler", "StrobeTimeSlice", "unset"), "unset");
    const std::string file = joinPath(folder, "SCHEDULE.DAT");
    // A stay of 2 moves the start of the play line to 08:00:02; the strobe line still ends after
    // 15 seconds, the slice used when none is stored.
    SetRegValue("Lumicue3", "OnBoardScheduler", "StrobeStayFor", "2");
    ASSERT_TRUE(store.ExportScheduleDataFile(file)) << store.errorText();
    EXPECT_EQ(readAll(file),
              "STROBE.INI,03/01/2025-03/31/2025,08:00:00-08:00:15,w:0111110,p3\r\n"
              "PO00000.INI,03/01/2025-03/31/2025,08:00:02-17:00:00,w:0111110,p3\r\n\r\n");
    EXPECT_EQ(GetRegValue("Lumicue3", "OnBoardScheduler", "StrobeTimeSlice", ""), "15");

    // A value that is not a number must make the export fail, name the setting in the error text
    // and leave the file of the first export in place.
    SetRegValue("Lumicue3", "OnBoardScheduler", "StrobeStayFor", "soon");
    EXPECT_FALSE(store.ExportScheduleDataFile(file));
    EXPECT_NE(store.errorText().find("StrobeStayFor"), std::string::npos);
    EXPECT_NE(readAll(file).find("PO00000.INI"), std::string::npos);
    // Puts a usable value back, since the setting outlasts this store.
    SetRegValue("Lumicue3", "OnBoardScheduler", "StrobeStayFor", "1");
    EXPECT_TRUE(boxes->shown().empty());
}
