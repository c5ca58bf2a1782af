// Sending files in numbered blocks (by name, pipelined, from records),
// reading one back, against a scripted display.

#include <filesystem>
#include <fstream>

#include "platform/DateTime.h"
#include "transmission/control/tests/ControlFixture.h"
#include "transmission/protocol/FileBlockSize.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;

// Adds the progress reports and a way to put the sent file together again. The base SetUp must run
// before the connection is made, because it creates the control.
class FileTest : public ControlTest {
  protected:
    void SetUp() override {
        // With the zone fixed to UTC, local time equals the time that timegm takes in the time
        // stamp test, whatever the machine's zone.
        setenv("TZ", "UTC", 1);
        tzset();
        ControlTest::SetUp();
        QObject::connect(ctl.get(), &nyxDispTrans::FileTransferStatus,
                         [this](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
                             progress.push_back({a, b, c, d});
                         });
    }
    // The file as the display received it: the data of every block after the
    // first, in order, and the block numbers.
    std::string received(std::vector<int>* numbers = nullptr) const {
        // Frame 0 is skipped because it carries the name and size, not file data. Each later one
        // starts with a two-byte block number, low byte first. A repeated block would appear twice
        // in the result.
        std::string out;
        const auto s = sent();
        for (std::size_t k = 1; k < s.size(); ++k) {
            if (numbers)
                numbers->push_back(static_cast<unsigned char>(s[k].data[0]) |
                                   (static_cast<unsigned char>(s[k].data[1]) << 8));
            out += s[k].data.substr(2);
        }
        return out;
    }
    std::vector<std::array<std::int32_t, 4>> progress;
};

// A file size and the block numbers expected after the first frame. Data blocks count from 2 and
// the last one is numbered 0: 1001 bytes give block 2 with 1000 bytes and block 0 with one. An
// empty file still sends an empty block 0.
struct SizeCase {
    std::size_t size;
    std::vector<int> blocks;
};

class FileSizes : public FileTest,
                  public ::testing::WithParamInterface<std::tuple<SizeCase, bool>> {};

TEST_P(FileSizes, BlocksCarryTheWholeFile) {
    const auto& [c, pipelined] = GetParam();
    const std::string path = makeFile("data.bin", c.size);
    EXPECT_TRUE(ctl->TransferFileToDisplay(path, {}, pipelined)) << ctl->LastErrorMessage();
    std::vector<int> numbers;
    // This call also fills numbers, so it has to come before the comparison below.
    EXPECT_EQ(received(&numbers), contents(path));
    EXPECT_EQ(numbers, c.blocks);
    const auto first = sent().front();
    EXPECT_EQ(first.data.substr(0, 2), bytes("01 00"));
    // After the block number 1 comes the name, in capitals and padded with zeros to 13 bytes,
    // which puts the size at offset 15.
    EXPECT_EQ(first.data.substr(2, 13), std::string("DATA.BIN") + std::string(5, '\0'));
    // Only the low 16 bits are compared: 5000 is 1388 hex and arrives as 88 13.
    EXPECT_EQ(static_cast<unsigned char>(first.data[15]) |
                  (static_cast<unsigned char>(first.data[16]) << 8),
              static_cast<int>(c.size & 0xFFFF));
}

// Five sizes, each by name and pipelined, make ten cases, with names such as 2500Pipelined.
INSTANTIATE_TEST_SUITE_P(Control, FileSizes,
                         ::testing::Combine(::testing::Values(SizeCase{0, {0}}, SizeCase{1000, {0}},
                                                              SizeCase{1001, {2, 0}},
                                                              SizeCase{2500, {2, 3, 0}},
                                                              SizeCase{5000, {2, 3, 4, 5, 0}}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param).size) +
                                    (std::get<1>(info.param) ? "Pipelined" : "ByName");
                         });

