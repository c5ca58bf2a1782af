#pragma once

// The display side of the firmware loader protocol: frames of flag 7Eh,
// command, status, length, address, data and a check word; a received
// program is stored as "ZQX.new" and must carry a valid Ed25519 signature
// before the launcher may install it. Also the Hayes modem set-up.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transmission/protocol/FirmwareDLRZ4.h"

namespace lumi::player {

std::uint16_t DownloadCrc(const std::uint8_t* bytes, std::size_t count);

// What the loader and the modem need of the link.
struct LinkIo {
    // Takes up to `count` bytes within `limitMs`; the bytes taken.
    std::function<std::string(std::size_t count, int limitMs)> read;
    std::function<bool()> hasByte;
    std::function<void()> dropWaiting;  // drops every waiting byte
    std::function<void(std::string_view)> write;
};

class DownloadManager {
  public:
    static constexpr std::size_t kMaxData = 1032;

    DownloadManager(LinkIo io, std::filesystem::path newFile)
        : io_(std::move(io)), path_(std::move(newFile)) {}
    // A download ended without a reboot frame leaves its file closed.
    ~DownloadManager();
    DownloadManager(const DownloadManager&) = delete;
    DownloadManager& operator=(const DownloadManager&) = delete;

    void StartDownloadManager(const std::string& name);
    // Handles at most one frame; 1 right after a RAM-size frame.
    int DownloadManagerStep();
    // A complete, correct frame into the buffer.
    bool ReceiveDownloadFrame();
    void SendDownloadFrame(std::uint8_t status);

    // Set when a reboot frame closed a received program: the caller checks
    // it and restarts (or drops it).
    bool rebootRequested() const { return reboot_; }

  private:
    LinkIo io_;
    std::filesystem::path path_;
    std::string name_ = "Serial Download Manager";
    bool sizePending_ = false, reboot_ = false;
    int fd_ = -1;
    std::vector<std::uint8_t> frame_ = std::vector<std::uint8_t>(11 + kMaxData);
};

// The signed upgrade file: the program, its 64-byte Ed25519 signature, then
// the 8 bytes "ZQXSIG01".
inline constexpr std::string_view kSignatureMagic = "ZQXSIG01";
// The public key (64 hex digits) from the player's "UPGRADE.KEY"; empty when missing or bad.
std::string ReadUpgradeKey(const std::filesystem::path& playerFolder);
// True when the file carries a valid signature by the key (32 bytes).
bool VerifyUpgradeFile(const std::filesystem::path& file, const std::string& publicKey);
// The program bytes of a verified file (the signature trailer removed).
std::optional<std::string> UpgradeProgram(const std::filesystem::path& file,
                                          const std::string& publicKey);
// Signs `program` with a 64-byte secret key: the upgrade file bytes.
std::string SignUpgrade(const std::string& program, const std::string& secretKey);

// Hayes modem set-up.
class Modem {
  public:
    explicit Modem(LinkIo io) : io_(std::move(io)) {}
    // The numeric answer, or 255 when no complete answer line came.
    std::uint8_t SendModemCommand(std::string_view text);
    // 255 on failure, else the answer to the final reset.
    std::uint8_t InitModem();
    int lineTimeoutMs = 3000;

  private:
    LinkIo io_;
};

}  // namespace lumi::player
