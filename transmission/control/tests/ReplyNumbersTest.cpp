// How the host tells a late answer from the current one by its number,
// against the real PC display player through a relay (TCP, or a serial line
// for a late answer that reaches the next session): a slow link that keeps
// order, what an earlier connection, another node or a damaged reply taught,
// and a setting answered with its own command code.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/control/tests/FrameRelay.h"
#include "transmission/control/tests/ZqxPeer.h"
#include "transmission/protocol/ByteRoutines.h"
#include "transmission/protocol/ProtocolFrame.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;
using Dir = FrameRelay::Dir;
using Clock = std::chrono::steady_clock;

const std::string kAck("\x10\x06", 2);

// The frame rebuilt from `body`, with `check` as its check byte.
std::string framed(const std::string& body, std::uint8_t check) {
    std::string out{static_cast<char>(DLE), static_cast<char>(STX)};
    out += StuffDle(body);
    out += static_cast<char>(DLE);
    out += static_cast<char>(ETX);
    out += static_cast<char>(check);
    return out;
}

// The frame with its body edited, its check byte made anew in the check
// mode the frame was in.
std::string rewritten(const std::string& frame, const std::function<void(std::string&)>& edit) {
    std::string b = FrameRelay::body(frame);
    const bool newMode = CalcBCC(b, false) != static_cast<std::uint8_t>(frame.back());
    edit(b);
    return framed(b, CalcBCC(b, newMode));
}

// The player is node 1; the relay also makes it answer as node 2, which may
// write a fixed number of its own in its replies.
constexpr std::uint8_t kPlayerNode = 1, kOtherNode = 2;
constexpr std::uint16_t kFixedNumber = 4242;

class ReplyNumbers : public ::testing::Test {
  protected:
    // A scroll message of `length` letters from the top left.
    static classTEXT_SCRMSG scrollOf(std::size_t length) {
        classTEXT_SCRMSG scroll;
        scroll.row(0);
        scroll.col(0);
        scroll.Length(0);
        scroll.mode(0);
        scroll.msg(std::string(length, 'T'));
        return scroll;
    }
    // The refused delete of a file the player does not hold.
    void expectRefusedDelete() {
        classGRAPHIC_DEL del;
        del.FileName("none.bmp");
        EXPECT_FALSE(ctl->DeleteFileFromDisplay(del)) << "a late OK taken for the refused delete";
        EXPECT_NE(ctl->LastErrorMessage(), "");
        std::int16_t code = 0, fnc = 0;
        ctl->GetDispLastResponseCodes(code, fnc);
        EXPECT_EQ(code, 0xF1);
        EXPECT_EQ(fnc, 0xF9);
    }
    enum class Mode {
        Pass,
        TwoLate,
        Fixed,
        DamageOne,
        HoldOne,
        ZeroCode,
        FixedHoldOne,
        FixedCopyOne,
        FixedHoldOneLoseNext,
        HoldLong,
        FixedCopyInLong,
        FixedStrayInUpload
    };

    void SetUp() override {
        for (auto [k, v] :
             {std::pair{"MessageResponseTime", "1000"}, std::pair{"TransmitRetry", "3"},
              std::pair{"ConnectTimeOut", "3000"}, std::pair{"DebugMode", "Off"}})
            SetRegValue("Lumicue3", "Settings", k, v);
        base = makeTempDir("replynumbers");
        zqx = std::make_unique<ZqxPeer>(base / "player", serialLine());
        ASSERT_TRUE(zqx->ready());
        if (serialLine()) {
            relay = std::make_unique<FrameRelay>(zqx->hostDevice());
            ASSERT_FALSE(relay->hostDevice().empty());
        } else {
            relay = std::make_unique<FrameRelay>(zqx->port());
            ASSERT_NE(relay->port(), 0);
        }
        relay->setFilter(
            [this](Dir d, const std::string& u, FrameRelay::Out& out) { filter(d, u, out); });
        ctl = std::make_unique<nyxDispTrans>();
        open();
    }
    void TearDown() override {
        if (ctl) ctl->CloseConnectionToDisplay();
        ctl.reset();
        relay.reset();
        zqx.reset();
        fs::remove_all(base);
    }
    // The host reaches the player on a serial line instead of TCP.
    virtual bool serialLine() const { return false; }
    void open(std::uint8_t node = kPlayerNode) {
        classCONNECTION_METHOD m;
        m.dispID(node);
        if (serialLine()) {
            m.HowToConnect(DirectConnect);
            m.CommPort(relay->hostDevice());
            m.BaudRate("115200");
        } else {
            m.HowToConnect(NetworkConnect);
            m.IPAddress("127.0.0.1");
            m.CommPort(std::to_string(relay->port()));
        }
        ASSERT_TRUE(ctl->OpenConnectionToDisplay(m)) << ctl->LastErrorMessage();
        ctl->TransmitTimeOut(1000);
    }
    void setMode(Mode m) {
        std::lock_guard l(m_);
        mode = m;
        releaseArmed = true;
    }

    // The scroll message's late answer: held (and let through in the wait
    // of a request once armRelease was called) or let through at once.
    void setLongAnswerHeld(bool hold) {
        std::lock_guard l(m_);
        mode = Mode::HoldLong;
        holdLong = hold;
        releaseArmed = false;
    }
    // A display writing a fixed number of its own: the link sends a copy of
    // the last statistics read right after the scroll message, and holds the
    // scroll's answer (let through in the wait of a request once armRelease
    // was called).
    void setCopyInLong() {
        std::lock_guard l(m_);
        mode = Mode::FixedCopyInLong;
        releaseArmed = false;
    }
    void armRelease() {
        std::lock_guard l(m_);
        releaseArmed = true;
    }

    void setOtherNodeFixed(bool fixed) {
        std::lock_guard l(m_);
        otherNodeFixed = fixed;
    }