TEST_F(FileTest, ProgressOfA2500ByteFile) {
    const std::string path = makeFile("p.bin", 2500);
    EXPECT_TRUE(ctl->TransferFileToDisplay(path));
    // Each row is the packet, the packet total, the bytes sent so far and the file size. The last
    // row stops at 2500, not 3000, and the opening frame with the name has no row.
    const std::vector<std::array<std::int32_t, 4>> want = {
        {1, 3, 1000, 2500}, {2, 3, 2000, 2500}, {3, 3, 2500, 2500}};
    EXPECT_EQ(progress, want);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Creating File " + path);
}

TEST_F(FileTest, TheTimeStampIsTheCallersOrTheFiles) {
    const std::string path = makeFile("t.bin", 10);
    std::tm t{};
    // tm counts years from 1900 and months from 0, so this is 7 March 2010, 14:05:09.
    t.tm_year = 110;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    EXPECT_TRUE(
        ctl->TransferFileToDisplay(path, std::chrono::system_clock::from_time_t(timegm(&t))));
    // The stamp follows the block number (2 bytes), the name (13) and the size (4), hence offset
    // 19. Its order is hour, minute, second, month, day, year: 0E 05 09, then 03 07 0A for March,
    // 7 and 10.
    EXPECT_EQ(hex(sent().front().data.substr(19, 6)), hex(bytes("0E 05 09 03 07 0A")));

    // Two days back, so that the file's own date cannot be mistaken for today's.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(48));
    EXPECT_TRUE(ctl->TransferFileToDisplay(path));
    const std::tm m = localTime(std::chrono::system_clock::now() - std::chrono::hours(48));
    // A 10-byte file takes two frames, so index 2 is the first frame of the second transfer. The
    // day is the fifth stamp byte, at 19 + 4.
    EXPECT_EQ(static_cast<unsigned char>(sent()[2].data[23]), m.tm_mday);
}

TEST_F(FileTest, AMissingFileSendsNothing) {
    // Each of the three ways to name a file has to notice that it is missing before a frame or a
    // progress report goes out.
    EXPECT_FALSE(ctl->TransferFileToDisplay((dir / "none.bin").string()));
    EXPECT_FALSE(ctl->TransferGraphicFileToDisplayByFileName((dir / "none.bin").string()));
    EXPECT_EQ(ctl->AddFileToBuffer((dir / "none.bin").string()), "");
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(progress.empty());
}

TEST_F(FileTest, ARefusedBlockEndsTheTransferWithoutTheClosingBlock) {
    const std::string path = makeFile("r.bin", 3500);
    // The third answer meets block 3. By name, a refusal is not repeated: blocks 4 and 0 stay
    // unsent, which leaves three frames.
    display.script({Answer::ok(), Answer::ok(), Answer::refuse(0xF6)});
    EXPECT_FALSE(ctl->TransferFileToDisplay(path));
    EXPECT_EQ(sent().size(), 3u);
}

TEST_F(FileTest, PipelinedRetriesAnUnansweredBlockThreeTimes) {
    const std::string path = makeFile("q.bin", 4500);
    // The fixture's TransmitRetry of 3 allows one try and three repeats, so four silent answers
    // use up block 2.
    display.script(
        {Answer::ok(), Answer::silent(), Answer::silent(), Answer::silent(), Answer::silent()});
    EXPECT_FALSE(ctl->TransferGraphicFileToDisplayByFileName(path));
    std::vector<std::string> retries;
    for (const auto& s : statuses)
        if (s.rfind("Retrying Packet", 0) == 0) retries.push_back(s);
    // Block 2 is awaited at step 2 of the loop, which names it.
    const std::vector<std::string> want = {"Retrying Packet # 2 - 1 time(s)",
                                           "Retrying Packet # 2 - 2 time(s)",
                                           "Retrying Packet # 2 - 3 time(s)"};
    EXPECT_EQ(retries, want);
    // Block 2 and its three repeats; block 3 was built but never written.
    const auto s = sent();
    ASSERT_EQ(s.size(), 5u);
    for (std::size_t k = 1; k < s.size(); ++k) EXPECT_EQ(s[k].data.substr(0, 2), bytes("02 00"));
}

