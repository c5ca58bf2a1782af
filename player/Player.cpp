/*
 * Runs the sign: it brings up settings, transports and screen buffers, then serves the host's
 * commands and plays the stored or scheduled play order. Bytes pass from the transports into
 * buffer_, receiver_ turns them into requests, ExecuteCommand sends each to a handler by its
 * command byte, and the answer leaves through writeFrame. start must succeed before step is called
 * again and again; each step serves the link first, then play, then waits in buffer_. Settings
 * live twice, as fields in settings_.work and as bytes in settings_.rec, and handlers that change
 * them mark them unsaved so that step writes them later.
 */
#include "player/Player.h"

#include <sys/statvfs.h>

#include <cstring>

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "player/draw/LeBytes.h"

namespace lumi::player {

namespace {
// Paths are built by plain joining, as in folderText_ + "PLAY/", so the slash at the end must be
// there. An empty path becomes "/".
std::string withSlash(const std::filesystem::path& p) {
    std::string s = p.string();
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}
}  // namespace

// Both callbacks given to receiver_ pass true, so whatever it sends goes to the line its request
// came from.
Player::Player(PlayerOptions options)
    : options_(std::move(options)),
      folderText_(withSlash(options_.folder)),
      settings_(options_.folder, log_),
      store_(log_),
      tcp_(buffer_, log_),
      serial_(buffer_, log_),
      receiver_(
          buffer_, [this](std::string_view f) { writeFrame(f, true); },
          [this](std::string_view b) { writeHandshake(b, true); }),
      variables_(options_.folder),
      renderer_(makeRenderHost()) {
    buffer_.setClock(options_.clock);
    current_.blank();
    renderer_.setFolder(folderText_);
    // Built anew at each call, so a changed node or group address counts from the next call on
    // without registering anything again.
    receiver_.addressing = [this] {
        Addressing a;
        a.node = settings_.node();
        a.groups = settings_.work.group_addresses;
        // Slot 0 and slots 1 to 50, the latter for group addresses 201 to 250, hold this node's
        // address where it is master and 0 elsewhere.
        for (std::size_t i = 0; i < 51; ++i)
            a.masters[i] = settings_.work.group_masters[i] ? a.node : 0;
        return a;
    };
    receiver_.execute = [this] { return ExecuteCommand(); };
    receiver_.ending = [this] { return shouldEnd && shouldEnd(); };
    buffer_.onOverrun = [this] { log_.write("SP_ReadBuffer overrun"); };
    // Log times follow the sign's own clock, which the host can set, not the monotonic clock used
    // for waits.
    log_.setTimeSource([this] { return clock_.nowPoint(); });
}

Player::~Player() { stop(); }

// May be called more than once, as the destructor calls it again: the transfer handle is set to -1
// after closing, so it is not closed twice.
void Player::stop() {
    tcp_.stop();
    serial_.close();
    if (transferFh_ >= 0) store_.cf_file_close(transferFh_);
    transferFh_ = -1;
}

// Errors are dropped here, and a folder that exists already is no error; start then checks that
// the main folder is really there.
void Player::CreateFolders() {
    std::error_code ec;
    std::filesystem::create_directories(options_.folder, ec);
    for (const char* sub : {"AVI", "BMP", "CMD", "FONT", "PLAY", "SCROLL", "TEXT", "FTEXT", "WAV",
                            "VARIABLE", "DBM", "DFT"})
        std::filesystem::create_directory(options_.folder / sub, ec);
}

// Returns false only when the player folder cannot be had. A TCP or serial line that does not open
// still lets play start.
bool Player::start() {
    CreateFolders();
    if (!std::filesystem::is_directory(options_.folder)) return false;
    log_.setEcho(options_.echoLog);
    settings_.SetDefaultSettings();
    settings_.BuildSettingsRecord();
    // Only this first load decides whether "Using default settings" is logged; the message itself
    // has to wait until the log is open.
    const bool hadSettings =
        settings_.load_psettings([this] { (void)variables_.ResetVariableFiles(); }) == 0;
    settings_.ApplySettingsRecord();
    log_.open(options_.folder);
    // Logging is a setting, so the settings have to be loaded before this line can decide.
    log_.setEnabled(settings_.work.Logging != 0 || options_.echoLog);
    log_.write("zqx_main");
    RemoveSideFiles();

    variables_.LoadVariableFiles();
    // The settings once more, now that the log is open.
    settings_.SetDefaultSettings();
    settings_.BuildSettingsRecord();
    settings_.load_psettings([this] { (void)variables_.ResetVariableFiles(); });
    settings_.ApplySettingsRecord();
    if (!hadSettings) log_.write("Using default settings");
    // Said again now that the log is open: the first load ran before it.
    if (settings_.keptDamaged()) log_.write("Damaged SETTINGS.DAT kept as SETTINGS.BAD");
    // A zero here is replaced by 5030, and the record is rebuilt so that the bytes saved later
    // agree with the work field.
    if (settings_.work.VideoChip == 0) {
        settings_.work.VideoChip = 5030;
        settings_.BuildSettingsRecord();
    }
    UpdateGeometry();

    // Transports.
    const bool network = options_.tcpPort.has_value() || settings_.work.NetworkConnection != 0;
    tcpWanted_ = network;
    if (network) {
        const std::uint16_t port = options_.tcpPort.value_or(settings_.work.NetworkPort);
        tcp_.idleCloseMs = settings_.networkIdleCloseSeconds * 1000;
        if (tcp_.start(port, options_.bindAddress)) tcp_.waitListening(5000);
    }
    serialDevice_ = options_.serialDevice;
    // The setting counts ports from 1 and the device names from 0: COMPort 3 gives /dev/ttyS2, and
    // both 0 and 1 give /dev/ttyS0. The name "none" opens no serial line.
    if (serialDevice_.empty())
        serialDevice_ =
            "/dev/ttyS" + std::to_string(std::max(settings_.work.COMPort, std::uint8_t{1}) - 1);
    if (serialDevice_ != "none") {
        log_.logf("Opening %s", serialDevice_.c_str());
        // Opened at 19200 for the start-up window; the speed chosen by the switches is set further
        // down, once that window is over.
        if (serial_.open(serialDevice_, 19200)) {
            log_.logf("   Opened %s", serialDevice_.c_str());
            serial_.setRts(false);
        } else {
            log_.logf("   Unable to open %s", serialDevice_.c_str());
        }
    }

    if (started) started();
    // A headless player without a console window skips the three seconds altogether.
    if (!options_.headless || options_.consoleWindow) {
        // The start-up window in which a blank opens the setup console.
        settings_.work.serial_port = 1;
        const auto until = buffer_.now() + std::chrono::seconds(3);
        std::uint8_t b = 0;
        // Bytes other than a blank that arrive in this window are read and thrown away, so a
        // host's packet sent now is lost. The window ends early on a blank or when shouldEnd says
        // so.
        while (buffer_.now() < until) {
            while (!consoleRequested_ && buffer_.readByte(b)) consoleRequested_ = b == ' ';
            if (consoleRequested_ || (shouldEnd && shouldEnd())) break;
            // The window keeps painting while it waits.
            buffer_.waitUntil(pump ? std::min(until, buffer_.now() + std::chrono::milliseconds(20))
                                   : until);
            if (pump) pump();
        }
        // Puts back the stored serial_port after the window's temporary 1; a stored value above 3
        // counts as 1.
        settings_.work.serial_port =
            settings_.rec[so::serial_port] > 3 ? 1 : settings_.rec[so::serial_port];
    }

    // Three bytes for each pixel, rows without padding: 64 by 16 pixels take 3072 bytes. The three
    // frames must keep one size, as they are copied onto each other.
    screen_.assign(static_cast<std::size_t>(width_ * height_ * 3), 0);
    work_ = blink_ = screen_;
    settings_.BuildSettingsRecord();
    setSaved(settings_.SaveSettingsNow());

    // Passing the level already in use still has an effect: it sets display_on_, blanks the screen
    // at level 0 and, with autodim on, brings the level into its limits.
    const int level = settings_.work.dimlevel;
    SetDimLevel(level);
    if (serial_.isOpen()) {
        // The low three bits of DIP_SW5 choose the speed. At 19200 baud the line below allows
        // about 1041 microseconds for a byte, which takes about 520 on the line at ten bits.
        serial_.setBaudRate(baudOfCode(settings_.work.DIP_SW5 & 7));
        // A packet may take twice its time on the line, beyond the fixed allowance.
        receiver_.packetByteUs = 20000000 / baudOfCode(settings_.work.DIP_SW5 & 7);
        serial_.setRtsHandshake((settings_.work.DIP_SW5 & 0x10) ||
                                settings_.rec[so::serial_port] == 3);
    }
    receiver_.modemAnswers = 0;
    ResetPlayState();
    if (settings_.work.DIP_SW5 & 0x08) DeleteAllFiles();

    // Worked out after DeleteAllFiles, so that it tells what is left in the folder and not what
    // was there before.
    def_loaded_ = !defaultPicturePath().empty();
    play_enabled_ = true;
    display_on_ = settings_.work.dimlevel != 0;
    // The stored play order is the fallback; RunStart puts a scheduled one in its place when an
    // entry is due.
    playOrderPath_ = folderText_ + "PLAY/PLAYLIST.INI";
    log_.write("Starting playloop");
    RunStart(true);
    // Set last: a text message served by the idle step inside RunStart above is answered but not
    // drawn.
    startedMark_ = true;
    return true;
}

// The start of a run of the play loop: at play start and whenever a run ends.
// The link's state (counters, the last packet and handshake) is reset only at
// play start: reset at every later run, a host's repeated packet would run
// twice and its inquiry would be answered NAK.
void Player::RunStart(bool first) {
    BlankScreen(0);
    ResetPlayState(first);
    // The text of the just emptied order. Comparing with it at the end shows whether the idle step
    // brought in a new one.
    const std::string fresh = playOrder_.text();
    // Starts a new six-second period for UpdateTemperature, so time spent before this run does not
    // count towards it.
    temperatureMs_ = 0;
    lastTemperature_ = buffer_.now();
    if (settings_.work.dimlevel == 0) display_on_ = false;
    lightMeterEnabled_ = true;  // the light meter starts with play
    // Cleared before the idle step: a command served there keeps its blink.
    wait_active_ = false;
    blink_active_ = false;
    // Must come after ResetPlayState, which would wipe a play order received during this step.
    IdleStep();
    StartSchedule();
    if (!schedule_.table.empty()) schedule_.SelectDueEntries(clock_.now());
    // The turn is taken modulo the number of due entries, so it may grow freely: turn 5 with 3 due
    // entries picks index 2. The test for an empty list also prevents a division by zero.
    if (!schedule_.due.empty()) {
        currentSchedule_ = schedule_.table[schedule_.due[schedule_.turn % schedule_.due.size()]];
        playOrderPath_ = folderText_ + "PLAY/" + currentSchedule_->name;
    }
    // Until the first pass reads it, the link reports (and appends to) the
    // stored play order, not an empty one. A play order the host sent while
    // the idle step served the link stays: it is newer than the stored one.
    if (playOrder_.saved && playOrder_.text() == fresh) showStoredPlayOrder();
}

// A width or height below 8, zero included, becomes 8, so the frame buffers and the renderer never
// get an empty or negative size.
void Player::UpdateGeometry() {
    width_ = std::max(settings_.width(), 8);
    height_ = std::max(settings_.height(), 8);
}

// Puts play back to its starting state without touching the settings or the pixels. Link state is
// reset only on request, for the reason given at RunStart.
void Player::ResetPlayState(bool linkState) {
    UpdateGeometry();
    if (linkState) receiver_.InitLinkState();
    playOrder_.reset();
    // An emptied order counts as saved; otherwise IdleStep would write the empty order to disk.
    playOrder_.saved = true;
    current_.blank();
    entry_ = PlayEntry{};
    entry_.entryCode = 1;
    entry_.exitCode = 2;
    firstPass_ = false;
    playedInPass_ = 0;
    inPass_ = false;
    running_ = true;
    auto_play_ = true;
    play_enabled_ = true;
    playLoopCtr_ = 255;
    scrollRunning_ = false;
    dropPending();
    currentDelay_ = 0;
    inDelay_ = false;
    // Uses width_ and height_, so it relies on the UpdateGeometry call at the top.
    renderer_.resize(width_, height_);
    renderer_.setRotate180(settings_.work.rotate_180 != 0);
    renderer_.ClearCustomFonts();
    renderer_.SetTextColour({255, 255, 255});
    renderer_.SetBackColour({});
    showFrame(screen_);
}

// Every frame meant for display goes through here; without a present callback the buffers are
// still kept up to date.
void Player::showFrame(const Frame& f) {
    if (present) present(f);
}

// Fills instead of resizing, so the buffers keep the size start gave them. All three are cleared,
// or a later copy from work_ or blink_ would bring the old picture back.
void Player::ClearScreenBuffers() {
    std::fill(screen_.begin(), screen_.end(), 0);
    std::fill(work_.begin(), work_.end(), 0);
    std::fill(blink_.begin(), blink_.end(), 0);
    showFrame(screen_);
}

// Only the sign types 164 and 165 blank here, and only with flag 0; the
// level in use is then set again.
void Player::BlankScreen(int flag) {
    const auto& w = settings_.work;
    // The sign-type override changes only what replies report.
    const int type = w.signtype;
    if (flag != 0 || (type != 164 && type != 165)) return;
    ClearScreenBuffers();
    SetDimLevel(w.dimlevel);
}

// The received picture (kept in DFT) or one placed in the folder itself,
// in any case of its name; empty when there is none.
std::string Player::defaultPicturePath() const {
    for (const auto* name : {"DFT/DEFAULT.DFT", "DEFAULT.DFT"})
        if (const auto found = findFile(folderText_ + name)) return found->string();
    return {};
}

// Returns 0 when the picture is shown, -1 when there is none, or the loader's own non-zero code.
int Player::ShowDefaultPicture() {
    const std::string dft = defaultPicturePath();
    if (dft.empty()) return -1;
    // The default picture is a bitmap; a picture that cannot be read leaves
    // the display as it was.
    Frame picture = work_;
    if (const int rc = renderer_.LoadBitmapFile(dft, picture); rc != 0) return rc;
    // Only a fully loaded picture reaches the three frames, which are then equal, so blinking or
    // drawing afterwards starts from the same pixels.
    work_ = picture;
    screen_ = work_;
    blink_ = work_;
    showFrame(screen_);
    return 0;
}

// Ends everything that is moving or waiting but leaves the pixels, the play order and the read
// position alone. Callers that want a dark screen or a return to the first entry do that
// themselves.
void Player::stopPlaying() {
    play_enabled_ = false;
    scrollRunning_ = false;
    dropPending();
    movieRunning_ = false;
    wait_active_ = false;
    blink_active_ = false;
    entryActive_ = false;
}

std::array<std::uint8_t, 16> Player::nowRecord() const { return clock_.now().record(); }

std::int64_t Player::nowUnix() const {
    return std::chrono::duration_cast<std::chrono::seconds>(clock_.nowPoint().time_since_epoch())
        .count();
}

// The free space of the disk given as a number of uncompressed frames. At 128 by 64 a frame takes
// 24576 bytes, so 1 GiB free makes 43690 frames, reported as the limit of 32767.
std::uint32_t Player::freeFrames() const {
    struct statvfs st {};
    const std::uint64_t frameSize = static_cast<std::uint64_t>(width_) * height_ * 3;
    if (::statvfs(options_.folder.c_str(), &st) != 0 || frameSize == 0) return 0;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize; the 64-bit product
    // holds sizes beyond 4 GiB.
    const std::uint64_t freeBytes = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(freeBytes / frameSize, 0x7FFF));
}

