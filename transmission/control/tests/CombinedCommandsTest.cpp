// Methods with logic of their own: the clock from the PC, the two methods
// that send several requests in one write, long play orders, the directory
// and the variable splitter.

#include <cstdlib>
#include <ctime>

#include "transmission/control/tests/ControlFixture.h"

namespace lumi::test {
namespace {

// Builds a moment from calendar parts in UTC. A tm counts years from 1900 and months from 0, and
// timegm() ignores the local time zone, unlike mktime().
std::chrono::system_clock::time_point utc(int y, int mo, int d, int h, int mi) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    return std::chrono::system_clock::from_time_t(timegm(&t));
}

class CombinedTest : public ControlTest {
  protected:
    void SetUp() override {
        // The zone is set before the control is used, so its local time equals the UTC times made
        // by utc() and the expected bytes hold on a machine in any zone.
        setenv("TZ", "UTC", 1);
        tzset();
        ControlTest::SetUp();
    }
};

TEST_F(CombinedTest, CurrentTimeAtTheTurnOfTheYear) {
    manual.setNow(utc(2005, 12, 31, 23, 30));
    EXPECT_TRUE(ctl->SetDisplayToCurrentTime(0));
    // The bytes are hour, minute, second, day, month, year and weekday: 17 hex is 23, 1E is 30, 1F
    // is 31, 0C is 12. The weekday counts from Sunday as 0, so this Saturday is 6.
    EXPECT_EQ(hex(last().data), hex(bytes("17 1E 00 1F 0C 05 06")));
    EXPECT_TRUE(ctl->SetDisplayToCurrentTime(1));
    // The argument 1 moves the time one hour on. 23:30 becomes 00:30, and the carry has to reach
    // day, month, year and weekday: Sunday, 1 January 2006.
    EXPECT_EQ(hex(last().data), hex(bytes("00 1E 00 01 01 06 00")));
}

// The five records that SetDisplayInfo() takes. The schedule starts with two periods so that a
// test can see whether the call changed it.
struct InfoRecords {
    classDIAG_BRIGHTNESS level;
    classDIAG_BRIGHTNESS_RANGE range;
    classDIAG_BRIGHTNESS_SCHEDULE schedule;
    classDIAG_TEMP_CALIBRATION temp;
    classTEXT_SCRSPEED speed;
    InfoRecords(int dim) {
        level.dimlevel(static_cast<std::int16_t>(dim));
        schedule.Num_Periods(2);
    }
};

TEST_F(CombinedTest, SetDisplayInfoSendsSevenRequestsInOneWrite) {
    InfoRecords r(5);
    ctl->TransmitTimeOut(4000);
    EXPECT_TRUE(ctl->SetDisplayInfo(0, r.level, r.range, r.schedule, r.temp, true, r.speed));
    const auto s = sent();
    ASSERT_EQ(s.size(), 7u);
    // Command and function of the requests in the order they are written. In the single methods
    // these pairs stand for time, brightness range, brightness, schedule, temperature, daylight
    // saving and scroll speed.
    const int expected[7][2] = {{0, 0}, {0, 13}, {0, 3}, {0, 14}, {0, 15}, {0, 17}, {1, 5}};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(s[k].cmd, expected[k][0]);
        EXPECT_EQ(s[k].fnc, expected[k][1]);
    }
    // With level 5 the call sets the period count of the caller's own schedule record to 0, so the
    // schedule request shrinks to three bytes.
    EXPECT_EQ(r.schedule.Num_Periods(), 0);
    EXPECT_EQ(s[3].data.size(), 3u);
    // The reply wait is the caller's setting and has to read the same after the call.
    EXPECT_EQ(ctl->TransmitTimeOut(), 4000);
}

TEST_F(CombinedTest, SetDisplayInfoWithLevel21KeepsTheSchedule) {
    InfoRecords r(21);
    EXPECT_TRUE(ctl->SetDisplayInfo(0, r.level, r.range, r.schedule, r.temp, false, r.speed));
    // Level 21 leaves the periods alone, where level 5 clears them.
    EXPECT_EQ(r.schedule.Num_Periods(), 2);
    // The flag for daylight saving is false here, which turns function 17 into 18.
    EXPECT_EQ(sent()[5].fnc, 18);
}