TEST_F(FileTest, PipelinedJudgesTheLastDataBlock) {
    const std::string path = makeFile("j.bin", 2500);
    // 2500 bytes make blocks 2, 3 and 0. The four refusals meet block 3 and its three repeats.
    display.script({Answer::ok(), Answer::ok(), Answer::refuse(0xF4), Answer::refuse(0xF4),
                    Answer::refuse(0xF4), Answer::refuse(0xF4)});
    EXPECT_FALSE(ctl->TransferGraphicFileToDisplayByFileName(path));
    // Block 0 closes the file, so it must not go out before the answer to the last full block has
    // been judged.
    for (const auto& s : sent()) EXPECT_NE(s.data.substr(0, 2), bytes("00 00"));
    std::vector<std::string> retries;
    for (const auto& s : statuses)
        if (s.rfind("Retrying Packet", 0) == 0) retries.push_back(s);
    ASSERT_EQ(retries.size(), 3u);
    EXPECT_EQ(retries.front(), "Retrying Packet # 3 - 1 time(s)");
}

// Every way a pipelined transfer breaks leaves its reason.
TEST_F(FileTest, PipelinedFailuresSayWhy) {
    const std::string path = makeFile("w.bin", 4500);
    // A silent display.
    display.script(
        {Answer::ok(), Answer::silent(), Answer::silent(), Answer::silent(), Answer::silent()});
    // The three transfers share one control, so each also shows that the failure before it does
    // not block the next.
    EXPECT_FALSE(ctl->TransferGraphicFileToDisplayByFileName(path));
    // Four tries of 5 seconds each, from the fixture's TransmitRetry of 3 and MessageResponseTime
    // of 5000.
    EXPECT_EQ(ctl->LastErrorMessage(),
              "Timed Out 4 time(s) for 5 sec. for Packet # 2 CMD:[2] FNC:[0]");
    // A display that refuses the block.
    display.script({Answer::ok(), Answer::ok(), Answer::refuse(0xF2), Answer::refuse(0xF2),
                    Answer::refuse(0xF2), Answer::refuse(0xF2)});
    EXPECT_FALSE(ctl->TransferGraphicFileToDisplayByFileName(path));
    // rfind with position 0 matches only at the start, so the rest of the message is left open.
    EXPECT_EQ(ctl->LastErrorMessage().rfind("Xmit Error - CMD:[F1]", 0), 0u)
        << ctl->LastErrorMessage();
    // A display that refuses the frames' check bytes.
    display.script({Answer::ok(), Answer::nak(), Answer::nak(), Answer::nak(), Answer::nak()});
    EXPECT_FALSE(ctl->TransferGraphicFileToDisplayByFileName(path));
    EXPECT_EQ(ctl->LastErrorMessage(), "Display has sent NAK for Packet # 2 CMD:[2] FNC:[0]");
}

TEST_F(FileTest, PipelinedLinkThatDropsSaysWhy) {
    const std::string path = makeFile("d.bin", 4500);
    display.script({Answer::ok(), Answer::silent()});
    // The link drops while block 2 is awaited.
    QObject::connect(ctl.get(), &nyxDispTrans::Status, [this](const std::string& s) {
        // The handler runs inside the control's own call, at the first repeat, so the link goes
        // away in the middle of the wait.
        if (s.rfind("Retrying Packet", 0) == 0) pipe->drop("Connection reset by peer");
    });
    EXPECT_FALSE(ctl->TransferGraphicFileToDisplayByFileName(path));
    EXPECT_NE(ctl->LastErrorMessage(), "");
}

