// The transaction engine against a scripted display over the in-memory pipe,
// on a manual clock: time-outs of seconds pass at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

#include "platform/Clock.h"
#include "platform/RegAccess.h"
#include "platform/Wait.h"
#include "tests/support/DeadPort.h"
#include "transmission/link/PipeTransport.h"
#include "transmission/link/classrOutPutRoutines.h"
#include "transmission/link/classrTransRoutines.h"
#include "transmission/link/tests/ByteText.h"
#include "transmission/link/tests/LinkPeers.h"
#include "transmission/link/tests/ScriptedDisplay.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi {
namespace {

using test::Answer;
using test::bytes;
using test::hex;
using test::ScriptedDisplay;

void setting(const char* name, const char* value) {
    SetRegValue("Lumicue3", "Settings", name, value);
}

// Joins engine, link and scripted display in one thread: bytes the link sends go to
// display.onBytes through the pipe, and what that returns is what the link reads next. The
// callbacks collect passes and status texts for the tests to compare.
class EngineOverPipe : public ::testing::Test {
  protected:
    void SetUp() override {
        setting("MessageResponseTime", "5000");
        // Must be stored before the engine is built below, which reads it once. The value 3 gives
        // the four passes that the failure tests count.
        setting("TransmitRetry", "3");
        setting("DebugMode", "Off");
        // The process's numbers from their start: the first request carries 1.
        classrTransRoutines::restartNumbers();
        link = std::make_unique<classrOutPutRoutines>(vars);
        engine = std::make_unique<classrTransRoutines>(vars, *link);
        engine->PacketSent = [this](std::int16_t n, std::int16_t pass) {
            sent.emplace_back(n, pass);
        };
        engine->Status = [this](const std::string& s) { statuses.push_back(s); };
        attach(DirectConnect);
    }
    // A hook may capture a test's locals, so none may stay installed once the test has ended.
    void TearDown() override { setIdleHook({}); }

    void attach(ConnectionType kind) {
        auto t = std::make_unique<PipeTransport>(
            [this](std::string_view in) { return display.onBytes(in); });
        // The link takes ownership; pipe is only a view of the transport and is valid until
        // another one is attached. Tests that change the kind of connection call attach again,
        // which renews it.
        pipe = t.get();
        link->attachTransport(std::move(t), kind);
    }

    bool transmit(std::uint8_t cmd, std::uint8_t fnc, const std::string& data = "",
                  const std::string& prefix = "") {
        broadcast = false;
        return engine->TransmitPacket(cmd, fnc, 12, data, reply, broadcast, prefix);
    }
    std::string lastError() const { return link->m_LastErrorMessage; }

    // The clock stands before its installer, and the variables, link and engine follow in order of
    // dependence. Destruction runs backwards, so the engine goes before the link and variables it
    // refers to.
    ManualClock manual;
    test::ScopedClock useClock{manual};
    ScriptedDisplay display;
    classrTransVars vars;
    std::unique_ptr<classrOutPutRoutines> link;
    std::unique_ptr<classrTransRoutines> engine;
    PipeTransport* pipe = nullptr;
    std::vector<std::pair<int, int>> sent;
    std::vector<std::string> statuses;
    std::string reply;
    bool broadcast = false;
};

TEST_F(EngineOverPipe, GoodExchange) {
    display.script({Answer::echo(bytes("01 02 03"))});
    EXPECT_TRUE(transmit(7, 14));
    EXPECT_EQ(hex(reply),
              hex(ScriptedDisplay::replyFrame(0, 1, 7, 0, 1, 14, bytes("01 02 03"), false)));
    EXPECT_EQ(lastError(), "");
    EXPECT_TRUE(engine->LastCommandGood());
    ASSERT_EQ(display.frames().size(), 1u);
    // The check byte makes the seven body bytes sum to zero modulo 256: 01+07+01+0E is 17 hex, or
    // 23, and 256-23 is E9. The final 10 06 is the host acknowledging the reply.
    EXPECT_EQ(hex(pipe->sent()), "10 02 01 00 07 00 01 00 0E 10 03 E9 10 06");
    EXPECT_EQ(display.acks(), 1);
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_FALSE(vars.m_Transmitting);
}

// A resend keeps its number and bytes, so the first and third bodies are equal; only the pass
// count given to PacketSent grows from 0 to 2.
TEST_F(EngineOverPipe, NaksThenSuccessOnTheThirdPass) {
    display.script({Answer::nak(), Answer::nak(), Answer::ok()});
    EXPECT_TRUE(transmit(7, 1));
    const auto frames = display.frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].body, frames[2].body);
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {1, 2}}));
    EXPECT_EQ(statuses.back(), "Retrying - Transaction: 1  2 time(s)");
    // The NAK text stays although the last pass succeeded.
    EXPECT_EQ(lastError(), "Display has sent NAK for CMD:[7] FNC:[1]");
}