// ---------------------------------------------------------------- link

void Player::writeFrame(std::string_view frame, bool toRequestLine) {
    // The modem bit keeps replies off TCP only while a serial line (the
    // modem) is open: with the default switches (modem bit set) a player
    // reached over TCP alone would otherwise never answer.
    const bool modem = (settings_.work.DIP_SW5 & 0x10) && serial_.isOpen();
    // serial_port 3 closes TCP to replies as well, whether or not a serial line is open.
    const bool tcpOpen = settings_.work.serial_port != 3 && !modem;
    // A frame that answers no request goes out on both lines.
    if (!toRequestLine) {
        if (tcpOpen) tcp_.send(frame);
        serial_.write(frame);
        return;
    }
    // The link's handshakes and replies go to the line of their request (the
    // serial line where TCP is closed to them), never to a host on the other
    // line, who would take them for its own, nor to a TCP client that came
    // after the one that asked.
    if (receiver_.packetLine() == LinkSource::Tcp && tcpOpen) {
        // When the asking client has gone, the reply is dropped rather than sent over serial
        // instead.
        if (!receiver_.packetClientGone()) tcp_.send(frame);
    } else {
        serial_.write(frame);
    }
}

void Player::writeHandshake(std::string_view bytes, bool toRequestLine) {
    // RTS is raised only while the bytes are written and lowered again afterwards. With
    // serial_port 3 RTS is raised and nothing is sent; with other values nothing happens at all.
    if (settings_.work.serial_port == 1) {
        serial_.setRts(true);
        writeFrame(bytes, toRequestLine);
        serial_.setRts(false);
    } else if (settings_.work.serial_port == 3) {
        serial_.setRts(true);
    }
}

