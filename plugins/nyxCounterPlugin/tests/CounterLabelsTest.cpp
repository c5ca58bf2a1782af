/*
 * Checks that a counter number gives the key "CR" plus two digits, and four bytes: 0x1E, "U" and
 * the same two digits.
 */
#include <gtest/gtest.h>

#include "plugins/nyxCounterPlugin/CounterLabels.h"

using namespace lumi;

TEST(CounterLabels, KeysAndBytesOfEachCounter) {
    // The escapes spell the same kind of text: \x55\x30\x37 is "U07".
    struct Case {
        int counter;
        const char* key;
        const char* bytes;
    } cases[] = {{1, "CR01",
                  "\x1E"
                  "U01"},
                 {7, "CR07", "\x1E\x55\x30\x37"},
                 {12, "CR12", "\x1E\x55\x31\x32"},
                 {16, "CR16",
                  "\x1E"
                  "U16"}};
    for (const auto& c : cases) {
        EXPECT_EQ(CounterLabelKey(c.counter), c.key);
        EXPECT_EQ(CounterLabelBytes(c.counter), c.bytes) << c.counter;
        EXPECT_EQ(CounterLabelBytes(c.counter).size(), 4u);
    }
}
