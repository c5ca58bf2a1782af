// The transfer buffer: small files prebuilt as two packets each, sent in one
// write, and their replies matched by transaction number.

#include <filesystem>
#include <fstream>

#include "transmission/control/tests/ControlFixture.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;

// Gives each test a temporary directory of its own for the files it buffers, so the same names can
// be used again in the next test.
class BufferTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        char tmpl[] = "/tmp/lumi-buffer-XXXXXX";
        // mkdtemp() writes the final name over the X's, so the template has to be a writable array
        // and not a literal.
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        ControlTest::TearDown();
        fs::remove_all(dir);
    }
    std::string makeFile(const std::string& name, std::size_t size) {
        const std::string path = (dir / name).string();
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete on disk before its path is returned.
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }
    void addThree() {
        // A failed ASSERT leaves this helper but not the calling test, which would go on with
        // fewer than three entries.
        for (const char* n : {"a.bin", "b.bin", "c.bin"}) ASSERT_FALSE(ctl->AddFileToBuffer(makeFile(n, 300)).empty());
    }
    int statusCount(const std::string& text) const {
        return static_cast<int>(std::count(statuses.begin(), statuses.end(), text));
    }
    fs::path dir;
};

TEST_F(BufferTest, AnEntryHoldsBothPacketsEachWithItsAcknowledgement) {
    const std::string entry = ctl->AddFileToBuffer(makeFile("a.bin", 300));
    ASSERT_FALSE(entry.empty());
    EXPECT_EQ(ctl->BufferSize(), static_cast<std::int16_t>(entry.size() + 5));
    // In ASCII 10 06 is DLE ACK and 10 02 is DLE STX: the acknowledgement that ends the first
    // packet, directly followed by the start of the second.
    const auto closing = entry.find("\x10\x06\x10\x02");
    ASSERT_NE(closing, std::string::npos);
    EXPECT_EQ(entry.substr(entry.size() - 2), "\x10\x06");
    // Adding a file just builds its packets; the write waits for TransferBufferedFile().
    EXPECT_TRUE(sent().empty());
    const auto& b = ctl->graphicRoutines().buffer();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].ItemStatus, "NEW");
    // One file takes two transaction numbers in a row, stored low byte first.
    EXPECT_EQ(hex(b[0].FirstTransaction), "01 00");
    EXPECT_EQ(hex(b[0].SecTransaction), "02 00");
}

TEST_F(BufferTest, ThreeFilesAllConfirmed) {
    addThree();
    EXPECT_TRUE(ctl->TransferBufferedFile("", 0));
    EXPECT_EQ(ctl->BufferSize(), 0);
    EXPECT_TRUE(ctl->graphicRoutines().buffer().empty());
    const auto s = sent();
    ASSERT_EQ(s.size(), 6u);
    // The second packet of a file carries its contents after two leading bytes.
    EXPECT_EQ(s[1].data, bytes("00 00") + std::string(300, 'x'));
}

TEST_F(BufferTest, WithoutWaitingForAllTheFirstWholeFileIsEnough) {
    addThree();
    EXPECT_TRUE(ctl->TransferBufferedFile("", 1));
    const auto& b = ctl->graphicRoutines().buffer();
    // The confirmed entry has left the buffer. The other two were written as well and wait for
    // their replies.
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].ItemStatus, "SENT");
    EXPECT_TRUE(ctl->TransferBufferedFile("", 1));
    // The count of requests runs over the whole test, so six after the second call means that it
    // wrote nothing new and just took further replies.
    EXPECT_EQ(sent().size(), 6u);
    EXPECT_EQ(ctl->graphicRoutines().buffer().size(), 1u);
}

TEST_F(BufferTest, SilenceMakesThreePassesAndEmptiesTheBuffer) {
    addThree();
    std::vector<Answer> silence(200, Answer::silent());
    display.script(silence);
    ctl->TransmitTimeOut(5000);
    EXPECT_FALSE(ctl->TransferBufferedFile("", 0));
    // Three passes make two retries. The text counts buffer entries: three files are six packets.
    EXPECT_EQ(statusCount("Retrying 3 buffered packets"), 2);
    EXPECT_EQ(ctl->BufferSize(), 0);
    EXPECT_EQ(ctl->LastErrorMessage(), "Timed out waiting for ACK");
    EXPECT_GT(ctl->TransmitTimeOut(), 5000);
}

TEST_F(BufferTest, EachTimeOutLengthensTheReplyWaitAQuarterOfTheWay) {
    ASSERT_FALSE(ctl->AddFileToBuffer(makeFile("a.bin", 10)).empty());
    display.script(std::vector<Answer>(20, Answer::silent()));
    ctl->TransmitTimeOut(5000);
    ctl->RetryCount(1);
    // Each step adds a quarter of the distance to 15000: 5000 + 2500, 7500 + 1875, 9375 + 1406,
    // with the fraction dropped.
    EXPECT_FALSE(ctl->TransferBufferedFile("", 1));
    // 5000 -> 7500 -> 9375 -> 10781 over the three passes.
    EXPECT_EQ(ctl->TransmitTimeOut(), 10781);
}

TEST_F(BufferTest, ARefusalNamesItsError) {
    ASSERT_FALSE(ctl->AddFileToBuffer(makeFile("a.bin", 10)).empty());
    // The refusals fall on the first packet of the file in each of the three passes, so no pass
    // confirms the whole file.
    display.script({Answer::refuse(0xF5), Answer::ok(), Answer::refuse(0xF5), Answer::ok(), Answer::refuse(0xF5)});
    EXPECT_FALSE(ctl->TransferBufferedFile("", 0));
    EXPECT_EQ(ctl->LastErrorMessage(), "Invalid Command Received [File Already Exist]");
}

TEST_F(BufferTest, AnEmptyBufferSendsNothing) {
    EXPECT_FALSE(ctl->TransferBufferedFile("", 0));
    EXPECT_TRUE(pipe->sent().empty());
    EXPECT_TRUE(ctl->ClearBuffer());
    EXPECT_EQ(ctl->BufferSize(), 0);
}

TEST_F(BufferTest, AFileLongerThanOneBlockIsNotBuffered) {
    EXPECT_EQ(ctl->AddFileToBuffer(makeFile("big.bin", 1001)), "");
    EXPECT_EQ(ctl->BufferSize(), 0);
    EXPECT_FALSE(ctl->LastErrorMessage().empty());
    // 1000 bytes is the largest size that fits. The refusal before it does not block later
    // additions.
    EXPECT_FALSE(ctl->AddFileToBuffer(makeFile("one.bin", 1000)).empty());
}

TEST_F(BufferTest, CreateBufferedFileIsDeprecated) {
    // The old method leaves the buffer alone and answers with a status text that names its
    // replacement.
    EXPECT_EQ(ctl->CreateBufferedFile(makeFile("a.bin", 10)), "");
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0], "CreateBufferedFile() function is deprecated, use AddFileToBuffer() instead");
    EXPECT_EQ(ctl->BufferSize(), 0);
}

TEST_F(BufferTest, ClearBufferEmptiesAnyBuffer) {
    addThree();
    EXPECT_TRUE(ctl->ClearBuffer());
    EXPECT_EQ(ctl->BufferSize(), 0);
}

}  // namespace
}  // namespace lumi::test