void Player::ServiceLink() {
    // A command that waits serves the link inside its wait; deeper nesting
    // leaves the bytes for the outer level.
    if (serviceDepth_ >= 2) return;
    // Depth 1 is the call from the play loop, depth 2 a call from inside a waiting command; a
    // third level returns above without reading.
    ++serviceDepth_;
    // Restoring in a destructor keeps the depth right however the function is left. A missed
    // decrement would in time stop the link from being served at all.
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{serviceDepth_};
    // A packet served here has its own request, not the one being replayed.
    const auto* replayed = replayed_;
    // data() prefers replayed_, so without this a packet served here would be given the data bytes
    // of the older request. The old pointer comes back on leaving.
    replayed_ = nullptr;
    struct Restore {
        const std::vector<std::uint8_t>*& r;
        const std::vector<std::uint8_t>* v;
        ~Restore() { r = v; }
    } restore{replayed_, replayed};
    // Both places are checked because receiver_ may hold bytes it has already taken out of
    // buffer_.
    while (receiver_.hasPending() || buffer_.hasUnread()) {
        // A command taken to run next: what runs now ends first, and the link
        // is served inside the waits of the one to come.
        if (serviceDepth_ == 1 && !pendingRequest_.empty()) break;
        // Traffic moves the player to serial_port 1. The test keeps the settings from being marked
        // unsaved again for every packet.
        if (settings_.work.serial_port != 1) {
            settings_.work.serial_port = 1;
            settings_.rec[so::serial_port] = 1;
            markUnsaved();
        }
        receiver_.PollLink();
    }
}

void Player::saveSettingsIfNeeded() {
    if (settings_saved_) return;
    const auto now = buffer_.now();
    // A failed save stays unsaved; it is tried again, at most once a second.
    if (now - lastSettingsTry_ < std::chrono::seconds(1)) return;
    // Noted before the save, so a failing save also waits a full second before its next try.
    lastSettingsTry_ = now;
    settings_.BuildSettingsRecord();
    setSaved(settings_.SaveSettingsNow());
}

void Player::UpdateTemperature() {
    const auto now = buffer_.now();
    // A default time point means that no period has started yet; taking it as a real time would
    // add a huge first interval.
    if (lastTemperature_ == std::chrono::steady_clock::time_point{}) lastTemperature_ = now;
    // Time adds up over the idle steps, however unevenly they come, and the temperature is read
    // again once 6000 ms have gathered.
    temperatureMs_ +=
        std::chrono::duration_cast<std::chrono::milliseconds>(now - lastTemperature_).count();
    lastTemperature_ = now;
    if (temperatureMs_ < 6000) return;
    temperatureMs_ = 0;
    // The same rounding as the drawn fields.
    TemperatureOf(settings_.work.temp_adjust, tempF_, tempC_);
}