TEST_F(CombinedTest, SetDisplayInfoFailsWhenAnyReplyRefuses) {
    InfoRecords r(5);
    // The third reply is the refusal. The good replies around it must not hide it.
    display.script({Answer::ok(), Answer::ok(), Answer::refuse(2), Answer::ok(), Answer::ok(),
                    Answer::ok(), Answer::ok()});
    EXPECT_FALSE(ctl->SetDisplayInfo(0, r.level, r.range, r.schedule, r.temp, true, r.speed));
}

TEST_F(CombinedTest, SetDisplayInfoToADisplayThatStopsAnsweringFails) {
    InfoRecords r(5);
    display.script({Answer::ok(), Answer::ok(), Answer::ok(), Answer::ok(), Answer::ok(),
                    Answer::silent(), Answer::silent()});
    ctl->TransmitTimeOut(5000);
    EXPECT_FALSE(ctl->SetDisplayInfo(0, r.level, r.range, r.schedule, r.temp, true, r.speed));
    // Unlike the buffered transfer, a time-out here leaves no lengthened wait behind.
    EXPECT_EQ(ctl->TransmitTimeOut(), 5000);
}

TEST_F(CombinedTest, SetDisplayInfoReadsTheFrameThatFollowsARefusedFirstReply) {
    InfoRecords r(5);
    // The display follows its refusal of the first request with one more frame.
    Answer second = Answer::ok();
    // The extra frame arrives ahead of the regular second reply, so the display sends one frame
    // more than there are requests.
    second.before = ScriptedDisplay::replyFrame(0, 1, 0xF1, 0, 0, 2, "", false);
    display.script({Answer::refuse(2), second});
    EXPECT_FALSE(ctl->SetDisplayInfo(0, r.level, r.range, r.schedule, r.temp, true, r.speed));
    // Every frame was read: nothing is left for the next request.
    EXPECT_EQ(pipe->bytesAvailable(), 0u);
    // A leftover frame would be taken for the reply to this request. The total is then 7 + 1 = 8
    // requests.
    EXPECT_TRUE(ctl->SetDisplayToCurrentTime(0));
    EXPECT_EQ(sent().size(), 8u);
}

TEST_F(CombinedTest, SetDisplayInfoWithAWaitAbove32767FailsBeforeSending) {
    InfoRecords r(5);
    // 32767 is the largest signed 16-bit value. A wait above it fails before the first byte goes
    // out and is itself left unchanged.
    ctl->TransmitTimeOut(40000);
    EXPECT_FALSE(ctl->SetDisplayInfo(0, r.level, r.range, r.schedule, r.temp, true, r.speed));
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(ctl->LastErrorMessage(), "Overflow");
    EXPECT_EQ(ctl->TransmitTimeOut(), 40000);
    // The limit itself still works.
    ctl->TransmitTimeOut(32767);
    EXPECT_TRUE(ctl->SetDisplayInfo(0, r.level, r.range, r.schedule, r.temp, true, r.speed));
    EXPECT_EQ(ctl->TransmitTimeOut(), 32767);
}

TEST_F(CombinedTest, ClearDisplayAndPlayOrderNeedsBothReplies) {
    EXPECT_TRUE(ctl->ClearDisplayAndPlayOrder());
    auto s = sent();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].cmd, 1);
    EXPECT_EQ(s[0].fnc, 4);
    EXPECT_EQ(s[1].cmd, 7);
    EXPECT_EQ(s[1].fnc, 1);

    // Two requests go out, so each reply is made to fail in turn: first a refusal of the clear,
    // then a NAK for the play order.
    display.script({Answer::refuse(0), Answer::ok()});
    EXPECT_FALSE(ctl->ClearDisplayAndPlayOrder());
    display.script({Answer::ok(), Answer::nak()});
    EXPECT_FALSE(ctl->ClearDisplayAndPlayOrder());
    // The text names the request that failed, here the second, not the first of the pair.
    EXPECT_EQ(ctl->LastErrorMessage(), "Display has sent NAK for CMD:[7] FNC:[1]");
}

// Makes a play order of n entries. Entries are numbered from 1, and name and delay both follow
// from the number, so a misplaced entry shows.
classPLAY_ORDER order(int n) {
    classPLAY_ORDER p;
    p.num_entries(static_cast<std::int16_t>(n));
    for (int k = 1; k <= n; ++k) {
        p.FileName(static_cast<std::int16_t>(k), "F" + std::to_string(k) + ".BMP");
        p.delay(static_cast<std::int16_t>(k), k * 10);
    }
    return p;
}

