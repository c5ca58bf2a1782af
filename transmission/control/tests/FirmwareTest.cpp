// Firmware download against scripted boards: a classic board with its boot
// menu and an XMODEM receiver, and an RZ4 board with its loader protocol,
// including each way a download fails.

#include <filesystem>
#include <fstream>
#include <map>

#include "transmission/control/tests/ControlFixture.h"
#include "transmission/protocol/FrameCheckWord.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;

// A classic board: after the reset frame it shows its banner and menu, takes
// single-letter commands and receives XMODEM.
class ClassicBoard {
  public:
    bool silent = false;
    bool confirmFlash = true;
    std::string received;  // the file as XMODEM brought it
    std::string commands;  // letters of the menu commands

    std::string onBytes(std::string_view in) {
        if (silent) return {};
        std::string out;
        buffer_ += in;
        while (!buffer_.empty()) {
            if (xmodem_) {
                const char h = buffer_[0];
                if (h == 0x04) {
                    buffer_.erase(0, 1);
                    xmodem_ = false;
                    out += '\x06';
                    continue;
                }
                if (h == 0x02) {
                    if (buffer_.size() < 1029) return out;
                    received += buffer_.substr(3, 1024);
                    buffer_.erase(0, 1029);
                    out += '\x06';
                    continue;
                }
                buffer_.erase(0, 1);
                continue;
            }
            if (buffer_.rfind("\x10\x02", 0) == 0) {
                const auto end = buffer_.find("\x10\x03");
                if (end == std::string::npos || buffer_.size() < end + 3) return out;
                buffer_.erase(0, end + 3);
                out += "VORNEX boot monitor\r\n>";
                continue;
            }
            const char c = buffer_[0];
            buffer_.erase(0, 1);
            if (c == 'M') out += "\r\nVORNEX boot monitor\r\n>", commands += c;
            if (c == 'L') xmodem_ = true, commands += c, out += "C";
            if (c == 'W') commands += c, out += confirmFlash ? "....:...>" : "";
            if (c == 'G') commands += c;
        }
        return out;
    }

  private:
    std::string buffer_;
    bool xmodem_ = false;
};

std::string loaderFrame(std::uint8_t command, std::uint8_t status, const std::string& text = {},
                        bool badCheck = false) {
    std::string f = {'\x7E', static_cast<char>(command), static_cast<char>(status), 0, 0, 0, 0, 0,
                     0};
    if (command == 1) f += text + std::string(1, '\0');
    std::uint16_t check = static_cast<std::uint16_t>(FrameCheckWord(f, 0xFFFF));
    if (badCheck) check ^= 1;
    f += static_cast<char>(check & 0xFF);
    f += static_cast<char>(check >> 8);
    return f;
}

// An RZ4 board's loader: every request frame gets a reply, or what the test
// scripts for the frame of a given number.
class Rz4Board {
  public:
    struct Request {
        int command;
        int length;
        long address;
        std::string data;
    };
    std::vector<Request> requests;
    std::map<int, std::string> special;  // frame index -> raw answer

    std::string onBytes(std::string_view in) {
        buffer_ += in;
        std::string out;
        while (buffer_.size() >= 11) {
            if (static_cast<unsigned char>(buffer_[0]) != 0x7E) {
                buffer_.erase(0, 1);
                continue;
            }
            const int length = static_cast<unsigned char>(buffer_[3]) |
                               (static_cast<unsigned char>(buffer_[4]) << 8);
            if (buffer_.size() < static_cast<std::size_t>(11 + length)) break;
            Request r{static_cast<unsigned char>(buffer_[1]), length,
                      static_cast<long>(static_cast<unsigned char>(buffer_[5]) |
                                        (static_cast<unsigned char>(buffer_[6]) << 8) |
                                        (static_cast<unsigned char>(buffer_[7]) << 16)),
                      buffer_.substr(9, static_cast<std::size_t>(length))};
            buffer_.erase(0, static_cast<std::size_t>(11 + length));
            const int index = static_cast<int>(requests.size());
            requests.push_back(r);
            auto it = special.find(index);
            if (it != special.end()) {
                out += it->second;
            } else if (r.command == 5) {
                // Starting the loader gets no reply.
            } else {
                out += loaderFrame(static_cast<std::uint8_t>(r.command), 6,
                                   r.command == 1 ? "RZ4 BOARD" : "");
            }
        }
        return out;
    }
    std::vector<int> commands() const {
        std::vector<int> c;
        for (const auto& r : requests) c.push_back(r.command);
        return c;
    }

  private:
    std::string buffer_;
};

