// Which reply the host takes for which request, against the real PC display
// player through a relay: the player answers every copy of a resent request,
// and a display may write any number in its replies.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/RegAccess.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/control/tests/FrameRelay.h"
#include "transmission/control/tests/ZqxPeer.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;
using Dir = FrameRelay::Dir;

class ThroughRelay : public ::testing::Test {
  protected:
    void SetUp() override {
        for (auto [k, v] :
             {std::pair{"MessageResponseTime", "1000"}, std::pair{"TransmitRetry", "2"},
              std::pair{"ConnectTimeOut", "3000"}, std::pair{"DebugMode", "Off"}})
            SetRegValue("Lumicue3", "Settings", k, v);
        base = makeTempDir("replymatch");
        zqx = std::make_unique<ZqxPeer>(base / "player", false);
        ASSERT_TRUE(zqx->ready());
        relay = std::make_unique<FrameRelay>(zqx->port());
        ASSERT_NE(relay->port(), 0);
        relay->setFilter(
            [this](Dir d, const std::string& u, FrameRelay::Out& out) { filter(d, u, out); });
        ctl = std::make_unique<nyxDispTrans>();
        classCONNECTION_METHOD m;
        m.dispID(1);
        m.HowToConnect(NetworkConnect);
        m.IPAddress("127.0.0.1");
        m.CommPort(std::to_string(relay->port()));
        ASSERT_TRUE(ctl->OpenConnectionToDisplay(m)) << ctl->LastErrorMessage();
        ctl->TransmitTimeOut(1000);
    }
    void TearDown() override {
        if (ctl) ctl->CloseConnectionToDisplay();
        ctl.reset();
        relay.reset();
        zqx.reset();
        fs::remove_all(base);
    }

    // Runs on the relay's thread. While armed, the first reply is held back
    // (the host times out and sends the request again, and the player answers
    // the copy); it is let through right after the handshake of the next
    // request, where the host reads that request's reply.
    void filter(Dir d, const std::string& u, FrameRelay::Out& out) {
        if (d == Dir::ToDisplay && FrameRelay::isFrame(u)) {
            const std::uint16_t n = FrameRelay::number(u);
            lastRequest = n;
            if (!held.empty() && n != heldNumber) releaseAfterAck = true;
        }
        if (d == Dir::ToHost) {
            if (FrameRelay::isFrame(u)) {
                if (hold && held.empty()) {
                    held = u;
                    heldNumber = FrameRelay::number(u);
                    hold = false;
                    return;
                }
                if (fixedNumber) {
                    out.send(FrameRelay::renumbered(u, fixedNumber));
                    return;
                }
            } else if (releaseAfterAck && u == std::string("\x10\x06", 2)) {
                out.send(u);
                out.send(held);
                held.clear();
                releaseAfterAck = false;
                ++released;
                return;
            }
        }
        out.send(u);
    }

    std::string makeFile(const std::string& name, std::size_t size, char fill) {
        const fs::path p = base / name;
        std::ofstream(p, std::ios::binary) << std::string(size, fill);
        return p.string();
    }

    fs::path base;
    std::unique_ptr<ZqxPeer> zqx;
    std::unique_ptr<FrameRelay> relay;
    std::unique_ptr<nyxDispTrans> ctl;
    // Relay state (the relay's thread writes, the test reads when the relay is quiet).
    std::atomic<bool> hold{false};
    std::atomic<std::uint16_t> fixedNumber{0};
    std::atomic<std::uint16_t> lastRequest{0};
    std::atomic<int> released{0};
    std::string held;
    std::uint16_t heldNumber = 0;
    bool releaseAfterAck = false;
};

// The second answer to a resent request comes while the host reads the next
// request's reply: the next request gets its own reply.
TEST_F(ThroughRelay, SecondAnswerToAResentRequestIsNotTakenForTheNext) {
    for (const char* n : {"a.bmp", "b.bmp", "c.bmp"})
        ASSERT_TRUE(ctl->TransferFileToDisplay(makeFile(n, 300, n[0]))) << ctl->LastErrorMessage();

    // Directory: two reads of the next entry give two entries.
    EXPECT_EQ(TrimAtNul(ctl->GetFirstDisplayDirInfo().fname()), "A.BMP");
    hold = true;
    EXPECT_EQ(TrimAtNul(ctl->GetNextDisplayDirInfo().fname()), "B.BMP");
    EXPECT_EQ(TrimAtNul(ctl->GetNextDisplayDirInfo().fname()), "C.BMP");
    EXPECT_EQ(released.load(), 1);

    // A delete the display refuses is reported refused, not taken for the
    // OK of the request before it.
    hold = true;
    EXPECT_TRUE(ctl->StopPlayOnDisplay()) << ctl->LastErrorMessage();
    classGRAPHIC_DEL del;
    del.FileName("none.bmp");
    EXPECT_FALSE(ctl->DeleteFileFromDisplay(del));
    std::int16_t code = 0, fnc = 0;
    ctl->GetDispLastResponseCodes(code, fnc);
    EXPECT_EQ(code, 0xF1);
    EXPECT_EQ(fnc, 0xF9);
    EXPECT_EQ(released.load(), 2);
}

// A display that writes one fixed number in every reply, equal to the number
// of a request it refuses: the commands after the refusal are answered at once.
TEST_F(ThroughRelay, FixedReplyNumberAfterARefusedRequest) {
    EXPECT_TRUE(ctl->StopPlayOnDisplay()) << ctl->LastErrorMessage();
    // The next request but one is the refused delete; its number is written
    // in every reply from now on.
    fixedNumber = static_cast<std::uint16_t>(lastRequest + 2);
    EXPECT_TRUE(ctl->ResumePlayOnDisplay()) << ctl->LastErrorMessage();
    classGRAPHIC_DEL del;
    del.FileName("none.bmp");
    EXPECT_FALSE(ctl->DeleteFileFromDisplay(del));
    EXPECT_EQ(lastRequest.load(), fixedNumber.load());
    std::int16_t code = 0, fnc = 0;
    ctl->GetDispLastResponseCodes(code, fnc);
    EXPECT_EQ(code, 0xF1);
    for (int k = 0; k < 3; ++k) {
        const auto began = std::chrono::steady_clock::now();
        EXPECT_TRUE(ctl->StopPlayOnDisplay()) << k << ": " << ctl->LastErrorMessage();
        EXPECT_EQ(ctl->GetDisplayType().signtype(), 164) << k;
        // One pass each: no reply passed over.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(900)) << k;
    }
}

}  // namespace
}  // namespace lumi::test