TEST_F(CombinedTest, LongPlayOrderGoesInChunksOf40AndTheRecordStaysWhole) {
    // 95 entries split into 40 + 40 + 15. The first chunk uses function 0, which sets the order,
    // and the rest use function 2, which appends.
    classPLAY_ORDER p = order(95);
    const classPLAY_ORDER before = p;
    EXPECT_TRUE(ctl->TransmitDisplayPlayOrder(p));
    const auto s = sent();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].fnc, 0);
    EXPECT_EQ(s[1].fnc, 2);
    EXPECT_EQ(s[2].fnc, 2);
    // A chunk is a two-byte head and 21 bytes for each entry: 842 bytes for 40 entries, 317 for
    // 15.
    EXPECT_EQ(s[0].data.size(), 2u + 40 * 21);
    EXPECT_EQ(s[2].data.size(), 2u + 15 * 21);
    // Skipping the two-byte head shows the first name of the second chunk, which must be entry 41.
    EXPECT_EQ(s[1].data.substr(2, 4), "F41.");
    // The splitting must not cut or renumber the record that the caller passed in.
    EXPECT_TRUE(p == before);
}

TEST_F(CombinedTest, PlayOrderOf40IsOneFrameAnd41IsTwo) {
    EXPECT_TRUE(ctl->TransmitDisplayPlayOrder(order(40)));
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_TRUE(ctl->TransmitDisplayPlayOrder(order(41)));
    // The one frame of the first call counts too: 1 + 2 = 3.
    EXPECT_EQ(sent().size(), 3u);
    EXPECT_EQ(last().data.size(), 2u + 21);
}

TEST_F(CombinedTest, ARefusedChunkStopsThePlayOrder) {
    display.script({Answer::ok(), Answer::refuse(3)});
    EXPECT_FALSE(ctl->TransmitDisplayPlayOrder(order(95)));
    // The third chunk is held back, because appending after a refused chunk would leave a gap in
    // the order.
    EXPECT_EQ(sent().size(), 2u);
}

// Makes the data of one play order reply: two leading bytes, the name padded to 13, the delay in
// four bytes with the low one first, and four zeros. The name must not exceed 13 characters, or
// the unsigned subtraction wraps and the string constructor throws.
std::string playEntry(const std::string& name, int delay) {
    std::string d = bytes("00 00") + name + std::string(13 - name.size(), '\0');
    d += static_cast<char>(delay);
    d += std::string(3, '\0');
    d += std::string(4, '\0');
    return d;
}

TEST_F(CombinedTest, ReadingAPlayOrderOfThreeEntries) {
    display.script({Answer::echo(playEntry("A.BMP", 1)), Answer::echo(playEntry("B.BMP", 2)),
                    Answer::echo(playEntry("C.BMP", 3)), Answer::echo(playEntry("", 0))});
    const classPLAY_GET_NEXT p = ctl->GetDisplayPlayOrder();
    // The fourth reply marks the end and is not counted as an entry.
    EXPECT_EQ(p.num_entries(), 3);
    EXPECT_EQ(p.FileName(3), "C.BMP");
    EXPECT_EQ(p.delay(2), 2);
    const auto s = sent();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].fnc, 3);
    // Function 3 asks for the first entry and function 4 for the next one.
    EXPECT_EQ(s[3].fnc, 4);
    ASSERT_EQ(messages.size(), 4u);
    // The message is given for the closing entry as well, so three entries make four messages.
    EXPECT_EQ(messages[3], "Receiving Entry 4 of the PlayOrder");
}

// Makes the data of one directory reply: six zeros, the name padded to 13, the size in four bytes
// with the low one first, seven zeros and three more bytes. Two size bytes are filled, so sizes up
// to 65535 work: 1234 becomes D2 04.
std::string dirEntry(const std::string& name, int size) {
    std::string d(6, '\0');
    d += name + std::string(13 - name.size(), '\0');
    d += static_cast<char>(size & 0xFF);
    d += static_cast<char>((size >> 8) & 0xFF);
    d += std::string(2, '\0');
    d += std::string(7, '\0');
    return d + bytes("10 03 00");
}

TEST_F(CombinedTest, WholeDirectoryEndsAtTheEmptyEntry) {
    display.script({Answer::echo(dirEntry("A.BMP", 10)), Answer::echo(dirEntry("B.BMP", 20)),
                    Answer::echo(dirEntry("C.BMP", 30)), Answer::echo(dirEntry("", 0))});
    const classDIR_ALL all = ctl->GetAllDisplayDirInfo();
    EXPECT_EQ(all.num_entries(), 3);
    EXPECT_EQ(all.fname(2), "B.BMP");
    EXPECT_EQ(all.size(3), 30);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], "Receiving Entry 1 of the Directory");
}