TEST_F(FileTest, PipelinedCancelSaysSo) {
    const std::string path = makeFile("c.bin", 4500);
    QObject::connect(ctl.get(), &nyxDispTrans::FileTransferStatus,
                     [this](std::int32_t packet, std::int32_t, std::int32_t, std::int32_t) {
                         // The abort comes from within the progress signal, while the transfer is
                         // still running, and has to end it with its own reason.
                         if (packet == 2) ctl->UserAbort();
                     });
    EXPECT_FALSE(ctl->TransferGraphicFileToDisplayByFileName(path));
    EXPECT_EQ(ctl->LastErrorMessage(), "User Canceled");
}

// The display numbers its replies as it likes; the pipelined blocks are
// taken at the first try whatever the numbers.
TEST_F(FileTest, PipelinedRepliesNumberedByTheDisplay) {
    const std::string path = makeFile("n.bin", 4500);
    Answer zero = Answer::ok();
    // Every reply now carries the number 0 instead of one that follows the request.
    zero.transFixed = 0;
    display.script({zero, zero, zero, zero, zero, zero});
    EXPECT_TRUE(ctl->TransferGraphicFileToDisplayByFileName(path)) << ctl->LastErrorMessage();
    // The first frame and blocks 2, 3, 4, 5 and 0. A single repeat would make it seven.
    EXPECT_EQ(sent().size(), 6u);
    EXPECT_EQ(received(), contents(path));
    for (const auto& s : statuses) EXPECT_EQ(s.rfind("Retrying", 0), std::string::npos) << s;
}

TEST_F(FileTest, TransferFromBlockRecords) {
    classGRAPHIC_REC_1stBLK first;
    first.FileName("rec.bin");
    first.size(5);
    classGRAPHIC_REC_FLWBLK blocks;
    // The total includes the closing block: block 2 with three bytes and block 0 with two make up
    // the size of 5 given in the first record.
    blocks.TotalBlocks(2);
    blocks.Data(2, "abc");
    blocks.Data(0, "de");
    EXPECT_TRUE(ctl->TransferGraphicFileToDisplay(first, blocks));
    EXPECT_EQ(received(), "abcde");
    // Progress belongs to the transfers that read a file; sending from records reports none.
    EXPECT_TRUE(progress.empty());
}

TEST_F(FileTest, BlockSizeBelongsToTheControl) {
    FileBlockSize(16000);
    const std::string path = makeFile("b.bin", 2500);
    EXPECT_TRUE(ctl->TransferFileToDisplay(path));
    // 2500 bytes in blocks of 1000 need the first frame and blocks 2, 3 and 0. With the global
    // 16000 it would be two frames.
    EXPECT_EQ(sent().size(), 4u);
    EXPECT_EQ(FileBlockSize(), 16000);
    EXPECT_EQ(ctl->FileBlockSizeOf(), 1000);
    // The size is global to the program, so it is put back for the tests that follow.
    FileBlockSize(1000);
}

// ---- read-back ---------------------------------------------------------------

std::string dirEntry(int size) {
    // A 33-byte directory entry: 6 zeros, the name in 13 bytes, the size in 4 with the low byte
    // first, 7 zeros and 3 closing bytes. A size of 2500 is stored as C4 09 00 00.
    std::string d(6, '\0');
    d += std::string("LOGO.BMP") + std::string(5, '\0');
    for (int k = 0; k < 4; ++k) d += static_cast<char>((size >> (8 * k)) & 0xFF);
    return d + std::string(7, '\0') + bytes("10 03 00");
}

std::string block(int number, const std::string& bytes) {
    // The block number comes first, low byte before high. The parameter hides the function bytes
    // in here.
    std::string d;
    d += static_cast<char>(number & 0xFF);
    d += static_cast<char>(number >> 8);
    return d + bytes;
}

