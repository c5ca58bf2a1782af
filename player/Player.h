#pragma once

// The PC display player without its window: settings, file store, the two
// link transports, the packet receiver, the command executor, play orders,
// variables, the schedule and the play walk. Everything but the transports'
// reader threads runs on the thread that calls start() and step().
//
// Typical use (the ZQX program, or a test in-process):
//     Player p(options);
//     if (!p.start()) ...;          // folders, settings, log, transports
//     while (!stop) p.step(100ms);  // serve the link, idle work, play walk
//
// A frame is width x height dots, 3 bytes each (blue, green, red), rows from
// the bottom line up. `present` is called whenever a frame is to be shown.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "player/FileStore.h"
#include "player/FirmwareLoader.h"
#include "player/LinkBuffer.h"
#include "player/PlayerLog.h"
#include "player/Receiver.h"
#include "player/Schedule.h"
#include "player/Settings.h"
#include "player/Transports.h"
#include "player/Variables.h"
#include "player/draw/PlaySequence.h"
#include "player/draw/PlayerClock.h"
#include "player/draw/Renderer.h"

namespace lumi::player {

struct PlayerOptions {
    std::filesystem::path folder;  // the player's own folder
    bool headless = false;         // no start-up screens, no console window
    std::optional<std::uint16_t>
        tcpPort;               // listen here (0: any free port) whatever the settings say
    std::string bindAddress;   // empty: every local IPv4 address
    std::string serialDevice;  // empty: /dev/ttyS<COMPort-1>; "none": no serial link
    bool echoLog = false;
    bool consoleWindow = false;            // the 3-second console window even when headless
    std::vector<std::string> commandLine;  // how the launcher starts the player again
    // The monotonic clock of waits and time-outs (the suite's clock when
    // none); a test gives a ManualClock to run without real waits.
    lumi::Clock* clock = nullptr;
};

class Player {
  public:
    static constexpr const char* kVersion = "2.18";
    static constexpr std::uint16_t kVersionWord = 217;
    static constexpr std::uint16_t kPlayCapacity = 600;

    explicit Player(PlayerOptions options);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Loads everything and opens the transports. False when the folder
    // cannot be made.
    bool start();
    // One turn: serve waiting link bytes, the idle work, the play walk; then
    // wait for link bytes at most `maxWait`.
    void step(std::chrono::milliseconds maxWait);
    // Stops the transports.
    void stop();

    std::uint16_t tcpPort() const { return tcp_.port(); }
    // A TCP listener was asked for (option or setting).
    bool tcpWanted() const { return tcpWanted_; }
    bool serialOpen() const { return serial_.isOpen(); }
    const std::string& serialDevice() const { return serialDevice_; }

    PlayerSettings& settings() { return settings_; }
    Receiver& receiver() { return receiver_; }
    PlayerLog& log() { return log_; }
    PlayOrderBuffer& playOrder() { return playOrder_; }
    Variables& variables() { return variables_; }
    Schedule& schedule() { return schedule_; }
    PlayerClock& playerClock() { return clock_; }
    TcpListener& tcp() { return tcp_; }
    LinkBuffer& linkBuffer() { return buffer_; }
    const std::string& folder() const { return folderText_; }
    const CurrentEntry& currentEntry() const { return current_; }
    bool playEnabled() const { return play_enabled_; }
    bool displayOn() const { return display_on_; }
    bool playOrderLoaded() const { return play_order_loaded_; }
    bool settingsSaved() const { return settings_saved_; }
    bool defaultLoaded() const { return def_loaded_; }
    const Frame& screenFrame() const { return screen_; }
    int width() const { return width_; }
    int height() const { return height_; }
    std::uint32_t entriesPlayed() const { return entriesPlayed_; }
    // Passes through the play order ended so far (those that played nothing too).
    std::uint32_t passesEnded() const { return passesEnded_; }

    std::function<void(const Frame&)> present;
    // Asked inside every wait: true ends waits, effects and entries at once.
    std::function<bool()> shouldEnd;
    // Runs on every pass of every wait (the window's events).
    std::function<void()> pump;
    // Called in start() once the links listen and the size is known, before
    // the start-up wait for the setup console's blank (the window shows here).
    std::function<void()> started;

