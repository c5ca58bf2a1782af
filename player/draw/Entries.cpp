// Playing one play-order entry; the start-up and status screens.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "player/draw/PlaySequence.h"
#include "player/draw/Renderer.h"

namespace lumi::player {

namespace {

// The cast to unsigned char matters: toupper on a negative char, as bytes above 127 can be, is
// undefined.
std::string upperText(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Puts a play-order name under folder_, whatever root it was written with. With folder_ "/data/",
// the name "C:\BMP\A.BMP" becomes "C:/BMP/A.BMP", loses its first three characters and ends as
// "/data/BMP/A.BMP".
std::string Renderer::resolveEntryPath(const std::string& name) const {
    std::string n = name;
    std::replace(n.begin(), n.end(), '\\', '/');
    const std::string fu = upperText(folder_);
    // Compared without case, but the result takes folder_'s own spelling. A path that is already
    // resolved comes back unchanged, so resolving twice does no harm.
    if (upperText(n).rfind(fu, 0) == 0) return folder_ + n.substr(folder_.size());
    if (n.size() >= 3 && n[1] == ':') return folder_ + n.substr(3);
    while (!n.empty() && n.front() == '/') n.erase(n.begin());
    return folder_ + n;
}

// Turns an entry into one that is composed under a following overlay text: code 102, no wait, no
// exit. The entry's own effect is kept in overlayEntryCode, and PlayEntry runs it when the overlay
// text (code 19) comes. A picture with code 13 therefore comes on with effect 13 together with its
// text.
void Renderer::JoinToOverlayText(const std::string& name, int& entryCode, std::int32_t& delay,
                                 int& exitCode) {
    const int kind = PlayKindOfName(name);
    const bool text = kind == 2 || kind == 4 || kind == 6;
    // An overlay text that is itself joined has no effect of its own to hand on, so the code kept
    // from the entry before it stays in force.
    if (entryCode == 19 && text)
        joinedOverlay_ = true;
    else
        overlayEntryCode = entryCode;
    entryCode = 102;
    delay = 0;
    exitCode = 0;
}

// Tells beforehand that PlayEntry would find no text to read: the file is missing, empty,
// unreadable or 32768 bytes or longer. The limits must match the size test in PlayEntry, where
// 32767 bytes is still accepted. Other kinds are not judged here.
bool Renderer::PassesOver(const std::string& name) const {
    const std::string path = resolveEntryPath(name);
    const int kind = PlayKindOfName(path);
    if (kind != 2 && kind != 4 && kind != 6 && kind != 8) return false;
    const std::string real = findFile(path);
    std::error_code ec;
    const auto size = real.empty() ? 0 : std::filesystem::file_size(real, ec);
    return ec || size == 0 || size >= 32768;
}

// Plays one entry from entry effect through wait to exit effect, and leaves the resolved path in
// name for the caller. Zero means played or nothing to do. A text gives -1 if it cannot be opened,
// -2 if nothing was read and -970 if it turned out to be a font; a sound gives 1 on failure, and
// pictures and movies pass on their loader's or player's code.
int Renderer::PlayEntry(std::string& name, std::uint32_t delay, int entryCode, int exitCode) {
    // Clears composeOverShown on each way out of the function, early returns included.
    struct Over {
        Renderer& r;
        ~Over() { r.composeOverShown = false; }
    } over{*this};
    // Taking the flag also resets it, so a join holds for one entry only.
    composeOverShown = std::exchange(joinedOverlay_, false);
    name = resolveEntryPath(name);
    currentEntryCode = entryCode;
    const int kind = PlayKindOfName(name);
    auto bookkeeping = [&] {
        if (!playStarted && host_.playEnabled() && !host_.restartPending()) playStarted = true;
    };
    switch (kind) {
        case 0:
        case 5:
        case 7: {
            bookkeeping();
            if (!host_.playEnabled()) return 0;
            // The work frame is blanked before loading, so after a failed load it no longer holds
            // the previous picture.
            FillFrame(work, 0, 0, 0);
            const int rc = kind == 0 ? LoadBitmapFile(name, work) : LoadFrameFile(name);
            if (rc != 0) return rc;
            RunEntryEffect(entryCode);
            // Play stopped during the effect: the entry's wait is not begun.
            if (host_.playEnabled()) WaitMs(delay);
            // Runs even when play was stopped during the effect or the wait.
            RunExitEffect(exitCode);
            return 0;
        }
        case 1: {
            movieRunning = true;
            const int rc = PlayMovie(name, delay);
            movieRunning = false;
            return rc;
        }
        case 2:
        case 4:
        case 6:
        case 8: {
            if (entryCode == 19) framePeriod = 0;
            bookkeeping();
            if (!host_.playEnabled()) return 0;
            const std::string real = findFile(name);
            std::FILE* fp = real.empty() ? nullptr : std::fopen(real.c_str(), "rb");
            if (!fp) return -1;
            std::fseek(fp, 0, SEEK_END);
            const long size = std::ftell(fp);
            std::fseek(fp, 0, SEEK_SET);
            std::string text;
            // The size test decides whether the file is read at all, while the read itself stops
            // at 1023 bytes: a 5000-byte file shows its first 1023.
            if (size > 0 && size < 32768) {
                text.resize(1023);
                text.resize(std::fread(text.data(), 1, 1023, fp));
            }
            std::fclose(fp);
            if (text.empty()) return -2;
            const std::size_t z = text.find('\0');
            if (z != std::string::npos) text.resize(z);
            if (host_.refreshFields) host_.refreshFields();
            liveField = false;
            refreshPass = false;
            shownFrame = &work;
            int effectDone = 0;
            afterOwnEffect.clear();
            // Each rendering gets a fresh copy, so text stays as read for the blink frame and the
            // later refreshes.
            std::string copy = text;
            // A result of 2 marks a font file, and any other nonzero result a text that blinks.
            // effectDone starts at 0 here; the later renderings pass 1 instead.
            const int rc = RenderCodedText(0, 0, copy, work, 0, effectDone);
            if (rc == 2) {
                const std::string base = CopyBaseName(real);
                // The font is registered under its upper-case base name, at most 12 characters,
                // and the entry ends before any entry effect, wait or exit effect is run from
                // here.
                registerCustomFont(upperText(base));
                return -970;
            }
            const bool blinks = rc != 0;
            // Blinking needs two complete frames: work holds phase 0 and blink holds phase 1, and
            // shownFrame points to the one on view.
            if (blinks) {
                copy = text;
                int done2 = 1;
                RenderCodedText(0, 0, copy, blink, 1, done2);
            }
            if (!effectDone) {
                RunEntryEffect(entryCode == 19 ? overlayEntryCode : entryCode);
            } else if (host_.playEnabled() && FinishedFrameToShow()) {
                // Drawn after the file's last effect of its own: shown without
                // a second effect.
                screen = work;
                show(screen);
            }
            blinkRate = 35;  // the entry's blink: 35 wait passes a phase
            blinkCountdown = 35;
            // A text composed under an overlay text (102) stays unseen: no
            // phase of its blink is shown.
            if (!scrollRunning && blinks && entryCode != 102) blinkActive = true;
            // liveField was cleared before rendering, so it is true only if this text set it. The
            // wait is then split and the text is drawn again between the parts.
            if (liveField) {
                refreshPass = true;
                const auto parts = LiveFieldHoldParts(delay);
                // The last part is waited out after the loop with no redraw following it. A delay
                // of 95000 gives parts of 30, 30, 30 and 5 seconds, hence three redraws.
                for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
                    WaitMs(static_cast<std::uint32_t>(parts[k]));
                    if (!host_.playEnabled()) break;
                    if (host_.idleStep) host_.idleStep();
                    // Blinking is off while both frames are drawn again, and starts afresh with a
                    // full phase below.
                    blinkActive = false;
                    shownFrame = &work;
                    copy = text;
                    int d = 1;
                    RenderCodedText(0, 0, copy, work, 0, d);
                    if (blinks) {
                        copy = text;
                        RenderCodedText(0, 0, copy, blink, 1, d);
                    }
                    // On the screen frame too: the exit takes off the text
                    // as it now stands, not as it came on.
                    screen = work;
                    show(screen);
                    blinkCountdown = static_cast<int>(blinkRate);
                    if (!scrollRunning && blinks) blinkActive = true;
                }
                if (host_.playEnabled()) WaitMs(static_cast<std::uint32_t>(parts.back()));
            } else if (host_.playEnabled()) {
                WaitMs(delay);
            }
            if (blinkActive) {
                shownFrame = shownFrame == &work ? &blink : &work;
                show(*shownFrame);
            }
            blinkActive = false;
            shownFrame = &work;
            RunExitEffect(exitCode);
            return 0;
        }
        // A missing playSound hook counts as failure, just as a refused sound does.
        case 9:
            return host_.playSound && host_.playSound(findFile(name)) ? 0 : 1;
        default:
            // BMP/BLANK has no extension and so no kind of its own; it is the name that clears the
            // display. Other names that reach this point do nothing and still return 0.
            if (upperText(name) == upperText(folder_ + "BMP/BLANK")) ClearAll();
            return 0;
    }
}

// ---------------------------------------------------------------- screens

std::vector<std::string> Renderer::StatusTexts(const StatusInfo& s, int w, int h) {
    // Indexed by the low three bits of dipSw5, while bit 0x10 separately selects MODEM. With 0x13
    // the index is 3, which gives BAUD=9600 and MODEM.
    static const unsigned long bauds[8] = {115200, 230400, 4800, 9600, 14400, 19200, 38400, 57600};
    std::vector<std::string> out;
    char buf[32];
    out.push_back(s.appName.substr(0, 31));
    // Height comes first: a display 128 wide and 32 high reads "32x128".
    std::snprintf(buf, sizeof buf, "%dx%d", h, w);
    out.emplace_back(buf);
    std::snprintf(buf, sizeof buf, "ID=%d", s.node);
    out.emplace_back(buf);
    out.emplace_back(s.primary ? "PRIMARY" : "SECONDARY");
    // Serial port 3 gets no such line, so the list has ten texts instead of eleven.
    if (s.serialPort != 3) out.emplace_back((s.dipSw5 & 0x10) ? "MODEM" : "CABLE");
    if (s.serialDevice.empty())
        std::snprintf(buf, sizeof buf, "COM=%d", s.comPort);
    else
        std::snprintf(buf, sizeof buf, "COM=%s", s.serialDevice.c_str());
    out.emplace_back(buf);
    std::snprintf(buf, sizeof buf, "BAUD=%lu", bauds[s.dipSw5 & 7]);
    out.emplace_back(buf);
    out.push_back(std::string("NETWORK=") + (s.network ? "ON" : "OFF"));
    std::snprintf(buf, sizeof buf, "PORT=%d", s.networkPort);
    out.emplace_back(buf);
    out.push_back(std::string("LOG=") + (s.logging ? "ON" : "OFF"));
    std::snprintf(buf, sizeof buf, "CHIP=%d", s.videoChip);
    out.emplace_back(buf);
    return out;
}

// Shows each status text for two seconds and stops early once ending is set. The last text is not
// cleared here, so it stays up unless the test pattern follows.
void Renderer::ShowStatusScreens(const StatusInfo& s) {
    SelectFont(0);
    SetTextColour({255, 255, 255});
    ClearAll();
    const auto texts = StatusTexts(s, W_, H_);
    for (std::size_t i = 0; i < texts.size() && !ending; ++i) {
        DrawStatusText(texts[i]);
        show(screen);
        WaitMs(2000);
        if (i + 1 < texts.size()) ClearAll();
    }
    if (s.testPattern) ShowTestPattern();
    transparent = false;
}

// Draws every eighth row or column in one colour and leaves the dots between them alone, so lines
// from earlier steps remain. The two colour tables run in opposite order.
void Renderer::paintStripes(bool rows, int colour) {
    static const Rgb rowColours[4] = {{}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    static const Rgb colColours[4] = {{}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
    if (host_.serviceLink) host_.serviceLink();
    const Rgb c = rows ? rowColours[colour] : colColours[colour];
    if (rows) {
        for (int y = 0; y < H_; y += 8)
            for (int x = 0; x < W_; ++x) setDot(screen, x, y, c);
    } else {
        for (int x = 0; x < W_; x += 8)
            for (int y = 0; y < H_; ++y) setDot(screen, x, y, c);
    }
    // The copy in work is what ShowTestPattern takes back before it shifts the picture.
    work = screen;
    show(screen);
    WaitMs(100);
}

void Renderer::ShowTestPattern() {
    ClearAll();
    const Rgb colours[4] = {{255, 255, 255}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
    for (int i = 0; i < 4 && !ending; ++i) {
        FillFrame(screen, colours[i].r, colours[i].g, colours[i].b);
        show(screen);
        WaitMs(500);
        if (i < 3 && host_.serviceLink) host_.serviceLink();
    }
    ClearAll();
    for (bool rows : {true, false}) {
        // Three coloured sets of lines are painted, then eight steps with colour 0 follow while
        // the picture moves one dot per step. The line painted on row 8 in step 2 reaches row 0
        // after step 9 and is painted over in step 10, so eleven steps carry all three colours
        // through.
        for (int step = 0; step < 11 && !ending; ++step) {
            paintStripes(rows, step < 3 ? step + 1 : 0);
            screen = work;
            const std::size_t n = 3 * static_cast<std::size_t>(W_);
            if (rows) {
                // Going downwards reads each row before it is overwritten.
                for (int r = 0; r < H_ - 1; ++r) std::memcpy(row(screen, r), row(screen, r + 1), n);
            } else {
                // Source and target overlap within one row, hence memmove; three bytes are one
                // dot.
                for (int r = 0; r < H_; ++r)
                    std::memmove(row(screen, r) + 3, row(screen, r), n - 3);
            }
        }
    }
    FillFrame(screen, 0, 0, 0);
    // The start-up picture is optional: if it does not load, the pattern just ends.
    if (LoadBitmapFile(folder_ + "BMP/STARTUP.BMP", screen) == 0) {
        show(screen);
        WaitMs(500);
    }
    ClearAll();
}

// The same text is redrawn four times, so ending is looked at every 750 ms rather than once after
// three seconds.
void Renderer::ShowSplash() {
    WaitMs(100);
    for (int i = 0; i < 4 && !ending; ++i) {
        FillFrame(screen, 0, 0, 0);
        DrawStatusText("VORNEX");
        show(screen);
        WaitMs(750);
    }
    ClearAll();
}

}  // namespace lumi::player
