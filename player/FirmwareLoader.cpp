// Firmware loader frames, signed upgrade files and the modem set-up.

#include "player/FirmwareLoader.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <fstream>

#include "player/draw/LeBytes.h"

namespace lumi::player {

// Starts from all ones and ends with a byte swap and a complement. No bytes give 0x0000 and a
// single zero byte gives 0x78F0. Receiving and sending both use it, so a change here alters which
// frames are accepted as well as those sent.
std::uint16_t DownloadCrc(const std::uint8_t* bytes, std::size_t count) {
    std::uint16_t v = 0xFFFF;
    for (std::size_t i = 0; i < count; ++i) {
        v = static_cast<std::uint16_t>((v >> 8) | (v << 8));
        v ^= static_cast<std::uint16_t>(bytes[i] << 8);
        v ^= static_cast<std::uint16_t>((v & 0xFF00) << 4);
        v ^= static_cast<std::uint16_t>((v & 0xFF00) >> 5);
    }
    v = static_cast<std::uint16_t>((v >> 8) | (v << 8));
    return static_cast<std::uint16_t>(~v);
}

DownloadManager::~DownloadManager() {
    if (fd_ >= 0) ::close(fd_);
}

void DownloadManager::StartDownloadManager(const std::string& name) {
    // At most 79 characters are kept, so the name and its closing zero take no more than 80 bytes
    // in the query reply.
    name_ = name.empty() ? "Serial Download Manager" : name.substr(0, 79);
}

// Reads one frame into frame_: 0x7E, command, status, data length at 3, four bytes at 5, data from
// 9, then the checksum. False covers no input as well as a short, oversized or damaged frame, and
// none of these gets a reply.
bool DownloadManager::ReceiveDownloadFrame() {
    if (!io_.hasByte()) return false;
    // Eleven bytes are the length of a frame without data. With n = 5 they hold the 9 header bytes
    // and the first two data bytes, and the 5 bytes read next bring the rest and the checksum.
    const std::string head = io_.read(11, 1100);
    if (head.size() != 11 || static_cast<std::uint8_t>(head[0]) != 0x7E) return false;
    std::memcpy(frame_.data(), head.data(), 11);
    const std::size_t n = getU16(frame_.data() + 3);
    // The length comes from the line, so it is checked before it decides how much is copied into
    // frame_.
    if (n > kMaxData) return false;
    if (n > 0) {
        const std::string rest = io_.read(n, static_cast<int>(n) * 100);
        if (rest.size() != n) return false;
        std::memcpy(frame_.data() + 11, rest.data(), n);
    }
    return DownloadCrc(frame_.data(), n + 9) == getU16(frame_.data() + 9 + n);
}

// Answers inside the received frame, so the command goes back unchanged. The caller has to set the
// length first, because it determines where the checksum is placed and how many bytes are sent.
void DownloadManager::SendDownloadFrame(std::uint8_t status) {
    frame_[2] = status;
    const std::size_t n = getU16(frame_.data() + 3);
    putU16(frame_.data() + 9 + n, DownloadCrc(frame_.data(), n + 9));
    io_.write(std::string_view(reinterpret_cast<const char*>(frame_.data()), n + 11));
}

int DownloadManager::DownloadManagerStep() {
    // The size request is acknowledged one step late, after the caller has seen the result 1. This
    // has to come before the next receive, while frame_ still holds that request.
    if (sizePending_) {
        putU16(frame_.data() + 3, 0);
        SendDownloadFrame(FST_ACK);
        sizePending_ = false;
    }
    if (!ReceiveDownloadFrame()) return 0;
    const std::size_t n = getU16(frame_.data() + 3);
    switch (frame_[1]) {
        case FDL_QUERY:
            if (n != 0) break;
            // The closing zero is sent too and counted in the length: a name of 23 characters
            // makes 24 data bytes.
            std::memcpy(frame_.data() + 9, name_.c_str(), name_.size() + 1);
            putU16(frame_.data() + 3, static_cast<std::uint32_t>(name_.size() + 1));
            putU32(frame_.data() + 5, 1200);
            SendDownloadFrame(FST_NEED_LOADER);
            break;
        case FDL_RAM_LOADER:
            putU16(frame_.data() + 3, 0);
            SendDownloadFrame(FST_NO_MEMORY);
            break;
        case FDL_RAM_SIZE:
            if (n != 0) break;
            sizePending_ = true;
            return 1;
        case FDL_RUN_RAM:
            // A repeated run frame starts over: the earlier descriptor is closed and O_TRUNC
            // empties the file. No reply is sent; if the open fails, fd_ is -1 and the following
            // code blocks are refused.
            if (fd_ >= 0) ::close(fd_);
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            reboot_ = false;
            break;
        case FDL_FLASH_CODE: {
            // A block that cannot be stored (no file begun, or a failed
            // write) is refused, so the host does not count it as sent.
            bool ok = fd_ >= 0;
            std::size_t done = 0;
            // A write may store only part of the block, so it goes on from done until all n bytes
            // are in.
            while (ok && done < n) {
                const ssize_t w = ::write(fd_, frame_.data() + 9 + done, n - done);
                if (w <= 0)
                    ok = false;
                else
                    done += static_cast<std::size_t>(w);
            }
            putU16(frame_.data() + 3, 0);
            SendDownloadFrame(ok ? FST_ACK : FST_NACK);
            break;
        }
        case FDL_REBOOT: {
            // Only a program begun by a run frame can be rebooted into.
            const bool begun = fd_ >= 0;
            // The program is synced to disk before the reply goes out, and fd_ is cleared so that
            // a second reboot frame gets FST_SEQ_ERROR.
            if (begun) {
                ::fsync(fd_);
                ::close(fd_);
                fd_ = -1;
            }
            putU16(frame_.data() + 3, 0);
            SendDownloadFrame(begun ? FST_REBOOTING : FST_SEQ_ERROR);
            reboot_ = begun;
            break;
        }
        default:
            break;
    }
    return 0;
}

// ---------------------------------------------------------------- signatures

namespace {

// Gives an empty string for a file that is missing, empty or over the limit, so callers cannot
// tell these apart. Reading stops soon after the limit is passed, so a huge file is not loaded
// whole.
std::string fileBytes(const std::filesystem::path& p, std::size_t limit) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    std::string s;
    char buf[65536];
    while (in && s.size() <= limit) {
        in.read(buf, sizeof buf);
        s.append(buf, static_cast<std::size_t>(in.gcount()));
    }
    return s.size() > limit ? std::string() : s;
}

constexpr std::size_t kUpgradeLimit = 512u * 1024 * 1024;

}  // namespace

