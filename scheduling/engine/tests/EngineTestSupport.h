#pragma once

// The engine core on a fake clock: a scratch scheduler database named in the
// registry, a display file in the program folder, and a display link that
// records what it is asked to send.

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/Clock.h"
#include "scheduling/database/tests/SchedulerTestSupport.h"
#include "scheduling/engine/SchedulerEngine.h"

namespace lumi::engine::test {

struct Sent {
    std::string display;
    DbTime at{};  // the clock when the send began
    int frames = 0;
    std::vector<std::string> firstLines;  // line 1 of each frame
};

class FakeLink : public DisplayLink {
  public:
    bool transfer(DisplayDatabaseClass& list, FrameInfoClass& playfile, bool showStatus) override;
    std::int32_t playCounter(DisplayDatabaseClass& list, std::int16_t& currentEntry) override;

    std::vector<Sent> sent;
    std::vector<std::string> counted;
    bool answer = true;
    // Displays that do not answer: each send to them fails after this long.
    std::set<std::string> silent;
    std::chrono::seconds silentFor{27};
    std::int32_t passes = 0;
    std::int16_t position = 0;
};

// Writes the display file with these displays (network, ids "1").
void writeDisplayFile(const std::vector<std::string>& names);

class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the engine (timers off) with `s`; the database is set up first.
    void startEngine(EngineSettings s = {});
    // Enters a display row served by the engine.
    void addDisplay(const std::string& name, const std::string& showByDefault = "Blank Screen");
    // Queues a playfile (written to the temporary folder) on a display.
    std::int64_t queue(const std::string& display, DbTime start, DbTime stop, int code = 0,
                       const std::string& file = {},
                       const std::string& author = "Lumicue3SchedulerUserNYX");
    std::string playfile(const std::string& name, int frames = 1);
    PlayFileEntry row(std::int64_t id);

    ManualClock fakeClock{localTimePointFor(2024, 3, 3, 12)};
    static DbTime localTimePointFor(int y, int mo, int d, int h);
    std::unique_ptr<lumi::test::ScratchDatabase> scratch;
    FakeLink* link = nullptr;
    std::unique_ptr<SchedulerEngine> engine;
    std::string folder;
};

}  // namespace lumi::engine::test