// One round of background work: link, brightness, temperature, schedule, and last the delayed
// saving of the play order. ServiceLink comes first, so a command just received already counts for
// the rest.
void Player::IdleStep() {
    ServiceLink();
    SelectBrightness();
    UpdateTemperature();
    const auto now = buffer_.now();
    // No schedule check runs during a scroll or a movie; the timed save below still does.
    if (!scrollRunning_ && !movieRunning_) {
        const bool built =
            schedule_.CheckSchedule(false, clock_.now(), [this] { return loadScheduleText(); });
        // When CheckSchedule returns true, an unsaved play order is written at once instead of
        // after its three seconds. If that fails it stays unsaved, and the timed save tries again.
        if (built && !playOrder_.saved) {
            playOrder_.saved = SavePlayOrder() == 1;
            return;
        }
    }
    // The delay lets several changes close together end in one write to disk.
    if (!playOrder_.saved && now - lastOrderChange_ > std::chrono::milliseconds(3000)) {
        playOrder_.saved = SavePlayOrder() == 1;
        lastOrderChange_ = now;  // a failed save is tried again 3 s later
    }
}

// One round of the play loop. A waiting scroll comes first, then a waiting command, then normal
// play; each of the first two ends the round, so the link is served again before anything else
// starts.
void Player::step(std::chrono::milliseconds maxWait) {
    ServiceLink();
    if (!pendingScroll_.empty()) {
        std::string text;
        // Emptied before playing, so a scroll that is queued while this one runs is kept for the
        // next round.
        text.swap(pendingScroll_);
        cutRunning_ = false;
        (void)playScroll(text);
        return;
    }
    if (runPending()) return;
    cutRunning_ = false;
    IdleStep();
    playStep();
    saveSettingsIfNeeded();
    if (!play_enabled_ && blink_active_) {
        // Play is stopped with a blinking message up: the idle wait, 1 ms
        // waits one after another, serves the blink.
        const auto until = buffer_.now() + maxWait;
        while (!play_enabled_ && blink_active_ && buffer_.now() < until &&
               !receiver_.hasPending() && !renderer_.ending && !(shouldEnd && shouldEnd()))
            renderer_.WaitMs(1);
        return;
    }
    // The wait ends at the earliest of maxWait, the end of the current entry, the start of the
    // next pass and the delayed save. Incoming bytes end it sooner.
    auto until = buffer_.now() + maxWait;
    if (play_enabled_ && entryActive_) until = std::min(until, entryEnds_);
    if (play_enabled_ && !inPass_) until = std::min(until, nextPassAt_);
    // Slightly more than the 3000 ms in IdleStep, whose test is a strict "greater than": waking at
    // exactly 3000 would be too early to save.
    if (!playOrder_.saved)
        until = std::min(until, lastOrderChange_ + std::chrono::milliseconds(3100));
    // Bytes already held by receiver_ are no longer in buffer_, so the wait would not notice them
    // and could sleep on a half-served link.
    if (!receiver_.hasPending()) buffer_.waitUntil(until);
}

// ---------------------------------------------------------------- executor

std::size_t Player::dataLength() const {
    // The first 7 bytes of a request are its head, so a request of 10 bytes has 3 data bytes and
    // one of 7 or fewer has none.
    const std::size_t n = replayed_ ? replayed_->size() : receiver_.requestLength();
    return n > 7 ? n - 7 : 0;
}
// Does no length check of its own: read through it only up to dataLength(), or use d() for single
// bytes.
const std::uint8_t* Player::data() const {
    return (replayed_ ? replayed_->data() : receiver_.request()) + 7;
}
// Bytes past the end read as 0, so a short request acts as if filled up with zeros. Many handlers
// rely on this instead of checking the length.
std::uint8_t Player::d(std::size_t i) const { return i < dataLength() ? data()[i] : 0; }

// Cuts the data to the room in the reply. With n 0 a reply without data is still prepared.
void Player::reply(const std::uint8_t* bytes, std::size_t n) {
    n = std::min(n, receiver_.replyDataRoom());
    if (n) std::memcpy(receiver_.replyData(), bytes, n);
    receiver_.PrepareReply(n);
}

// Leaves replyCode as the command and puts the error code where the function number would be; the
// 2 returned marks the failure.
int Player::error(std::uint8_t code) {
    receiver_.replyFnc = code;
    return 2;
}

// In a request byte 2 is the command, byte 6 the function, and data starts at byte 7. Handlers
// return 1 after preparing reply data, 2 through error(), 3 when the command was taken without
// data to return, and 0 when there is nothing more to answer.
int Player::ExecuteCommand() {
    const std::uint8_t cmd = receiver_.request()[2];
    const std::uint8_t fnc = receiver_.request()[6];
    // Both numbers are echoed by default, so a handler changes them only for an error or an answer
    // of its own.
    receiver_.replyCode = cmd;
    receiver_.replyFnc = fnc;
    switch (cmd) {
        case 0:
            return cmdDiag(fnc);
        case 1:
            return cmdText(fnc);
        case 2:
            return cmdFile(fnc);
        case 3:
            if (fnc != 0) return error(0x01);
            renderer_.ClearCustomFonts();
            return 3;
        case 7:
            return cmdPlay(fnc);
        case 8:
            return cmdDir(fnc);
        case 9:
            return cmdVariable(fnc);
        case 10:
            return cmdCell(fnc);
        case 11:
            return cmdCounter(fnc);
        default:
            // Code 0 means an unknown command, while the handlers use code 1 for an unknown
            // function of a known command.
            return error(0x00);
    }
}

