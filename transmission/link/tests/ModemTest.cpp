// Modem links: a scripted Hayes modem on the far end of a pseudo-terminal
// answers the dial, then passes the line to a scripted display.

#include <gtest/gtest.h>

#include <mutex>

#include "platform/RegAccess.h"
#include "transmission/link/ModemTransport.h"
#include "transmission/link/classrOutPutRoutines.h"
#include "transmission/link/classrTransRoutines.h"
#include "transmission/link/tests/LinkPeers.h"
#include "transmission/link/tests/ScriptedDisplay.h"

namespace lumi {
namespace {

void setting(const char* name, const char* value) {
    SetRegValue("Lumicue3", "Settings", name, value);
}

// Starts in command mode, collecting characters up to a carriage return and answering each line.
// After a CONNECT it becomes a plain wire to the display. The mutex covers commands(), which a
// test may call while the peer is still feeding bytes.
class ScriptedModem {
  public:
    explicit ScriptedModem(std::string dialAnswer) : dialAnswer_(std::move(dialAnswer)) {}

    std::string onBytes(std::string_view in) {
        std::lock_guard l(m_);
        // The mode is looked at once per call, so the display gets its first bytes from the call
        // after the one that carried the dial.
        if (connected_) return display.onBytes(in);
        std::string out;
        for (char c : in) {
            if (c != '\r') {
                line_ += c;
                continue;
            }
            commands_.push_back(line_);
            if (line_ == "AT") {
                out += "AT\r\r\nOK\r\n";  // echo on, as modems start
            } else if (line_.rfind("ATDT", 0) == 0) {
                out += "\r\n" + dialAnswer_ + "\r\n";
                // Only the start of the answer counts: CONNECT and CONNECT 9600 both switch the
                // line over, while BUSY leaves the modem taking commands, so repeated dials are
                // recorded too.
                connected_ = dialAnswer_.rfind("CONNECT", 0) == 0;
            } else {
                out += "\r\nERROR\r\n";
            }
            line_.clear();
        }
        return out;
    }
    std::vector<std::string> commands() {
        std::lock_guard l(m_);
        return commands_;
    }

    test::ScriptedDisplay display;

  private:
    std::mutex m_;
    std::string dialAnswer_;
    std::string line_;
    std::vector<std::string> commands_;
    bool connected_ = false;
};

// Sets the registry values and the clock only; each test builds its own modem, peer and link. They
// are declared in that order because the peer's handler refers to the modem and must not outlive
// it.
class ModemLink : public ::testing::Test {
  protected:
    void SetUp() override {
        setting("MessageResponseTime", "300");
        setting("ConnectTimeOut", "2000");
        setting("TransmitRetry", "3");
        setting("DebugMode", "Off");
    }
    classCONNECTION_METHOD method(const test::PtyPeer& pty, const char* number) {
        classCONNECTION_METHOD m;
        m.HowToConnect(ModemConnect);
        m.CommPort(pty.devicePath());
        m.PhoneNumber(number);
        // Ends up in vars.m_DestNode. The scripted display does not compare a frame's DST with its
        // own node, so it answers frames for node 3 as well.
        m.dispID(3);
        return m;
    }
    test::SkippingClock skipping;
    test::ScopedClock useClock{skipping};
    classrTransVars vars;
};

TEST_F(ModemLink, DialsAndCarriesAnExchange) {
    ScriptedModem modem("CONNECT 9600");
    test::PtyPeer pty([&](std::string_view in) { return modem.onBytes(in); });
    classrOutPutRoutines link(vars);
    classrTransRoutines engine(vars, link);
    ASSERT_TRUE(link.OpenConnection(method(pty, "555-1234"))) << link.m_LastErrorMessage;
    EXPECT_EQ(vars.m_DestNode, 3);
    // The modem is first probed with AT, then dialled. The hyphen of 555-1234 has been removed
    // from the dial command.
    EXPECT_EQ(modem.commands(), (std::vector<std::string>{"AT", "ATDT5551234"}));
    std::string reply;
    bool broadcast = false;
    EXPECT_TRUE(engine.TransmitPacket(7, 10, 12, "", reply, broadcast, ""))
        << link.m_LastErrorMessage;
    link.CloseConnection();
}

TEST_F(ModemLink, BusyLineFailsWithTheModemsWord) {
    ScriptedModem modem("BUSY");
    test::PtyPeer pty([&](std::string_view in) { return modem.onBytes(in); });
    classrOutPutRoutines link(vars);
    EXPECT_FALSE(link.OpenConnection(method(pty, "5551234")));
    EXPECT_EQ(link.m_LastErrorMessage, "Could not open Modem Connection - BUSY");
    // Each try sends two commands, AT and then ATDT.
    EXPECT_EQ(modem.commands().size(), 6u);  // three tries
}

TEST_F(ModemLink, CancelWhileDiallingIsAUserCancel) {
    ScriptedModem modem("CONNECT");
    test::PtyPeer pty([&](std::string_view in) { return modem.onBytes(in); });
    classrOutPutRoutines link(vars);
    // Set before the call, so opening must honour a cancel that is already pending. The modem
    // would answer CONNECT, which leaves the cancel as the reason for the failure.
    vars.m_Canceled = true;
    EXPECT_FALSE(link.OpenConnection(method(pty, "5551234")));
    EXPECT_EQ(link.m_LastErrorMessage, "User Canceled");
}

// A carriage return ends a modem command, so one left in the number would split the dial in two.
// In the second case the return, the Z and the semicolon go, while the comma, A, T and plus signs
// stay. The third shows lower-case w and p turned into capitals.
TEST(ModemDialString, OnlyDialCharactersReachTheModem) {
    EXPECT_EQ(ModemTransport::dialString("(555) 123-4567"), "5551234567");
    EXPECT_EQ(ModemTransport::dialString("9,555\rATZ;+++"), "9,555AT+++");
    EXPECT_EQ(ModemTransport::dialString("*70#w1p2"), "*70#W1P2");
}

}  // namespace
}  // namespace lumi