    // Requests to node 2 reach the player as node 1's; its replies to them
    // come back from node 2. Runs on the relay's thread.
    std::string routed(Dir d, const std::string& u) {
        if (d == Dir::ToDisplay) {
            if (FrameRelay::isFrame(u)) {
                const std::string b = FrameRelay::body(u);
                toOtherNode = !b.empty() && static_cast<std::uint8_t>(b[0]) == kOtherNode;
                if (toOtherNode) return rewritten(u, [](std::string& e) { e[0] = kPlayerNode; });
            }
            for (bool newMode : {false, true})
                if (u == buildInquiry(kOtherNode, newMode))
                    return buildInquiry(kPlayerNode, newMode);
            return u;
        }
        // The scroll message's late answer is node 1's, whichever node
        // the line serves when it comes.
        if (!FrameRelay::isFrame(u) || !toOtherNode ||
            (longSeen && FrameRelay::number(u) == longNumber))
            return u;
        const bool fixed = otherNodeFixed;
        if (fixed) ++fixedReplies;
        return rewritten(u, [fixed](std::string& e) {
            if (e.size() < 7) return;
            e[1] = kOtherNode;
            if (fixed) {
                e[4] = static_cast<char>(kFixedNumber & 0xFF);
                e[5] = static_cast<char>(kFixedNumber >> 8);
            }
        });
    }