int Player::cmdDiag(std::uint8_t fnc) {
    auto& w = settings_.work;
    auto& r = settings_.rec;
    switch (fnc) {
        case 0: {
            LocalTime t;
            t.hour = d(0);
            t.minute = d(1);
            t.second = d(2);
            t.day = d(3);
            t.month = d(4);
            t.year = 2000 + d(5);
            t.wday = d(6);
            // A date or time out of range leaves the clock as it was, yet the command is still
            // answered with 3.
            if (t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour < 24 &&
                t.minute < 60 && t.second < 60)
                clock_.set(t);
            return 3;
        }
        case 1: {
            const LocalTime t = clock_.now();
            // The same byte order as function 0 takes, so a host can send this answer back to set
            // another clock. The time fields in the larger records put the month before the day.
            const std::uint8_t out[7] = {
                static_cast<std::uint8_t>(t.hour),   static_cast<std::uint8_t>(t.minute),
                static_cast<std::uint8_t>(t.second), static_cast<std::uint8_t>(t.day),
                static_cast<std::uint8_t>(t.month),  static_cast<std::uint8_t>(t.year % 100),
                static_cast<std::uint8_t>(t.wday)};
            reply(out, 7);
            return 1;
        }
        case 2: {
            // A layout with fixed places: offsets not filled below stay 0, and a host reads by
            // offset, so fields must not move.
            std::uint8_t o[71] = {};
            o[0] = w.signtype_override ? 160 : w.signtype;
            putU16(o + 1, static_cast<std::uint32_t>(width_));
            putU16(o + 3, static_cast<std::uint32_t>(height_));
            o[5] = w.DIP_SW5;
            o[6] = w.DIP_SW4;
            o[7] = w.DIP_SW3;
            o[8] = w.DIP_SW2;
            o[9] = w.DIP_SW1;
            const std::string app = std::string("ZQX (") + kVersion + ")";
            // At most 15 characters, offsets 10 to 24, so a long version text cannot run into the
            // fields behind it.
            std::memcpy(o + 10, app.data(), std::min<std::size_t>(app.size(), 15));
            o[26] = 0;
            o[27] = settings_.node();
            std::memcpy(o + 28, w.group_addresses.data(), 10);
            putU16(o + 38, freeFrames());
            putU16(o + 40, kPlayCapacity);
            const LocalTime l = LocalTime::fromRecord(w.last_load_time.data());
            const std::uint8_t lt[7] = {
                static_cast<std::uint8_t>(l.hour),   static_cast<std::uint8_t>(l.minute),
                static_cast<std::uint8_t>(l.second), static_cast<std::uint8_t>(l.month),
                static_cast<std::uint8_t>(l.day),    static_cast<std::uint8_t>(l.year % 100),
                static_cast<std::uint8_t>(l.wday)};
            std::memcpy(o + 42, lt, 7);
            o[51] = w.autodim;
            o[52] = w.dimlevel;
            o[53] = w.group_masters[0] ? 0xFF : 0;
            int k = 0;
            // Lists at most ten groups: a master of groups 3 and 17 gives 203 and 217, and the
            // other places stay 0.
            for (int i = 1; i <= 50 && k < 10; ++i)
                if (w.group_masters[static_cast<std::size_t>(i)])
                    o[54 + k++] = static_cast<std::uint8_t>(200 + i);
            const LocalTime v = LocalTime::fromRecord(w.last_variables_time.data());
            const std::uint8_t vt[7] = {
                static_cast<std::uint8_t>(v.hour),   static_cast<std::uint8_t>(v.minute),
                static_cast<std::uint8_t>(v.second), static_cast<std::uint8_t>(v.month),
                static_cast<std::uint8_t>(v.day),    static_cast<std::uint8_t>(v.year % 100),
                static_cast<std::uint8_t>(v.wday)};
            std::memcpy(o + 64, vt, 7);
            reply(o, 71);
            return 1;
        }
        case 3: {
            const int level = d(0);
            if (level <= 11) {
                // A level set by hand drops the dimming periods; otherwise SelectBrightness would
                // put their level back in the next idle step.
                w.dim_period_count = 0;
                settings_.setU32(so::dim_period_count, 0);
                SetDimLevel(level);
                if (level != 11) {
                    w.autodim = 0;
                    r[so::autodim] = 0;
                    lightMeterEnabled_ = true;
                }
                markUnsaved();
            }
            return 3;
        }
        case 4:
            // All ten addresses are replaced: those missing from a short request become 0.
            for (std::size_t i = 0; i < 10; ++i) w.group_addresses[i] = d(i);
            std::memcpy(&r[so::group_addresses], w.group_addresses.data(), 10);
            markUnsaved();
            return 3;
        case 5: {
            std::uint8_t o[2];
            putU16(o, kVersionWord);
            reply(o, 2);
            return 1;
        }
        case 6:
            // The display test: colour screens, moving stripes, the start-up picture.
            renderer_.ShowTestPattern();
            return 3;
        case 7:
            // Play stops and goes back to the first entry. The screen then shows the default
            // picture where enabled, or goes dark.
            stopPlaying();
            readPos_ = static_cast<long>(playOrder_.firstEntry());
            playStarted_ = true;
            restartPending_ = false;
            if (w.def_enabled) {
                ShowDefaultPicture();
            } else {
                ClearScreenBuffers();
                display_on_ = false;
            }
            return 3;
        case 8:
            display_on_ = true;
            return 3;
        case 13: {
            int low = d(0), high = d(1);
            // A zero for either limit stands for the full range of 1 to 10.
            if (low == 0 || high == 0) {
                low = 1;
                high = 10;
            }
            // The lower limit is stored first because the next test compares with the stored one.
            // A reversed pair such as 8 and 3 fails both tests and changes nothing.
            if (low <= 10 && low <= high) {
                w.low_level = static_cast<std::uint8_t>(low);
                r[so::low_level] = w.low_level;
            }
            if (high >= w.low_level && high <= 10 && low <= high) {
                w.hi_level = static_cast<std::uint8_t>(high);
                r[so::hi_level] = w.hi_level;
            }
            markUnsaved();
            return 3;
        }
        case 14: {
            // The count is a 16-bit value, low byte first; 0 or more than 11 switches the periods
            // off.
            const int n = d(0) | (d(1) << 8);
            const int def = d(2);
            // A default level above 11 becomes 10, while 0 to 11 are kept as sent.
            w.dim_default = static_cast<std::uint8_t>(def == 0 ? 0 : def <= 11 ? def : 10);
            r[so::dim_default] = w.dim_default;
            if (n == 0 || n > 11) {
                w.dim_period_count = 0;
            } else {
                std::array<std::uint8_t, 55> p{};
                int used = 0;
                // Stops on whichever comes first, the periods sent or the 11 places, since a
                // period that is split takes two.
                for (int i = 0; i < n && used < 11; ++i) {
                    const std::size_t at = 3 + static_cast<std::size_t>(5 * i);
                    const std::uint8_t sh = d(at), sm = d(at + 1), eh = d(at + 2), em = d(at + 3),
                                       lv = d(at + 4);
                    auto put = [&](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t e) {
                        std::uint8_t* q = &p[static_cast<std::size_t>(5 * used)];
                        q[0] = a, q[1] = b, q[2] = c, q[3] = e, q[4] = lv;
                        ++used;
                    };
                    // A period across midnight is split because SelectBrightness compares within
                    // one day: 22:00 to 06:00 becomes 22:00 to 23:59 and 00:00 to 06:00, both with
                    // the same level.
                    if (sh > eh || (sh == eh && sm > em)) {
                        put(sh, sm, 23, 59);
                        // With only one place left, the part after midnight is dropped rather than
                        // written past the table.
                        if (used < 11) put(0, 0, eh, em);
                    } else {
                        put(sh, sm, eh, em);
                    }
                }
                w.dim_periods = p;
                w.dim_period_count = static_cast<std::uint32_t>(used);
                std::memcpy(&r[so::dim_periods], p.data(), 55);
            }
            settings_.setU32(so::dim_period_count, w.dim_period_count);
            w.autodim = 0;
            // Level 1 is only a starting point; SelectBrightness picks the level due now straight
            // afterwards.
            SetDimLevel(1);
            SelectBrightness();
            markUnsaved();
            return 3;
        }
        case 15: {
            const auto v = static_cast<std::uint16_t>(d(0) | (d(1) << 8));
            // The two bytes hold a signed number: FE FF reads as 65534 and becomes -2 in the work
            // field.
            w.temp_adjust = static_cast<std::int16_t>(v);
            settings_.setU32(so::temp_adjust, v);
            markUnsaved();
            return 3;
        }
        // These functions are accepted and have no effect.
        case 17:
        case 18:
        case 44:
            return 3;
        case 20: {
            // The new list replaces the old one, so a request without data takes away every master
            // role.
            w.group_masters.fill(0);
            if (d(0) == 0xFF) w.group_masters[0] = settings_.node();
            for (std::size_t i = 1; i <= 10; ++i) {
                const std::uint8_t g = d(i);
                // The first byte outside 201 to 250 ends the list, including the 0 that d() gives
                // after a short request. Address 217 sets slot 17.
                if (g < 201 || g > 250) break;
                w.group_masters[static_cast<std::size_t>(g - 200)] = settings_.node();
            }
            std::memcpy(&r[so::group_masters], w.group_masters.data(), 51);
            markUnsaved();
            return 3;
        }
        case 21: {
            std::uint8_t o[446];
            BuildStatsRecord(o);
            reply(o, 446);
            return 1;
        }
        case 22:
            receiver_.clearCounters();
            return 3;
        case 23: {
            // The stored flag is the opposite of the byte sent: 0 switches it on, any other value
            // off.
            w.auto_text_mode = d(0) == 0 ? 1 : 0;
            int rep = d(1);
            // Brought into 1 to 99, so a repeat count of 0 means once.
            w.auto_text_repeat = static_cast<std::uint8_t>(rep == 0 ? 1 : rep > 99 ? 99 : rep);
            for (std::size_t i = 0; i < 48; ++i) w.auto_text[i] = d(2 + i);
            r[so::auto_text_mode] = w.auto_text_mode;
            r[so::auto_text_repeat] = w.auto_text_repeat;
            std::memcpy(&r[so::auto_text], w.auto_text.data(), 48);
            markUnsaved();
            return 3;
        }
        case 24: {
            const int n = d(0);
            bool any = false;
            for (int i = 0; i < n; ++i) {
                const std::size_t at = 1 + static_cast<std::size_t>(8 * i);
                // The count sent is not trusted: reading stops at the first group of 8 bytes that
                // is not complete.
                if (at + 8 > dataLength()) break;
                const int x = d(at) | (d(at + 1) << 8), y = d(at + 2) | (d(at + 3) << 8);
                const int colour = d(at + 4) | (d(at + 5) << 8), on = d(at + 6) | (d(at + 7) << 8);
                // A pixel outside the screen is passed over and the rest are still drawn. The
                // values are unsigned, so checking the upper edges is enough.
                if (x >= width_ || y >= height_) continue;
                std::uint8_t px[3] = {0, 0, 0};
                if (on) {
                    if (colour & 0x80) {
                        px[0] = static_cast<std::uint8_t>(colour & 31);
                        px[1] = static_cast<std::uint8_t>((colour >> 5) & 31);
                        px[2] = static_cast<std::uint8_t>((colour >> 10) & 31);
                    } else {
                        const Rgb c = Renderer::VariableColour(colour & 0xFF);
                        // Pixels are stored blue first, then green, then red.
                        px[0] = c.b;
                        px[1] = c.g;
                        px[2] = c.r;
                    }
                }
                // Rows are stored from the bottom up. On a 64 by 16 screen the pixel x 2, y 0 lies
                // in the last stored row, at 15 * 64 * 3 + 6 = 2886.
                const std::size_t at2 =
                    static_cast<std::size_t>((height_ - 1 - y) * width_ * 3 + 3 * x);
                std::memcpy(&screen_[at2], px, 3);
                any = true;
            }
            // Shown once after the whole list, and only when a pixel was really set.
            if (any) showFrame(screen_);
            return 3;
        }
        case 30:
            // Without a loaded picture the request changes nothing but is still answered with 3.
            if (def_loaded_) {
                w.def_enabled = 1;
                r[so::def_enabled] = 1;
                markUnsaved();
            }
            return 3;
        case 31:
            w.def_enabled = 0;
            r[so::def_enabled] = 0;
            markUnsaved();
            return 3;
        case 32:
            return 0;
        case 170:
        case 171:
            // The setup console and the download manager: answer OK, await
            // the host's handshake, then run them.
            if (fnc == 171 || receiver_.storedDst() == settings_.node()) {
                // The answer is built here because the function returns 0 at the end. A request
                // for the console sent to a group gets no answer, although the console still
                // opens.
                receiver_.replyCode = 0xF0;
                receiver_.replyFnc = 0;
                receiver_.PrepareReply(0);
                receiver_.ReceivePacket(1);
            }
            if (fnc == 171) {
                stopPlaying();
                runDownload();
            } else {
                // Whatever the address (a group or every display too).
                stopPlaying();
                ClearScreenBuffers();
                display_on_ = false;
                // The settings are written now, before the console takes over, and not left to the
                // delayed save in step.
                settings_.BuildSettingsRecord();
                settings_.setU32(so::cbaudrate,
                                 static_cast<std::uint32_t>(baudOfCode(w.DIP_SW5 & 7)));
                setSaved(settings_.SaveSettingsNow());
                runSetupConsole();
            }
            return 0;
        default:
            return error(0x01);
    }
}

