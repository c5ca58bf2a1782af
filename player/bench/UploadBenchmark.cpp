// Upload benchmark: a 1 MB file sent to the player over loopback TCP in
// 16,000-byte blocks by a raw stop-and-wait client, against the same client
// talking to two minimal peers in the same run: one that stores nothing, and
// one that writes the same bytes to a side file and syncs it and its folder
// before the rename, as the player does (the cost of durable storage). Prints
// the time per block of each and the player's ratios to both; the target of
// 1.3 holds against the storing peer.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "player/draw/LeBytes.h"
#include "player/tests/PlayerPeers.h"

namespace {

using namespace lumi::player;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileSize = 1 << 20;
constexpr std::size_t kBlock = 16000;

// Answers every complete request frame with DLE ACK and a plain OK reply.
// With a folder, stores each upload there: block 1 creates the side file,
// the data blocks are written to it, the closing block's bytes are written,
// the file is synced, closed, renamed over the stored one, and the folder synced.
class EchoPeer {
  public:
    explicit EchoPeer(std::filesystem::path folder = {}) : folder_(std::move(folder)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(listener_, 1);
        thread_ = std::thread([this] { run(); });
    }
    ~EchoPeer() {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }

  private:
    void run() {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const std::string ok = test::replyFrame(1, 0xF0, 1, 0);
        std::vector<char> buf(65536);
        bool dle = false, etx = false;
        std::string body;  // DST..data of the frame under way, unstuffed
        while (!stop_) {
            const ssize_t n = ::read(fd, buf.data(), buf.size());
            if (n <= 0) break;
            for (ssize_t i = 0; i < n; ++i) {
                const char c = buf[static_cast<std::size_t>(i)];
                if (etx) {
                    etx = false;
                    if (!folder_.empty()) store(body);
                    body.clear();
                    ::send(fd, "\x10\x06", 2, MSG_NOSIGNAL);
                    ::send(fd, ok.data(), ok.size(), MSG_NOSIGNAL);
                } else if (dle) {
                    dle = false;
                    if (c == '\x03')
                        etx = true;
                    else if (c == '\x02')
                        body.clear();
                    else
                        body += c;
                } else if (c == '\x10') {
                    dle = true;
                } else {
                    body += c;
                }
            }
        }
        if (side_ >= 0) ::close(side_);
        ::close(fd);
    }
    void store(const std::string& body) {
        // CMD 2 FNC 0: the block number, then the data.
        if (body.size() < 9 || body[2] != 2 || body[6] != 0) return;
        const auto num = static_cast<std::uint16_t>(static_cast<std::uint8_t>(body[7]) |
                                                    (static_cast<std::uint8_t>(body[8]) << 8));
        const std::string side = (folder_ / ".BENCH.BMP.part").string();
        if (num == 1) {
            if (side_ >= 0) ::close(side_);
            side_ = ::open(side.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            return;
        }
        if (side_ < 0) return;
        if (::write(side_, body.data() + 9, body.size() - 9) < 0) return;
        if (num != 0) return;
        (void)::fsync(side_);
        ::close(side_);
        side_ = -1;
        (void)::rename(side.c_str(), (folder_ / "BENCH.BMP").c_str());
        const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            (void)::fsync(dir);
            ::close(dir);
        }
    }
    std::filesystem::path folder_;
    int side_ = -1;
    int listener_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// One upload; seconds per block.
double upload(int port, const std::string& file) {
    auto link = test::RawLink::tcp(port);
    if (!link->isOpen()) return -1;
    std::vector<std::string> frames;
    std::string first = test::bytes("01 00") + std::string("BENCH.BMP\0\0\0\0", 13);
    std::uint8_t size[4];
    putU32(size, static_cast<std::uint32_t>(file.size()));
    first += std::string(reinterpret_cast<char*>(size), 4) + test::bytes("0C 00 00 01 01 1A");
    std::uint16_t tn = 1;  // the inquiry takes number 0
    frames.push_back(test::request(1, 2, 0, tn++, first));
    std::uint16_t n = 2;
    for (std::size_t at = 0; at < file.size(); at += kBlock) {
        const bool last = at + kBlock >= file.size();
        const std::uint16_t num = last ? 0 : n++;
        std::string data{static_cast<char>(num & 0xFF), static_cast<char>(num >> 8)};
        data += file.substr(at, kBlock);
        frames.push_back(test::request(1, 2, 0, tn++, data));
    }
    // Timed from a peer that serves this client: one inquiry first.
    if (!test::hasReply(link->exchange(test::request(1, 0, 0x15, 0), true, 5000))) return -1;
    const auto start = Clock::now();
    for (const auto& f : frames) {
        const std::string out = link->exchange(f, true, 5000);
        if (!test::hasReply(out) || out[2 + 4] != '\xF0') {
            std::fprintf(stderr, "block refused or lost\n");
            return -1;
        }
    }
    const std::chrono::duration<double> d = Clock::now() - start;
    return d.count() / static_cast<double>(frames.size());
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Rounds are short (a few ms each): many of them, so that the medians
    // hold on a busy machine.
    const int rounds = std::max(argc > 1 ? std::atoi(argv[1]) * 3 : 21, 15);
    std::string file(kFileSize, '\0');
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>((i * 31) ^ (i >> 7));
    const auto folder =
        std::filesystem::temp_directory_path() / ("zqx-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);

    const PlayerOptions o = test::tcpOptions(folder);
    const auto storeFolder = folder / "peer";
    std::filesystem::create_directories(storeFolder);
    std::vector<double> player, echo, stored, ratio, storedRatio;
    {
        test::RunningPlayer p(o);
        for (int run = 0; run < rounds; ++run) {
            const auto viaEcho = [&] {
                EchoPeer peer;
                return upload(peer.port(), file);
            };
            const auto viaStoring = [&] {
                EchoPeer peer(storeFolder);
                return upload(peer.port(), file);
            };
            const auto viaPlayer = [&] {
                // The player takes the next client once the previous one has gone.
                double t = -1;
                for (int tries = 0; tries < 100 && t < 0; ++tries) {
                    t = upload(p.player().tcpPort(), file);
                    if (t < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                return t;
            };
            // They take turns in leading a round.
            double e = 0, t = 0, w = 0;
            if (run % 2 == 0) {
                e = viaEcho();
                w = viaStoring();
                t = viaPlayer();
            } else {
                t = viaPlayer();
                w = viaStoring();
                e = viaEcho();
            }
            echo.push_back(e);
            stored.push_back(w);
            player.push_back(t);
            ratio.push_back(e > 0 ? t / e : -1);
            storedRatio.push_back(w > 0 ? t / w : -1);
        }
    }
    std::filesystem::remove_all(folder);
    const double pm = median(player), em = median(echo), rm = median(ratio);
    const double wm = median(stored), wrm = median(storedRatio);
    std::printf(
        "upload 1 MB in %zu-byte blocks, %d rounds: player %.1f us/block, echo peer %.1f us/block, "
        "storing peer %.1f us/block\n"
        "  ratio to the storing peer %.2f (median of the rounds' ratios %.2f; target 1.3)\n"
        "  ratio to the echo peer %.2f (median of the rounds' ratios %.2f)\n",
        kBlock, rounds, pm * 1e6, em * 1e6, wm * 1e6, pm / wm, wrm, pm / em, rm);
    return pm > 0 && em > 0 && wm > 0 ? 0 : 1;
}
