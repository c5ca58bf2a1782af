// The update windows' parts: the status list, the node walk and the report.

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/widgets/FileDialogs.h"
#include "plugins/shared/NodeWalk.h"
#include "plugins/shared/RichReport.h"
#include "plugins/shared/UpdateStatus.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/protocol/classDIAG_STATS.h"

namespace lumi::plugins {
namespace {

// Row numbers start at 0, and the status text sits in column 1 by default.
TEST(StatusRows, RowsKeepNameTagStatusAndColour) {
    StatusRows rows({"Display Name", "Status", "Update Notes", "Delay"});
    std::vector<int> changes;
    rows.changed = [&](int r) { changes.push_back(r); };
    // The extra cells fill columns 2 and 3, after the name and the status.
    rows.add("Lobby", kScheduled, {"in 15min.", "00015"});
    rows.add("Gate", kNotUpdated, {"Now", "00000"});
    // One call has to change the status field, the status column's cell and the colour, all read
    // back below.
    rows.setStatus(1, kUpdated, kRowBlue);
    rows.setCell(0, 2, "Now");
    EXPECT_EQ(rows.row(0).cells, (std::vector<std::string>{"Lobby", "Scheduled", "Now", "00015"}));
    EXPECT_EQ(rows.status(1), "Updated");
    EXPECT_EQ(rows.cell(1, 1), "Updated");
    EXPECT_EQ(rows.row(1).colour, kRowBlue);
    EXPECT_EQ(rows.row(1).tag, "Gate");
    // A column beyond the row's cells reads as empty text instead of throwing.
    EXPECT_EQ(rows.cell(1, 9), "");
    // One notice per change, in call order: the two adds give 0 and 1, setStatus gives 1 and
    // setCell gives 0.
    EXPECT_EQ(changes, (std::vector<int>{0, 1, 1, 0}));
    rows.clear();
    EXPECT_EQ(rows.size(), 0);
    // Clearing touches the whole list, so it reports -1 rather than a row.
    EXPECT_EQ(changes.back(), -1);
}

TEST(StatusRows, TheViewShowsStatusesAsIconKeys) {
    StatusRows rows({"Display Name", "Update Status"});
    QTreeWidget view;
    setUpStatusView(&view, rows);
    // Each change copies just its own row. For an add that row has no item in the widget yet, so
    // showStatusRows has to create it.
    rows.changed = [&](int r) { showStatusRows(&view, rows, r); };
    rows.add("One", kNotUpdated);
    rows.add("Two", kNotUpdated);
    rows.setStatus(1, kFailed, kRowRed);
    ASSERT_EQ(view.topLevelItemCount(), 2);
    EXPECT_EQ(view.headerItem()->text(1), QStringLiteral("Update Status"));
    auto* two = view.topLevelItem(1);
    EXPECT_EQ(two->text(1), QStringLiteral("FAILED"));
    // kRowRed is 255 with red in the lowest byte, hence full red and no green or blue.
    EXPECT_EQ(two->foreground(0).color(), QColor(255, 0, 0));
    EXPECT_EQ(two->data(0, Qt::UserRole).toString(), QStringLiteral("Two"));
    EXPECT_FALSE(two->icon(0).isNull());
    // Different cache keys show that "FAILED" and "Not Updated" have different icons.
    EXPECT_NE(two->icon(0).cacheKey(), view.topLevelItem(0)->icon(0).cacheKey());
    // A note of two lines shows both on the row's one line.
    rows.setCell(1, 1, "Failed Could Not Connect \r\nTwo is not in the display list");
    // The line break after the blank turns into "- ". The item pointer fetched earlier is used
    // again, so the refresh has to update the item in place.
    EXPECT_EQ(two->text(1),
              QStringLiteral("Failed Could Not Connect - Two is not in the display list"));

    // Shown at a fixed size so that the rows have real positions to measure.
    view.resize(300, 200);
    view.show();
    const QRect second = view.visualItemRect(two);
    EXPECT_EQ(statusRowAt(&view, second.center()), 1);
    EXPECT_EQ(statusRowAt(&view, QPoint(5, second.bottom() + 60)), 1);  // below: the last
    // One pixel above the first row no row's top lies above the pointer, so nothing is selected.
    EXPECT_EQ(statusRowAt(&view, QPoint(5, view.visualItemRect(view.topLevelItem(0)).top() - 1)),
              -1);
}

classDIAG_STATS stats(int ismaster, int masterSlave, int wide, int high) {
    classDIAG_STATS s;
    s.ismaster(static_cast<std::int16_t>(ismaster));
    s.master_slave(static_cast<std::int16_t>(masterSlave));
    s.slaveswide(static_cast<std::int16_t>(wide));
    s.slaveshigh(static_cast<std::int16_t>(high));
    return s;
}

// The counts follow (wide + 1) * (high + 1) - 1, the grid without the master itself: 1 by 1 gives
// 3, 0 by 2 gives 2.
TEST(NodeWalk, SlaveCountByEachWindowsTest) {
    struct Case {
        int ismaster, masterSlave, wide, high;
        int isMaster, both;
    };
    // An ismaster of 2 passes the plain master test, yet with master_slave 1 the combined test
    // gives 0.
    const Case cases[] = {
        {1, 1, 1, 1, 3, 3}, {1, 0, 1, 0, 1, 0}, {0, 1, 1, 1, 0, 0},
        {1, 1, 0, 2, 2, 2}, {2, 1, 1, 0, 1, 0}, {0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto s = stats(c.ismaster, c.masterSlave, c.wide, c.high);
        EXPECT_EQ(SlaveCount(s, MasterTest::IsMaster), c.isMaster) << c.ismaster << c.masterSlave;
        EXPECT_EQ(SlaveCount(s, MasterTest::IsMasterAndMasterSlave), c.both);
    }
}

// A node's slaves take the addresses right after it: node 5 with 3 slaves covers 5 to 8.
TEST(NodeWalk, AddressesInOrderAndAMastersSlaves) {
    struct Case {
        std::string ids;
        std::map<int, int> slaves;
        std::set<int> failing;
        std::vector<int> sent;
        bool result;
    };
    // In the third case 6 fails but 8 succeeds, so the group counts as good. In the fourth, 6 is
    // the last of its group, so 9 is never tried. An empty list yields false.
    const Case cases[] = {
        {"3,7", {}, {}, {3, 7}, true},
        {"5", {{5, 3}}, {}, {5, 6, 7, 8}, true},
        {"5", {{5, 3}}, {6}, {5, 6, 7, 8}, true},  // the last node decides
        {"5,9", {{5, 1}}, {6}, {5, 6}, false},     // a failed group stops the walk
        {"1,2", {}, {1}, {1}, false},
        {"", {}, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ids);
        std::vector<int> sent;
        const bool ok = WalkNodes(
            c.ids,
            [&](std::int16_t a) {
                // An address that is not in the map has no slaves.
                auto it = c.slaves.find(a);
                return static_cast<std::int16_t>(it == c.slaves.end() ? 0 : it->second);
            },
            [&](std::int16_t k) {
                // Recorded before the result is decided, so failed sends appear in the list as
                // well.
                sent.push_back(k);
                return c.failing.count(k) == 0;
            });
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(ok, c.result);
    }
}

TEST(RichReport, SavesColoursAndSizesAsRtf) {
    RichReport report;
    report.append("Heading\r\n", 0, 18);
    report.append("Updated\r\n", 65280);
    // Empty text adds no run, which is why two runs remain.
    report.append("");
    EXPECT_EQ(report.runs().size(), 2u);
    EXPECT_EQ(report.plainText(), "Heading\r\nUpdated\r\n");
    const std::string rtf = report.toRtf();
    // RTF counts font sizes in half points: 18 becomes fs36, and the default size comes out as
    // fs20.
    EXPECT_NE(rtf.find("\\fs36 Heading\\par"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\fs20 Updated\\par\r\n}"), std::string::npos) << rtf;
    // 65280 is 255 * 256, the second lowest byte, so the colour table must hold pure green.
    EXPECT_NE(rtf.find("\\red0\\green255\\blue0"), std::string::npos);
    // The line break at the very end does not survive the way back through parseRtf.
    EXPECT_EQ(parseRtf(rtf).text, "Heading\r\nUpdated");
}

TEST(RichReport, SaveToFileProposesTheDatedNameAndAsksBeforeReplacing) {
    // At noon UTC the date is the same in every zone less than twelve hours away, so the proposed
    // name does not depend on the machine's zone.
    ManualClock at(std::chrono::system_clock::from_time_t(1699963200));  // 14 Nov 2023, noon UTC
    setClock(&at);
    const auto dir = lumi::test::makeTempDir("report_save");
    const std::string existing = (dir / "old.doc").string();
    std::ofstream(existing) << "old";

    RichReport report;
    report.append("Status= Updated\r\n", 65280);
    std::vector<FileDialogRequest> asked;
    std::deque<std::optional<std::string>> choices{existing, existing, existing};
    // Each dialog uses up one choice, so the queue needs an entry for every dialog a save opens.
    setFileChooser([&](QWidget*, const FileDialogRequest& r) {
        asked.push_back(r);
        auto c = choices.front();
        choices.pop_front();
        return c;
    });
    ScopedScriptedMessageBoxes boxes;
    boxes->answer(vbNo);   // shows the dialog again
    boxes->answer(vbYes);  // replaces
    ReportSaveRequest request{"Var Log ", "Log Files (*.doc)|*.doc", "Choose", true};
    // Two dialogs and two questions: No leads back to the dialog, Yes ends the save.
    EXPECT_EQ(SaveReportToFile(nullptr, report, request), existing);
    ASSERT_EQ(asked.size(), 2u);
    // The prefix brings its own blank, followed by month, day and year.
    EXPECT_EQ(asked[0].fileName, "Var Log 11-14-2023.doc");
    EXPECT_EQ(asked[0].filter, "Log Files (*.doc)|*.doc");
    EXPECT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[0].prompt, "File already exists, Do You Wish to Overwrite it?");
    std::stringstream written;
    written << std::ifstream(existing).rdbuf();
    EXPECT_EQ(written.str(), report.toRtf());

    // Cancel at the question writes nothing; replacing without a question.
    std::ofstream(existing) << "old";
    // One choice for the save cancelled at the question, one for the save that does not ask.
    choices = {existing, existing};
    boxes->answer(vbCancel);
    EXPECT_EQ(SaveReportToFile(nullptr, report, request), std::nullopt);
    request.askOverwrite = false;
    EXPECT_EQ(SaveReportToFile(nullptr, report, request), existing);
    // Two questions from the first save and one from the cancelled one; the last save added none.
    EXPECT_EQ(boxes->shown().size(), 3u);

    // No path from the chooser stands for a cancelled dialog, and the save returns nothing as
    // well.
    choices = {std::nullopt};
    EXPECT_EQ(SaveReportToFile(nullptr, report, request), std::nullopt);
    // The chooser and the clock are global and refer to locals of this test, so both are reset
    // before those go away.
    setFileChooser({});
    setClock(nullptr);
    std::filesystem::remove_all(dir);
}

// The dialog gives the name as the file system has it: "Café log.doc" in a
// folder "Bücher" is written under exactly that name, and only this routine
// asks before replacing it.
TEST(RichReport, SaveToFileKeepsTheChosenNameAndAsksOnce) {
    // The literal is split because a hex escape takes every hex digit that follows: the "c" of
    // "cher" would join it.
    const auto dir = std::filesystem::path(test::makeTempDir("report-name")) /
                     "B\xC3\xBC"
                     "cher";
    std::filesystem::create_directories(dir);
    const std::string chosen = (dir / "Caf\xC3\xA9 log.doc").string();
    RichReport report;
    report.append("Status= Updated\r\n", 65280);
    std::vector<FileDialogRequest> asked;
    setFileChooser([&](QWidget*, const FileDialogRequest& r) -> std::optional<std::string> {
        asked.push_back(r);
        return chosen;
    });
    ScopedScriptedMessageBoxes boxes;
    boxes->answer(vbYes);
    // The order matters: the first round creates the file without asking, the second finds it
    // there and uses the one scripted Yes.
    for (const bool ask : {false, true}) {
        ReportSaveRequest request{"Var Log ", "Log Files (*.doc)|*.doc", "Choose", ask};
        EXPECT_EQ(SaveReportToFile(nullptr, report, request), chosen);
        // The dialog's own replace question is off when the routine asks, so the user is not asked
        // twice.
        EXPECT_EQ(asked.back().confirmOverwrite, !ask);
    }
    setFileChooser({});
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // A single entry with these exact bytes shows that both saves wrote to the same file.
    EXPECT_EQ(names, std::vector<std::string>{"Caf\xC3\xA9 log.doc"});
    std::stringstream written;
    written << std::ifstream(std::filesystem::path(chosen)).rdbuf();
    EXPECT_EQ(written.str(), report.toRtf());
    // The second save (the file then existed) asked once, the first not at all.
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "File already exists, Do You Wish to Overwrite it?");
}

}  // namespace
}  // namespace lumi::plugins