int Player::cmdText(std::uint8_t fnc) {
    auto& w = settings_.work;
    auto& r = settings_.rec;
    switch (fnc) {
        case 0:
            if (!startedMark_) return 3;
            if (deferLongCommand()) return 3;
            play_enabled_ = false;
            wait_active_ = false;
            blink_active_ = false;
            // Counters are brought up to date before drawing, so the message is drawn with today's
            // values.
            variables_.UpdateCounters(clock_.now(), nowUnix());
            renderTextMessage();
            return 3;
        case 1:
            stopPlaying();
            return runScrollMessage() ? 3 : error(0x02);
        case 4:
            play_enabled_ = false;
            scrollRunning_ = false;
            dropPending();
            wait_active_ = false;
            blink_active_ = false;
            // Clears work_, then copies it to the other two frames, so nothing of the old message
            // is left for a blink to bring back.
            std::fill(work_.begin(), work_.end(), 0);
            showFrame(work_);
            screen_ = work_;
            blink_ = work_;
            return 3;
        case 5:
            // Speeds other than 1 to 3 are ignored, and the old one stays.
            if (d(0) >= 1 && d(0) <= 3) {
                w.scrspeed = d(0);
                r[so::scrspeed] = d(0);
                markUnsaved();
            }
            return 3;
        case 6:
            // The parsed tables are then copied to the record as four blocks of 36 bytes, one
            // after another from tab_table1.
            settings_.ParseTabTable(data(), dataLength());
            for (int i = 0; i < 4; ++i)
                std::memcpy(&r[so::tab_table1 + 36 * i],
                            w.tab_tables[static_cast<std::size_t>(i)].data(), 36);
            markUnsaved();
            return 3;
        case 7:
            // Sent in seconds and kept in milliseconds: 5 becomes 5000.
            w.pause_rate = static_cast<std::uint32_t>(d(0)) * 1000;
            settings_.setU32(so::pause_rate, w.pause_rate);
            markUnsaved();
            return 3;
        case 14:
            // Zero ends the blink now running and leaves the stored rate as it is.
            if (d(0) == 0) {
                blink_active_ = false;
                return 3;
            }
            // 1 gives 250 ms, 2 gives 500, and everything above gives 750.
            w.blinkrate = d(0) == 1 ? 250 : d(0) == 2 ? 500 : 750;
            settings_.setU32(so::blinkrate, w.blinkrate);
            markUnsaved();
            return 3;
        default:
            return error(0x01);
    }
}

