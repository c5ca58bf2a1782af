// The XMODEM sender against a receiver simulated in the test, on a manual
// clock: waits of seconds pass at once.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "native/xmodem/CXferWizardCtrl.h"
#include "platform/Clock.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// Answers what the sender sends: `start` once asked, then `answer` for every
// packet and EOT (by packet count and attempt).
class Receiver {
  public:
    std::string start = "C";
    // For a packet, the first argument is its zero-based place among all packets received, repeats
    // included, and attempt starts at 0. For an EOT they are -1 and a count that starts at 1.
    std::function<std::string(int packet, int attempt)> answer = [](int, int) {
        return std::string("\x06");
    };
    std::vector<std::string> packets;    // every packet as sent
    std::vector<std::size_t> sendSizes;  // bytes per SendData
    std::string sentRaw;
    int eots = 0;

    // Both callbacks keep this pointer, so the receiver must stay where it is while the sender can
    // call them. The start answer is given once per receiver, which therefore serves one transfer.
    void attach(CXferWizardCtrl& x) {
        x.GetData = [this](std::string& data, std::int16_t amount) {
            if (amount == 0) {
                data.clear();
                return;
            }
            if (!startGiven_) {
                startGiven_ = true;
                data = start;
                return;
            }
            if (input_.empty()) {
                data.clear();
                return;
            }
            data = std::string(1, input_.front());
            input_.pop_front();
        };
        x.SendData = [this](std::string& data) {
            sendSizes.push_back(data.size());
            sentRaw += data;
            pending_ += data;
            consume();
        };
    }

  private:
    // Cuts complete frames off the front of pending_ and queues the answer to each. It works on
    // the collected bytes, not on single SendData calls, because the sender may split a packet.
    void consume() {
        while (!pending_.empty()) {
            const char h = pending_[0];
            std::size_t need = 0;
            // A short packet takes 3 + 128 + 2 = 133 bytes with CRC or 132 with a checksum; a long
            // one takes 1029.
            if (h == 0x01) need = 3 + 128 + (crcMode() ? 2 : 1);
            if (h == 0x02) need = 3 + 1024 + 2;
            if (h == 0x04) {
                ++eots;
                pending_.erase(0, 1);
                push(answer(-1, eots));
                continue;
            }
            // A byte that opens no frame, such as a CAN, is dropped unanswered; tests find it in
            // sentRaw.
            if (need == 0) {
                pending_.erase(0, 1);
                continue;
            }
            if (pending_.size() < need) return;
            const std::string packet = pending_.substr(0, need);
            pending_.erase(0, need);
            const int index = static_cast<int>(packets.size());
            // Repeats are recognised by number byte and size. Numbers wrap after 256 packets, so a
            // 257th of the same size would count as a repeat of the first.
            int attempt = 0;
            for (const auto& p : packets)
                if (p[1] == packet[1] && p.size() == packet.size()) ++attempt;
            packets.push_back(packet);
            push(answer(index, attempt));
        }
    }
    bool crcMode() const { return start == "C"; }
    // An empty string queues nothing, which the sender sees as silence.
    void push(const std::string& s) {
        for (char c : s) input_.push_back(c);
    }
    bool startGiven_ = false;
    std::deque<char> input_;
    std::string pending_;
};

class XferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setClock(&manual);
        dir = lumi::test::makeTempDir("xmodem");
        rx.attach(x);
    }
    void TearDown() override {
        // The clock is taken out here, before the member it points to is destroyed.
        setClock(nullptr);
        fs::remove_all(dir);
    }
    std::string makeFile(std::size_t size) {
        const std::string path = (dir / "fw.bin").string();
        std::ofstream out(path, std::ios::binary);
        // 251 divides neither 128 nor 1024, so neighbouring blocks start with different bytes: the
        // second long block starts with 1024 % 251 = 20.
        for (std::size_t k = 0; k < size; ++k) out.put(static_cast<char>(k % 251));
        return path;
    }
    ManualClock manual;
    fs::path dir;
    CXferWizardCtrl x;
    Receiver rx;
};

// The well-known check value of the CRC that starts from 0; starting from 0xFFFF would give
// 0x29B1.
TEST(XferCrc, CheckValueOfTheNineDigits) { EXPECT_EQ(CXferWizardCtrl::crc16("123456789"), 0x31C3); }

