// Enabled of the entry fields and the logger is the control's own state: a
// control inside a disabled window still reports, saves and restores its own.
#include <gtest/gtest.h>

#include <QWidget>

#include "controls/VornexEventLogger/EventLogger.h"
#include "controls/nyxInternetSuite/nyxIPBox.h"
#include "controls/nyxInternetSuite/nyxPhoneNumber.h"
#include "controls/nyxInternetSuite/nyxSimplePhone.h"
#include "controls/nyxInternetSuite/nyxTAPIPNumber.h"
#include "platform/PropertyBag.h"

namespace {

using namespace lumi;

template <class Control>
class OwnEnabledState : public ::testing::Test {};

using Controls =
    ::testing::Types<nyxIPBox, nyxPhoneNumber, nyxSimplePhone, nyxTAPIPNumber, EventLogger>;
TYPED_TEST_SUITE(OwnEnabledState, Controls);

TYPED_TEST(OwnEnabledState, InsideADisabledWindowItStaysItsOwn) {
    QWidget window;
    auto* control = new TypeParam(&window);
    window.setEnabled(false);
    EXPECT_FALSE(control->isEnabled());  // takes no input while the window is off
    EXPECT_TRUE(control->Enabled());
    MemoryPropertyBag bag;
    control->WriteProperties(bag);
    EXPECT_EQ(bag.values().count("Enabled"), 0u);  // True is the default

    QWidget other;
    auto* loaded = new TypeParam(&other);
    loaded->ReadProperties(bag);
    EXPECT_TRUE(loaded->Enabled());
    EXPECT_TRUE(loaded->isEnabled());

    // The window comes back on: the control takes input again.
    window.setEnabled(true);
    EXPECT_TRUE(control->isEnabled());
}

TYPED_TEST(OwnEnabledState, AControlSwitchedOffStaysOffThroughSaving) {
    QWidget window;
    auto* control = new TypeParam(&window);
    control->Enabled(false);
    MemoryPropertyBag bag;
    control->WriteProperties(bag);
    ASSERT_EQ(bag.values().count("Enabled"), 1u);
    EXPECT_FALSE(bag.values().at("Enabled").toBool());
    TypeParam loaded;
    loaded.ReadProperties(bag);
    EXPECT_FALSE(loaded.Enabled());
    EXPECT_FALSE(loaded.isEnabled());
}

}  // namespace
