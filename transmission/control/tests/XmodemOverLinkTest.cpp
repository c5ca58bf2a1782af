// The XMODEM-1K sender driven through the display link over a
// pseudo-terminal, as the firmware download drives it, into an independent
// receiver (rx of lrzsz), also with line noise in both directions.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <thread>

#include "native/xmodem/CXferWizardCtrl.h"
#include "platform/RegAccess.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/link/classrOutPutRoutines.h"

// Each case writes a patterned file, sends it through a link opened on the terminal that RxPeer
// offers, and compares what rx stored with the original. The host's bytes arrive at the terminal's
// master side, where a relay thread passes them to rx's standard input; rx's answers return the
// same way. The order matters: build RxPeer, open the link on devicePath(), call start(),
// transfer, call finish(), and only then read the received file.
extern char** environ;

namespace lumi {
namespace {

namespace fs = std::filesystem;

// rx on the far end of a pseudo-terminal. A relay thread copies bytes
// between the terminal and rx, corrupting the host's bytes at the given
// offsets and slipping one stray byte into rx's answers.
class RxPeer {
  public:
    // Makes the terminal only; rx is not running yet. If openpty() fails, slavePath_ stays empty
    // and ok() returns false.
    RxPeer(const std::string& outFile, std::set<std::size_t> corrupt, bool stray)
        : corrupt_(std::move(corrupt)), stray_(stray) {
        // rx may exit while the relay still writes to its input. With the signal ignored, that
        // write fails instead of ending the test process.
        std::signal(SIGPIPE, SIG_IGN);
        int slave = -1;
        char name[256] = {};
        if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) return;
        termios t{};
        tcgetattr(slave, &t);
        // Raw mode keeps the terminal from echoing bytes or translating line ends and control
        // characters, which would damage binary blocks.
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        close(slave);
        slavePath_ = name;
        outFile_ = outFile;
    }
    // Starts rx once the host holds the terminal, so that its first
    // request is not lost to the opening.
    bool start() {
        const std::string outFile = outFile_;
        int toRx[2], fromRx[2];
        if (pipe(toRx) != 0 || pipe(fromRx) != 0) return false;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, toRx[0], 0);
        posix_spawn_file_actions_adddup2(&fa, fromRx[1], 1);
        // rx must not inherit the write end of its own input, or it would never see end of file
        // there.
        posix_spawn_file_actions_addclose(&fa, toRx[1]);
        posix_spawn_file_actions_addclose(&fa, fromRx[0]);
        posix_spawn_file_actions_addclose(&fa, master_);
        // rx takes only plain file names: it runs in the file's folder. It
        // talks through pipes, so that its last acknowledgement is not lost
        // when it closes a terminal on exit.
        const fs::path out(outFile);
        posix_spawn_file_actions_addchdir_np(&fa, out.parent_path().c_str());
        const int devnull = open("/dev/null", O_WRONLY);
        posix_spawn_file_actions_adddup2(&fa, devnull, 2);
        std::vector<std::string> args = {
            "rx", "-X", "-c", "-b", "-y", "-q", "-t", "20", out.filename().string()};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must stay alive and unchanged until the
        // spawn call returns.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "rx", &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(devnull);
        close(toRx[0]);
        close(fromRx[1]);
        toRx_ = toRx[1];
        fromRx_ = fromRx[0];
        // The relay reads toRx_ and fromRx_, so both are set before the thread starts.
        relay_ = std::thread([this] { run(); });
        return pid_ > 0;
    }
    // The relay is stopped and joined before any descriptor closes, because it still polls and
    // writes them. rx is signalled only if finish() has not already collected it.
    ~RxPeer() {
        stop_ = true;
        if (relay_.joinable()) relay_.join();
        if (toRx_ >= 0) close(toRx_);
        if (fromRx_ >= 0) close(fromRx_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    bool ok() const { return !slavePath_.empty(); }
    const std::string& devicePath() const { return slavePath_; }
    // Waits for rx to end; its exit status.
    int finish() {
        int status = -1;
        // 1200 tries 50 ms apart give rx about 60 seconds. A timeout or a death by signal returns
        // -1.
        for (int k = 0; k < 1200 && pid_ > 0; ++k) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // Once collected, the process number may be reused, so it is cleared to keep the
                // destructor from signalling a stranger.
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(50000);
        }
        return -1;
    }

  private:
    void run() {
        char buf[4096];
        while (!stop_) {
            pollfd p[2] = {{master_, POLLIN, 0}, {fromRx_, POLLIN, 0}};
            // The 20 ms limit lets the loop notice stop_ even when no bytes arrive.
            if (poll(p, 2, 20) <= 0) continue;
            if (p[0].revents & POLLIN) {
                const ssize_t n = read(master_, buf, sizeof buf);
                // hostBytes_ runs on across reads, so an offset in corrupt_ means a position in
                // the whole sent stream, framing and resent blocks included, however the reads
                // split it. XOR with 0x55 changes the byte whatever its value.
                for (ssize_t k = 0; k < n; ++k, ++hostBytes_)
                    if (corrupt_.count(hostBytes_)) buf[k] = static_cast<char>(buf[k] ^ 0x55);
                if (n > 0) (void)!write(toRx_, buf, static_cast<std::size_t>(n));
            }
            if (p[1].revents & POLLIN) {
                const ssize_t n = read(fromRx_, buf, sizeof buf);
                // answers_ counts reads that brought data, not single answer bytes. The stray "Z"
                // goes out just ahead of the third such read and is no XMODEM control character.
                if (n > 0 && stray_ && ++answers_ == 3) (void)!write(master_, "Z", 1);
                if (n > 0) (void)!write(master_, buf, static_cast<std::size_t>(n));
            }
        }
    }
    std::set<std::size_t> corrupt_;
    bool stray_;
    std::string outFile_;
    int master_ = -1;
    int toRx_ = -1;
    int fromRx_ = -1;
    pid_t pid_ = -1;
    std::string slavePath_;
    std::size_t hostBytes_ = 0;
    int answers_ = 0;
    // Atomic because the destructor sets it while the relay thread reads it.
    std::atomic<bool> stop_{false};
    std::thread relay_;
};

// The parameters are the file size in bytes and whether the line is noisy.
class XmodemOverLink : public ::testing::TestWithParam<std::tuple<std::size_t, bool>> {
  protected:
    void SetUp() override {
        // Stored before the test body makes its link; LinkSettings::read() looks up this same
        // name.
        SetRegValue("Lumicue3", "Settings", "MessageResponseTime", "1000");
        dir = lumi::test::makeTempDir("rx");
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_P(XmodemOverLink, RxReceivesTheSameFile) {
    const auto [size, noisy] = GetParam();
    const std::string source = (dir / "firmware.bin").string();
    std::string bytes(size, '\0');
    // The pattern repeats only every 1792 bytes, so neighbouring 1024-byte blocks differ and a
    // lost or doubled block shows up in the comparison. For k = 7 the value is (917 + 1) & 0xFF =
    // 150.
    for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>((k * 131 + k / 7) & 0xFF);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // sender opens it.
    std::ofstream(source, std::ios::binary) << bytes;
    const std::string received = (dir / "received.bin").string();
    RxPeer rx(received, noisy ? std::set<std::size_t>{5000, 20000, 41000} : std::set<std::size_t>{},
              noisy);
    ASSERT_TRUE(rx.ok());

    classrTransVars vars;
    classrOutPutRoutines link(vars);
    classCONNECTION_METHOD m;
    m.HowToConnect(DirectConnect);
    m.CommPort(rx.devicePath());
    m.BaudRate("115200");
    ASSERT_TRUE(link.OpenConnection(m)) << link.m_LastErrorMessage;
    ASSERT_TRUE(rx.start());

    CXferWizardCtrl x;
    // Both callbacks hold link by reference; link is declared before x and therefore outlives it.
    x.GetData = [&](std::string& data, std::int16_t amount) { data = link.InputStr("", amount); };
    x.SendData = [&](std::string& data) { (void)link.TransmitOutStr(data); };
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(x.TransferFileByXModem(source, 3)) << x.GetLastErrorDescription();
    std::cerr << "sent in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - t0)
                     .count()
              << " ms, " << x.GetTotalRetries() << " retries\n";
    EXPECT_EQ(x.GetTransmitMethod(), 3);
    if (noisy) {
        // In XMODEM-1K frames of 1029 bytes, offsets 5000 and 20000 hit two different blocks in
        // either file. The 32768-byte file needs about 32928 bytes on the line, so the hit at
        // 41000 is reached only by the larger file, and two retries are the common minimum.
        EXPECT_GE(x.GetTotalRetries(), 2);
    }
    // Waiting for rx to exit first means its output file is finished before it is read below.
    EXPECT_EQ(rx.finish(), 0);
    link.CloseConnection();

    std::ifstream in(received, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), {});
    // This must stop the test on failure, since substr(size) below throws when the text is shorter
    // than size.
    ASSERT_GE(got.size(), size);
    EXPECT_TRUE(got.compare(0, size, bytes) == 0);
    // XMODEM pads the last block; the padding is zeros.
    EXPECT_EQ(got.substr(size), std::string(got.size() - size, '\0'));
    // 50000 bytes fill 49 blocks, giving 50176 bytes with 176 of padding; 32768 is exactly 32
    // blocks and needs none.
    EXPECT_LT(got.size(), size + 1024 + 1);
}

// Two sizes times two noise settings give four cases, with names such as "50000WithNoise" and
// "32768Clean".
INSTANTIATE_TEST_SUITE_P(Rx, XmodemOverLink,
                         ::testing::Combine(::testing::Values(std::size_t{50000},
                                                              std::size_t{32768}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "WithNoise" : "Clean");
                         });

}  // namespace
}  // namespace lumi
