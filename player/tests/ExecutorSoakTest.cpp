// The command executor under well-framed random commands, and the scroll
// messages that overlap, on a manual clock.

#include <gtest/gtest.h>

#include <random>

#include "player/fuzz/ExecutorDriver.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::player {
namespace {

// The three messages must be accepted, hence the ASSERTs, or there would be no overlap to run.
// After 30000 ms on the manual clock the frame must still hold 128 by 32 pixels of 3 bytes.
TEST(ExecutorSoak, OverlappingScrollWithAWindowOffTheDisplay) {
    ExecutorDriver drv(lumi::test::makeTempDir("zqxsoak"));
    ASSERT_TRUE(drv.queue(1, 1, scrollRecord(0, 0, 0, std::string(40, 'A')), 1));
    ASSERT_TRUE(drv.queue(1, 1, scrollRecord(0, 20, 1, "B"), 2));
    ASSERT_TRUE(drv.queue(1, 1, scrollRecord(3, 15, 99, "C"), 3));
    drv.run(30000);
    EXPECT_EQ(drv.player().screenFrame().size(), 128u * 32u * 3u);
}

TEST(ExecutorSoak, RandomWellFramedCommands) {
    ExecutorDriver drv(lumi::test::makeTempDir("zqxsoak"));
    // The fixed seed gives the same commands on each run, so a failure can be repeated.
    std::mt19937 rng(2029);
    // Commands that exist, with random data, and now and then any pair.
    const std::pair<int, int> known[] = {
        {0, 0},  {0, 1},  {0, 2},  {0, 3},  {0, 4},  {0, 7},  {0, 8},  {0, 13}, {0, 14},
        {0, 15}, {0, 20}, {0, 21}, {0, 23}, {0, 24}, {0, 30}, {0, 31}, {1, 0},  {1, 1},
        {1, 4},  {1, 5},  {1, 6},  {1, 7},  {1, 14}, {2, 0},  {2, 1},  {2, 2},  {3, 0},
        {7, 0},  {7, 1},  {7, 2},  {7, 3},  {7, 4},  {7, 5},  {7, 6},  {7, 7},  {7, 8},
        {7, 10}, {7, 64}, {8, 0},  {8, 1},  {9, 0},  {9, 1},  {10, 0}, {10, 1}, {11, 0}};
    std::uint16_t tn = 1;
    for (int round = 0; round < 40; ++round) {
        for (int k = 0; k < 6; ++k) {
            auto [cmd, fnc] = known[rng() % std::size(known)];
            // About one pick in eight is replaced by a free pair. Commands run from 0 to 12 here,
            // so 12 lies past the highest one in the table.
            if (rng() % 8 == 0) {
                cmd = static_cast<int>(rng() % 13);
                fnc = static_cast<int>(rng() % 256);
            }
            std::string data(rng() % 64, '\0');
            // At least a quarter of the bytes become 0x1B, the escape character, which evenly
            // random bytes would hold only once in 256.
            for (auto& c : data) c = static_cast<char>(rng() % 4 == 0 ? 0x1B : rng());
            // Keeps the first byte of command 1, function 1 within 0 to 39; the other bytes stay
            // random.
            if (cmd == 1 && fnc == 1 && !data.empty()) data[0] = static_cast<char>(rng() % 40);
            drv.queue(static_cast<std::uint8_t>(cmd), static_cast<std::uint8_t>(fnc), data, tn++);
        }
        // The clock moves on after each six commands, so later ones arrive while the effects of
        // earlier ones may still be running.
        drv.run(500);
    }
    // The size is taken from the player after the run, so the check holds whatever dimensions it
    // has by then.
    EXPECT_EQ(drv.player().screenFrame().size(),
              static_cast<std::size_t>(drv.player().width() * drv.player().height() * 3));
}

}  // namespace
}  // namespace lumi::player
