// The player's side of the renderer: waits that serve the link, live fields
// and the start-up screens.

#include <algorithm>
#include <chrono>

#include "player/Player.h"

namespace lumi::player {

namespace {

// C++ division truncates towards zero, so when the signs differ and a remainder is left the
// quotient is lowered by one. For example -160 / 9 gives -17 with remainder -7, and the result
// here is -18.
int floorDiv(int a, int b) {
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

// The adjust value is itself taken as whole degrees Fahrenheit. 72 gives 5 * 72 - 160 = 200, and
// 200 / 9 floors to 22 Celsius; 0 gives -18.
void Player::TemperatureOf(std::int16_t adjust, std::int16_t& f, std::int16_t& c) {
    const int F = adjust;
    const int C = floorDiv(5 * F - 160, 9);
    // Adding half a degree before flooring leaves a whole number unchanged, also below zero: -3
    // becomes -25 / 10, which floors to -3.
    f = static_cast<std::int16_t>(floorDiv(10 * F + 5, 10));
    c = static_cast<std::int16_t>(floorDiv(10 * C + 5, 10));
}

// Builds the callbacks through which the renderer reaches the player. Each one captures this, so
// the host must not be used after the player is gone.
RenderHost Player::makeRenderHost() {
    RenderHost h;
    h.present = [this](const Frame& f) { showFrame(f); };
    h.nowMs = [this] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   buffer_.now().time_since_epoch())
            .count();
    };
    // May return before ms have passed, so a caller that needs the full time has to look at the
    // clock again.
    h.sleepMs = [this](int ms) {
        if (shouldEnd && shouldEnd()) renderer_.ending = true;
        // Once the run is ending or a deferred command has cut what is running, waits take no
        // time, so the interrupted work reaches its next check at once.
        if (renderer_.ending || cutRunning_) return;
        // At the deepest nesting the link is left for the outer level: a
        // plain sleep then, so that waiting bytes do not turn this into a spin.
        if (serviceDepth_ >= 2) {
            buffer_.sleepFor(std::chrono::milliseconds(ms));
            return;
        }
        // Bytes already waiting end the sleep immediately, which lets the caller serve the link
        // first.
        if (receiver_.hasPending()) return;
        buffer_.waitUntil(buffer_.now() + std::chrono::milliseconds(ms));
    };
    h.idleStep = [this] {
        if (pump) pump();
        // Asked after pump, so an end that pump brings about is seen within the same step.
        if (shouldEnd && shouldEnd()) renderer_.ending = true;
        IdleStep();
        saveSettingsIfNeeded();
    };
    h.serviceLink = [this] { ServiceLink(); };
    // cutRunning_ counts as disabled, so a deferred command also stops the playing that it
    // interrupted.
    h.playEnabled = [this] { return play_enabled_ && !renderer_.ending && !cutRunning_; };
    h.restartPending = [this] { return restartPending_; };
    h.setDimLevel = [this](int level) { SetDimLevel(level); };
    h.dimLevel = [this] { return static_cast<int>(settings_.work.dimlevel); };
    h.variable = [this](char kind, int n, VarField& out) { return variableField(kind, n, out); };
    h.liveField = [this](char kind, char fmt) { return liveField(kind, fmt); };
    h.blankScreen = [this] { BlankScreen(0); };
    h.countdownSecond = [this] { return static_cast<int>(ComputeCountdown(clock_.now()).f[0]); };
    h.tabTable = [this](const std::uint8_t* text, std::size_t len) {
        return settings_.ParseTabTable(text, len);
    };
    h.refreshFields = [this] {
        UpdateTemperature();
        variables_.UpdateCounters(clock_.now(), nowUnix());
    };
    // The scroll option codes belong to the settings record.
    h.scrollOptionsChanged = [this] {
        // The options are kept twice, as fields in work and as bytes in rec, and both must change
        // together. Without this write-back the next syncRenderer would overwrite the renderer's
        // new values with the old settings.
        auto& w = settings_.work;
        auto& r = settings_.rec;
        w.auto_text_mode = renderer_.autoTextMode ? 1 : 0;
        // Clamped before it is narrowed to one byte: 0 is stored as 1 and 150 as 99.
        w.auto_text_repeat = static_cast<std::uint8_t>(std::clamp(renderer_.autoTextRepeat, 1, 99));
        std::copy(renderer_.autoText.begin(), renderer_.autoText.end(), w.auto_text.begin());
        r[so::auto_text_mode] = w.auto_text_mode;
        r[so::auto_text_repeat] = w.auto_text_repeat;
        std::copy(w.auto_text.begin(), w.auto_text.end(), r.begin() + so::auto_text);
        markUnsaved();
    };
    return h;
}

// Kinds T and N number their fields from 1; any other kind is looked up as a cell. False means
// that there is no such field.
bool Player::variableField(char kind, int n, VarField& out) {
    auto attrs = [&](const std::uint8_t* colourBlinkInverse) {
        out.colour = colourBlinkInverse[0];
        // Only a value of exactly 1 sets a flag: the bytes 2, 1, 0 give colour 2 and attribute
        // 0x40.
        out.attribute =
            (colourBlinkInverse[1] == 1 ? 0x40 : 0) | (colourBlinkInverse[2] == 1 ? 0x20 : 0);
    };
    if (kind == 'T') {
        if (n < 1 || n > Variables::kTexts) return false;
        attrs(variables_.text(n));
        out.text = variables_.textField(n);
        return true;
    }
    if (kind == 'N') {
        if (n < 1 || n > Variables::kCounters) return false;
        // The three attribute bytes are the last of the 24-byte counter record, at offsets 21 to
        // 23.
        attrs(variables_.counter(n) + 21);
        out.text = variables_.counterField(n);
        return true;
    }
    Variables::Meter meter;
    meter.enabled = lightMeterEnabled_;
    const auto text =
        variables_.cellField(n, meter, settings_.work.dimlevel, settings_.work.autodim != 0);
    if (!text) return false;
    // Numbers from kCells up can still yield a text but have no record to take attributes from, so
    // colour and attribute stay as the caller set them.
    if (n < Variables::kCells) attrs(variables_.cell(n));
    out.text = *text;
    return true;
}

// The temperatures are worked out again on each call, so a changed temp_adjust shows in the next
// field drawn.
std::string Player::liveField(char kind, char fmt) {
    const LocalTime t = clock_.now();
    TemperatureOf(settings_.work.temp_adjust, tempF_, tempC_);
    return FormatLiveField(t, kind, fmt, tempC_, tempF_);
}

// Copies the settings into the renderer. It runs before each text message and scroll, so that
// values changed since the last one take effect.
void Player::syncRenderer() {
    const auto& w = settings_.work;
    renderer_.autoTextRepeat = w.auto_text_repeat;
    renderer_.autoTextMode = w.auto_text_mode;
    renderer_.scrSpeed = w.scrspeed;
    renderer_.scrSpeedAdj = w.scr_speed_adj;
    renderer_.pauseRate = w.pause_rate;
    renderer_.blinkRate = w.blinkrate;
    std::copy(w.auto_text.begin(), w.auto_text.end(), renderer_.autoText.begin());
    renderer_.setRotate180(w.rotate_180 != 0);
}

void Player::renderTextMessage() {
    syncRenderer();
    const std::size_t n = dataLength();
    std::string text;
    // The text starts at byte 3 and ends at the first zero or at the end of the data, whichever
    // comes first.
    for (std::size_t i = 3; i < n && data()[i] != 0; ++i) text += static_cast<char>(data()[i]);
    renderer_.directRender = true;
    renderer_.currentEntryCode = 0;
    // Both phases start from the current screen, so a new message is drawn over what earlier ones
    // left there.
    work_ = screen_;
    blink_ = screen_;
    renderer_.shownFrame = &screen_;
    int done = 1;
    const std::string original = text;
    // The first two data bytes are passed as signed values, so 0xFF arrives as -1. A result of 1
    // asks for a second pass that draws the other blink phase into blink_.
    const int rc = renderer_.RenderCodedText(static_cast<std::int8_t>(d(0)),
                                             static_cast<std::int8_t>(d(1)), text, work_, 0, done);
    if (rc == 1) {
        // The first pass was given text itself and may have changed it, so the second starts from
        // the saved copy.
        text = original;
        renderer_.RenderCodedText(static_cast<std::int8_t>(d(0)), static_cast<std::int8_t>(d(1)),
                                  text, blink_, 1, done);
    }
    showFrame(work_);
    // The drawn frame becomes the base for the next message.
    screen_ = work_;
    renderer_.shownFrame = &work_;
    renderer_.blinkCountdown = static_cast<int>(settings_.work.blinkrate);
    renderer_.blinkRate = settings_.work.blinkrate;
    renderer_.blinkActive = rc == 1 && !renderer_.scrollRunning;
    renderer_.directRender = false;
}

// Accepts either the ESC form or the host's single-byte record and brings both to one string.
// False means that the request was refused.
bool Player::runScrollMessage() {
    const std::size_t n = dataLength();
    std::string text(reinterpret_cast<const char*>(data()), n);
    renderer_.SelectFont(0);
    if (d(0) == 0x1B && d(3) == 0) {
        renderer_.ClearScrollText();
        return true;
    }
    if (d(0) != 0x1B) {
        // The host's record: row, column, length and mode as single bytes,
        // then the text; it becomes the ESC form with two digits each. A
        // value the two digits cannot hold is clamped to the display: the
        // last row, the last column, the whole width.
        if (n < 4) return false;
        // On a display 128 wide and 32 high the limits are row 3, column 15 and length 16.
        const int limit[3] = {std::max(height_ / 8 - 1, 0), std::max(width_ / 8 - 1, 0),
                              std::min(width_ / 8, 99)};
        std::string head = "\x1B";
        for (std::size_t i = 0; i < 3; ++i) {
            // Only values above 99 are replaced here. With a height of 32, row 200 becomes 3 and
            // is written as "03", while row 7 is written as "07".
            const int v = d(i) > 99 ? limit[i] : d(i);
            head += static_cast<char>('0' + v / 10);
            head += static_cast<char>('0' + v % 10);
        }
        text = head + text.substr(4);
    }
    // Cut at the first zero before the closing ESC is added, so that the ESC directly follows the
    // text. Without a zero the whole string is kept.
    text = text.substr(0, text.find('\0'));
    text += '\x1B';
    if (serviceDepth_ >= 2) {
        // Come during a running command, where the link is not served: the
        // running scroll ends at its next step and this one runs from the
        // play loop. A window off the display is refused now.
        syncRenderer();
        if (renderer_.SetUpScroll(reinterpret_cast<const std::uint8_t*>(text.data()),
                                  text.size()) == 0)
            return false;
        // Only the latest deferred order is kept: a scroll replaces a waiting request, and
        // deferLongCommand does the reverse.
        pendingRequest_.clear();
        pendingScroll_ = text;
        return true;
    }
    return playScroll(text);
}

// True means that the request was stored for runPending and must not be carried out now. A request
// being replayed is never put off again, or it would not get to run.
bool Player::deferLongCommand() {
    if (serviceDepth_ < 2 || replayed_) return false;
    const std::size_t n = receiver_.requestLength();
    // Copied, because the receiver puts the running command's request back into its buffer once
    // the nested exchange ends.
    pendingRequest_.assign(receiver_.request(), receiver_.request() + n);
    pendingScroll_.clear();
    // Whatever runs ends at its next step.
    cutRunning_ = true;
    // The running loops watch these flags; playScroll, for one, leaves after its current wait.
    scrollRunning_ = false;
    movieRunning_ = false;
    wait_active_ = false;
    blink_active_ = false;
    return true;
}

// Runs the request kept by deferLongCommand. True means that one was taken, whichever command it
// held.
bool Player::runPending() {
    if (pendingRequest_.empty()) return false;
    std::vector<std::uint8_t> r;
    // Emptied before the command runs, so that another request deferred meanwhile can be stored
    // without being lost.
    r.swap(pendingRequest_);
    // Must be cleared before the replay, because while it is set waits return at once and playing
    // counts as disabled.
    cutRunning_ = false;
    replayed_ = &r;
    // Clears replayed_ on every way out. It is declared after r and so destroyed first, which
    // means the pointer never outlives the vector.
    struct Done {
        const std::vector<std::uint8_t>*& p;
        ~Done() { p = nullptr; }
    } done{replayed_};
    // Byte 2 is the command and byte 6 the function, so at least seven bytes are needed before
    // they are read.
    if (r.size() >= 7 && r[2] == 1 && r[6] == 0)
        (void)cmdText(0);
    else if (r.size() >= 7 && r[2] == 2 && r[6] == 2)
        (void)showFile();
    return true;
}

// Blocks until the scroll ends, serving the link in its waits. False means that SetUpScroll
// refused the window or text.
bool Player::playScroll(const std::string& text) {
    syncRenderer();
    if (renderer_.SetUpScroll(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) == 0)
        return false;
    scrollRunning_ = true;
    while (renderer_.ScrollStep() == 1 && !renderer_.ending) {
        renderer_.WaitMs(static_cast<std::uint32_t>(renderer_.scrollDelay()));
        // A command served inside the wait (clear, stop, restart, a new play
        // order or scroll) cleared the flag: the scroll ends at this step.
        if (!scrollRunning_) break;
    }
    scrollRunning_ = false;
    // Puts the screen from before the scroll back, unless playing or the display was switched off
    // meanwhile.
    if (play_enabled_ && display_on_) {
        work_ = screen_;
        showFrame(work_);
    }
    return true;
}

Renderer::StatusInfo Player::statusInfo() const {
    const auto& w = settings_.work;
    Renderer::StatusInfo s;
    s.appName = std::string("ZQX (") + kVersion + ")";
    s.node = w.DIP_SW3;
    s.primary = w.Primary;
    s.dipSw5 = w.DIP_SW5;
    s.serialPort = w.serial_port;
    s.comPort = w.COMPort;
    s.network = w.NetworkConnection;
    s.networkPort = w.NetworkPort;
    s.logging = w.Logging;
    s.videoChip = w.VideoChip;
    s.testPattern = w.test_pattern;
    // What is in effect: the command line may have opened TCP and no serial line.
    s.network = tcpWanted_ ? 1 : 0;
    // Port 0 means that no TCP port is in use, and the configured number stays.
    if (tcp_.port() != 0) s.networkPort = tcp_.port();
    if (!options_.serialDevice.empty())
        s.serialDevice = serial_.isOpen() ? serialDevice_ : std::string("NONE");
    // Changes only the copy in s; CheckModem still tests the bit in the settings.
    if (!serial_.isOpen()) s.dipSw5 &= ~0x10;  // no line, no modem on it
    return s;
}

void Player::runStartScreens() {
    renderer_.ShowSplash();
    const Renderer::StatusInfo s = statusInfo();
    renderer_.playStarted = true;
    renderer_.ShowStatusScreens(s);
    renderer_.ClearAll();
    CheckModem();
}

// Leaves modemAnswers and the display alone when the settings rule a modem out. Otherwise the
// outcome is shown for 1.5 seconds.
void Player::CheckModem() {
    const auto& w = settings_.work;
    if (settings_.rec[so::serial_port] == 3 || !(w.DIP_SW5 & 0x10)) return;
    // Without a serial line there is no modem to ask.
    bool answered = false;
    // Only node 1 talks to the modem; other nodes go straight to the N/A text.
    if (serial_.isOpen() && settings_.node() == 1) {
        serial_.setRts(true);
        renderer_.WaitMs(200);
        Modem modem(modemIo());
        // Up to three attempts, where 255 means failure; an answer or the end of the run stops
        // them early.
        for (int i = 0; i < 3 && !answered && !renderer_.ending; ++i)
            answered = modem.InitModem() != 255;
    }
    // With 0 the receiver gives up on a packet whose first byte is not DLE; otherwise it reads
    // digits there as a modem result code.
    receiver_.modemAnswers = answered ? 1 : 0;
    renderer_.FillFrame(screen_, 0, 0, 0);
    renderer_.DrawStatusText(answered                ? "MODEM OK   "
                             : settings_.node() == 1 ? "NO MODEM   "
                                                     : "MODEM N/A");
    showFrame(screen_);
    renderer_.WaitMs(1500);
    renderer_.ClearAll();
}

}  // namespace lumi::player
