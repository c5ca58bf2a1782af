// The transaction engine over loopback TCP against a raw client that speaks
// the same frames to the same kind of peer: short transactions, and 16,000-byte
// blocks in transfer mode.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/BenchRatio.h"
#include "platform/Clock.h"
#include "platform/RegAccess.h"
#include "transmission/link/TransferLogState.h"
#include "transmission/link/classrOutPutRoutines.h"
#include "transmission/link/classrTransRoutines.h"
#include "transmission/link/tests/LinkPeers.h"
#include "transmission/link/tests/ScriptedDisplay.h"
#include "transmission/protocol/AckReader.h"
#include "transmission/protocol/FrameReader.h"
#include "transmission/protocol/ProtocolFrame.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi {
namespace {

constexpr std::uint8_t kCmd = 7;
constexpr std::uint8_t kFnc = 1;

// A display on loopback TCP that answers every frame.
struct Display {
    // Declared before `peer`, whose callback uses it: members are destroyed in reverse order, so
    // the script outlives the peer.
    test::ScriptedDisplay script{1};
    test::TcpPeer peer{[this](std::string_view in) { return script.onBytes(in); }};
};

// The engine's side: link and engine open on a display.
struct EngineClient {
    // The order matters: the link is built on `vars`, and the engine on both.
    classrTransVars vars;
    classrOutPutRoutines link{vars};
    classrTransRoutines engine{vars, link};

    explicit EngineClient(int port) {
        classCONNECTION_METHOD m;
        m.dispID(1);
        m.HowToConnect(NetworkConnect);
        m.IPAddress("127.0.0.1");
        // The port travels as text, in the field a serial link would use for its port.
        m.CommPort(std::to_string(port));
        if (!link.OpenConnection(m))
            throw std::runtime_error("engine cannot connect: " + link.m_LastErrorMessage);
    }
    // A failed transaction throws, so it ends the run instead of being timed as a fast one.
    void transact(const std::string& data) {
        std::string reply;
        bool broadcast = false;
        if (!engine.TransmitPacket(kCmd, kFnc, 12, data, reply, broadcast, ""))
            throw std::runtime_error("engine transaction failed: " + link.m_LastErrorMessage);
    }
};

// The raw client: one blocking socket, the same frames, stop and wait.
struct RawClient {
    int fd = -1;
    std::uint16_t trans = 0;

    explicit RawClient(int port) {
        // Left blocking, so each recv() waits in the kernel and the baseline has no polling cost.
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The same option TcpTransport sets, so small frames leave on equal terms on both sides.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            throw std::runtime_error("raw connect");
    }
    ~RawClient() { ::close(fd); }
    void sendAll(const std::string& s) {
        std::size_t off = 0;
        while (off < s.size()) {
            // send() may take only part of a block, so the loop goes on from `off` until all of it
            // is handed over.
            const ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0) throw std::runtime_error("raw send");
            off += static_cast<std::size_t>(n);
        }
    }
    // One system call for each byte: the readers below are fed singly, and nothing beyond the
    // current frame is taken from the socket.
    char byte() {
        char c;
        if (::recv(fd, &c, 1, 0) != 1) throw std::runtime_error("raw recv");
        return c;
    }
    void transact(const std::string& data) {
        // Numbers run from 1 to 10000 and wrap without using 0: 0 gives 1, 9999 gives 10000, and
        // 10000 gives 1.
        trans = static_cast<std::uint16_t>(trans % 10000 + 1);
        sendAll(buildRequestFrame(1, kCmd, kFnc, trans, data, false));
        AckReader ack;
        while (ack.feed(byte()) == AckReader::Step::More) {
        }
        FrameReader frame;
        frame.startInFrame();
        while (frame.feed(byte()) == FrameReader::Step::More) {
        }
        // The reply is acknowledged before the next request goes out, which keeps this client to
        // one open transaction at a time.
        sendAll(std::string{kDLE, kACK});
    }
};

void setting(const char* name, const std::string& value) {
    SetRegValue("Lumicue3", "Settings", name, value);
}

}  // namespace
}  // namespace lumi

int main(int argc, char** argv) {
    using namespace lumi;
    // The first argument sets the number of rounds; without one it is 7.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    bench::ScopedHome home;
    // Stored before the clients are made, because the link and the engine read their settings when
    // they open or transact.
    setting("DebugMode", "Off");
    setting("MessageResponseTime", "5000");

    // A display for each client, so that neither script nor connection is shared between the two
    // sides compared.
    Display engineSide, rawSide;
    EngineClient engine(engineSide.peer.port());
    RawClient raw(rawSide.peer.port());

    // The raw client takes the engine's own pause after an acknowledgement
    // outside transfer mode (2 ms) in the same loop, so both pay the same
    // oversleeping on a busy machine.
    constexpr int kShort = 200;
    const auto shortRun = bench::compare(
        rounds,
        [&] {
            for (int i = 0; i < kShort; ++i) engine.transact("ABC");
        },
        [&] {
            for (int i = 0; i < kShort; ++i) {
                raw.transact("ABC");
                lumi::clock().sleepFor(std::chrono::milliseconds(2));
            }
        });
    std::printf("%-58s %12s %12s\n", "path", "path", "baseline");
    // Both times cover 200 transactions and are divided to give one: 0.5 s becomes 0.0025 s each,
    // or 400 per second in the line below.
    bench::report("short transactions, s each (baseline: raw client + 2 ms pause)",
                  shortRun.path / kShort, shortRun.baseline / kShort, "s", 1.05);
    std::printf("%-58s %12.0f %12.0f per s\n",
                "  short transactions per second (engine, raw + pause)", kShort / shortRun.path,
                kShort / shortRun.baseline);

    // Any value but 0 means transfer mode, where the engine leaves out its 2 ms pause; the raw
    // loop below therefore has no sleep. The value is held per thread, so it has to be set on the
    // thread that runs the engine.
    TransferLogMode() = 1;
    const std::string block(16000, 'B');
    // 1,048,576 / 16,000 is 65 in whole numbers, and one more makes 66 blocks, just over a
    // megabyte.
    constexpr int kBlocks = (1 << 20) / 16000 + 1;
    const auto transfer = bench::compare(
        rounds,
        [&] {
            for (int i = 0; i < kBlocks; ++i) engine.transact(block);
        },
        [&] {
            for (int i = 0; i < kBlocks; ++i) raw.transact(block);
        });
    // Back to normal mode once the timed transfers are done.
    TransferLogMode() = 0;
    // 66 blocks are 1.056 million bytes, so a run of 0.1 s prints as 10.6 MB/s.
    const double mb = kBlocks * 16000.0 / 1e6;
    bench::report("16,000-byte blocks in transfer mode, 1 MB, s", transfer.path, transfer.baseline,
                  "s", 1.25);
    std::printf("%-58s %12.1f %12.1f MB/s\n", "  throughput (engine, raw)", mb / transfer.path,
                mb / transfer.baseline);

    return 0;
}