TEST_F(EngineOverPipe, NakOnEveryPass) {
    display.script({Answer::nak(), Answer::nak(), Answer::nak(), Answer::nak()});
    EXPECT_FALSE(transmit(7, 1));
    EXPECT_EQ(display.frames().size(), 4u);
    EXPECT_EQ(lastError(), "Display has sent NAK for CMD:[7] FNC:[1]");
    // When the last pass ends in a NAK, the caller receives those two handshake bytes in place of
    // a reply frame.
    EXPECT_EQ(hex(reply), "10 15");
}

TEST_F(EngineOverPipe, SilenceInquiresAndTimesOutWithTheExactText) {
    display.script({Answer::silent(), Answer::silent(), Answer::silent(), Answer::silent()});
    const auto start = manual.steadyNow();
    EXPECT_FALSE(transmit(7, 1));
    EXPECT_EQ(lastError(), "Timed Out 4 time(s) for 5 sec. for CMD:[7] FNC:[1]");
    EXPECT_EQ(reply, "");
    const auto frames = display.frames();
    ASSERT_EQ(frames.size(), 4u);
    for (const auto& f : frames) EXPECT_EQ(f.transNum(), 1);
    const auto inquiries = display.inquiries();
    ASSERT_EQ(inquiries.size(), 4u);
    // An inquiry carries only the node and its check byte: node 1 gives 256-1, which is FF.
    EXPECT_EQ(hex(inquiries[0]), "10 05 01 FF");
    EXPECT_EQ(statuses.front(), "Ack was not received - Inquiring Trans: 1  ");
    EXPECT_EQ(sent.size(), 4u);
    // About 5 seconds a pass, on the manual clock.
    EXPECT_GE(manual.steadyNow() - start, std::chrono::seconds(20));
    // Four passes of 5 seconds make 20. The upper bound shows that the inquiry does not add a
    // second full wait to each pass.
    EXPECT_LT(manual.steadyNow() - start, std::chrono::seconds(30));
}

// Unlike a NAK, an error reply is a complete and valid answer: it is acknowledged and ends the
// transaction, although three more passes were allowed.
TEST_F(EngineOverPipe, RefusalEndsAfterOnePass) {
    display.script({Answer::refuse(4)});
    EXPECT_FALSE(transmit(2, 0));
    EXPECT_EQ(display.frames().size(), 1u);
    EXPECT_EQ(
        lastError(),
        "Display Reported Error [F1]- [4]-Message Block out of sequence for last CMD:[2] FNC:[0]");
    EXPECT_TRUE(IsReplyError(reply));
    EXPECT_EQ(display.acks(), 1);
}

TEST_F(EngineOverPipe, BroadcastSendsOneFrameAndPauses) {
    vars.m_DestNode = 255;
    engine->BroadcastTRDelay = 500;
    const auto start = manual.steadyNow();
    EXPECT_TRUE(transmit(7, 6));
    EXPECT_TRUE(broadcast);
    EXPECT_EQ(reply, "");
    EXPECT_EQ(lastError(), "");
    EXPECT_EQ(display.frames().size(), 1u);
    EXPECT_GE(manual.steadyNow() - start, std::chrono::milliseconds(500));
}

TEST(BroadcastDelay, ComesFromTheSettingsIni) {
    classrTransVars vars;
    classrOutPutRoutines link(vars);
    EXPECT_EQ(classrTransRoutines(vars, link).BroadcastTRDelay, 500);
}