TEST_F(XferTest, OneKBlocksWithCrcWhenTheReceiverAsksWithC) {
    const std::string path = makeFile(1500);
    ASSERT_TRUE(x.TransferFileByXModem(path, 3));
    ASSERT_EQ(rx.packets.size(), 2u);
    const std::string& second = rx.packets[1];
    EXPECT_EQ(second[0], 0x02);
    // The number is followed by its complement, 255 - 2 = 253. The last 1500 - 1024 = 476 file
    // bytes are then padded with 548 zeros, and the CRC follows high byte first.
    EXPECT_EQ(static_cast<unsigned char>(second[1]), 2);
    EXPECT_EQ(static_cast<unsigned char>(second[2]), 253);
    EXPECT_EQ(second.substr(3 + 476, 548), std::string(548, '\0'));
    const std::uint16_t crc = CXferWizardCtrl::crc16(second.substr(3, 1024));
    EXPECT_EQ(static_cast<unsigned char>(second[1027]), crc >> 8);
    EXPECT_EQ(static_cast<unsigned char>(second[1028]), crc & 0xFF);
    EXPECT_EQ(x.GetTotalSectorsSent(), 2);
    // Bytes sent count whole blocks with their padding, so they exceed the file length.
    EXPECT_EQ(x.GetBytesSent(), 2048);
    EXPECT_EQ(x.GetFileLength(), 1500);
    EXPECT_EQ(rx.eots, 1);
    EXPECT_EQ(x.GetLastError(), 0);
}

TEST_F(XferTest, NakAtTheStartSwitchesToChecksumBlocks) {
    // The NAK overrides the requested mode 3: 200 bytes go out as two blocks of 128, and the
    // sender reports method 1 afterwards.
    rx.start = "\x15";
    const std::string path = makeFile(200);
    ASSERT_TRUE(x.TransferFileByXModem(path, 3));
    ASSERT_EQ(rx.packets.size(), 2u);
    EXPECT_EQ(rx.packets[0][0], 0x01);
    EXPECT_EQ(rx.packets[0].size(), 3u + 128 + 1);
    EXPECT_EQ(x.GetTransmitMethod(), 1);
    EXPECT_EQ(xferStatusTexts(x.snapshot()).errorChecking, "Checksum");
}

TEST_F(XferTest, ChecksumModeIgnoresC) {
    const std::string path = makeFile(10);
    EXPECT_FALSE(x.TransferFileByXModem(path, 1));
    EXPECT_EQ(x.GetLastError(), CXferWizardCtrl::kStartRetriesExceeded);
    // This text and the one for unanswered packets differ only in the case of "limit", so the
    // exact comparison tells them apart.
    EXPECT_EQ(x.GetLastErrorDescription(), "Retry limit has been exceeded!");
    EXPECT_TRUE(rx.packets.empty());
}

TEST_F(XferTest, The256thPacketIsNumberedZero) {
    rx.start = "\x15";
    // 32768 bytes make 256 blocks. Numbering starts at 1, so the last is 256 & 0xFF = 0, with
    // complement 0xFF.
    const std::string path = makeFile(256 * 128);
    ASSERT_TRUE(x.TransferFileByXModem(path, 1));
    ASSERT_EQ(rx.packets.size(), 256u);
    EXPECT_EQ(static_cast<unsigned char>(rx.packets[255][1]), 0);
    EXPECT_EQ(static_cast<unsigned char>(rx.packets[255][2]), 0xFF);
}

TEST_F(XferTest, TwoNaksThenAnAck) {
    // Attempts 0 and 1 are refused and attempt 2 is accepted. The test on packet spares the EOT,
    // whose first attempt is already 1.
    rx.answer = [](int packet, int attempt) {
        return std::string(packet >= 0 && attempt < 2 ? "\x15" : "\x06");
    };
    const std::string path = makeFile(100);
    ASSERT_TRUE(x.TransferFileByXModem(path, 3));
    EXPECT_EQ(rx.packets.size(), 3u);
    EXPECT_EQ(x.GetTotalRetries(), 2);
    EXPECT_EQ(x.ByteDelay(), 2);
}

TEST_F(XferTest, TwoCansFromTheReceiverAbort) {
    rx.answer = [](int, int) { return std::string("\x18\x18"); };
    const std::string path = makeFile(100);
    EXPECT_FALSE(x.TransferFileByXModem(path, 3));
    // The sender answers with six CANs of its own. Its last error stays 0, so only the false
    // return shows the abort.
    EXPECT_EQ(rx.sentRaw.substr(rx.sentRaw.size() - 6), std::string(6, '\x18'));
    EXPECT_EQ(x.GetLastError(), 0);
}

TEST_F(XferTest, AnEmptyFileIsOneBlockOfZeros) {
    const std::string path = makeFile(0);
    ASSERT_TRUE(x.TransferFileByXModem(path, 3));
    ASSERT_EQ(rx.packets.size(), 1u);
    EXPECT_EQ(rx.packets[0].substr(3, 1024), std::string(1024, '\0'));
    EXPECT_EQ(rx.eots, 1);
}