int Player::cmdPlay(std::uint8_t fnc) {
    switch (fnc) {
        case 0:
            return replacePlayOrder(false);
        case 1:
            return emptyPlayOrder();
        case 2:
            return replacePlayOrder(true);
        case 3:
            return readPlayOrder(true);
        case 4:
            return readPlayOrder(false);
        case 5:
        case 6:
            // With no play order loaded both functions are accepted and do nothing.
            if (!play_order_loaded_) return 3;
            scrollRunning_ = movieRunning_ = wait_active_ = blink_active_ = false;
            dropPending();
            // Function 5 starts over with a blank screen at the first entry; function 6 skips this
            // block and goes on from the present position and picture.
            if (fnc == 5) {
                std::fill(work_.begin(), work_.end(), 0);
                screen_ = blink_ = work_;
                playOrder_.setFirstEntry(playOrder_.findSection());
                readPos_ = static_cast<long>(playOrder_.firstEntry());
                playLoopCtr_ = 255;
                restartPending_ = true;
                entryActive_ = false;
            }
            playStarted_ = true;
            play_enabled_ = true;
            return 3;
        case 7:
        case 11:
            // A full stop: the screen goes blank and the next start begins at the first entry.
            stopPlaying();
            ClearScreenBuffers();
            readPos_ = static_cast<long>(playOrder_.firstEntry());
            playStarted_ = true;
            restartPending_ = false;
            BlankScreen(0);
            return 3;
        case 8:
        case 12:
            // A pause rather than a stop: the screen, the read position and entryActive_ stay, so
            // function 6 can go on from here.
            play_enabled_ = false;
            movieRunning_ = false;
            wait_active_ = false;
            return 3;
        case 10: {
            const std::uint8_t o[4] = {static_cast<std::uint8_t>(play_order_loaded_),
                                       static_cast<std::uint8_t>(play_enabled_ || scrollRunning_),
                                       static_cast<std::uint8_t>(def_loaded_),
                                       settings_.work.def_enabled};
            reply(o, 4);
            return 1;
        }
        case 17: {
            std::uint8_t o[2];
            putU16(o, settings_.work.play_counter);
            reply(o, 2);
            return 1;
        }
        case 18:
            settings_.work.play_counter = 0;
            markUnsaved();
            return 3;
        case 64:
            // Both flags change together; while they are off, functions 5 and 6 above have no
            // effect.
            play_order_loaded_ = auto_play_ = true;
            return 3;
        case 65:
            play_order_loaded_ = auto_play_ = false;
            return 3;
        default:
            return error(0x01);
    }
}

// ---------------------------------------------------------------- statistics