class FirmwareTest : public ControlTest {
  protected:
    void SetUp() override {
        ControlTest::SetUp();
        QObject::connect(ctl.get(), &nyxDispTrans::FirmwareStatus,
                         [this](const std::string& s) { firmware.push_back(s); });
    }
    void use(std::function<std::string(std::string_view)> peer) {
        auto t = std::make_unique<PipeTransport>(std::move(peer));
        pipe = t.get();
        ctl->DebugSax(std::move(t));
    }
    bool saw(const std::string& text) const {
        return std::find(firmware.begin(), firmware.end(), text) != firmware.end();
    }

    std::vector<std::string> firmware;
    ClassicBoard board;
    Rz4Board rz4;
};

TEST_F(FirmwareTest, ClassicDownloadThroughTheBootMenu) {
    use([this](std::string_view in) { return board.onBytes(in); });
    const std::string file = makeFile("fw.bin", 3000);
    EXPECT_TRUE(ctl->TransmitFirmware(file));
    ASSERT_GE(board.received.size(), 3000u);
    std::ifstream in(file, std::ios::binary);
    const std::string want((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(board.received.substr(0, 3000), want);
    EXPECT_TRUE(saw("Menu Found!"));
    EXPECT_TRUE(saw("The file is now loaded on the sign. Please wait for Firmware Burn!"));
    EXPECT_EQ(firmware.back(), "Sign should be reset!");
    EXPECT_EQ(board.commands, "MLWGGG");
    EXPECT_EQ(ctl->firmware().ctX()->GetTransmitMethod(), 3);
}

TEST_F(FirmwareTest, AnUnconfirmedFlashWriteFails) {
    board.confirmFlash = false;
    use([this](std::string_view in) { return board.onBytes(in); });
    EXPECT_FALSE(ctl->TransmitFirmware(makeFile("fw.bin", 100)));
    EXPECT_EQ(firmware.back(), "Sign Flashwrite not Confirmed!");
}

TEST_F(FirmwareTest, ResetAndClearAgainstASilentBoard) {
    board.silent = true;
    use([this](std::string_view in) { return board.onBytes(in); });
    EXPECT_FALSE(ctl->ResetAndClearSign());
    EXPECT_TRUE(saw("Waiting for menu! Try #4"));
    EXPECT_TRUE(saw("Menu Not Loaded! Cancelling!"));
    EXPECT_EQ(firmware.back(), "Sign should be reset!");
    const std::string out = pipe->sent();
    EXPECT_EQ(std::count(out.begin(), out.end(), 'G'), 3);
    EXPECT_EQ(std::count(out.begin(), out.end(), 'M'), 4);
}

TEST_F(FirmwareTest, ResetAndClearFindsTheMenu) {
    use([this](std::string_view in) { return board.onBytes(in); });
    EXPECT_TRUE(ctl->ResetAndClearSign());
    EXPECT_TRUE(saw("Menu Found!"));
}

TEST_F(FirmwareTest, NaksWithoutABannerGetTheCancelSequence) {
    use([](std::string_view) { return std::string("\x15"); });
    EXPECT_FALSE(ctl->ResetAndClearSign());
    EXPECT_NE(pipe->sent().find(std::string(3, '\x18') + std::string(3, '\x18') +
                                std::string(3, '\x18') + "\r"),
              std::string::npos);
}

TEST_F(FirmwareTest, CancelDuringTheMenuWaitIsFalse) {
    board.silent = true;
    use([this](std::string_view in) { return board.onBytes(in); });
    QObject::connect(ctl.get(), &nyxDispTrans::FirmwareStatus, [this](const std::string& s) {
        if (s == "Waiting for menu! Try #2") ctl->CancelFirmwareTransmit();
    });
    EXPECT_FALSE(ctl->TransmitFirmware(makeFile("fw.bin", 100)));
    EXPECT_TRUE(saw("Cancelling commands"));
}

TEST_F(FirmwareTest, Rz4DownloadOfLoaderAndFirmware) {
    use([this](std::string_view in) { return rz4.onBytes(in); });
    const std::string loader = makeFile("loader.bin", 2048);
    const std::string fw = makeFile("fw.bin", 1500);
    EXPECT_TRUE(ctl->TransmitRZ4Firmware(fw, loader));
    const std::vector<int> want = {1, 3, 2, 2, 2, 5, 1, 4, 4, 6};
    EXPECT_EQ(rz4.commands(), want);
    EXPECT_EQ(rz4.requests[2].length, 1024);
    EXPECT_EQ(rz4.requests[3].address, 1024);
    EXPECT_EQ(rz4.requests[4].length, 0);
    EXPECT_EQ(rz4.requests[4].address, 2048);
    EXPECT_EQ(rz4.requests[8].length, 476);
    EXPECT_TRUE(saw("Found: RZ4 BOARD"));
    EXPECT_TRUE(saw("Sending Loader: Sent 2048 out of 2048"));
    EXPECT_TRUE(saw("Sending Flash: Sent 1500 out of 1500"));
}

TEST_F(FirmwareTest, Rz4StatusOfNoMemoryIsNotJudged) {
    // A display that needs no loader answers each loader block so.
    for (int k : {1, 2, 3, 4}) rz4.special[k] = loaderFrame(k == 1 ? 3 : 2, 4);
    use([this](std::string_view in) { return rz4.onBytes(in); });
    EXPECT_TRUE(ctl->TransmitRZ4Firmware(makeFile("fw.bin", 1500), makeFile("loader.bin", 2048)));
    EXPECT_EQ(rz4.commands(), (std::vector<int>{1, 3, 2, 2, 2, 5, 1, 4, 4, 6}));
}

TEST_F(FirmwareTest, Rz4FilesAreFoundWhateverTheirLetterCase) {
    use([this](std::string_view in) { return rz4.onBytes(in); });
    makeFile("Loader.Bin", 2048);
    makeFile("FW.bin", 1500);
    EXPECT_TRUE(ctl->TransmitRZ4Firmware((dir / "fw.BIN").string(), (dir / "LOADER.bin").string()));
    EXPECT_TRUE(saw("Sending Loader: Sent 2048 out of 2048"));
    EXPECT_TRUE(saw("Sending Flash: Sent 1500 out of 1500"));
}

struct Refusal {
    const char* name;
    int frame;  // index of the request whose answer is replaced
    std::string answer;
    std::string status;  // last FirmwareStatus
    std::size_t requests;
};
std::ostream& operator<<(std::ostream& os, const Refusal& r) { return os << r.name; }

class Rz4Refusal : public FirmwareTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Rz4Refusal, EndsTheDownloadWithAText) {
    const Refusal& r = GetParam();
    rz4.special[r.frame] = r.answer;
    use([this](std::string_view in) { return rz4.onBytes(in); });
    EXPECT_FALSE(ctl->TransmitRZ4Firmware(makeFile("fw.bin", 1500), makeFile("loader.bin", 2048)));
    EXPECT_EQ(firmware.back(), r.status);
    EXPECT_EQ(rz4.requests.size(), r.requests);
}

INSTANTIATE_TEST_SUITE_P(
    Control, Rz4Refusal,
    ::testing::Values(
        Refusal{"SilentQuery", 0, "", "No Answer from Display", 1},
        Refusal{"LoaderNack", 3, loaderFrame(2, 7), "Display refused the block (NACK)", 4},
        Refusal{"FlashSequenceError", 7, loaderFrame(4, 8), "Display reported a sequence error", 8},
        Refusal{"BadCheckWord", 2, loaderFrame(2, 6, "", true),
                "Bad check word in the reply from the display", 3},
        Refusal{"ShortReply", 2, std::string("\x7E\x02\x06", 3), "Short reply from the display", 3},
        Refusal{"SilentFlashBlock", 8, "", "No Answer", 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FirmwareTest, Rz4LoaderThatNeverRuns) {
    for (int k = 4; k < 20; ++k) rz4.special[k] = "";
    use([this](std::string_view in) { return rz4.onBytes(in); });
    EXPECT_FALSE(ctl->TransmitRZ4Firmware(makeFile("fw.bin", 10), makeFile("loader.bin", 10)));
    EXPECT_EQ(firmware.back(), "Board Running Loader not found");
    EXPECT_TRUE(saw("Query Display for Loader (10)"));
}

TEST_F(FirmwareTest, Rz4QueryTextIsBounded) {
    rz4.special[0] = std::string("\x7E\x01\x06\0\0\0\0\0\0", 9) + std::string(10000, 'A');
    use([this](std::string_view in) { return rz4.onBytes(in); });
    EXPECT_FALSE(ctl->TransmitRZ4Firmware(makeFile("fw.bin", 10), makeFile("loader.bin", 10)));
    EXPECT_EQ(firmware.back(), "Short reply from the display");
}

TEST_F(FirmwareTest, MissingFilesSendNothing) {
    use([this](std::string_view in) { return rz4.onBytes(in); });
    EXPECT_FALSE(ctl->TransmitRZ4Firmware((dir / "none.bin").string(), makeFile("loader.bin", 10)));
    EXPECT_EQ(firmware.back(), "Firmware File Not Found");
    EXPECT_FALSE(ctl->TransmitRZ4Firmware(makeFile("fw.bin", 10), ""));
    EXPECT_EQ(firmware.back(), "Firmware Loader File Not Found");
    EXPECT_TRUE(pipe->sent().empty());
}

}  // namespace
}  // namespace lumi::test