TEST_F(CombinedTest, EmptyDirectory) {
    display.script({Answer::echo(dirEntry("", 0))});
    EXPECT_EQ(ctl->GetAllDisplayDirInfo().num_entries(), 0);
    // One request is needed to learn that the directory is empty.
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(CombinedTest, DirectoryEntryOfOneFileSendsTheNameAsGiven) {
    display.script({Answer::echo(dirEntry("LOGO.BMP", 1234))});
    const classDIR_FILE f = ctl->GetDisplayDirInfo("logo.bmp");
    EXPECT_FALSE(f.CMDFailed());
    EXPECT_EQ(f.size(), 1234);
    // The name keeps its lower case here, while DeleteFileFromDisplay() sends it in capitals.
    EXPECT_EQ(last().data, "logo.bmp");
}

classVARIABLE_MULTIWRITE variables(int n, int length) {
    classVARIABLE_MULTIWRITE v;
    v.num_vars(static_cast<std::int16_t>(n));
    for (int k = 1; k <= n; ++k) {
        // X holds the variable's own number, so a test can tell from the sent data which variable
        // a chunk begins with.
        v.X(static_cast<std::int16_t>(k), static_cast<std::int16_t>(k));
        v.Length(static_cast<std::int16_t>(k), static_cast<std::int16_t>(length));
        v.variable(static_cast<std::int16_t>(k),
                   std::string(static_cast<std::size_t>(length), 'a'));
    }
    return v;
}

TEST_F(CombinedTest, VariablesSplitBelowTheBudget) {
    EXPECT_TRUE(ctl->SetDisplayMultipleVariablesAutoProcess(variables(10, 95)));
    auto s = sent();
    ASSERT_EQ(s.size(), 2u);
    // The first data byte is the number of variables in the chunk. Nine texts of 95 fit, the tenth
    // starts a new chunk.
    EXPECT_EQ(static_cast<unsigned char>(s[0].data[0]), 9);
    EXPECT_EQ(static_cast<unsigned char>(s[1].data[0]), 1);
    EXPECT_EQ(static_cast<unsigned char>(s[1].data[1]), 10);

    // The bytes around each text count as well: 40 texts of 20 are just 800 bytes, less than the
    // 855 of the nine texts above, yet they do not fit in one chunk.
    EXPECT_TRUE(ctl->SetDisplayMultipleVariablesAutoProcess(variables(40, 20)));
    s = sent();
    ASSERT_EQ(s.size(), 4u);
    // Indexes 0 and 1 belong to the first call, so the second call starts at 2.
    EXPECT_EQ(static_cast<unsigned char>(s[2].data[0]), 39);
    EXPECT_EQ(static_cast<unsigned char>(s[3].data[0]), 1);
}

TEST_F(CombinedTest, AVariableTooBigForTheBudgetGoesAlone) {
    classVARIABLE_MULTIWRITE v = variables(3, 10);
    // Variable 2 is over the budget but still fits a frame. It goes by itself between its
    // neighbours, which keeps the order and gives three requests.
    v.Length(2, 1200);
    v.variable(2, std::string(1200, 'b'));
    EXPECT_TRUE(ctl->SetDisplayMultipleVariablesAutoProcess(v));
    const auto s = sent();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(static_cast<unsigned char>(s[1].data[0]), 1);
    EXPECT_EQ(s[1].data.size(), 4u + 1200);
}

TEST_F(CombinedTest, AVariableTooBigForAnyFrameIsRefusedWithAText) {
    classVARIABLE_MULTIWRITE v = variables(2, 10);
    v.Length(2, 20000);
    v.variable(2, std::string(20000, 'b'));
    EXPECT_FALSE(ctl->SetDisplayMultipleVariablesAutoProcess(v));
    // Variable 1 is already on its way when variable 2 turns out too long, so a false result does
    // not mean that nothing was sent.
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_EQ(ctl->LastErrorMessage(), "Variable 2 is too long to be sent");
}

TEST_F(CombinedTest, VariableChunksToNode255AreSentOnceEach) {
    ctl->DestinationNode(255);
    EXPECT_TRUE(ctl->SetDisplayMultipleVariablesAutoProcess(variables(10, 95)));
    // A broadcast gets no reply. Waiting for one would bring repeats and raise this count above
    // the two chunks.
    EXPECT_EQ(sent().size(), 2u);
}

}  // namespace
}  // namespace lumi::test