void Player::BuildStatsRecord(std::uint8_t* o) {
    // The caller must provide 446 bytes. Everything is zeroed first, so gaps and the ends of short
    // texts read as 0.
    std::memset(o, 0, 446);
    const auto& w = settings_.work;
    const std::string app = std::string("ZQX (") + kVersion + ")";
    std::memcpy(o, app.data(), std::min<std::size_t>(app.size(), 15));
    const LocalTime t = clock_.now();
    // Six bytes, month before day and without the weekday, unlike the answer to the clock request.
    const std::uint8_t now6[6] = {
        static_cast<std::uint8_t>(t.hour),   static_cast<std::uint8_t>(t.minute),
        static_cast<std::uint8_t>(t.second), static_cast<std::uint8_t>(t.month),
        static_cast<std::uint8_t>(t.day),    static_cast<std::uint8_t>(t.year % 100)};
    putU16(o + 16, 0);
    putU16(o + 18, w.resets_noinit);
    std::memcpy(o + 20, now6, 6);
    o[26] = 80;
    o[27] = w.mod_type;
    o[28] = width_ > 3;
    o[29] = height_ > 3;
    o[30] = display_on_;
    o[31] = static_cast<std::uint8_t>(w.dst_enabled);
    o[33] = w.def_enabled;
    o[34] = def_loaded_;
    o[35] = settings_.node();
    std::memcpy(o + 36, w.group_addresses.data(), 10);
    o[46] = w.group_masters[0] ? 0xFF : 0;
    int k = 0;
    for (int i = 1; i <= 50 && k < 10; ++i)
        if (w.group_masters[static_cast<std::size_t>(i)])
            o[47 + k++] = static_cast<std::uint8_t>(200 + i);
    putU16(o + 57, static_cast<std::uint32_t>(width_));
    putU16(o + 59, static_cast<std::uint32_t>(height_));
    putU16(o + 61, static_cast<std::uint32_t>(width_));
    putU16(o + 63, static_cast<std::uint32_t>(height_));
    putU16(o + 67, freeFrames());
    putU16(o + 69, kPlayCapacity);
    // The field has 16 bits, so larger frames are reported as 65535: 256 by 128 pixels would need
    // 98304.
    putU16(o + 71, static_cast<std::uint32_t>(std::min(width_ * height_ * 3, 0xFFFF)));
    o[73] = w.DIP_SW1;
    o[74] = w.DIP_SW2;
    o[75] = settings_.node();
    o[76] = w.DIP_SW4;
    o[77] = w.DIP_SW5;
    o[100] = receiver_.modemAnswers;
    const char* init = "ATE0S0=1S7=20S9=50S10=50M0Q0V0X4B0&B1&N0&K0\r";
    // Copied without its closing zero; the cleared bytes behind it end the text.
    std::memcpy(o + 101, init, std::strlen(init));
    o[201] = w.autodim;
    o[202] = w.dimlevel;
    o[203] = w.low_level;
    o[204] = w.hi_level;
    // A temperature below zero keeps its two's complement form: -5 is sent as FFFB hex.
    putU16(o + 205, static_cast<std::uint16_t>(tempF_));
    putU16(o + 207, static_cast<std::uint16_t>(tempC_));
    putU16(o + 209, static_cast<std::uint16_t>(w.temp_adjust));
    o[211] = w.dim_default;
    o[212] = static_cast<std::uint8_t>(w.dim_period_count);
    // All 11 places are sent, used or not; the count just before tells how many are valid.
    std::memcpy(o + 213, w.dim_periods.data(), 55);
    o[268] = static_cast<std::uint8_t>(renderer_.cellWidth());
    o[269] = static_cast<std::uint8_t>(renderer_.fontHeight());
    o[270] = renderer_.font2432Loaded();
    o[271] = static_cast<std::uint8_t>(renderer_.customFontCount());
    o[272] = running_;
    o[273] = auto_play_;
    o[274] = play_enabled_;
    o[275] = scrollRunning_;
    o[276] = w.scrspeed;
    o[277] = inDelay_;
    // The delay is reported only while one is running, since currentDelay_ may still hold an old
    // value afterwards.
    putU32(o + 278, inDelay_ ? static_cast<std::uint32_t>(currentDelay_) : 0);
    o[282] = blink_active_;
    // Turns the rate back into the number the host sent: 250, 500 and 750 ms give 1, 2 and 3.
    o[283] = static_cast<std::uint8_t>(w.blinkrate / 250);
    putU16(o + 284, 1);
    putU16(o + 286, playOrder_.entryCount);
    putU16(o + 288, playedInPass_);
    std::memcpy(o + 290, current_.bytes.data(), 21);
    const LocalTime l = LocalTime::fromRecord(w.last_load_time.data());
    const std::uint8_t ll[6] = {
        static_cast<std::uint8_t>(l.hour),   static_cast<std::uint8_t>(l.minute),
        static_cast<std::uint8_t>(l.second), static_cast<std::uint8_t>(l.month),
        static_cast<std::uint8_t>(l.day),    static_cast<std::uint8_t>(l.year % 100)};
    std::memcpy(o + 311, ll, 6);
    // Each counter takes two bytes from offset 317, and offset 349 is already in use, so there is
    // room for 16 counters. The msgtr_retried counter is reported as 0.
    for (int i = 0; i < kLinkCounters; ++i)
        putU16(o + 317 + 2 * i,
               i == msgtr_retried ? 0 : receiver_.counters[static_cast<std::size_t>(i)]);
    o[349] = play_enabled_;
    o[350] = playLoopCtr_;
    o[351] = w.auto_text_mode;
    o[352] = w.auto_text_repeat;
    o[353] = def_loaded_;
    o[354] = w.def_enabled;
    // Exactly 15 characters are copied; the zero at offset 370 ends the text.
    std::memcpy(o + 355, "ZQX LOADER v1.0", 15);
    const LocalTime v = LocalTime::fromRecord(w.last_variables_time.data());
    const std::uint8_t lv[6] = {
        static_cast<std::uint8_t>(v.hour),   static_cast<std::uint8_t>(v.minute),
        static_cast<std::uint8_t>(v.second), static_cast<std::uint8_t>(v.month),
        static_cast<std::uint8_t>(v.day),    static_cast<std::uint8_t>(v.year % 100)};
    std::memcpy(o + 371, lv, 6);
    putU16(o + 409, w.play_counter);
    std::memcpy(o + 414, app.data(), std::min<std::size_t>(app.size(), 15));
}

// ---------------------------------------------------------------- brightness

void Player::SetDimLevel(int level) {
    auto& w = settings_.work;
    // With autodim on, a level is kept within the two limits: for limits 3 and 7, a request for 9
    // gives 7. Levels 0 and 11 pass unchanged, as they mean off and automatic.
    if (w.autodim && level != 0 && level != 11) {
        if (level < w.low_level)
            level = w.low_level;
        else if (level > w.hi_level)
            level = w.hi_level;
    }
    if (level == 0) {
        // Off clears the frames too, so raising the level later does not bring the old picture
        // back by itself.
        ClearScreenBuffers();
        display_on_ = false;
    } else if (level <= 10) {
        display_on_ = true;
    } else if (level == 11) {
        // Setting level 11 again while autodim is on changes nothing, so it causes no needless
        // save.
        if (!w.autodim) {
            w.autodim = 1;
            settings_.rec[so::autodim] = 1;
            markUnsaved();
        }
        display_on_ = true;
    }
    // Level 11 is not stored as a level: dimlevel keeps the last real one, and autodim records the
    // automatic mode.
    if (level < 11 && level != w.dimlevel) {
        w.dimlevel = static_cast<std::uint8_t>(level);
        settings_.rec[so::dimlevel] = w.dimlevel;
        markUnsaved();
    }
}

void Player::SelectBrightness() {
    auto& w = settings_.work;
    // Without dimming periods the level in use stays the candidate, so this method only acts for
    // autodim.
    int candidate = w.dimlevel;
    if (w.dim_period_count > 0 && running_) {
        const LocalTime t = clock_.now();
        candidate = w.dim_default;
        // Minutes since midnight: 18:30 is 1110.
        const int now = t.hour * 60 + t.minute;
        // The count comes from the stored settings, so it is held to the 11 places the table has.
        // The first period that fits wins, and later ones are not looked at.
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(w.dim_period_count, 11); ++i) {
            const std::uint8_t* p = &w.dim_periods[i * 5];
            // A period that stops at 23:59 (the first half of one that
            // crosses midnight) covers that last minute too.
            const int s = p[0] * 60 + p[1],
                      e = p[2] == 23 && p[3] == 59 ? 24 * 60 : p[2] * 60 + p[3];
            // The start minute belongs to the period and the end minute does not: 8:00 to 18:00
            // covers minutes 480 to 1079. A period with equal start and end never fits.
            if (e > s && now >= s && now < e) {
                candidate = p[4];
                break;
            }
        }
    }
    // A fixed level due from a period or the default takes over from autodim. This must come
    // before the next line, which would otherwise turn that level into 1.
    if (candidate != w.dimlevel && candidate != 11 && candidate != 20) w.autodim = 0;
    // In automatic mode the candidate is 1, and SetDimLevel raises it to the lower limit when
    // autodim is on. With a limit of 3 the level settles at 3, and further calls store nothing.
    if (lightMeterEnabled_ && (candidate == 11 || candidate == 20 || w.autodim)) candidate = 1;
    if (candidate != w.dimlevel) SetDimLevel(candidate);
}

}  // namespace lumi::player