// Keeps the hex digits and drops all else, so spaces, line breaks and colons may separate them.
// Letters a to f in other text count as digits, make the total wrong and give an empty key.
std::string ReadUpgradeKey(const std::filesystem::path& folder) {
    std::string text = fileBytes(folder / "UPGRADE.KEY", 4096);
    std::string hex;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
    if (hex.size() != 2 * crypto_sign_PUBLICKEYBYTES) return {};
    std::string key(crypto_sign_PUBLICKEYBYTES, '\0');
    std::size_t len = 0;
    if (sodium_hex2bin(reinterpret_cast<unsigned char*>(key.data()), key.size(), hex.c_str(),
                       hex.size(), nullptr, &len, nullptr) != 0 ||
        len != key.size())
        return {};
    return key;
}

// Expects the program, then its signature, then the magic text. The bytes returned are the ones
// that were verified, taken from the same buffer, so the caller need not read the file again.
std::optional<std::string> UpgradeProgram(const std::filesystem::path& file,
                                          const std::string& publicKey) {
    if (sodium_init() < 0 || publicKey.size() != crypto_sign_PUBLICKEYBYTES) return std::nullopt;
    std::string s = fileBytes(file, kUpgradeLimit);
    const std::size_t trailer = crypto_sign_BYTES + kSignatureMagic.size();
    // Must come before the subtraction below, which would wrap for a shorter file. A file that is
    // all trailer, with an empty program, is refused too.
    if (s.size() <= trailer ||
        s.compare(s.size() - kSignatureMagic.size(), kSignatureMagic.size(), kSignatureMagic) != 0)
        return std::nullopt;
    const std::size_t n = s.size() - trailer;
    const auto* sig = reinterpret_cast<const unsigned char*>(s.data() + n);
    if (crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(s.data()), n,
                                    reinterpret_cast<const unsigned char*>(publicKey.data())) != 0)
        return std::nullopt;
    // The trailer is cut off after the check, since sig points into this same string.
    s.resize(n);
    return s;
}

bool VerifyUpgradeFile(const std::filesystem::path& file, const std::string& publicKey) {
    return UpgradeProgram(file, publicKey).has_value();
}

// Builds the layout that UpgradeProgram takes apart. The signature covers the program but not the
// magic text after it; a key of the wrong length gives an empty string.
std::string SignUpgrade(const std::string& program, const std::string& secretKey) {
    if (sodium_init() < 0 || secretKey.size() != crypto_sign_SECRETKEYBYTES) return {};
    std::string sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(program.data()), program.size(),
                         reinterpret_cast<const unsigned char*>(secretKey.data()));
    return program + sig + std::string(kSignatureMagic);
}

// ---------------------------------------------------------------- modem

std::uint8_t Modem::SendModemCommand(std::string_view text) {
    // Drops input still waiting, so that a late answer to an earlier command is not taken for this
    // one's.
    io_.dropWaiting();
    io_.write(text);
    // Echo lines use up the eight tries; the first other line ends the search. A single byte that
    // does not come in time gives 255 at once.
    for (int lines = 0; lines < 8; ++lines) {
        std::string line;
        for (;;) {
            const std::string b = io_.read(1, lineTimeoutMs);
            if (b.empty()) return 255;
            if (b[0] == '\r') break;
            if (line.size() < 80) line += b[0];  // a longer line keeps its first 80
        }
        while (!line.empty() && line.front() == '\n') line.erase(line.begin());
        if (line.rfind("AT", 0) == 0) continue;  // the modem's echo
        std::uint8_t v = 0;
        for (char c : line) v = static_cast<std::uint8_t>(v * 10 + (c & 15));
        return v;
    }
    return 255;
}

std::uint8_t Modem::InitModem() {
    // Silence may mean that the modem is in a connection and takes commands as data. "+++" calls
    // it back to command mode and ATH0 hangs up; their results are ignored, as the commands below
    // show whether it answers.
    if (SendModemCommand("ATE0V0\r") == 255) {
        SendModemCommand("+++");
        SendModemCommand("ATH0\r");
    }
    const std::string setup = "ATE0S0=1S7=20S9=50S10=50M0Q0V0X4B0&B1&N0&K0\r";
    if (SendModemCommand("AT\\Q0\r") == 255) return 255;
    if (SendModemCommand(setup) == 255) return 255;
    // Stores the settings just made, so it has to follow them and precede ATZ, which resets the
    // modem to its stored profile.
    if (SendModemCommand("AT&W&Y0\r") == 255) return 255;
    return SendModemCommand("ATZ\r");
}

}  // namespace lumi::player