    Renderer& renderer() { return renderer_; }
    // The splash and the status screens (the window's start).
    void runStartScreens();
    // What the status screens show: the settings and links in effect.
    Renderer::StatusInfo statusInfo() const;
    // The modem probe and its message (modem bit set, link kind not 3).
    void CheckModem();
    // The link as the modem commands use it: writes follow the port mode.
    LinkIo modemIo();
    SerialLink& serialLink() { return serial_; }
    // A blank arrived in the start-up window.
    bool consoleRequested() const { return consoleRequested_; }
    // The setup console; returns when the program is to end (restart asked).
    void runSetupConsole();
    // Starts the launcher (with "UPGRADE" for an upgrade); true when it
    // started and this program should end now.
    bool Restart(bool upgrade);
    bool exitRequested() const { return exitRequested_; }
    // The download run of the firmware loader (up to five minutes).
    void runDownload();
    // Temperatures of the adjust value: Fahrenheit and Celsius, rounded down.
    static void TemperatureOf(std::int16_t adjust, std::int16_t& f, std::int16_t& c);

    // The executor on the request that the receiver holds.
    int ExecuteCommand();
    std::string playOrderPath() const { return playOrderPath_; }

  private:
    // Request data byte i (0 past the bytes that arrived).
    std::uint8_t d(std::size_t i) const;
    std::size_t dataLength() const;
    const std::uint8_t* data() const;
    void reply(const std::uint8_t* bytes, std::size_t n);
    int error(std::uint8_t code);

    int cmdDiag(std::uint8_t fnc);
    int cmdText(std::uint8_t fnc);
    int cmdPlay(std::uint8_t fnc);
    int cmdFile(std::uint8_t fnc);
    int cmdDir(std::uint8_t fnc);
    int cmdVariable(std::uint8_t fnc);
    int cmdCell(std::uint8_t fnc);
    int cmdCounter(std::uint8_t fnc);
    int variablesSaved(bool ok);

    int fileBlock();
    int deleteFile();
    int showFile();
    int dirEntry(bool first);
    int dirFile();
    void DeleteAllFiles();
    void DeleteKindFiles(int kind);
    // Side files of uploads cut short (a kill, crash or restart) go.
    void RemoveSideFiles();
    void dirReply(bool found);

    int replacePlayOrder(bool append);
    int emptyPlayOrder();
    int readPlayOrder(bool first);

    void BuildStatsRecord(std::uint8_t* out);
    void SetDimLevel(int level);
    void SelectBrightness();
    void setSaved(bool saved) { settings_saved_ = saved; }
    void markUnsaved() { settings_saved_ = false; }

    void stopPlaying();
    void ClearScreenBuffers();
    void BlankScreen(int flag);
    void showFrame(const Frame& f);
    int ShowDefaultPicture();
    std::array<std::uint8_t, 16> nowRecord() const;
    std::int64_t nowUnix() const;
    void ResetPlayState(bool linkState = true);
    void RunStart(bool first);
    std::string defaultPicturePath() const;
    void UpdateGeometry();
    void CreateFolders();
    void StartSchedule();
    std::string loadScheduleText();
    std::uint32_t freeFrames() const;
    std::string kindPath(int kind, const std::string& name) const;
    static bool safeName(const std::string& name);

    void ServiceLink();
    void IdleStep();
    void playStep();
    bool loadPlayOrder();
    // The stored play order as the link reports it before the first pass.
    void showStoredPlayOrder();
    void endPass();
    void logUnplayable(const std::string& path, int rc);
    // Per play order: the entries whose failure was logged, for the text of
    // the order they were logged under.
    struct UnplayableLog {
        std::size_t text = 0;
        std::set<std::string> entries;
    };
    std::map<std::string, UnplayableLog> unplayable_;
    int SavePlayOrder();
    // `toRequestLine`: only to the line (and TCP client) of the link's
    // packet under way, else to every line.
    void writeFrame(std::string_view frame, bool toRequestLine = false);
    void writeHandshake(std::string_view bytes, bool toRequestLine = false);
    void saveSettingsIfNeeded();

