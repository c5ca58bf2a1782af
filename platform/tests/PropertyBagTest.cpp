/*
 * Checks that MemoryPropertyBag stores a value only when it differs from the default passed with
 * it, and that a read falls back on its own default.
 */
#include <gtest/gtest.h>

#include "platform/PropertyBag.h"

namespace lumi {
namespace {

TEST(PropertyBag, DefaultsAreNotStoredAndReadBack) {
    MemoryPropertyBag bag;
    bag.WriteProperty("BackColor", Variant(0), Variant(0));
    bag.WriteProperty("Text", Variant("Hello"), Variant(""));
    EXPECT_EQ(bag.values().size(), 1u);
    EXPECT_EQ(bag.ReadProperty("BackColor", Variant(0)).toInt32(), 0);
    EXPECT_EQ(bag.ReadProperty("Text", Variant("")).toString(), "Hello");

    // Writing the default again removes the stored value.
    bag.WriteProperty("Text", Variant(""), Variant(""));
    EXPECT_TRUE(bag.values().empty());
    // A different default comes back, which shows that no entry is left.
    EXPECT_EQ(bag.ReadProperty("Text", Variant("x")).toString(), "x");
}

}  // namespace
}  // namespace lumi
