/*
 * Builds the data that the scheduler's window tests start from, and reads results back as plain
 * strings and counts. Displays, playfiles and schedule rows are written through
 * DisplayDatabaseClass, FrameInfoClass and clsScheduleAccess themselves, so tests meet records as
 * those classes store them. These classes work with a current position: a display, frame or line
 * is selected first and the setters that follow apply to it, so the order of calls matters. A
 * failed ASSERT in a helper leaves that helper alone; the calling test runs on.
 */
#include "OnBoardFixtures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "scheduling/onboard/clsScheduleAccess.h"
#include "tests/support/Eventually.h"

namespace lumi::onboard::test {

void addFixtureDisplays(DisplayDatabaseClass& list) {
    const std::pair<const char*, const char*> displays[] = {
        {"Lobby", "164"}, {"Lobby's Sign", "165"}, {"Office", "12"}, {"Annex", "169"}};
    for (const auto& [name, type] : displays) {
        // The number of the new display becomes the current one, so the setters below fill this
        // record and not the previous one.
        list.CurrentDisplayNumber(list.AddNewDisplay(name));
        list.DisplayType(type);
        list.DisplayIDs("1");
        list.DisplayWidth(96);
        list.DisplayHeight(16);
    }
}

void installFixtureDisplays() {
    DisplayDatabaseClass list;
    addFixtureDisplays(list);
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
}

namespace {

void textFrame(FrameInfoClass& pf, const std::string& text) {
    RichText r;
    r.text = text;
    // One colour for each byte of the text, so both sequences have the same length.
    r.colors.assign(r.text.size(), 0x0000FF);
    r.alignments.push_back(RtfAlign::Left);
    pf.FrameType(2);
    pf.DelayTime(1000);
    pf.CurrentLineNumber(1);
    pf.CurrentLineText(writeRtf(r));
}

}  // namespace

void writePlayfile(const std::string& path, const std::vector<std::string>& texts) {
    FrameInfoClass pf;
    pf.TotalFrames(static_cast<int16_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        // Frames count from 1, so texts[0] goes to frame 1. With {"A1", "", "A2"} frame 2 is
        // selected but left as created, which frameTexts reads back as "".
        pf.CurrentFrame(static_cast<int16_t>(i + 1));
        if (!texts[i].empty()) textFrame(pf, texts[i]);
    }
    ASSERT_TRUE(pf.WritePlayfileToDisk(path));
}

void writePicturePlayfile(const std::string& path, const std::string& picture, const char* text) {
    QImage img(24, 16, QImage::Format_RGB32);
    img.fill(qRgb(0, 200, 0));
    ASSERT_TRUE(img.save(QString::fromStdString(picture)));
    FrameInfoClass pf;
    pf.TotalFrames(2);
    pf.CurrentFrame(1);
    textFrame(pf, text);
    pf.CurrentFrame(2);
    pf.FrameType(1);
    pf.DelayTime(1000);
    pf.PicturefileName(picture);
    ASSERT_TRUE(pf.WritePlayfileToDisk(path));
}

std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> frameTexts(const FrameInfoClass& playfile) {
    // Reading moves the current frame and line, so the walk uses a copy and the caller's playfile
    // keeps its position.
    FrameInfoClass copy = playfile;
    std::vector<std::string> texts;
    for (int16_t i = 1; i <= copy.TotalFrames(); ++i) {
        copy.CurrentFrame(i);
        // A blank frame still adds an entry, so texts[i] belongs to frame i + 1.
        if (copy.FrameType() == 0) {
            texts.emplace_back();
            continue;
        }
        copy.CurrentLineNumber(1);
        texts.push_back(parseRtf(copy.CurrentLineText()).text);
    }
    return texts;
}

std::string freshScheduleDatabase(const std::string& folder) {
    EXPECT_TRUE(installResources(folder));
    return joinPath(folder, "OnBoardSchedule.mdb");
}

void addEntry(clsScheduleAccess& store, const EntrySpec& e) {
    // The entry is added under its own display, then the store's earlier choice is put back so
    // that the caller's view does not move.
    const std::string keep = store.CurrentDisplay();
    store.CurrentDisplay(e.display);
    const int16_t i = store.Add();
    ASSERT_GT(i, 0);
    store.PlayfileName(i, e.playfile);
    store.TargetDisplay(i, e.display);
    // The date column gets the day alone, while the time column gets the full value, day included.
    store.StartDate(i, dayOf(e.start));
    store.StartTime(i, e.start);
    store.stopDate(i, dayOf(e.stop));
    store.stopTime(i, e.stop);
    store.PatternType(i, e.patternType);
    store.PatternData(i, e.patternData);
    store.StatusCode(i, e.status);
    store.Priority(i, 3);
    ASSERT_TRUE(store.SaveRow(i));
    store.CurrentDisplay(keep);
}

int countRows(const std::string& database) {
    // Stays -1 when the database cannot be opened or the query yields no row, which tells a
    // failure from an empty table's 0.
    int n = -1;
    {
        // The inner block ends the lives of the handle and the query before removeDatabase, since
        // Qt wants no user of a connection left when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "counting");
        db.setDatabaseName(QString::fromStdString(database));
        if (db.open()) {
            QSqlQuery q("SELECT COUNT(*) FROM Schedules", db);
            if (q.next()) n = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase("counting");
    return n;
}

bool eventuallyTrue(const std::function<bool()>& done, int ms) {
    return lumi::test::eventually(done, std::chrono::milliseconds(ms));
}

std::string fileOrEmpty(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace lumi::onboard::test