    PlayerOptions options_;
    std::string folderText_;  // ends in '/'
    PlayerLog log_;
    PlayerClock clock_;
    PlayerSettings settings_;
    FileStore store_;
    LinkBuffer buffer_;
    TcpListener tcp_;
    SerialLink serial_;
    std::string serialDevice_;
    Receiver receiver_;
    Variables variables_;
    PlayOrderBuffer playOrder_;
    Schedule schedule_;
    CurrentEntry current_;

    // Run-time flags of the play thread.
    bool play_enabled_ = false, display_on_ = true;
    bool settings_saved_ = true, restartPending_ = false, playStarted_ = false;
    bool play_order_loaded_ = true, auto_play_ = true;
    bool def_loaded_ = false, startedMark_ = false, running_ = true;
    std::uint8_t playLoopCtr_ = 255;
    int width_ = 128, height_ = 32;
    Renderer renderer_;
    Frame &screen_ = renderer_.screen, &work_ = renderer_.work, &blink_ = renderer_.blink;
    // One play state, read by the executor and the renderer alike.
    bool &wait_active_ = renderer_.waitActive, &blink_active_ = renderer_.blinkActive,
         &movieRunning_ = renderer_.movieRunning, &scrollRunning_ = renderer_.scrollRunning;
    int serviceDepth_ = 0;
    bool consoleRequested_ = false, exitRequested_ = false;
    RenderHost makeRenderHost();
    void renderTextMessage();
    void syncRenderer();
    bool runScrollMessage();
    bool playScroll(const std::string& text);
    // A scroll message that came while a command ran, played next.
    std::string pendingScroll_;
    // A long command (text message, show file) that came inside a running
    // command, where its own waits could not serve the link: answered at
    // once, it ends the running one and runs next from the play loop.
    std::vector<std::uint8_t> pendingRequest_;
    const std::vector<std::uint8_t>* replayed_ = nullptr;  // the request run from there
    bool cutRunning_ = false;  // the running command ends at its next step
    bool deferLongCommand();
    void dropPending() {
        pendingScroll_.clear();
        pendingRequest_.clear();
    }
    bool runPending();
    LinkIo linkIo();
    std::string liveField(char kind, char fmt);
    bool variableField(char kind, int n, VarField& out);

    // File transfer and directory walk.
    int transferFh_ = -1;
    std::string transferPath_;
    // The line (and TCP host) that opened the transfer, and that closed the
    // last one: blocks from another line or host do not join it; the same
    // host's after it reconnected do.
    struct LineOf {
        LinkSource from = LinkSource::Serial;
        std::string peer;  // the TCP host's address
        bool valid = false;
        bool operator==(const LineOf&) const = default;
    };
    LineOf transferLine_, closedLine_;
    LineOf requestLine() const;
    std::uint16_t expectedBlock_ = 0;
    std::uint32_t remaining_ = 0;
    // The transaction number of the open transfer's first block.
    std::uint16_t transferNumber_ = 0;
    // When the open transfer last took a block.
    std::chrono::steady_clock::time_point transferActive_{};
    // The directory walk and the play-order read walk of each line and host.
    struct Walk {
        int dirKind = 0;
        FindRecord find;
        std::size_t readBack = 0;
    };
    std::map<std::pair<int, std::string>, Walk> walks_;
    Walk& walkOfRequest();

    // Play walk.
    std::string playOrderPath_;
    bool inPass_ = false;
    long readPos_ = 0;
    PlayEntry entry_;
    std::uint32_t playedInPass_ = 0, entriesPlayed_ = 0, passesEnded_ = 0;
    bool firstPass_ = false;
    std::chrono::steady_clock::time_point entryEnds_{}, nextPassAt_{}, lastOrderChange_{},
        lastSettingsTry_{};
    std::optional<ScheduleEntry> currentSchedule_;
    bool entryActive_ = false;
    std::int32_t currentDelay_ = 0;
    bool inDelay_ = false;

    // Brightness and temperature.
    std::int16_t tempF_ = 0, tempC_ = 0;
    std::chrono::steady_clock::time_point lastTemperature_{};
    long temperatureMs_ = 0;
    void UpdateTemperature();
    bool lightMeterEnabled_ = false;
    bool tcpWanted_ = false;
};

}  // namespace lumi::player
