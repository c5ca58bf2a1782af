// The player's setup console over its link, and the restart through the
// launcher.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "player/FirmwareLoader.h"
#include "player/Player.h"
#include "player/SetupConsole.h"

// POSIX leaves this declaration to the program. Restart hands it to posix_spawn, so the launcher
// starts with the player's own environment.
extern char** environ;

namespace lumi::player {

// Blocks inside console.run() until the session ends. The console reaches the link only through
// the callbacks set here, which capture `this`.
void Player::runSetupConsole() {
    SetupConsole::Io io;
    // Returns the byte as 0 to 255, so a received FFh stays distinct from the -1 for a timeout or
    // a stop request. Bytes are looked for before the time is checked, so even a timeout of 0
    // delivers one that is already waiting.
    io.readByte = [this](int timeoutMs) {
        const auto until = buffer_.now() + std::chrono::milliseconds(timeoutMs);
        std::uint8_t b = 0;
        for (;;) {
            if (receiver_.takePending(b) || buffer_.readByte(b)) return static_cast<int>(b);
            if (shouldEnd && shouldEnd()) return -1;
            if (buffer_.now() >= until) return -1;
            // Waits in slices of at most 100 ms so that a stop request is noticed early. With 250
            // ms to go the waits end at 100, 200 and 250 ms at the latest.
            buffer_.waitUntil(std::min(until, buffer_.now() + std::chrono::milliseconds(100)));
        }
    };
    io.write = [this](std::string_view t) {
        if (settings_.work.serial_port == 3) {
            serial_.setRts(true);
            return;
        }
        serial_.setRts(true);
        writeFrame(t);
        serial_.setRts(false);
    };
    io.sleep = [this](int ms) { buffer_.sleepFor(std::chrono::milliseconds(ms)); };
    SetupConsole console(settings_, io, std::string("ZQX (") + kVersion + ")");
    console.clearVariables = [this] { (void)variables_.ResetVariableFiles(); };
    log_.write("Setup console");
    console.run();
    if (shouldEnd && shouldEnd()) {
        // Told to stop (a signal): end here, a restart would outlive the request.
        log_.write("Setup console ended by a stop request");
        exitRequested_ = true;
        return;
    }
    if (!Restart(false)) exitRequested_ = true;  // without a launcher the program ends all the same
}

// Success means only that the launcher was spawned; this process then ends through exitRequested_.
// On failure no flag changes and the caller decides: runSetupConsole ends the program, runDownload
// returns to play.
bool Player::Restart(bool upgrade) {
    log_.logf("Restart ( p_Upgrade=%s )", upgrade ? "True" : "False");
    namespace fs = std::filesystem;
    std::error_code ec;
    // The launcher of the player's folder, else the one installed beside the program.
    fs::path launcher = options_.folder / "Launcher";
    // With the error code passed in, a missing file gives false instead of an exception. The link
    // in /proc names the running program, so the fallback does not depend on the working
    // directory.
    if (!fs::is_regular_file(launcher, ec)) {
        launcher = fs::read_symlink("/proc/self/exe", ec).parent_path() / "zqx-launcher";
    }
    std::vector<std::string> args = {launcher.string(), "--pid", std::to_string(::getpid()),
                                     "--folder", options_.folder.string()};
    if (upgrade) args.emplace_back("UPGRADE");
    // Keeps the launcher's own arguments apart from the player's command line that follows.
    args.emplace_back("--");
    args.insert(args.end(), options_.commandLine.begin(), options_.commandLine.end());
    // These pointers lead into the strings of `args`, which must stay unchanged until posix_spawn
    // has returned.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The error number comes back as the result, not in errno, and argv[0] is used as a path
    // without a PATH search.
    const int rc = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        log_.logf("   CreateProcess failed ( Error=%d )", rc);
        return false;
    }
    log_.write("   CreateProcess succeeded");
    exitRequested_ = true;
    renderer_.ending = true;
    return true;
}

}  // namespace lumi::player

namespace lumi::player {

// The callbacks capture `this`, so the returned object must not outlive the player.
LinkIo Player::linkIo() {
    LinkIo io;
    io.read = [this](std::size_t count, int limitMs) {
        const auto until = buffer_.now() + std::chrono::milliseconds(limitMs);
        std::string out;
        std::uint8_t b = 0;
        while (out.size() < count) {
            if (receiver_.takePending(b) || buffer_.readByte(b)) {
                out += static_cast<char>(b);
                continue;
            }
            // Reached only when no byte is waiting, so bytes already received are still collected
            // after the limit. The result may then be shorter than `count`, or empty.
            if (buffer_.now() >= until || (shouldEnd && shouldEnd())) break;
            buffer_.waitUntil(until);
        }
        return out;
    };
    io.hasByte = [this] { return receiver_.hasPending() || buffer_.hasUnread(); };
    // Both stores are emptied; a byte left in either would turn up in the next read.
    io.dropWaiting = [this] {
        std::uint8_t b = 0;
        while (receiver_.takePending(b)) {
        }
        buffer_.clear();
    };
    io.write = [this](std::string_view t) {
        serial_.setRts(true);
        writeFrame(t);
        serial_.setRts(false);
    };
    return io;
}

LinkIo Player::modemIo() {
    LinkIo io = linkIo();
    // Modem commands follow the port mode, as handshakes do.
    io.write = [this](std::string_view t) { writeHandshake(t); };
    return io;
}

// Holds the caller for up to 300000 ms, five minutes. Every way out except a successful restart
// passes through ResetPlayState.
void Player::runDownload() {
    ClearScreenBuffers();
    char name[32];
    std::snprintf(name, sizeof name, "ZQX-ID: %03d", static_cast<int>(settings_.node()));
    const std::filesystem::path file = options_.folder / "ZQX.new";
    DownloadManager dm(linkIo(), file);
    dm.StartDownloadManager(name);
    log_.write("Download manager");
    const auto until = buffer_.now() + std::chrono::milliseconds(300000);
    while (buffer_.now() < until && !(shouldEnd && shouldEnd())) {
        dm.DownloadManagerStep();
        if (dm.rebootRequested()) {
            // Without a key the file is refused and removed, just as when its signature fails. If
            // only the launch fails, the file stays.
            const std::string key = ReadUpgradeKey(options_.folder);
            if (!key.empty() && VerifyUpgradeFile(file, key)) {
                if (Restart(true)) return;
            } else {
                log_.write("Upgrade refused: the program file's signature does not verify");
                std::error_code ec;
                std::filesystem::remove(file, ec);
            }
            break;
        }
        buffer_.waitUntil(buffer_.now() + std::chrono::milliseconds(1));
    }
    ResetPlayState();
}

}  // namespace lumi::player
