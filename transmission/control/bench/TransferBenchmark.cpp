// Throughput of the control's file transfers to the PC display player.
//
// 1. Loopback TCP: a 1 MB file by name, pipelined and through the transfer
//    buffer, against a raw client that sends the same frames stop-and-wait
//    to the same player in the same run (the protocol's own limit).
// 2. Pseudo-terminals paced at 115200 baud (10 bits a byte): payload bytes
//    per second of each path against the line rate.
//
// Prints one line per measurement and the ratios.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "platform/RegAccess.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/control/tests/ZqxPeer.h"
#include "transmission/protocol/ProtocolFrame.h"
#include "transmission/protocol/TransHelpers.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string payload(std::size_t size) {
    // The fixed seed gives the same bytes in every run, so the number of 10h bytes that must be
    // doubled on the line is the same too, and timings stay comparable.
    std::mt19937 rng(7);
    std::string b(size, '\0');
    for (auto& c : b) c = static_cast<char>(rng() & 0xFF);
    return b;
}

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// ---- the raw stop-and-wait client -------------------------------------------------

class RawClient {
  public:
    explicit RawClient(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The player listens again a moment after its last client left.
        for (int tries = 0; tries < 100 && fd_ < 0; ++tries) {
            fd_ = socket(AF_INET, SOCK_STREAM, 0);
            if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) break;
            close(fd_);
            fd_ = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        int one = 1;
        // Without this, TCP could hold back small frames and the two-byte acknowledgements to
        // merge them, and the stop-and-wait times would measure that delay.
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~RawClient() {
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

    // One exchange: the frame, then the acknowledgement and the reply; the
    // reply is acknowledged. True for an F0h reply.
    bool exchange(std::uint8_t cmd, std::uint8_t fnc, const std::string& data) {
        // The number is raised before use, so the first request carries 1; being 16 bits wide, it
        // goes from 65535 back to 0.
        const std::string frame = lumi::buildRequestFrame(1, cmd, fnc, ++tn_, data, false);
        if (!sendAll(frame)) return false;
        // The input starts empty for each exchange and is scanned again from its beginning after
        // every read, since a frame may arrive in pieces.
        std::string in;
        while (true) {
            // Looking for the start pair also steps over the acknowledgement, 10h 06h, that comes
            // ahead of the reply.
            const auto stx = in.find("\x10\x02");
            if (stx != std::string::npos) {
                for (std::size_t k = stx + 2; k + 2 < in.size(); ++k) {
                    if (in[k] != '\x10') continue;
                    // A doubled 10h is one data byte. Both are skipped, so in 10 10 03 the second
                    // 10h is not paired with the 03 and taken for the end of the frame.
                    if (in[k + 1] == '\x10') {
                        ++k;
                        continue;
                    }
                    if (in[k + 1] == '\x03') {
                        // The frame runs through one byte past the 10h 03h pair, which is why the
                        // loop asks for k + 2 to be inside the input. With the start at 2 and the
                        // pair at 14, 15 bytes are cut out.
                        const std::string reply = lumi::UnstuffDle(in.substr(stx, k + 3 - stx));
                        sendAll(std::string{'\x10', '\x06'});
                        // The cast is needed where char is signed: F0h would otherwise compare as
                        // a negative number.
                        return reply.size() > 4 && static_cast<unsigned char>(reply[4]) == 0xF0;
                    }
                }
            }
            pollfd p{fd_, POLLIN, 0};
            // The five seconds apply to each wait, not to the whole exchange; every piece that
            // arrives starts them anew.
            if (poll(&p, 1, 5000) <= 0) return false;
            char buf[512];
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return false;
            in.append(buf, static_cast<std::size_t>(n));
        }
    }

    // The same packets the control sends for a file.
    bool sendFile(const std::string& name, const std::string& bytes, std::size_t block) {
        // The first packet carries block number 1, low byte first, and the name padded with NULs
        // to 13 bytes. The name must not be longer than 13: the unsigned subtraction would wrap to
        // a huge count. "RAW.BMP" gets six NULs. The explicit length 2 keeps the zero byte of the
        // literal.
        std::string first = std::string("\x01\x00", 2) + name + std::string(13 - name.size(), '\0');
        // The size follows as four bytes, lowest first: 1048576 becomes 00 00 10 00.
        for (int k = 0; k < 4; ++k) first += static_cast<char>((bytes.size() >> (8 * k)) & 0xFF);
        first += std::string("\x0C\x22\x38\x07\x08\x1A", 6);
        if (!exchange(2, 0, first)) return false;
        // Rounded up: 1048576 bytes in blocks of 16000 make 66. The loop sends the first 65 blocks
        // under the numbers 2 to 66, and the closing packet, numbered 0, takes the remaining 8576
        // bytes from offset 1040000. A file of one block skips the loop and travels whole in the
        // closing packet.
        const std::size_t n = (bytes.size() + block - 1) / block;
        for (std::size_t i = 2; i <= n; ++i) {
            std::string d{static_cast<char>(i & 0xFF), static_cast<char>((i >> 8) & 0xFF)};
            if (!exchange(2, 0, d + bytes.substr((i - 2) * block, block))) return false;
        }
        return exchange(2, 0, std::string(2, '\0') + bytes.substr(n == 0 ? 0 : (n - 1) * block));
    }

  private:
    bool sendAll(const std::string& s) {
        std::size_t off = 0;
        while (off < s.size()) {
            // write() may take only part of the data, so the loop goes on from where it stopped.
            const ssize_t n = write(fd_, s.data() + off, s.size() - off);
            if (n <= 0) return false;
            off += static_cast<std::size_t>(n);
        }
        return true;
    }
    int fd_ = -1;
    std::uint16_t tn_ = 0;
};

// ---- a serial line of 115200 baud between two pseudo-terminals --------------------

class PacedLine {
  public:
    explicit PacedLine(int bytesPerSecond) : rate_(bytesPerSecond) {
        for (auto* end : {&a_, &b_}) {
            int slave = -1;
            char name[256] = {};
            openpty(&end->master, &slave, name, nullptr, nullptr);
            termios t{};
            // Raw mode turns off echo and the translation of line ends, which would alter the
            // binary frames.
            tcgetattr(slave, &t);
            cfmakeraw(&t);
            tcsetattr(slave, TCSANOW, &t);
            // The slave side stays open here, so the master does not see a hang-up while no
            // program has the line open.
            end->keep = slave;
            end->path = name;
        }
        // Started last, when both ends are ready for the thread to use.
        thread_ = std::thread([this] { run(); });
    }
    ~PacedLine() {
        // The thread has to be joined before the descriptors it reads and writes are closed. It
        // sees the flag within about a millisecond, the longest its poll waits.
        stop_ = true;
        thread_.join();
        for (auto* end : {&a_, &b_}) {
            close(end->master);
            close(end->keep);
        }
    }
    const std::string& hostEnd() const { return a_.path; }
    const std::string& displayEnd() const { return b_.path; }

  private:
    // One side of the line: the queue holds bytes read from its master and not yet passed on, and
    // the credit says how many of them may go now.
    struct End {
        int master = -1;
        int keep = -1;
        std::string path;
        std::string queue;
        double credit = 0;
    };
    void run() {
        auto last = Clock::now();
        while (!stop_) {
            pollfd p[2] = {{a_.master, POLLIN, 0}, {b_.master, POLLIN, 0}};
            // The 1 ms limit keeps the loop turning when nothing arrives, so queued bytes still
            // move on as credit builds up.
            poll(p, 2, 1);
            char buf[4096];
            if (p[0].revents & POLLIN) {
                const ssize_t n = read(a_.master, buf, sizeof buf);
                if (n > 0) a_.queue.append(buf, static_cast<std::size_t>(n));
            }
            if (p[1].revents & POLLIN) {
                const ssize_t n = read(b_.master, buf, sizeof buf);
                if (n > 0) b_.queue.append(buf, static_cast<std::size_t>(n));
            }
            const auto now = Clock::now();
            const double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            // Each direction has its own wire, as a serial line has.
            for (auto [from, to] : {std::pair{&a_, &b_}, std::pair{&b_, &a_}}) {
                // Credit grows with the time passed: at 11520 bytes a second, one millisecond
                // earns about 11.5 bytes. The cap of 64, some 5.6 ms worth, keeps a late pass of
                // the thread from releasing a large burst.
                from->credit = std::min(from->credit + dt * rate_, 64.0);
                if (from->queue.empty()) {
                    // An idle line saves up at most one byte, so the next message begins at line
                    // speed instead of with a burst.
                    from->credit = std::min(from->credit, 1.0);
                    continue;
                }
                // Only whole bytes go out. A credit of 11.52 with 100 bytes waiting sends 11, and
                // 0.52 stays for the next pass, so rounding does not slow the line.
                const auto n = std::min(from->queue.size(), static_cast<std::size_t>(from->credit));
                if (n == 0) continue;
                (void)!write(to->master, from->queue.data(), n);
                from->queue.erase(0, n);
                from->credit -= static_cast<double>(n);
            }
        }
    }
    int rate_;
    End a_, b_;
    // Atomic because the destructor sets it while the thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// ---- the control's paths ---------------------------------------------------------

using Path = std::function<bool(lumi::nyxDispTrans&, const std::vector<std::string>& pieces,
                                const std::string& whole)>;

// The paths share one signature so that the same timing code can run them; this one and the next
// use the whole file and ignore the pieces.
bool byName(lumi::nyxDispTrans& c, const std::vector<std::string>&, const std::string& whole) {
    return c.TransferFileToDisplay(whole);
}
bool pipelined(lumi::nyxDispTrans& c, const std::vector<std::string>&, const std::string& whole) {
    return c.TransferGraphicFileToDisplayByFileName(whole);
}
// The transmission dialog's rule: a file goes to the buffer when it fits one
// block with 46 bytes to spare; the buffer goes out before it would pass a
// block.
bool buffered(lumi::nyxDispTrans& c, const std::vector<std::string>& pieces, const std::string&) {
    // The limit is asked of the control, not assumed to be 16000.
    const int block = c.FileBlockSizeOf();
    for (const auto& p : pieces) {
        const auto size = static_cast<int>(fs::file_size(p));
        // An empty buffer is never sent, even if the file alone passes the limit. With a block of
        // 16000, a piece of 15954 bytes plus 46 is exactly 16000 and passes; the next such piece
        // finds the buffer filled, so the buffer goes out first.
        if (c.BufferSize() > 0 && c.BufferSize() + size + 46 > block &&
            !c.TransferBufferedFile("", 0))
            return false;
        if (c.AddFileToBuffer(p).empty()) return false;
    }
    // Sends what the last pieces left behind; an empty buffer counts as success.
    return c.BufferSize() == 0 || c.TransferBufferedFile("", 0);
}

double timeOne(lumi::nyxDispTrans& c, const Path& path, const std::vector<std::string>& pieces,
               const std::string& whole) {
    const auto t0 = Clock::now();
    if (!path(c, pieces, whole)) {
        std::printf("  transfer failed: %s\n", c.LastErrorMessage().c_str());
        // A negative time marks failure, and the median below relies on it.
        return -1;
    }
    return seconds(t0);
}

lumi::classCONNECTION_METHOD tcpMethod(int port) {
    lumi::classCONNECTION_METHOD m;
    m.HowToConnect(lumi::NetworkConnect);
    m.IPAddress("127.0.0.1");
    // For a network connection the port number travels as text in the field that holds the device
    // name for a serial one.
    m.CommPort(std::to_string(port));
    m.dispID(1);
    return m;
}

}  // namespace

int main() {
    // Stored before the first control is created.
    for (auto [k, v] : {std::pair{"MessageResponseTime", "5000"}, std::pair{"TransmitRetry", "2"},
                        std::pair{"DebugMode", "Off"}, std::pair{"ConnectTimeOut", "3000"}})
        lumi::SetRegValue("Lumicue3", "Settings", k, v);
    // The process number keeps two runs at the same time out of each other's files.
    const fs::path base = fs::temp_directory_path() / ("lumi-bench-" + std::to_string(getpid()));
    fs::create_directories(base);

    const std::size_t megabyte = 1 << 20;
    const std::string bytes = payload(megabyte);
    const std::string whole = (base / "whole.bmp").string();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(whole, std::ios::binary) << bytes;
    // The largest size that still fits a 16000-byte block with the 46 bytes to spare. One megabyte
    // gives 66 pieces, the last of 11566 bytes.
    const std::size_t piece = 16000 - 46;
    std::vector<std::string> pieces;
    for (std::size_t off = 0, k = 0; off < bytes.size(); off += piece, ++k) {
        pieces.push_back((base / ("p" + std::to_string(k) + ".bmp")).string());
        std::ofstream(pieces.back(), std::ios::binary) << bytes.substr(off, piece);
    }

    std::printf("1 MB to the PC display player over loopback TCP (medians of interleaved runs)\n");
    {
        lumi::test::ZqxPeer zqx(base / "tcp-player", false);
        if (!zqx.ready()) {
            std::printf("  the player did not start\n");
            return 1;
        }
        // Held in memory, so the raw client's time contains no file reading.
        std::vector<std::string> pieceBytes;
        for (std::size_t off = 0; off < bytes.size(); off += piece)
            pieceBytes.push_back(bytes.substr(off, piece));
        // The raw client: the whole file, and the pieces as files of their own
        // (the frames of the buffered path, one exchange at a time).
        auto rawWhole = [&]() -> double {
            RawClient client(zqx.port());
            // The control opens with this inquiry before its clock starts; so
            // does the raw client, so that both are timed from a player that
            // serves them.
            (void)client.exchange(0, 0x15, "");
            const auto t0 = Clock::now();
            // The connection is made before the clock starts, and the time is taken only after the
            // last reply has come.
            return client.ok() && client.sendFile("RAW.BMP", bytes, 16000) ? seconds(t0) : -1;
        };
        auto rawPieces = [&]() -> double {
            RawClient client(zqx.port());
            const auto t0 = Clock::now();
            // All the pieces go over one connection, as the control's buffered run does.
            for (std::size_t k = 0; k < pieceBytes.size(); ++k)
                if (!client.ok() ||
                    !client.sendFile("R" + std::to_string(k) + ".BMP", pieceBytes[k], 16000))
                    return -1;
            return seconds(t0);
        };
        auto control = [&](const Path& path) -> double {
            // Each measurement uses a new control; opening and closing it lie outside the timed
            // part.
            lumi::nyxDispTrans c;
            if (!c.OpenConnectionToDisplay(tcpMethod(zqx.port()))) {
                std::printf("  %s\n", c.LastErrorMessage().c_str());
                return -1;
            }
            const double t = timeOne(c, path, pieces, whole);
            c.CloseConnectionToDisplay();
            return t;
        };
        std::vector<double> tRaw, tRawPieces, tName, tPipe, tBuf;
        auto median = [](std::vector<double> v) {
            // One failed run spoils the whole series. Left in, its -1 would sort to the front and
            // shift the middle. The vector is passed by value, so sorting leaves the caller's
            // order alone.
            for (double x : v)
                if (x < 0) return -1.0;
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        // By name against the raw client in rounds of five pairs, each pair
        // led in turn by one and the other: a round's ratio is that of its
        // medians, so that one pause of the machine within a 10 ms transfer
        // does not make the round.
        constexpr int kPairs = 5;
        std::vector<double> roundRaw, roundName, pairedRaw;
        for (int r = 0; r < 7; ++r) {
            std::vector<double> raws, names;
            for (int k = 0; k < kPairs; ++k) {
                // The raw client leads in pairs 0, 2 and 4, the control in pairs 1 and 3, so a
                // drift of the machine does not always favour the same side.
                if (k % 2 == 0) {
                    raws.push_back(rawWhole());
                    names.push_back(control(byName));
                } else {
                    names.push_back(control(byName));
                    raws.push_back(rawWhole());
                }
            }
            // All 35 single times are kept beside the round medians, for the overall figures.
            tName.insert(tName.end(), names.begin(), names.end());
            pairedRaw.insert(pairedRaw.end(), raws.begin(), raws.end());
            roundRaw.push_back(median(raws));
            roundName.push_back(median(names));
        }
        // The other paths take turns within each round too, so slow spells are spread over all of
        // them.
        for (int r = 0; r < 7; ++r) {
            tRaw.push_back(rawWhole());
            tPipe.push_back(control(pipelined));
            tRawPieces.push_back(rawPieces());
            tBuf.push_back(control(buffered));
        }
        // Every ratio printed below is raw time over control time, so above 1 the control is the
        // faster: 0.010 s against 0.008 s gives 1.25. By name is set against the raw runs it was
        // paired with, not against these.
        const double raw = median(tRaw), rawP = median(tRawPieces);
        const double name = median(tName), pipe = median(tPipe), buf = median(tBuf);
        if (raw < 0 || rawP < 0 || name < 0 || pipe < 0 || buf < 0) {
            std::printf("  a transfer failed\n");
            return 1;
        }
        std::printf("  raw client, one file:      %.4f s (%.0f kB/s)\n", raw,
                    megabyte / raw / 1000);
        std::printf("  raw client, %zu files:     %.4f s (%.0f kB/s)\n", pieceBytes.size(), rawP,
                    megabyte / rawP / 1000);
        std::printf("  by name    %.4f s (%.0f kB/s)  ratio to raw %.2f\n", name,
                    megabyte / name / 1000, median(pairedRaw) / name);
        // Each round's ratio (the raw client and the control took turns).
        std::vector<double> perRound;
        bool roundsOk = true;
        for (std::size_t r = 0; r < roundRaw.size(); ++r) {
            // A round with a failed transfer has a median of -1, which this catches before any
            // ratio is printed.
            roundsOk = roundsOk && roundRaw[r] > 0 && roundName[r] > 0;
            perRound.push_back(roundRaw[r] / roundName[r]);
            if (std::getenv("LUMI_BENCH_ROUNDS_SHOWN"))
                std::printf("    round %zu: raw %.4f s, by name %.4f s\n", r, roundRaw[r],
                            roundName[r]);
        }
        if (!roundsOk) {
            std::printf("  a transfer failed\n");
            return 1;
        }
        // Sorted, so the front is the lowest ratio and index 3 of the seven is the median.
        std::sort(perRound.begin(), perRound.end());
        std::printf("  by name, rounds of %d pairs: median ratio %.2f, lowest %.2f\n", kPairs,
                    perRound[perRound.size() / 2], perRound.front());
        std::printf("  pipelined  %.4f s (%.0f kB/s)  ratio to raw %.2f\n", pipe,
                    megabyte / pipe / 1000, raw / pipe);
        std::printf("  buffered   %.4f s (%.0f kB/s)  ratio to raw (same %zu files) %.2f\n", buf,
                    megabyte / buf / 1000, pieceBytes.size(), rawP / buf);
    }

    // Only the presence of the variable counts. The serial part is skipped, as it takes far
    // longer: 131072 bytes at 11520 a second need over 11 seconds for each path.
    if (std::getenv("LUMI_BENCH_TCP_ONLY")) {
        fs::remove_all(base);
        return 0;
    }
    const int lineBytes = 115200 / 10;
    const std::size_t serialSize = 128 * 1024;
    const std::string serialFile = (base / "serial.bmp").string();
    std::ofstream(serialFile, std::ios::binary) << bytes.substr(0, serialSize);
    // Whole pieces only: 131072 / 15954 gives 8, together 127632 bytes. That is less than the
    // serial file, so the buffered path's rate is worked out from its own total.
    std::vector<std::string> serialPieces(pieces.begin(),
                                          pieces.begin() + static_cast<long>(serialSize / piece));
    std::size_t piecesBytes = 0;
    for (const auto& p : serialPieces) piecesBytes += fs::file_size(p);
    std::printf(
        "128 kB to the player over pseudo-terminals paced at 115200 baud (line rate %d bytes/s)\n",
        lineBytes);
    {
        // Declared before the player, so the line is still there when the player is destroyed.
        PacedLine line(lineBytes);
        lumi::test::ZqxPeer zqx(base / "pty-player", false, line.displayEnd());
        if (!zqx.ready()) {
            std::printf("  the player did not start\n");
            return 1;
        }
        struct Run {
            const char* name;
            Path path;
            // The payload the path really sends, used as the dividend of its rate.
            double size;
        };
        const Run runs[] = {{"by name", byName, static_cast<double>(serialSize)},
                            {"pipelined", pipelined, static_cast<double>(serialSize)},
                            {"buffered", buffered, static_cast<double>(piecesBytes)}};
        for (const auto& run : runs) {
            lumi::nyxDispTrans c;
            lumi::classCONNECTION_METHOD m;
            m.HowToConnect(lumi::DirectConnect);
            // Here the field holds the path of a pseudo-terminal, the end opposite the one the
            // player has.
            m.CommPort(line.hostEnd());
            m.BaudRate("115200");
            m.dispID(1);
            if (!c.OpenConnectionToDisplay(m)) {
                std::printf("  %s\n", c.LastErrorMessage().c_str());
                return 1;
            }
            const double t = timeOne(c, run.path, serialPieces, serialFile);
            c.CloseConnectionToDisplay();
            // Only payload is counted, while frame bytes and doubled 10h bytes also take line
            // time, so the ratio stays below 1. For example, 131072 bytes in 12.5 s are 10486
            // bytes a second, a ratio of 0.91.
            std::printf("  %-10s %.1f s, %.0f payload bytes/s  ratio to line rate %.2f\n", run.name,
                        t, run.size / t, run.size / t / lineBytes);
        }
    }
    fs::remove_all(base);
    return 0;
}
