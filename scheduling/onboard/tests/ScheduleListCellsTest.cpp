/*
 * Checks the texts that fill a row of the schedule list, together with the helpers that pick the
 * selected row and cut an extension from a path. Most cases call a function directly. The row test
 * instead needs a store with an open database and a current display, then fills an entry through
 * its setters and reads the cells back without saving.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "scheduling/onboard/ScheduleListCells.h"
#include "scheduling/onboard/clsScheduleAccess.h"

using namespace lumi::onboard;

TEST(ScheduleListCells, StatusTexts) {
    const std::pair<int32_t, const char*> cases[] = {{0, "0-Active"},
                                                     {1, "1-Loaded"},
                                                     {2, "2-Cancel Req. by User"},
                                                     {3, "3-Canceled from Schedule"},
                                                     {7, "7-"},
                                                     {-1, "-1-"}};
    // An unknown code keeps its number and dash with nothing after them.
    for (const auto& [code, text] : cases) EXPECT_EQ(statusText(code), text);
}

TEST(ScheduleListCells, PeriodTextsKeepTheirTwoBlanks) {
    ScheduleEntry e;
    e.StartDate = makeDate(2006, 1, 5);
    e.stopDate = makeDate(2006, 1, 31);
    e.StartTime = makeDate(1899, 12, 30, 8, 0);
    e.stopTime = makeDate(2006, 1, 31, 17, 30);
    e.PatternType = 1;
    // The double blanks are part of the expected text. Type 1 ties each time to its own date and
    // has one double blank, after the second time; other types give the hours first and then the
    // date range, with a double blank after both times.
    EXPECT_EQ(periodText(e), "from 08:00 AM on Jan-05-2006 to 05:30 PM  on Jan-31-2006");
    e.PatternType = 2;
    EXPECT_EQ(periodText(e), "from 08:00 AM  to 05:30 PM  from Jan-05-2006 until Jan-31-2006");
    // Five past midnight must read 12:05 AM and noon 12:00 PM, the two places where a plain hour
    // modulo 12 would print 00.
    e.StartTime = makeDate(2006, 1, 5, 0, 5);
    e.stopTime = makeDate(2006, 1, 5, 12, 0);
    e.PatternType = 0;  // only type 1 reads as continuous here
    EXPECT_EQ(periodText(e), "from 12:05 AM  to 12:00 PM  from Jan-05-2006 until Jan-31-2006");
}

TEST(ScheduleListCells, RowCellsOfAnEntry) {
    QTemporaryDir app;
    // Has to run before the store is given its path, because a path without a file is refused and
    // Add would then return 0.
    ASSERT_TRUE(lumi::installResources(app.path().toStdString()));
    lumi::ScopedScriptedMessageBoxes boxes;
    clsScheduleAccess store;
    store.DisplayDatabaseLocation((app.path() + "/OnBoardSchedule.mdb").toStdString());
    store.CurrentDisplay("Lobby");
    const int16_t i = store.Add();
    ASSERT_EQ(i, 1);
    store.PlayfileName(i, "C:\\Shows\\Spring.LQ3");
    store.StartDate(i, makeDate(2025, 3, 1));
    store.stopDate(i, makeDate(2025, 3, 31));
    store.StartTime(i, makeDate(2025, 3, 1, 8, 0));
    store.stopTime(i, makeDate(2025, 3, 1, 17, 0));
    store.PatternType(i, 2);
    store.PatternData(i, 62);
    store.StatusCode(i, 1);
    store.Priority(i, 4);
    store.StrobeOn(i, true);
    // The play file path is split over two cells: its name goes into the third and its folder into
    // the seventh.
    const auto cells = rowCells(store, i);
    const std::array<std::string, 9> expected = {
        std::to_string(store.ScheduleID(i)),
        "Lobby",
        "Spring.LQ3",
        "from 08:00 AM  to 05:00 PM  from Mar-01-2025 until Mar-31-2025",
        "Weekly: - M T W R F - ",
        "1-Loaded",
        "C:\\Shows",
        "4",
        "Strobe On"};
    EXPECT_EQ(cells, expected);

    // Row 2 lies past the only entry. It must give neutral cells and not fail, and a strobe that
    // is off shows as an empty cell.
    const auto neutral = rowCells(store, 2);
    EXPECT_EQ(neutral[0], "0");
    EXPECT_EQ(neutral[5], "0-Active");
    EXPECT_EQ(neutral[8], "");
}

TEST(ScheduleListCells, RowSelectedAfterARefill) {
    struct Case {
        int16_t clicked, count, selected;
    } cases[] = {{0, 3, 1}, {2, 3, 2}, {3, 3, 3}, {4, 3, 3}, {3, 2, 2}, {2, 0, 0}, {-1, 2, 1}};
    // The clicked row is held within 1 and the row count: 4 of 3 gives 3, 0 of 3 gives 1. An empty
    // list gives 0, no row. The trace number joins both inputs, so 403 means row 4 of 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked * 100 + c.count);
        EXPECT_EQ(rowToSelect(c.clicked, c.count), c.selected);
    }
}

TEST(ScheduleListCells, Extensions) {
    const std::pair<const char*, const char*> cases[] = {{"C:\\Shows\\archive.tar.gz", "gz"},
                                                         {"/home/u/.profile", "profile"},
                                                         {"README", ""},
                                                         {"C:\\Shows\\name.", ""},
                                                         {"C:\\Shows.d\\plain", ""},
                                                         {"", ""},
                                                         {"C:\\Shows\\", ""}};
    // Only a dot in the last part of the path counts, so the one in Shows.d gives no extension,
    // while the leading dot of .profile does. Of several dots the last one decides.
    for (const auto& [path, ext] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(GetExtensionFromString(path), ext);
    }
}