// Only 255 counts as a broadcast. For 201 the engine waits for a reply, and the display, which has
// no script here, gives a good one.
TEST_F(EngineOverPipe, GroupAddressWaitsLikeANode) {
    vars.m_DestNode = 201;
    EXPECT_TRUE(transmit(7, 6));
    EXPECT_FALSE(broadcast);
}

TEST_F(EngineOverPipe, LateReplyWaitingBeforeTheRequestIsDropped) {
    // The stale frame is a refusal numbered 7 and lies in the pipe before request 1 goes out. Were
    // it taken as the answer, the transaction would fail.
    pipe->deliver(ScriptedDisplay::replyFrame(0, 1, 0xF1, 0, 7, 4, "", false));
    EXPECT_TRUE(transmit(7, 1));
    EXPECT_TRUE(IsReplyOK(reply));
}

// STS, TNL and TNH of a reply are the display's: a display that writes 0 or
// numbers of its own is answered at the first pass, and runs each command once.
struct ReplyNumbering {
    const char* name;
    int fixed;  // -1: the request's number plus `delta`
    int delta;
};
class RepliesNumberedByTheDisplay : public EngineOverPipe,
                                    public ::testing::WithParamInterface<ReplyNumbering> {};

// Two commands in a row show that the numbering learnt from the first reply does not spoil the
// second. With a delta of 4321, requests 1 and 2 are answered as 4322 and 4323. Two frames in all
// mean that neither command was sent again.
TEST_P(RepliesNumberedByTheDisplay, AreTakenAtTheFirstPass) {
    Answer a = Answer::echo(bytes("01 02"));
    a.transFixed = GetParam().fixed;
    a.transDelta = GetParam().delta;
    Answer ok = Answer::ok();
    ok.transFixed = GetParam().fixed;
    ok.transDelta = GetParam().delta;
    display.script({a, ok});
    EXPECT_TRUE(transmit(7, 3));
    EXPECT_EQ(lastError(), "");
    EXPECT_TRUE(transmit(7, 2, "x"));
    EXPECT_EQ(lastError(), "");
    EXPECT_EQ(display.frames().size(), 2u);
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}));
}