TEST_F(XferTest, MaxBlockSizeCutsPackets) {
    rx.start = "\x15";
    x.MaxBlockSize(50);
    x.ByteDelay(3);
    const std::string path = makeFile(128);
    ASSERT_TRUE(x.TransferFileByXModem(path, 1));
    const std::vector<std::size_t> first(rx.sendSizes.begin(), rx.sendSizes.begin() + 3);
    // The packet of 132 bytes leaves as 50 + 50 + 32, and the receiver joins the pieces again.
    EXPECT_EQ(first, (std::vector<std::size_t>{50, 50, 32}));
}

TEST_F(XferTest, AMissingFileSendsNothing) {
    EXPECT_FALSE(x.TransferFileByXModem((dir / "none.bin").string(), 3));
    EXPECT_EQ(x.GetLastError(), 53);
    EXPECT_TRUE(rx.sentRaw.empty());
}

TEST_F(XferTest, UnansweredPacketsEndAfterTenAttempts) {
    rx.answer = [](int packet, int) { return std::string(packet >= 0 ? "" : "\x06"); };
    const std::string path = makeFile(10);
    EXPECT_FALSE(x.TransferFileByXModem(path, 3));
    EXPECT_EQ(rx.packets.size(), 10u);
    EXPECT_EQ(x.GetLastError(), CXferWizardCtrl::kRetriesExceeded);
    EXPECT_EQ(x.GetLastErrorDescription(), "Retry Limit has been exceeded!");
}

TEST_F(XferTest, CancelBeforeAPacketAborts) {
    // The cancel arrives from inside SendData, while the first packet is being delivered. Its ACK
    // is still queued, but the two remaining blocks are not sent.
    rx.answer = [this](int, int) {
        x.CancelTransfer();
        return std::string("\x06");
    };
    const std::string path = makeFile(3000);
    EXPECT_FALSE(x.TransferFileByXModem(path, 3));
    EXPECT_EQ(rx.packets.size(), 1u);
    EXPECT_EQ(rx.sentRaw.substr(rx.sentRaw.size() - 6), std::string(6, '\x18'));
}

TEST_F(XferTest, CancelWhileWaitingForTheStartEndsTheWaitsWithoutCans) {
    // Replaces the reader set by attach; SendData stays, so sentRaw would still record a CAN.
    x.GetData = [this](std::string& data, std::int16_t amount) {
        data.clear();
        if (amount == 1) x.CancelTransfer();
    };
    const std::string path = makeFile(100);
    EXPECT_FALSE(x.TransferFileByXModem(path, 3));
    EXPECT_EQ(x.GetLastError(), CXferWizardCtrl::kStartRetriesExceeded);
    EXPECT_EQ(x.GetLastErrorDescription(), "Retry limit has been exceeded!");
    EXPECT_TRUE(rx.sentRaw.empty());
}

TEST_F(XferTest, CancelAtTheTenthAttemptEndsTheStepWithItsError) {
    rx.answer = [this](int packet, int attempt) {
        // Attempt 9 is the tenth send, the last one allowed: here the retry error wins over the
        // cancel and no CAN goes out.
        if (packet >= 0 && attempt == 9) x.CancelTransfer();
        return std::string(packet >= 0 ? "" : "\x06");
    };
    const std::string path = makeFile(10);
    EXPECT_FALSE(x.TransferFileByXModem(path, 3));
    EXPECT_EQ(rx.packets.size(), 10u);
    EXPECT_EQ(x.GetLastError(), CXferWizardCtrl::kRetriesExceeded);
    EXPECT_EQ(rx.sentRaw.find('\x18'), std::string::npos);
}

TEST(XferTexts, StatusWindowFigures) {
    XferStatusSnapshot s;
    s.mode = 3;
    s.attempts = 3;
    s.bytesSent = 2048;
    s.fileLength = 4096;
    // 2048 bytes in 2 seconds give 1024 a second, so the other 2048 need 2 seconds more.
    s.elapsedSeconds = 2;
    const XferStatusTexts t = xferStatusTexts(s);
    EXPECT_EQ(t.errorChecking, "XModem 1-K");
    EXPECT_EQ(t.retries, "2");
    EXPECT_EQ(t.avgBps, "1024");
    EXPECT_EQ(t.remaining, "2");
    s.mode = 0;
    // With no time elapsed there is no rate to divide out, and the text stays empty.
    s.elapsedSeconds = 0;
    EXPECT_EQ(xferStatusTexts(s).errorChecking, "XModem CRC");
    EXPECT_EQ(xferStatusTexts(s).avgBps, "");
}

}  // namespace
}  // namespace lumi