    // Runs on the relay's thread.
    void filter(Dir d, const std::string& unit, FrameRelay::Out& out) {
        std::lock_guard l(m_);
        const std::string u = routed(d, unit);
        if (d == Dir::ToDisplay) {
            if (mode == Mode::FixedHoldOneLoseNext && FrameRelay::isFrame(u) && !lostNext) {
                // The first request is held; the next one is lost, and the
                // held request reaches the player in its place.
                if (heldRequest.empty()) {
                    heldRequest = u;
                    return;
                }
                if (FrameRelay::number(u) != FrameRelay::number(heldRequest)) {
                    if (strayBeforeNext && strayNumber < 0) {
                        // A copy of the last statistics read goes first, and
                        // its answer comes in this request's wait.
                        strayNumber = FrameRelay::number(u);
                        out.send(statsRequest);
                        out.send(u, 20);
                        return;
                    }
                    if (FrameRelay::number(u) == strayNumber) {
                        out.send(u);
                        return;
                    }
                    out.send(heldRequest);
                    lostNext = true;
                    ++released;
                    return;
                }
            }
            if (mode == Mode::FixedCopyOne && FrameRelay::isFrame(u) && copiedNumber < 0) {
                // The link sends the first request twice; the player answers both.
                copiedNumber = FrameRelay::number(u);
                out.send(u);
                out.send(u, 20);
                return;
            }
            if (FrameRelay::isFrame(u) && !held.empty() && FrameRelay::number(u) != heldNumber &&
                releaseArmed)
                releaseAfterAck = true;
            if (mode == Mode::TwoLate && FrameRelay::isFrame(u)) {
                if (late == 0) {
                    numberX = FrameRelay::number(u);
                    late = 1;
                } else if (late == 1 && FrameRelay::number(u) != numberX && lateHeld.size() == 2) {
                    late = 3;
                }
            }
            if ((mode == Mode::HoldLong || mode == Mode::FixedCopyInLong) &&
                FrameRelay::isFrame(u)) {
                const std::string b = FrameRelay::body(u);
                if (b.size() >= 7 && b[2] == 1 && b[6] == 1) {
                    longNumber = FrameRelay::number(u);
                    longSeen = true;
                    if (mode == Mode::FixedCopyInLong && !statsRequest.empty()) {
                        out.send(u);
                        out.send(statsRequest, 50);
                        ++copiedInLong;
                        return;
                    }
                }
            }
            if (mode == Mode::FixedStrayInUpload && FrameRelay::isFrame(u)) {
                const std::string b = FrameRelay::body(u);
                if (b.size() >= 7 && b[2] == 2 && ++uploadFrames == 2) {
                    // A copy of the last statistics read goes just before the
                    // first data block, and its answer comes first.
                    blockNumber = FrameRelay::number(u);
                    out.send(statsRequest);
                    out.send(u, 20);
                    strayState = 1;
                    return;
                }
                if (b.size() >= 7 && b[2] == 2 && strayState == 3 &&
                    FrameRelay::number(u) != blockNumber && !closingLost) {
                    // The closing block is lost; the first data block's own
                    // answers come now instead.
                    closingLost = true;
                    for (auto& h : heldForHost) out.sendBack(std::move(h));
                    heldForHost.clear();
                    return;
                }
            }
            if (FrameRelay::isFrame(u)) {
                const std::string b = FrameRelay::body(u);
                if (b.size() >= 7 && b[2] == 0 && static_cast<std::uint8_t>(b[6]) == 21)
                    statsRequest = u;
            }
            out.send(u);
            return;
        }
        const bool frame = FrameRelay::isFrame(u);
        switch (mode) {
            case Mode::Pass:
                break;
            case Mode::TwoLate:
                // The first two answers to request X are held; the host sends
                // X a third time and takes that answer. The next request Y
                // finds one held answer after its acknowledgement in its
                // first pass (its own reply is lost) and the other in its second.
                if (frame && late == 1 && FrameRelay::number(u) == numberX && lateHeld.size() < 2) {
                    lateHeld.push_back(u);
                    return;
                }
                if (late == 3 && u == kAck) {
                    out.send(u);
                    out.send(lateHeld[0]);
                    late = 4;
                    return;
                }
                if (late == 4 && frame) {
                    late = 5;
                    return;
                }
                if (late == 5 && u == kAck) {
                    out.send(u);
                    out.send(lateHeld[1]);
                    late = 6;
                    ++released;
                    return;
                }
                break;
            case Mode::Fixed:
                if (frame) {
                    out.send(FrameRelay::renumbered(u, 4242));
                    return;
                }
                break;
            case Mode::DamageOne:
                if (frame) {
                    // Another number under the old check byte.
                    std::string b = FrameRelay::body(u);
                    b[4] = static_cast<char>(b[4] ^ 0x5A);
                    out.send(framed(b, static_cast<std::uint8_t>(u.back())));
                    mode = Mode::Pass;
                    ++damaged;
                    return;
                }
                break;
            case Mode::HoldOne:
                // The first reply is held back (the host sends the request
                // again and the player answers the copy) and let through
                // right after the handshake of the next request.
                if (frame && held.empty() && !releaseAfterAck) {
                    held = u;
                    heldNumber = FrameRelay::number(u);
                    return;
                }
                if (!frame && releaseAfterAck && u == kAck) {
                    out.send(u);
                    out.send(held);
                    held.clear();
                    releaseAfterAck = false;
                    mode = Mode::Pass;
                    ++released;
                    return;
                }
                break;
            case Mode::FixedHoldOneLoseNext:
                if (frame) {
                    out.send(FrameRelay::renumbered(u, kFixedNumber));
                    return;
                }
                break;
            case Mode::FixedHoldOne:
                // A display writing a fixed number of its own; its first
                // reply is held back and let through right after the
                // handshake of the next request.
                if (frame && held.empty() && !releaseAfterAck) {
                    held = u;
                    heldNumber = FrameRelay::number(u);
                    return;
                }
                if (!frame && releaseAfterAck && u == kAck) {
                    out.send(u);
                    out.send(FrameRelay::renumbered(held, kFixedNumber));
                    held.clear();
                    releaseAfterAck = false;
                    mode = Mode::Fixed;
                    ++released;
                    return;
                }
                if (frame) {
                    out.send(FrameRelay::renumbered(u, kFixedNumber));
                    return;
                }
                break;
            case Mode::FixedCopyOne:
                // A display writing a fixed number of its own; the answer to
                // the link's copy is held back and let through right after
                // the handshake of the next request.
                if (frame && FrameRelay::number(u) == copiedNumber && ++copyAnswers == 2) {
                    held = u;
                    heldNumber = copiedNumber;
                    return;
                }
                if (!frame && releaseAfterAck && u == kAck) {
                    out.send(u);
                    out.send(FrameRelay::renumbered(held, kFixedNumber));
                    held.clear();
                    releaseAfterAck = false;
                    mode = Mode::Fixed;
                    ++released;
                    return;
                }
                if (frame) {
                    out.send(FrameRelay::renumbered(u, kFixedNumber));
                    return;
                }
                break;
            case Mode::HoldLong:
                // The scroll message's answer, when it ends, is held back
                // and let through right after the handshake of the next
                // request once the release is armed; or let through at once
                // and counted.
                if (frame && held.empty() && longSeen && FrameRelay::number(u) == longNumber) {
                    if (!holdLong) {
                        longSeen = false;
                        ++lateForwarded;
                        break;
                    }
                    ++lateHeldCount;
                    held = u;
                    heldNumber = longNumber;
                    return;
                }
                if (!frame && releaseAfterAck && u == kAck) {
                    out.send(u);
                    out.send(held);
                    held.clear();
                    releaseAfterAck = false;
                    mode = Mode::Pass;
                    ++released;
                    return;
                }
                break;
            case Mode::FixedCopyInLong:
                if (frame && held.empty() && longSeen && FrameRelay::number(u) == longNumber) {
                    ++lateHeldCount;
                    held = FrameRelay::renumbered(u, kFixedNumber);
                    heldNumber = longNumber;
                    return;
                }
                if (!frame && releaseAfterAck && u == kAck) {
                    out.send(u);
                    out.send(held);
                    held.clear();
                    releaseAfterAck = false;
                    ++released;
                    return;
                }
                if (frame) {
                    if (FrameRelay::body(u).size() > 7 &&
                        static_cast<std::uint8_t>(FrameRelay::body(u)[6]) == 21)
                        ++statsAnswers;
                    out.send(FrameRelay::renumbered(u, kFixedNumber));
                    return;
                }
                break;
            case Mode::FixedStrayInUpload:
                if (strayState == 1 && frame) {
                    strayState = 2;
                } else if (strayState == 2) {
                    // The data block's acknowledgement and answer are held.
                    heldForHost.push_back(frame ? FrameRelay::renumbered(u, kFixedNumber) : u);
                    if (frame) strayState = 3;
                    return;
                }
                if (frame) {
                    out.send(FrameRelay::renumbered(u, kFixedNumber));
                    return;
                }
                break;
            case Mode::ZeroCode:
                if (frame) {
                    std::string b = FrameRelay::body(u);
                    if (b.size() >= 7 && static_cast<std::uint8_t>(b[2]) == 0xF0) {
                        b[2] = 0;
                        const bool newMode = CalcBCC(FrameRelay::body(u), false) !=
                                             static_cast<std::uint8_t>(u.back());
                        out.send(framed(b, CalcBCC(b, newMode)));
                        ++recoded;
                        return;
                    }
                }
                break;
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
    std::mutex m_;
    Mode mode = Mode::Pass;
    int late = 0;
    std::uint16_t numberX = 0;
    std::vector<std::string> lateHeld;
    std::string held;
    std::uint16_t heldNumber = 0;
    int copiedNumber = -1;
    std::atomic<int> copyAnswers{0};
    std::uint16_t longNumber = 0;
    bool longSeen = false;
    bool releaseAfterAck = false;
    std::string heldRequest;
    std::atomic<bool> lostNext{false};  // the request after the held one was lost
    bool strayBeforeNext = false;       // and a statistics answer came before
    int strayNumber = -1;
    bool releaseArmed = true, holdLong = true;
    bool toOtherNode = false, otherNodeFixed = false;
    std::atomic<int> released{0}, damaged{0}, recoded{0}, fixedReplies{0};
    std::atomic<int> lateForwarded{0}, lateHeldCount{0};
    std::string statsRequest;  // the last statistics read that went
    std::atomic<int> copiedInLong{0}, statsAnswers{0};
    int uploadFrames = 0, strayState = 0;
    std::uint16_t blockNumber = 0;
    std::vector<std::string> heldForHost;
    std::atomic<bool> closingLost{false};
};

// The player answers every copy of a request it was slow with. Two such
// late answers in two passes of the next request are late answers still: a
// refused delete is not taken for the OK of the stop before it, and the
// check stays on for the requests after.
TEST_F(ReplyNumbers, TwoLateAnswersInTwoPassesOfTheNextRequestAreNotTaken) {
    // Each copy comes after the player has stopped waiting for the verdict
    // on its last reply, so that it answers every one.
    ctl->TransmitTimeOut(1500);
    setMode(Mode::TwoLate);
    EXPECT_TRUE(ctl->StopPlayOnDisplay()) << ctl->LastErrorMessage();
    expectRefusedDelete();
    EXPECT_EQ(released.load(), 1);
    // The check is still on: a resent request's second answer is passed over.
    for (const char* n : {"a.bmp", "b.bmp"})
        ASSERT_TRUE(ctl->TransferFileToDisplay(makeFile(n, 300, n[0]))) << ctl->LastErrorMessage();
    EXPECT_EQ(TrimAtNul(ctl->GetFirstDisplayDirInfo().fname()), "A.BMP");
    setMode(Mode::HoldOne);
    EXPECT_EQ(TrimAtNul(ctl->GetNextDisplayDirInfo().fname()), "B.BMP");
    EXPECT_EQ(ctl->GetDisplayType().signtype(), 164);
    EXPECT_EQ(released.load(), 2);
}

// What a display taught the host is forgotten at the next open, and a reply
// damaged in its number teaches nothing: afterwards the second answer to a
// resent request is still not taken for the next request's.
struct Before {
    const char* name;
    bool fixedOnTheLastConnection;
};

class AfterLearning : public ReplyNumbers, public ::testing::WithParamInterface<Before> {};

TEST_P(AfterLearning, TheSecondAnswerToAResendIsNotTakenForTheNext) {
    for (const char* n : {"a.bmp", "b.bmp", "c.bmp"})
        ASSERT_TRUE(ctl->TransferFileToDisplay(makeFile(n, 300, n[0]))) << ctl->LastErrorMessage();
    if (GetParam().fixedOnTheLastConnection) {
        setMode(Mode::Fixed);
        EXPECT_TRUE(ctl->StopPlayOnDisplay()) << ctl->LastErrorMessage();
        EXPECT_EQ(ctl->GetDisplayType().signtype(), 164);
        ctl->CloseConnectionToDisplay();
        setMode(Mode::Pass);
        open();
    } else {
        // The first reply a new control reads comes damaged.
        ctl->CloseConnectionToDisplay();
        ctl = std::make_unique<nyxDispTrans>();
        setMode(Mode::DamageOne);
        open();
        EXPECT_EQ(damaged.load(), 1);
    }
    EXPECT_EQ(TrimAtNul(ctl->GetFirstDisplayDirInfo().fname()), "A.BMP");
    setMode(Mode::HoldOne);
    EXPECT_EQ(TrimAtNul(ctl->GetNextDisplayDirInfo().fname()), "B.BMP");
    EXPECT_EQ(TrimAtNul(ctl->GetNextDisplayDirInfo().fname()), "C.BMP");
    EXPECT_EQ(released.load(), 1);
    setMode(Mode::HoldOne);
    EXPECT_TRUE(ctl->StopPlayOnDisplay()) << ctl->LastErrorMessage();
    classGRAPHIC_DEL del;
    del.FileName("none.bmp");
    EXPECT_FALSE(ctl->DeleteFileFromDisplay(del));
    std::int16_t code = 0, fnc = 0;
    ctl->GetDispLastResponseCodes(code, fnc);
    EXPECT_EQ(code, 0xF1);
    EXPECT_EQ(released.load(), 2);
}

INSTANTIATE_TEST_SUITE_P(Before, AfterLearning,
                         ::testing::Values(Before{"AFixedNumberingDisplayOnTheLastConnection",
                                                  true},
                                           Before{"AReplyDamagedInItsNumber", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One control walks two nodes, as the transmit dialogs, the prober and the
// on-board upload do: node 1 echoes the numbers, node 2 writes its own. That
// node 2's numbers are not compared leaves the check on for node 1, where a
// late answer is still passed over; a new connection starts afresh for node 2.
TEST_F(ReplyNumbers, WhatOneNodeTaughtHoldsForThatNodeAlone) {
    for (const char* n : {"a.bmp", "b.bmp", "c.bmp"})
        ASSERT_TRUE(ctl->TransferFileToDisplay(makeFile(n, 300, n[0]))) << ctl->LastErrorMessage();
    setOtherNodeFixed(true);
    ctl->DestinationNode(kOtherNode);
    EXPECT_TRUE(ctl->StopPlayOnDisplay()) << ctl->LastErrorMessage();
    EXPECT_EQ(ctl->GetDisplayType().signtype(), 164) << ctl->LastErrorMessage();
    EXPECT_GE(fixedReplies.load(), 2);

    ctl->DestinationNode(kPlayerNode);
    EXPECT_EQ(TrimAtNul(ctl->GetFirstDisplayDirInfo().fname()), "A.BMP");
    setMode(Mode::HoldOne);
    EXPECT_EQ(TrimAtNul(ctl->GetNextDisplayDirInfo().fname()), "B.BMP");
    EXPECT_EQ(TrimAtNul(ctl->GetNextDisplayDirInfo().fname()), "C.BMP");
    EXPECT_EQ(released.load(), 1);
    setMode(Mode::HoldOne);
    EXPECT_TRUE(ctl->StopPlayOnDisplay()) << ctl->LastErrorMessage();
    classGRAPHIC_DEL del;
    del.FileName("none.bmp");
    EXPECT_FALSE(ctl->DeleteFileFromDisplay(del)) << "a refused delete taken as done";
    std::int16_t code = 0, fnc = 0;
    ctl->GetDispLastResponseCodes(code, fnc);
    EXPECT_EQ(code, 0xF1);
    EXPECT_EQ(released.load(), 2);

    // Node 2 still answers with its own numbers and is understood.
    ctl->DestinationNode(kOtherNode);
    EXPECT_EQ(ctl->GetDisplayType().signtype(), 164) << ctl->LastErrorMessage();

    // On the next connection node 2 echoes: its late answers are passed over.
    ctl->CloseConnectionToDisplay();
    setOtherNodeFixed(false);
    open();
    ctl->DestinationNode(kOtherNode);
    setMode(Mode::HoldOne);
    EXPECT_TRUE(ctl->StopPlayOnDisplay()) << ctl->LastErrorMessage();
    EXPECT_FALSE(ctl->DeleteFileFromDisplay(del)) << "a refused delete taken as done";
    ctl->GetDispLastResponseCodes(code, fnc);
    EXPECT_EQ(code, 0xF1);
    EXPECT_EQ(released.load(), 3);
}

// A display that writes its own numbers: a late data reply of another
// diagnostics read is passed over by its function, not taken for the read.
struct LateRead {
    const char* name;
    int (*held)(nyxDispTrans&);  // the read whose reply comes late
    int (*read)(nyxDispTrans&);  // the read it comes before
    int expected;
};

class OwnNumbersLateRead : public ReplyNumbers, public ::testing::WithParamInterface<LateRead> {};

int typeOf(nyxDispTrans& c) { return c.GetDisplayType().signtype(); }
int versionOf(nyxDispTrans& c) { return c.GetDisplayVersion().version(); }
int yearOf(nyxDispTrans& c) { return c.GetDisplayTime().year(); }
int statsNameOf(nyxDispTrans& c) {
    return c.GetDisplayStats().appl_name().rfind("ZQX", 0) == 0 ? 1 : 0;
}

TEST_P(OwnNumbersLateRead, IsNotTakenForTheRead) {
    classDIAG_STIME t;
    t.hour(10);
    t.min(20);
    t.sec(30);
    t.mday(6);
    t.mon(5);
    t.year(44);
    t.wday(2);
    ASSERT_TRUE(ctl->SetDisplayTime(t)) << ctl->LastErrorMessage();
    setMode(Mode::FixedHoldOne);
    (void)GetParam().held(*ctl);
    EXPECT_EQ(GetParam().read(*ctl), GetParam().expected) << ctl->LastErrorMessage();
    EXPECT_EQ(ctl->LastErrorMessage(), "");
    EXPECT_EQ(released.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Reads, OwnNumbersLateRead,
                         ::testing::Values(LateRead{"VersionBeforeType", versionOf, typeOf, 164},
                                           LateRead{"TypeBeforeVersion", typeOf, versionOf, 217},
                                           LateRead{"TimeBeforeStatistics", yearOf, statsNameOf, 1},
                                           LateRead{"StatisticsBeforeTime", statsNameOf, yearOf,
                                                    44}),
                         [](const auto& info) { return std::string(info.param.name); });

// A display that writes its own numbers: the link sent a setting twice, and
// the OK the player gave the copy comes in the wait of a read. Nothing tells
// the host that a second answer was on its way, but a read is answered with
// its data: that OK is passed over, not taken for the read.
struct ReadAfterCopy {
    const char* name;
    bool (*setting)(nyxDispTrans&);  // the request the link copies
    int (*read)(nyxDispTrans&);
    int expected;
};

class OwnNumbersOkInARead : public ReplyNumbers,
                            public ::testing::WithParamInterface<ReadAfterCopy> {};

bool setClock(nyxDispTrans& c) {
    classDIAG_STIME t;
    t.hour(10);
    t.min(20);
    t.sec(30);
    t.mday(6);
    t.mon(5);
    t.year(44);
    t.wday(2);
    return c.SetDisplayTime(t);
}
bool writeVariable(nyxDispTrans& c) {
    classVARIABLE_WRITE w;
    w.variable_num(5);
    w.text_variable("COPIED");
    return c.SetDisplayVariable(w);
}
int variableIs(nyxDispTrans& c) {
    classVARIABLE_READ_Req r;
    r.variable_num(5);
    return c.GetDisplayVariable(r).text_variable() == "COPIED" ? 1 : 0;
}

TEST_P(OwnNumbersOkInARead, IsPassedOver) {
    ASSERT_TRUE(setClock(*ctl)) << ctl->LastErrorMessage();
    ASSERT_TRUE(writeVariable(*ctl)) << ctl->LastErrorMessage();
    setMode(Mode::Fixed);
    ASSERT_EQ(ctl->GetDisplayType().signtype(), 164) << ctl->LastErrorMessage();
    setMode(Mode::FixedCopyOne);
    ASSERT_TRUE(GetParam().setting(*ctl)) << ctl->LastErrorMessage();
    ASSERT_TRUE(eventually([&] { return copyAnswers.load() == 2; }));
    EXPECT_EQ(GetParam().read(*ctl), GetParam().expected) << "the copy's OK taken for the read";
    EXPECT_EQ(ctl->LastErrorMessage(), "");
    EXPECT_EQ(released.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Reads, OwnNumbersOkInARead,
                         ::testing::Values(ReadAfterCopy{"Time", setClock, yearOf, 44},
                                           ReadAfterCopy{"Statistics", setClock, statsNameOf, 1},
                                           ReadAfterCopy{"Type", writeVariable, typeOf, 164},
                                           ReadAfterCopy{"Version", writeVariable, versionOf, 217},
                                           ReadAfterCopy{"Variable", writeVariable, variableIs, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A display writing its own numbers: the first copy of a text message is
// held on the link (the host sends the text again and takes that copy's
// answer); the next request is lost and the held copy reaches the player in
// its place, which answers it from memory. That OK fits the next request as
// well as the text, and the host owes the text one answer: the command is
// sent again and reported done only once it ran.
struct LostAfterHeld {
    const char* name;
    std::function<bool(nyxDispTrans&)> command;  // reported done?
    // Read once the relay passes all: the command's effect is there, once.
    std::function<bool(nyxDispTrans&, const fs::path& playerFolder)> ranOnce;
};

class OwnNumbersLostRequest : public ReplyNumbers,
                              public ::testing::WithParamInterface<LostAfterHeld> {};

TEST_P(OwnNumbersLostRequest, IsNotReportedDoneOnAnEarlierRequestsAnswer) {
    ASSERT_TRUE(ctl->TransferFileToDisplay(makeFile("gone.bmp", 300, 'g')))
        << ctl->LastErrorMessage();
    setMode(Mode::FixedHoldOneLoseNext);
    classTEXT_MSG text;
    text.msg("first");
    ASSERT_TRUE(ctl->SetDisplayTextMessage(text)) << ctl->LastErrorMessage();
    const bool done = GetParam().command(*ctl);
    EXPECT_EQ(released.load(), 1);
    EXPECT_TRUE(lostNext);
    setMode(Mode::Fixed);
    EXPECT_TRUE(done) << ctl->LastErrorMessage();
    EXPECT_TRUE(GetParam().ranOnce(*ctl, zqx->folder())) << "reported done, but did not run once";
}

// As above, with a request between the text and the command: in its wait
// comes first the answer to the link's copy of an earlier statistics read.
// That data reply is passed over; it answers no request the host owes an
// answer, and the text's first copy stays owed its own.
TEST_P(OwnNumbersLostRequest, IsNotReportedDoneAfterAnotherReadsAnswerWasPassedOver) {
    ASSERT_TRUE(ctl->TransferFileToDisplay(makeFile("gone.bmp", 300, 'g')))
        << ctl->LastErrorMessage();
    setMode(Mode::Fixed);
    ASSERT_EQ(ctl->GetDisplayStats().appl_name().rfind("ZQX", 0), 0u) << ctl->LastErrorMessage();
    {
        std::lock_guard l(m_);
        strayBeforeNext = true;
    }
    setMode(Mode::FixedHoldOneLoseNext);
    classTEXT_MSG text;
    text.msg("first");
    ASSERT_TRUE(ctl->SetDisplayTextMessage(text)) << ctl->LastErrorMessage();
    text.msg("between");
    ASSERT_TRUE(ctl->SetDisplayTextMessage(text)) << ctl->LastErrorMessage();
    const bool done = GetParam().command(*ctl);
    EXPECT_EQ(released.load(), 1);
    EXPECT_TRUE(lostNext);
    {
        std::lock_guard l(m_);
        EXPECT_GE(strayNumber, 0) << "no statistics answer came between";
    }
    setMode(Mode::Fixed);
    EXPECT_TRUE(done) << ctl->LastErrorMessage();
    EXPECT_TRUE(GetParam().ranOnce(*ctl, zqx->folder())) << "reported done, but did not run once";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, OwnNumbersLostRequest,
    ::testing::Values(LostAfterHeld{"Append",
                                    [](nyxDispTrans& c) {
                                        classPLAY_ORDER_APP app;
                                        app.num_entries(1);
                                        app.FileName(1, "ADDED.BMP");
                                        app.delay(1, 100);
                                        app.prefix(1, -1);
                                        app.suffix(1, -1);
                                        return c.AppendDisplayPlayOrder(app);
                                    },
                                    [](nyxDispTrans& c, const fs::path&) {
                                        const auto order = c.GetDisplayPlayOrder();
                                        int seen = 0;
                                        for (std::int16_t k = 1; k <= order.num_entries(); ++k)
                                            seen += TrimAtNul(order.FileName(k)) == "ADDED.BMP";
                                        return seen == 1;
                                    }},
                      LostAfterHeld{"Delete",
                                    [](nyxDispTrans& c) {
                                        classGRAPHIC_DEL del;
                                        del.FileName("gone.bmp");
                                        return c.DeleteFileFromDisplay(del);
                                    },
                                    [](nyxDispTrans&, const fs::path& folder) {
                                        for (const auto& e : fs::directory_iterator(folder / "BMP"))
                                            if (toUpper(e.path().filename().string()) == "GONE.BMP")
                                                return false;
                                        return true;
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// A display writing its own numbers: while the host awaits the first data
// block of a pipelined upload, a copy of an earlier statistics read comes
// first, its answer too; the block's own answer is held. The statistics
// answer is no answer to the block (whose copy, sent again, is answered from
// memory), and the block's held answer, which comes once the closing block
// is lost, is not taken for the closing's: the upload is reported done only
// once the player has stored the file.
TEST_F(ReplyNumbers, AnotherRequestsAnswerInAPipelinedBlocksWaitLeavesTheBlocksAnswerOwed) {
    setMode(Mode::Fixed);
    ASSERT_EQ(ctl->GetDisplayType().signtype(), 164) << ctl->LastErrorMessage();
    ASSERT_EQ(ctl->GetDisplayStats().appl_name().rfind("ZQX", 0), 0u) << ctl->LastErrorMessage();
    const std::size_t block = static_cast<std::size_t>(ctl->FileBlockSizeOf());
    ASSERT_GT(block, 0u);
    std::string content;
    for (std::size_t k = 0; k < block + block / 2; ++k) content += static_cast<char>('a' + k % 26);
    const fs::path file = base / "stray.bmp";
    std::ofstream(file, std::ios::binary) << content;
    setMode(Mode::FixedStrayInUpload);
    const bool done = ctl->TransferFileToDisplay(file.string(), {}, true);
    {
        std::lock_guard l(m_);
        EXPECT_EQ(strayState, 3) << "the statistics answer did not come in the block's wait";
    }
    EXPECT_TRUE(closingLost);
    setMode(Mode::Fixed);
    EXPECT_TRUE(done) << ctl->LastErrorMessage();
    std::string stored;
    for (const auto& e : fs::directory_iterator(zqx->folder() / "BMP"))
        if (toUpper(e.path().filename().string()) == "STRAY.BMP") stored = readBytes(e.path());
    EXPECT_TRUE(stored == content) << "reported done, but the player stored " << stored.size()
                                   << " of " << content.size() << " bytes";
}

// A scroll message is answered when it ends: after the host gave it up and
// sent seventy requests more (the relay holds that answer until the next
// request's acknowledgement). It carries a number the program sent and is
// taken neither for the answer of a delete the player refuses nor for a read.
TEST_F(ReplyNumbers, AScrollsLateAnswerAfterSeventyRequestsIsNotTakenForADelete) {
    setMode(Mode::HoldLong);
    ctl->RetryCount(1);
    const classTEXT_SCRMSG scroll = scrollOf(220);
    EXPECT_FALSE(ctl->SetDisplayScrollMessage(scroll)) << "the scroll runs for half a minute";
    ctl->RetryCount(4);
    for (int i = 0; i < 70; ++i) ASSERT_EQ(ctl->GetDisplayVersion().version(), 217) << i;
    EXPECT_TRUE(ctl->StopPlayOnDisplay()) << ctl->LastErrorMessage();
    // The cut scroll is answered at its next step, after the stop's answer:
    // on a busy machine only after later requests were served.
    ASSERT_TRUE(eventually([&] { return lateHeldCount.load() == 1; }));
    expectRefusedDelete();
    EXPECT_EQ(released.load(), 1);
    // The number check stays on.
    EXPECT_EQ(ctl->GetDisplayType().signtype(), 164);
}

// A display writing a fixed number of its own: in the wait of a scroll
// message, which the host gives up, comes the answer to the link's copy of
// the statistics read before (the player answers it from memory). That data
// reply is plainly not the scroll's, and the scroll stays owed its answer:
// when it comes, after a stop and in the wait of a delete the player
// refuses, it is not taken for the delete's.
TEST_F(ReplyNumbers, AnAnswerPassedOverInAGivenUpScrollsWaitLeavesItsOwnAnswerOwed) {
    setMode(Mode::Fixed);
    EXPECT_EQ(ctl->GetDisplayType().signtype(), 164);
    EXPECT_EQ(ctl->GetDisplayStats().appl_name().rfind("ZQX", 0), 0u);
    setCopyInLong();
    ctl->RetryCount(1);
    EXPECT_FALSE(ctl->SetDisplayScrollMessage(scrollOf(220))) << "the scroll runs for seconds";
    ctl->RetryCount(4);
    EXPECT_EQ(copiedInLong.load(), 1);
    ASSERT_TRUE(eventually([&] { return statsAnswers.load() == 1; }))
        << "the player answers the link's copy";
    EXPECT_TRUE(ctl->StopPlayOnDisplay()) << ctl->LastErrorMessage();
    ASSERT_TRUE(eventually([&] { return lateHeldCount.load() == 1; }));
    armRelease();
    expectRefusedDelete();
    EXPECT_EQ(released.load(), 1);
    EXPECT_EQ(ctl->GetDisplayType().signtype(), 164);
}

// On a serial line the player's late answer to a scroll message the host
// gave up reaches the host's next session: opened again by the same control
// or by a new control of the program, for the same node or for another node
// of the line. It carries a number the program sent, is passed over wherever
// it comes (while the line is closed, before the first command, in the wait
// of the opening's statistics read or of the first command) and leaves the
// number check on.
enum class Arrives { WhileClosed, BeforeTheFirstCommand, InTheOpeningRead, InTheFirstCommand };
enum class First { Delete, TypeRead, VersionRead };

struct Reopen {
    const char* name;
    Arrives arrives;
    bool newControl;
    First first;
    bool otherNode = false;     // the next session serves node 2
    bool otherNodeOwn = false;  // which writes its own numbers
};

class LateAnswerOnTheSerialLine : public ReplyNumbers,
                                  public ::testing::WithParamInterface<Reopen> {
  protected:
    bool serialLine() const override { return true; }

    void expectType() {
        EXPECT_EQ(ctl->GetDisplayType().signtype(), 164);
        EXPECT_EQ(ctl->LastErrorMessage(), "");
    }
    void expectVersion() {
        EXPECT_EQ(ctl->GetDisplayVersion().version(), 217);
        EXPECT_EQ(ctl->LastErrorMessage(), "");
    }
};

TEST_P(LateAnswerOnTheSerialLine, IsPassedOverInTheNextSession) {
    const Reopen& c = GetParam();
    const bool held =
        c.arrives == Arrives::InTheOpeningRead || c.arrives == Arrives::InTheFirstCommand;
    setLongAnswerHeld(held);
    ctl->RetryCount(1);
    const classTEXT_SCRMSG scroll = scrollOf(200);
    EXPECT_FALSE(ctl->SetDisplayScrollMessage(scroll)) << "the scroll runs for seconds";
    ctl->CloseConnectionToDisplay();
    if (c.newControl) ctl = std::make_unique<nyxDispTrans>();
    auto answerCame = [&] {
        return eventually([&] { return (held ? lateHeldCount : lateForwarded).load() == 1; });
    };
    if (c.arrives == Arrives::WhileClosed) {
        ASSERT_TRUE(answerCame());
    }
    if (c.arrives == Arrives::InTheOpeningRead) {
        ASSERT_TRUE(answerCame());
        armRelease();
    }
    setOtherNodeFixed(c.otherNodeOwn);
    open(c.otherNode ? kOtherNode : kPlayerNode);
    // The opening's statistics read named the player.
    EXPECT_EQ(ctl->FileBlockSizeOf(), 16000) << "the opening read took another answer";
    if (c.arrives == Arrives::BeforeTheFirstCommand) {
        ASSERT_TRUE(answerCame());
    }
    if (c.arrives == Arrives::InTheFirstCommand) {
        ASSERT_TRUE(answerCame());
        armRelease();
    }
    ctl->RetryCount(4);
    switch (c.first) {
        case First::Delete:
            expectRefusedDelete();
            break;
        case First::TypeRead:
            expectType();
            break;
        case First::VersionRead:
            expectVersion();
            break;
    }
    EXPECT_EQ(released.load(), held ? 1 : 0);
    EXPECT_EQ(lateForwarded.load(), held ? 0 : 1);
    expectRefusedDelete();
    expectType();
    expectVersion();
    // Still taken for a display that echoes the numbers: the held first
    // answer to a stop, let through in the delete's wait, is passed over.
    setMode(Mode::HoldOne);
    EXPECT_TRUE(ctl->StopPlayOnDisplay()) << ctl->LastErrorMessage();
    expectRefusedDelete();
    EXPECT_EQ(released.load(), held ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Reopened, LateAnswerOnTheSerialLine,
    ::testing::Values(
        Reopen{"WhileClosed", Arrives::WhileClosed, false, First::Delete},
        Reopen{"BeforeTheFirstCommandNewControl", Arrives::BeforeTheFirstCommand, true,
               First::Delete},
        Reopen{"InTheOpeningRead", Arrives::InTheOpeningRead, false, First::Delete},
        Reopen{"InTheOpeningReadNewControl", Arrives::InTheOpeningRead, true, First::Delete},
        Reopen{"InTheFirstDelete", Arrives::InTheFirstCommand, false, First::Delete},
        Reopen{"InTheFirstDeleteNewControl", Arrives::InTheFirstCommand, true, First::Delete},
        Reopen{"InTheFirstTypeRead", Arrives::InTheFirstCommand, false, First::TypeRead},
        Reopen{"InTheFirstVersionReadNewControl", Arrives::InTheFirstCommand, true,
               First::VersionRead},
        Reopen{"InTheOpeningReadOfAnotherNode", Arrives::InTheOpeningRead, true, First::Delete,
               true},
        Reopen{"InTheFirstDeleteOfAnotherNodeWritingItsOwnNumbers", Arrives::InTheFirstCommand,
               true, First::Delete, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A show file comes while another runs: the player answers the second at
// once and then the first, and awaits the host's verdict on that. The host
// passes it over and sends its stop at once: served at its first pass.
TEST_F(ReplyNumbers, AStopRightAfterASecondShowFileIsServedAtOnce) {
    const std::string scrolling =
        "\x1B"
        "000000" +
        std::string(220, 'T') + "\x1B";
    fs::create_directories(zqx->folder() / "TEXT");
    for (const char* n : {"S1.TXT", "S2.TXT"})
        std::ofstream(zqx->folder() / "TEXT" / n, std::ios::binary) << scrolling;
    ctl->RetryCount(1);
    classGRAPHIC_DSP first;
    first.FileName("S1.TXT");
    EXPECT_FALSE(ctl->ShowGraphicFileOnDisplay(first)) << "the file plays for half a minute";
    classGRAPHIC_DSP second;
    second.FileName("S2.TXT");
    EXPECT_TRUE(ctl->ShowGraphicFileOnDisplay(second)) << ctl->LastErrorMessage();
    const auto began = Clock::now();
    EXPECT_TRUE(ctl->StopPlayOnDisplay()) << ctl->LastErrorMessage();
    EXPECT_LT(Clock::now() - began, std::chrono::milliseconds(2500));
    EXPECT_EQ(ctl->GetDisplayVersion().version(), 217) << ctl->LastErrorMessage();
}

// Two controls of one program, each opening and closing its sessions: a
// new session of one never repeats a number it sent lately, whatever the
// other sent last. A clock read under a repeated number would be answered
// from the player's memory with the old time.
TEST_F(ReplyNumbers, ASecondControlLeavesNoNumberRepeated) {
    ZqxPeer second(base / "player2", false);
    ASSERT_TRUE(second.ready());
    nyxDispTrans other;
    classCONNECTION_METHOD m;
    m.dispID(1);
    m.HowToConnect(NetworkConnect);
    m.IPAddress("127.0.0.1");
    m.CommPort(std::to_string(second.port()));
    ASSERT_TRUE(other.OpenConnectionToDisplay(m)) << other.LastErrorMessage();
    for (int session = 0; session < 2; ++session) {
        if (session > 0) {
            ASSERT_EQ(other.GetDisplayVersion().version(), 217) << other.LastErrorMessage();
            ctl->CloseConnectionToDisplay();
            open();
        }
        classDIAG_STIME t;
        t.hour(12);
        t.min(0);
        t.sec(0);
        t.mday(static_cast<std::int16_t>(10 + session));
        t.mon(3);
        t.year(45);
        t.wday(1);
        ASSERT_TRUE(ctl->SetDisplayTime(t)) << ctl->LastErrorMessage();
        for (int i = 0; i < 20; ++i) {
            const classDIAG_GTIME got = ctl->GetDisplayTime();
            ASSERT_EQ(ctl->LastErrorMessage(), "");
            EXPECT_EQ(got.mday(), 10 + session) << "session " << session << ", read " << i;
        }
    }
    other.CloseConnectionToDisplay();
}

// A setting answered with the request's own command code 00h instead of
// MESSAGE OK is failed, and says why.
struct Setting {
    const char* name;
    bool (*send)(nyxDispTrans&);
};

class SettingAnsweredWithItsCode : public ReplyNumbers,
                                   public ::testing::WithParamInterface<Setting> {};

TEST_P(SettingAnsweredWithItsCode, FailsWithAReason) {
    setMode(Mode::ZeroCode);
    EXPECT_FALSE(GetParam().send(*ctl));
    EXPECT_GE(recoded.load(), 1);
    EXPECT_NE(ctl->LastErrorMessage().find("CMD:[0] COMMAND ERROR"), std::string::npos)
        << ctl->LastErrorMessage();
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingAnsweredWithItsCode,
    ::testing::Values(Setting{"Time", [](nyxDispTrans& c) { return c.SetDisplayToCurrentTime(0); }},
                      Setting{"DefaultPicture",
                              [](nyxDispTrans& c) { return c.SetDisplayDefault(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumi::test