INSTANTIATE_TEST_SUITE_P(Numbering, RepliesNumberedByTheDisplay,
                         ::testing::Values(ReplyNumbering{"Zero", 0, 0},
                                           ReplyNumbering{"ItsOwn", -1, 4321},
                                           ReplyNumbering{"AllOnes", 0xFFFF, 0},
                                           ReplyNumbering{"Echoed", -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineOverPipe, LateReplyToATimedOutRequestIsNotTakenForTheNext) {
    // Request 1 gets no answer in time; its OK comes during request 2, a read.
    Answer late = Answer::echo(bytes("AA BB"));
    // The bytes in before arrive ahead of the scripted answer. This OK carries number 1, while the
    // read under way carries number 2.
    late.before = ScriptedDisplay::replyFrame(0, 1, 0xF0, 0, 1, 0, "", false);
    // Request 1 uses up the four silent answers in its four passes, so the fifth answer falls to
    // request 2.
    display.script({Answer::silent(), Answer::silent(), Answer::silent(), Answer::silent(), late});
    EXPECT_FALSE(transmit(7, 1));
    EXPECT_TRUE(transmit(8, 0));
    EXPECT_EQ(hex(reply),
              hex(ScriptedDisplay::replyFrame(0, 1, 8, 0, 2, 0, bytes("AA BB"), false)));
    EXPECT_EQ(lastError(), "");
}

// A display that echoes the numbers answers a long command when it ends:
// after the host gave it up and sent many requests more, or opened the link
// again. The answer carries a number this process sent: a late answer, not
// the sign of a display writing its own numbers.
struct LongAgo {
    const char* name;
    int requestsBetween;
    bool newSession;
};
class LateAnswerLongAfter : public EngineOverPipe, public ::testing::WithParamInterface<LongAgo> {};

// The display first echoes numbers properly, so the late OK can be recognised by the scroll's
// number. The request count and the new session check that this memory outlasts many exchanges and
// a reconnection.
TEST_P(LateAnswerLongAfter, IsNotTakenForTheCurrentRequest) {
    engine->startSession();
    display.script({Answer::silent(), Answer::silent(), Answer::silent(), Answer::silent()});
    EXPECT_FALSE(transmit(1, 1, "scroll"));
    // startSession may draw a new starting number, so the scroll's number is read from the shared
    // variables and not assumed to be 1.
    const auto scroll = static_cast<std::uint16_t>(vars.m_TransNum);
    for (int i = 0; i < GetParam().requestsBetween; ++i) ASSERT_TRUE(transmit(0, 5));
    if (GetParam().newSession) engine->startSession();
    // The delete's own answer refuses it; the scroll's OK comes first.
    Answer refused = Answer::refuse(0xF9);
    refused.before = ScriptedDisplay::replyFrame(0, 1, 0xF0, 0, scroll, 0, "", false);
    display.script({refused});
    EXPECT_FALSE(transmit(2, 1, "NONE.BMP")) << "the scroll's OK taken for the delete";
    // The recorded code is that of the delete's own refusal, which shows that the earlier OK was
    // passed over and not judged.
    EXPECT_EQ(vars.m_LastCMD, 0xF1);
    // The late number was really sent to this node, so it must not switch the engine to treating
    // numbers as the display's own.
    EXPECT_EQ(engine->replyNumbering(), classrTransRoutines::Numbering::Echoes);
}

INSTANTIATE_TEST_SUITE_P(Numbering, LateAnswerLongAfter,
                         ::testing::Values(LongAgo{"SeventyRequestsLater", 70, false},
                                           LongAgo{"OnTheNextSession", 2, true},
                                           LongAgo{"TwoHundredRequestsAndASessionLater", 200,
                                                   true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A display that writes its own numbers: a late data reply of another
// diagnostics read (code 00h, data, another FNC) is another request's
// answer; a COMMAND ERROR without data is still this request's.
struct OtherRead {
    const char* name;
    std::uint8_t lateFnc;
    std::string lateData;
    std::uint8_t readFnc;
};
// The value is 4660, which lies within the range of request numbers. It stays unsent because SetUp
// restarts the counter and these tests send only a few requests.
constexpr std::uint16_t kOwnNumber = 0x1234;  // never sent: numbers start at 1
class OwnNumbersLateRead : public EngineOverPipe,
                           public ::testing::WithParamInterface<OtherRead> {};

// The first exchange teaches the engine that numbers mean nothing here, as 4660 was not sent. Both
// later frames carry that same number, so only the function code can tell the late reply from the
// wanted one.
TEST_P(OwnNumbersLateRead, IsPassedOver) {
    Answer first = Answer::echo(bytes("D9 00"));
    first.transFixed = kOwnNumber;
    display.script({first});
    ASSERT_TRUE(transmit(0, 5));
    ASSERT_EQ(engine->replyNumbering(), classrTransRoutines::Numbering::Own);
    Answer own = Answer::echo(bytes("A4 40 00"));
    own.transFixed = kOwnNumber;
    own.before = ScriptedDisplay::replyFrame(0, 1, 0, 0, kOwnNumber, GetParam().lateFnc,
                                             GetParam().lateData, false);
    display.script({own});
    EXPECT_TRUE(transmit(0, GetParam().readFnc));
    EXPECT_EQ(hex(reply),
              hex(ScriptedDisplay::replyFrame(0, 1, 0, 0, kOwnNumber, GetParam().readFnc,
                                              bytes("A4 40 00"), false)));
}

// Each pair of reads is tried in both orders, so passing over a reply cannot depend on which
// function code is the larger.
INSTANTIATE_TEST_SUITE_P(
    Numbering, OwnNumbersLateRead,
    ::testing::Values(OtherRead{"VersionBeforeType", 5, bytes("D9 00"), 2},
                      OtherRead{"TypeBeforeVersion", 2, bytes("A4 40 00 20"), 5},
                      OtherRead{"TimeBeforeStatistics", 1, bytes("0C 00 00 01 01 28 01"), 21},
                      OtherRead{"StatisticsBeforeTime", 21, bytes("5A 51 58 20"), 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineOverPipe, OwnNumbersCommandErrorWithoutDataIsTaken) {
    Answer first = Answer::echo(bytes("D9 00"));
    first.transFixed = kOwnNumber;
    Answer error;
    error.code = 0;
    error.fnc = 1;
    error.transFixed = kOwnNumber;
    display.script({first, error});
    ASSERT_TRUE(transmit(0, 5));
    // Limits the transaction to a single pass, since the script holds just one error reply.
    // Setting it here works because the stored setting was already read at creation.
    engine->lTransmitRetries = 1;
    EXPECT_FALSE(transmit(7, 3));
    EXPECT_EQ(lastError(),
              "Xmit Error - CMD:[0] COMMAND ERROR - FNC:[1] Function Not Supported "
              "for CMD:[7] - FNC:[3] ");
}

TEST_F(EngineOverPipe, LateEchoOfAnotherCommandIsPassedOver) {
    // Whatever number it carries, an echo of another command or function is
    // not the reply to this request.
    for (const auto& other : {ScriptedDisplay::replyFrame(0, 1, 9, 0, 0, 0, "late", false),
                              ScriptedDisplay::replyFrame(0, 1, 8, 0, 0, 1, "late", false)}) {
        Answer a = Answer::echo(bytes("01"));
        a.transFixed = 0;
        a.before = other;
        display.script({a});
        EXPECT_TRUE(transmit(8, 0));
        EXPECT_EQ(hex(reply),
                  hex(ScriptedDisplay::replyFrame(0, 1, 8, 0, 0, 0, bytes("01"), false)));
    }
    // One frame for each of the two rounds: passing over the late echo cost no resend.
    EXPECT_EQ(display.frames().size(), 2u);
}

TEST_F(EngineOverPipe, RefusalNumberedByTheDisplayIsTheAnswer) {
    Answer a = Answer::refuse(4);
    a.transFixed = 0;
    display.script({a});
    EXPECT_FALSE(transmit(2, 0));
    EXPECT_EQ(display.frames().size(), 1u);
    EXPECT_EQ(
        lastError(),
        "Display Reported Error [F1]- [4]-Message Block out of sequence for last CMD:[2] FNC:[0]");
}

TEST_F(EngineOverPipe, ReplyForAnotherNodeIsIgnored) {
    Answer other;
    // The acknowledgement is written by hand because this kind of answer adds none. The frame fits
    // request 1 in number and carries an OK, so its destination, node 5, is what rules it out.
    other.before = "\x10\x06" + ScriptedDisplay::replyFrame(5, 1, 0xF0, 0, 1, 1, "", false);
    other.kind = Answer::ReplyWithoutAck;
    display.script({other});
    EXPECT_TRUE(transmit(7, 1));
    // Byte 2 follows DLE STX and is the destination; the host is node 0.
    EXPECT_EQ(static_cast<int>(reply[2]), 0);
}

TEST_F(EngineOverPipe, ReplyWithoutAcknowledgementIsAccepted) {
    Answer a = Answer::ok();
    a.kind = Answer::ReplyWithoutAck;
    display.script({a});
    EXPECT_TRUE(transmit(7, 1));
}

TEST_F(EngineOverPipe, BadCheckByteIsRefusedAndRetried) {
    Answer bad = Answer::ok();
    bad.badCheck = true;
    display.script({bad, bad, bad, bad});
    EXPECT_FALSE(transmit(7, 1));
    // Each of the four passes ends with the host refusing the reply. A frame with a bad check byte
    // is not handed to the caller, so reply stays empty.
    EXPECT_EQ(display.naks(), 4);
    EXPECT_EQ(lastError(), "Xmit Error - Checksum Failed for CMD:[7] - FNC:[1] ");
    EXPECT_EQ(reply, "");
}

TEST_F(EngineOverPipe, NewCheckModeFrames) {
    vars.m_BCC_MODE = true;
    EXPECT_TRUE(transmit(7, 1));
    // The body starts at the destination byte, so index 3 is the status byte, which holds AA in
    // this mode. Without the cast a signed char would compare as a negative number.
    EXPECT_EQ(static_cast<unsigned char>(display.frames()[0].body[3]), 0xAA);
}

TEST_F(EngineOverPipe, SerialFrameGoesOutInSlicesOfOneHundred) {
    // DLE STX + 7 header bytes + 238 data bytes + DLE ETX check = 250 bytes on the wire.
    EXPECT_TRUE(transmit(2, 0, std::string(238, 'A')));
    const auto& sizes = pipe->sendSizes();
    // More sends than these three can follow, because the acknowledgement of the reply also goes
    // through the pipe.
    ASSERT_GE(sizes.size(), 3u);
    EXPECT_EQ(sizes[0], 100u);
    EXPECT_EQ(sizes[1], 100u);
    EXPECT_EQ(sizes[2], 50u);
}

TEST_F(EngineOverPipe, NetworkFrameGoesOutInOneSend) {
    attach(NetworkConnect);
    EXPECT_TRUE(transmit(2, 0, std::string(238, 'A')));
    EXPECT_EQ(pipe->sendSizes()[0], 250u);
}

TEST_F(EngineOverPipe, LongWritesHaveNoSixteenBitLimit) {
    attach(NetworkConnect);
    EXPECT_TRUE(transmit(2, 0, std::string(40000, 'B')));
    // Seven header bytes and 40000 data bytes. The length is beyond 32767, so a signed 16-bit
    // count anywhere on the way would break it.
    EXPECT_EQ(display.frames()[0].body.size(), 40007u);
}

TEST_F(EngineOverPipe, SlowDeviceThatTakesOneByteAtATime) {
    // Each send may take less than it was offered, so the link has to go on from the first byte
    // not yet taken until the frame is out.
    pipe->oneByteAtATime(true);
    EXPECT_TRUE(transmit(7, 1, "xyz"));
}

TEST_F(EngineOverPipe, FailedWriteIsAFailure) {
    pipe->failAfter(0);
    EXPECT_FALSE(transmit(7, 1));
    EXPECT_EQ(lastError(), "Lost Direct Connection - write failed");
    EXPECT_EQ(display.frames().size(), 0u);
}

TEST_F(EngineOverPipe, LostSerialLinkFailsAtOnce) {
    pipe->drop("Input/output error");
    EXPECT_FALSE(transmit(7, 1));
    EXPECT_EQ(lastError(), "Lost Direct Connection - Input/output error");
    // The loss is noticed before the first pass, so PacketSent is not raised at all, unlike in the
    // silent case.
    EXPECT_TRUE(sent.empty());
}

TEST_F(EngineOverPipe, NetworkLinkThatCannotBeReopened) {
    // Must stay in scope for the whole test: while it holds the port, reconnecting to that address
    // cannot succeed.
    const test::DeadLoopbackPort gone;
    ASSERT_TRUE(gone.held());
    classCONNECTION_METHOD m;
    m.IPAddress("127.0.0.1");
    m.CommPort(gone.portText());
    auto t = std::make_unique<PipeTransport>();
    t->drop("Connection reset by peer");
    link->status = [this](const std::string& s) { statuses.push_back(s); };
    link->attachTransport(std::move(t), NetworkConnect, m);
    vars.m_ConnectionOpen = true;
    EXPECT_FALSE(transmit(7, 1));
    EXPECT_EQ(lastError(), "Failed to reconnect after waiting 5 sec. ");
    const auto reconnects = std::count(statuses.begin(), statuses.end(), "Trying to reconnect...");
    EXPECT_EQ(reconnects, 5);  // before the first pass and after each of the four
}

TEST_F(EngineOverPipe, CanceledBeforeStart) {
    vars.m_Canceled = true;
    reply = "kept";
    EXPECT_FALSE(engine->TransmitPacket(7, 1, 12, "", reply, broadcast, ""));
    // The cancel is seen before anything is touched: the caller's string keeps its content and, as
    // checked below, no number is drawn.
    EXPECT_EQ(reply, "kept");
    EXPECT_EQ(lastError(), "User Canceled");
    EXPECT_EQ(vars.m_TransNum, 0);
}

// The idle hook runs while the first transaction waits, which lets a second one start on the same
// thread, as an event handler of the host could. It must be refused at once and leave the first
// one running.
TEST_F(EngineOverPipe, SecondTransactionFindsTheLinkBusy) {
    bool inner = false;
    bool innerResult = true;
    std::string innerError;
    display.script({Answer::silent()});
    setIdleHook([&] {
        // The hook can be called many times, so inner lets it act once, and only while a
        // transaction is under way.
        if (inner || !vars.m_Transmitting) return;
        inner = true;
        std::string r;
        bool b = false;
        innerResult = engine->TransmitPacket(7, 2, 12, "", r, b, "");
        // Copied immediately, because the outer transaction goes on using the same error text.
        innerError = link->m_LastErrorMessage;
    });
    (void)transmit(7, 1);
    setIdleHook({});
    EXPECT_TRUE(inner);
    EXPECT_FALSE(innerResult);
    EXPECT_EQ(innerError, "Link Busy - another transmission is still running");
    // Body index 6 is the function. Only function 1 reached the display, so the refused request
    // with function 2 put nothing on the wire.
    for (const auto& f : display.frames()) EXPECT_EQ(f.body[6], 1);
}

TEST_F(EngineOverPipe, BufferedAcknowledgementGoesInFrontOfTheNextFrame) {
    link->SendBufferedAck = true;
    EXPECT_TRUE(transmit(7, 1));
    EXPECT_EQ(hex(vars.m_TransBuffer), "10 06");
    EXPECT_EQ(display.acks(), 0);
    // Marks where the second request's output begins, so the check below sees the stored 10 06
    // directly before the new frame's 10 02.
    const std::size_t before = pipe->sent().size();
    EXPECT_TRUE(transmit(7, 1));
    EXPECT_EQ(hex(pipe->sent().substr(before, 4)), "10 06 10 02");
}

TEST_F(EngineOverPipe, CreatedFramesGoOutTogetherUnderThePseudoCommand) {
    std::string unused;
    bool b = false;
    const std::string first = engine->CreatePacket(7, 1, 12, "", unused, b);
    const std::string second = engine->CreatePacket(7, 6, 12, "", unused, b);
    EXPECT_EQ(hex(first), "10 02 01 00 07 00 01 00 01 10 03 F6 10 06");
    // The numbers are drawn and PacketSent is raised while the frames are made, so both entries
    // exist before anything is sent.
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}));
    EXPECT_TRUE(transmit(255, 255, "", first + second));
    EXPECT_EQ(display.frames().size(), 2u);
    // Each created frame is 14 bytes with its trailing DLE ACK. Together they make 28, which fits
    // one serial slice of 100.
    EXPECT_EQ(pipe->sendSizes()[0], first.size() + second.size());
}

TEST_F(EngineOverPipe, PseudoCommandWithoutPrefixSendsNothingAndTimesOut) {
    EXPECT_FALSE(transmit(255, 255));
    EXPECT_TRUE(display.frames().empty());
    EXPECT_EQ(lastError().rfind("Timed Out 4 time(s)", 0), 0u);
}

TEST_F(EngineOverPipe, CreatePacketWhileCanceledDrawsNoNumber) {
    // This flag belongs to the link and is not m_Canceled, which the host sets in the shared
    // variables.
    link->m_CancelConnect = true;
    std::string unused;
    bool b = false;
    EXPECT_EQ(engine->CreatePacket(7, 1, 12, "", unused, b), "");
    EXPECT_EQ(vars.m_TransNum, 0);
}

// A display takes a request it has lately seen, number and bytes alike, for
// a resend: sessions one after the other never repeat a recent number.
TEST_F(EngineOverPipe, ANewSessionRepeatsNoRecentRequestNumber) {
    std::string unused;
    bool b = false;
    for (int session = 0; session < 400; ++session) {
        engine->startSession();
        const std::size_t before = sent.size();
        for (int i = 0; i < 3; ++i) (void)engine->CreatePacket(7, 1, 12, "", unused, b);
        ASSERT_EQ(sent.size(), before + 3);
        for (std::size_t i = before; i < sent.size(); ++i)
            for (std::size_t k = i >= 64 ? i - 64 : 0; k < before; ++k)
                ASSERT_NE(sent[i].first, sent[k].first)
                    << "session " << session << ": " << sent[i].first << " was sent " << (i - k)
                    << " requests before";
    }
}

TEST_F(EngineOverPipe, TransactionNumberWrapsAfterTenThousand) {
    // The next number is one more than the value given, so the two requests fall on either side of
    // the wrap.
    classrTransRoutines::restartNumbers(9999);
    EXPECT_TRUE(transmit(7, 1));
    EXPECT_TRUE(transmit(7, 1));
    ASSERT_EQ(display.frames().size(), 2u);
    EXPECT_EQ(display.frames()[0].transNum(), 10000);
    EXPECT_EQ(display.frames()[1].transNum(), 1);
}

// The engine's pattern: several controls in one process, sessions opened
// and closed between commands, each control sending at its own pace. No two
// requests of the process share a number within the whole number range.
TEST_F(EngineOverPipe, ControlsOfOneProcessNeverShareANumber) {
    classrTransVars otherVars;
    // This second link gets no transport: building frames needs only the variables and the
    // process's counter.
    classrOutPutRoutines otherLink(otherVars);
    classrTransRoutines other(otherVars, otherLink);
    std::vector<int> numbers;
    engine->PacketSent = [&](std::int16_t n, std::int16_t) { numbers.push_back(n); };
    // Both engines append to one list, so it holds the numbers in the order in which the process
    // drew them.
    other.PacketSent = engine->PacketSent;
    // A fixed seed gives the same mix of engines, sessions and burst lengths on each run, so a
    // failure can be repeated.
    std::mt19937 rng(12345);
    std::string unused;
    bool b = false;
    engine->startSession();
    other.startSession();
    for (int round = 0; round < 800; ++round) {
        classrTransRoutines& e = rng() % 2 ? *engine : other;
        if (rng() % 5 == 0) e.startSession();
        const int n = 1 + static_cast<int>(rng() % 30);
        for (int i = 0; i < n; ++i) (void)e.CreatePacket(7, 1, 12, "", unused, b);
    }
    // With more than 10000 requests some number must come back, so the distance check below is
    // sure to be exercised.
    ASSERT_GT(numbers.size(), 10000u);
    std::map<int, std::size_t> last;  // number -> the request that last carried it
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        ASSERT_GE(numbers[i], 1);
        ASSERT_LE(numbers[i], 10000);
        const auto it = last.find(numbers[i]);
        if (it != last.end()) {
            ASSERT_GE(i - it->second, 10000u)
                << numbers[i] << " sent again " << (i - it->second) << " requests later";
        }
        last[numbers[i]] = i;
    }
}

// A peer that never stops sending bytes that never make a frame.
class BabblingTransport : public Transport {
  public:
    bool isOpen() const override { return true; }
    std::string lastError() const override { return {}; }
    // Data is reported as waiting at each call, so a loop that stops only when the input runs dry
    // would not end.
    std::size_t bytesAvailable() override { return 4096; }
    std::string read(std::size_t max) override {
        // The manual clock moves only when something sleeps. Without this millisecond the engine's
        // time limits could not pass while bytes keep coming.
        clock().sleepFor(std::chrono::milliseconds(1));
        return std::string(std::min<std::size_t>(max, 4096), '\x10');
    }
    long send(std::string_view b) override { return static_cast<long>(b.size()); }
    void close() override {}
};

TEST_F(EngineOverPipe, BabblingPeerCannotHangTheEngine) {
    link->attachTransport(std::make_unique<BabblingTransport>(), DirectConnect);
    EXPECT_FALSE(transmit(7, 1));
    EXPECT_FALSE(lastError().empty());
}

class StubbornFrameTransport : public BabblingTransport {
  public:
    std::string read(std::size_t max) override {
        clock().sleepFor(std::chrono::milliseconds(1));
        std::string out;
        while (out.size() < max) {
            out += (n_++ == 0) ? std::string("\x10\x02") : std::string("x");
            if (n_ > 1 && out.size() >= max) break;
        }
        return out.substr(0, max);
    }

  private:
    // Lasts across reads, so the frame start goes out once and filler follows for good; no DLE ETX
    // comes to close the frame.
    std::size_t n_ = 0;
};

// Once a frame has begun the engine waits for its end, so this covers the limit on reading a
// reply, where the babbling peer covers input that never starts one.
TEST_F(EngineOverPipe, EndlessReplyFrameIsCutOff) {
    link->attachTransport(std::make_unique<StubbornFrameTransport>(), DirectConnect);
    EXPECT_FALSE(transmit(7, 1));
}

}  // namespace
}  // namespace lumi
