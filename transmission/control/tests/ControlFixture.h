#pragma once

// A transmission control wired to a scripted display over the in-memory
// pipe, on a manual clock: time-outs of seconds pass at once.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/PipeTransport.h"
#include "transmission/link/tests/ByteText.h"
#include "transmission/link/tests/LinkPeers.h"
#include "transmission/link/tests/ScriptedDisplay.h"

namespace lumi::test {

void linkSettingForTest(const char* name, const char* value);

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Frames the display received: command, function and data of each.
    struct Sent {
        int cmd, fnc;
        std::string data;
        std::uint8_t dst;
    };
    std::vector<Sent> sent() const;
    Sent last() const;

    ManualClock manual;
    ScopedClock useClock{manual};
    ScriptedDisplay display;
    std::unique_ptr<nyxDispTrans> ctl;
    PipeTransport* pipe = nullptr;
    std::vector<std::string> statuses;
    std::vector<std::string> messages;
};

}  // namespace lumi::test
