/*
 * Runs a SchedulerEngine against a scratch SQLite database, a hand-driven clock and a link that
 * records sends instead of making them. SetUp builds the parts, and a test must call startEngine
 * before addDisplay, queue or row, since those go through the engine's open database. Tests then
 * read what happened from the raw `link` pointer and from row().
 */
#include "scheduling/engine/tests/EngineTestSupport.h"

#include <filesystem>

#include "core/playfile/FrameInfoClass.h"
#include "platform/RegAccess.h"
#include "scheduling/engine/EngineLog.h"
#include "scheduling/engine/EngineRules.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::engine::test {

namespace fs = std::filesystem;

bool FakeLink::transfer(DisplayDatabaseClass& list, FrameInfoClass& playfile, bool) {
    Sent s;
    s.display = list.DisplayName();
    s.at = clock().now();
    if (silent.count(s.display)) {
        clock().sleepFor(silentFor);
        sent.push_back(s);
        return false;
    }
    s.frames = playfile.TotalFrames();
    for (int i = 1; i <= playfile.TotalFrames(); ++i) {
        playfile.CurrentFrame(static_cast<std::int16_t>(i));
        playfile.CurrentLineNumber(1);
        s.firstLines.push_back(playfile.CurrentLineText());
    }
    sent.push_back(s);
    return answer;
}

// A negative `passes` leaves currentEntry as the caller set it; 0 still writes `position`.
std::int32_t FakeLink::playCounter(DisplayDatabaseClass& list, std::int16_t& currentEntry) {
    counted.push_back(list.DisplayName());
    if (passes >= 0) currentEntry = position;
    return passes;
}

void writeDisplayFile(const std::vector<std::string>& names) {
    DisplayDatabaseClass list;
    for (const auto& n : names) {
        const auto i = list.AddNewDisplay(n);
        // The setters below write to the current display, so the new one must be selected first.
        list.CurrentDisplayNumber(i);
        list.ConnectionMethod(2);
        list.IPAddress("127.0.0.1");
        list.CommPort("1");
        list.DisplayIDs("1");
        list.DisplayType("164");
        list.DisplayWidth(128);
        list.DisplayHeight(32);
    }
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
}

DbTime EngineFixture::localTimePointFor(int y, int mo, int d, int h) {
    return localTimePoint(y, mo, d, h);
}

void EngineFixture::SetUp() {
    setClock(&fakeClock);
    scratch = std::make_unique<lumi::test::ScratchDatabase>(lumi::test::DbEngine::SQLite);
    SetRegValue("LumicueLite", "Database", "AdminLocation", scratch->location());
    folder = lumi::test::makeTempDir("engine").string();
    auto l = std::make_unique<FakeLink>();
    link = l.get();
    engine = std::make_unique<SchedulerEngine>(std::move(l));
}

// The engine goes before the database it holds open. The clock pointer is cleared last, because
// fakeClock dies with the fixture and nothing may reach it afterwards.
void EngineFixture::TearDown() {
    engine.reset();
    scratch.reset();
    setClock(nullptr);
}

void EngineFixture::startEngine(EngineSettings s) {
    ASSERT_TRUE(engine->startWith(s, false));
    ASSERT_TRUE(engine->db().isOpen());
}

// Registering comes first because both updates find the row by DisplayID. Display_Manager takes
// the running engine's own DMName, which ties the row to this engine.
void EngineFixture::addDisplay(const std::string& name, const std::string& showByDefault) {
    SchedulerDisplayRecord r = lumi::test::displayRecord(name, 2);
    ASSERT_TRUE(engine->db().registerDisplay(r, true).ok());
    ASSERT_TRUE(scratch->exec(
        "UPDATE SignList SET ShowbyDefault = ?, Display_Manager = ? WHERE DisplayID = ?",
        {QString::fromStdString(showByDefault), QString::fromStdString(engine->settings().DMName),
         QString::fromStdString(name)}));
    // As the engine's start marks its displays.
    ASSERT_TRUE(scratch->exec("UPDATE SignList SET Status = 'Refreshing' WHERE DisplayID = ?",
                              {QString::fromStdString(name)}));
}

std::string EngineFixture::playfile(const std::string& name, int frames) {
    FrameInfoClass pf;
    pf.TotalFrames(static_cast<std::int16_t>(frames));
    for (int i = 1; i <= frames; ++i) {
        // Frames count from 1, and selecting one directs the setters below to it. playfile("A", 2)
        // writes A.LQ3 with first lines "A 1" and "A 2", which FakeLink reads back into
        // firstLines.
        pf.CurrentFrame(static_cast<std::int16_t>(i));
        pf.FrameType(2);
        pf.DelayTime(1000);
        pf.CurrentLineNumber(1);
        pf.CurrentLineText(name + " " + std::to_string(i));
        pf.TotalDisplayFramesUsedForThisFrame(1);
    }
    const std::string path = (fs::path(folder) / (name + ".LQ3")).string();
    EXPECT_TRUE(pf.WritePlayfileToDisk(path));
    return path;
}

std::int64_t EngineFixture::queue(const std::string& display, DbTime start, DbTime stop, int code,
                                  const std::string& file, const std::string& author) {
    NewScheduleEntry e;
    // Static, so default names run on as P1, P2 and so forth across the tests of one process.
    static int counter = 0;
    e.fileName = file.empty() ? playfile("P" + std::to_string(++counter)) : file;
    e.displayName = display;
    e.author = author;
    e.startTime = start;
    e.stopTime = stop;
    e.reoccuranceCode = code;
    auto id = engine->db().queueEntry(e, QueueMode::OverwriteAll);
    EXPECT_TRUE(id.ok()) << id.error();
    fakeClock.advance(std::chrono::seconds(1));  // the pass starts after the change
    return *id;
}

PlayFileEntry EngineFixture::row(std::int64_t id) {
    auto e = engine->db().entry(id);
    EXPECT_TRUE(e.ok() && e->has_value());
    return e->value_or(PlayFileEntry{});
}

}  // namespace lumi::engine::test