TEST_F(FileTest, ReadBackAsksForBlocksOneTwoAndZero) {
    const std::string whole =
        std::string(1000, 'a') + std::string(1000, 'b') + std::string(500, 'c');
    // The size in the directory entry tells how many blocks to ask for. Unlike sending, reading
    // starts its data at block 1; the last part is again number 0.
    display.script({Answer::echo(dirEntry(2500)), Answer::ok(block(1, whole.substr(0, 1000))),
                    Answer::ok(block(2, whole.substr(1000, 1000))),
                    Answer::ok(block(0, whole.substr(2000)))});
    const std::string dest = (dir / "back.bmp").string();
    EXPECT_TRUE(ctl->GetFileFromSignByFileName("logo.bmp", dest)) << ctl->LastErrorMessage();
    EXPECT_EQ(contents(dest), whole);
    const auto s = sent();
    ASSERT_EQ(s.size(), 4u);
    // Command 8 looks the file up, and command 2 then asks for a block by number and name, the
    // name in capitals although the caller wrote it small.
    EXPECT_EQ(s[0].cmd, 8);
    EXPECT_EQ(s[1].cmd, 2);
    EXPECT_EQ(hex(s[1].data), hex(bytes("01 00") + "LOGO.BMP" + std::string(5, '\0')));
    EXPECT_EQ(s[3].data.substr(0, 2), bytes("00 00"));
    // No file with the added .part may stay beside the finished copy.
    EXPECT_FALSE(fs::exists(dest + ".part"));
}

TEST_F(FileTest, AFailedReadBackLeavesTheOldCopy) {
    const std::string dest = makeFile("keep.bmp", 77);
    const std::string before = contents(dest);
    // The refusal comes after 1000 good bytes, so the old copy survives only if nothing is written
    // over it before the last block is in.
    display.script({Answer::echo(dirEntry(2500)), Answer::ok(block(1, std::string(1000, 'a'))),
                    Answer::refuse(0xF9)});
    EXPECT_FALSE(ctl->GetFileFromSignByFileName("logo.bmp", dest));
    EXPECT_EQ(contents(dest), before);
    EXPECT_FALSE(fs::exists(dest + ".part"));
}

TEST_F(FileTest, ABlockOutOfSequenceFailsTheReadBack) {
    const std::string dest = (dir / "seq.bmp").string();
    // The entry is good, but the answer to the request for block 1 is numbered 2. The data must be
    // rejected, not stored in the wrong place.
    display.script({Answer::echo(dirEntry(2500)), Answer::ok(block(2, std::string(1000, 'a')))});
    EXPECT_FALSE(ctl->GetFileFromSignByFileName("logo.bmp", dest));
    EXPECT_EQ(ctl->LastErrorMessage(), "Block # out of sequence: asked for 1, received 2");
    EXPECT_FALSE(fs::exists(dest));
}

TEST_F(FileTest, AFileTheDisplayDoesNotHaveIsNoReadBack) {
    const std::string dest = (dir / "none.bmp").string();
    // Five zero bytes are too short for a directory entry and stand for a file that was not found.
    display.script({Answer::echo(std::string(5, '\0'))});
    EXPECT_FALSE(ctl->GetFileFromSignByFileName("logo.bmp", dest));
    EXPECT_FALSE(fs::exists(dest));
}

TEST_F(FileTest, ReadBackIsRefusedTowardsThePlayer) {
    // Set by hand here, since no opening has read a display name. The refusal must come before
    // even the directory request and still leave a message.
    ctl->graphicRoutines().bPeerRefusesReadBack = true;
    EXPECT_FALSE(ctl->GetFileFromSignByFileName("logo.bmp", (dir / "x.bmp").string()));
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(ctl->LastErrorMessage().empty());
}

TEST_F(FileTest, EmptyFileReadBackWritesAnEmptyFile) {
    const std::string dest = (dir / "empty.bmp").string();
    // With a size of 0 there is no block to ask for: the directory request is the only frame, yet
    // the empty file must be created.
    display.script({Answer::echo(dirEntry(0))});
    EXPECT_TRUE(ctl->GetFileFromSignByFileName("logo.bmp", dest));
    EXPECT_TRUE(fs::exists(dest));
    EXPECT_EQ(fs::file_size(dest), 0u);
    EXPECT_EQ(sent().size(), 1u);
}

}  // namespace
}  // namespace lumi::test
