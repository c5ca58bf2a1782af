#pragma once

// The player's drawing side without a window: the screen, work and blink
// frames, the dot fonts, glyph and string drawing, the coded-text renderer,
// the scrolling text window, the bitmap, frame-file and movie readers, the
// transition effects, the start-up and status screens and the playing of one
// play-order entry.
//
// Frames are width x height dots, 3 bytes each (blue, green, red), rows
// stored from the bottom line up; widths and heights are multiples of 8.
// Waiting goes through `host`: a test runs it on a fake clock, the player
// serves its link and window inside it.

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace lumi::player {

using Frame = std::vector<std::uint8_t>;

struct Rgb {
    std::uint8_t b = 0, g = 0, r = 0;
    bool operator==(const Rgb&) const = default;
};

// A variable's text with its attributes (0x40 blink, 0x20 inverse) and
// colour number (0 none).
struct VarField {
    std::string text;
    int attribute = 0, colour = 0;
};

// What the renderer needs of the running player.
struct RenderHost {
    std::function<void(const Frame&)> present;  // put a frame on the face
    std::function<std::int64_t()> nowMs;        // a monotonic millisecond clock
    std::function<void(int ms)> sleepMs;        // sleep, waking early for link bytes
    std::function<void()> idleStep;             // link, clock and schedule work
    std::function<void()> serviceLink;          // link only
    std::function<bool()> playEnabled;          // play_enabled and not ending
    std::function<bool()> restartPending;
    std::function<void(int level)> setDimLevel;  // brightness codes
    std::function<int()> dimLevel;               // the level in use
    // Text variable 'T' n (1..20), cell 'C' n (0..161) or counter 'N' n
    // (1..16); false when the number names no field.
    std::function<bool(char kind, int n, VarField& out)> variable;
    std::function<std::string(char kind, char fmt)> liveField;  // time, date, temperature
    std::function<bool(const std::string& path)> playSound;     // true when it played
    // Blanks the display on the sign types that need it (flag 0).
    std::function<void()> blankScreen;
    // The seconds field of the countdown to the end of the year, now.
    std::function<int()> countdownSecond;
    // Reads a tab table definition; the bytes it consumed.
    std::function<std::size_t(const std::uint8_t* text, std::size_t len)> tabTable;
    // The scroll option codes changed autoTextMode, autoTextRepeat or autoText.
    std::function<void()> scrollOptionsChanged;
    // Before a text entry is drawn: the counters and live values are brought up to date.
    std::function<void()> refreshFields;
};

class Renderer {
  public:
    explicit Renderer(RenderHost host);
    RenderHost& host() { return host_; }

    // Sizes the three frames (black) for a display of w x h dots.
    void resize(int w, int h);
    int width() const { return W_; }
    int height() const { return H_; }
    void setFolder(std::string folder) { folder_ = std::move(folder); }  // ends in '/'
    const std::string& folder() const { return folder_; }
    void setRotate180(bool on) { rotate180_ = on; }
    bool rotate180() const { return rotate180_; }

    Frame screen, work, blink;
    const Frame* shownFrame = &screen;

    // ------------------------------------------------------------ waits
    // Waits ms milliseconds: idle work and the blink on every pass, sleeps of
    // at most 15 ms. Ends early when waitActive is cleared.
    void WaitMs(std::uint32_t ms);
    bool waitActive = false;
    bool blinkActive = false;
    int blinkCountdown = 0;
    std::uint32_t blinkRate = 750;
    bool ending = false;  // the program is ending: waits return at once

    // ------------------------------------------------------------ frames
    void show(const Frame& f);
    void FillFrame(Frame& f, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void ClearAll();  // three frames black, screen shown
    void InvertFrame(Frame& f);
    Rgb dot(const Frame& f, int x, int yTop) const;
    void setDot(Frame& f, int x, int yTop, Rgb c);
    std::uint8_t* row(Frame& f, int r) { return f.data() + static_cast<std::size_t>(r) * stride_; }
    std::size_t stride() const { return stride_; }

    // ------------------------------------------------------------ fonts
    void SelectFont(int n);
    // Loads the extended font 31 (8 dots) or 32 (16 dots) on first use;
    // false when its file is missing or too short.
    bool LoadExtendedFont(int n);
    int fontNumber() const { return font_; }
    int fontHeight() const { return fontH_; }
    int cellWidth() const { return cellW_; }
    int DrawGlyph(Frame& f, int x, int y, int attribute, std::uint8_t c);
    int glyphWidth(std::uint8_t c) const;  // advance, 0 when missing
    int SpaceGlyphWidth() const;
    int MeasureRun(const std::uint8_t* p) const;
    // Registers a custom font file name (font numbers 5..20); false when full.
    bool registerCustomFont(const std::string& shortName);
    void ClearCustomFonts();
    std::size_t customFontCount() const { return customFonts_.size(); }
    bool font2432Loaded() const { return font2432Loaded_; }
    void ForgetFont2432() { font2432Loaded_ = false; }
    // Draws a short coded text into the screen frame from the top left.
    void DrawStatusText(const std::string& text);

    Rgb fg{255, 255, 255}, fgAlt{255, 255, 255}, bg{}, bgAlt{};
    bool transparent = false;
    void SetTextColour(Rgb c) { fg = fgAlt = c; }
    void SetBackColour(Rgb c) {
        bg = bgAlt = c;
        transparent = false;
    }

    // ------------------------------------------------------------ readers
    // 0, -1 not opened, -985 not a bitmap, -987 short read, -975 not accepted.
    struct BmpWindow {
        int srcX = 0, srcY = 0, w = 0, h = 0, dstX = 0, dstY = 0;
    };
    int LoadBitmapFile(const std::string& path, Frame& dst, const BmpWindow* window = nullptr);
    int LoadFrameFile(const std::string& path);  // into the work frame
    // Reads a movie and plays it frame by frame into the screen frame.
    int PlayMovie(const std::string& path, std::uint32_t delay);

    // ------------------------------------------------------------ effects
    void RunEntryEffect(int code);
    void RunExitEffect(int code);
    int SetUpEffect(int code);
    int EffectStep(int code);
    std::uint32_t effectTotal() const { return total_; }
    std::uint32_t effectStepTime() const { return d_; }
    static int EntryCodeOfObjectEffect(int n);
    static int ExitCodeOfObjectEffect(int n);
    void ShiftFrameUp(Frame& f, int wrap);
    void ShiftFrameDown(int wrap);
    void ShiftFrameLeft(int wrap);
    void ShiftFrameRight(int wrap);
    void LiftFrameLines(Frame& f, int n);
    void seedRandom(unsigned s) { rng_.seed(s); }
    // The effects' random draws, carried on by another renderer that draws
    // for the same display.
    const std::mt19937& randomState() const { return rng_; }
    void setRandomState(const std::mt19937& s) { rng_ = s; }

    // ------------------------------------------------------------ text
    // 0, 1 (blinking parts) or 2 (a font definition).
    int RenderCodedText(int line, int column, std::string& text, Frame& f, int blinkPhase,
                        int& effectDone);
    bool liveField = false, refreshPass = false, dataShown = false;
    bool directRender = false;  // a link text renders with play stopped
    int overlayEntryCode = 1;   // entry code saved for overlay entries
    int currentEntryCode = 0;   // entry code of the play-order entry playing
    // The text entry playing is drawn over the frame shown (an overlay
    // text composed under the next one).
    bool composeOverShown = false;
    // The work frame after the coded text's last effect of its own.
    Frame afterOwnEffect;
    // A coded text that ran an effect of its own is shown again at its end
    // only when something was drawn after its last effect.
    bool FinishedFrameToShow() const { return screen != work && work != afterOwnEffect; }
    std::array<std::uint8_t, 48> autoText{};
    int autoTextMode = 1, autoTextRepeat = 1, scrSpeed = 1, scrSpeedAdj = 0;
    std::uint32_t pauseRate = 5000;
    bool scrollRunning = false;

    // The scroll window: result the bytes consumed (0: nothing to scroll).
    std::size_t SetUpScroll(const std::uint8_t* text, std::size_t length);
    int ScrollStep();
    int scrollDelay() const { return 4 * scrSpeed + scrSpeedAdj; }
    // A colour number (variables, dots): 1..6 the six colours, 0 black, any
    // other number white.
    static Rgb VariableColour(int n);
    // The shortest colour code of a colour (1, 2 or 11 bytes).
    static std::string EncodeColourCode(Rgb c);
    const std::string& scrollText() const { return scrollText_; }
    void ClearScrollText() { scrollText_.clear(); }

    // ------------------------------------------------------------ entries
    // Plays one play-order entry; the name is rewritten in place.
    int PlayEntry(std::string& name, std::uint32_t delay, int entryCode, int exitCode);
    // The play order's look-ahead, for an entry followed by an overlay text:
    // the entry is composed in the work frame (code 102: no effect, hold or
    // exit) and the text then comes on over it with the entry's effect. A
    // text entry that is itself an overlay is drawn over what was composed
    // before it, and the entry code saved for that stays for the text after.
    void JoinToOverlayText(const std::string& name, int& entryCode, std::int32_t& delay,
                           int& exitCode);
    // An entry that shows nothing and is passed over at once: a text or
    // command file that is missing or of which nothing is read (empty, or
    // 32768 bytes or more). The look-ahead looks past such entries.
    bool PassesOver(const std::string& name) const;
    bool playStarted = false;
    bool movieRunning = false;
    std::uint32_t framePeriod = 0;
    std::string resolveEntryPath(const std::string& name) const;

    // ------------------------------------------------------------ screens
    struct StatusInfo {
        std::string appName;
        int node = 1, primary = 1, dipSw5 = 0, serialPort = 1, comPort = 1, network = 0,
            networkPort = 3001, logging = 1, videoChip = 5030, testPattern = 0;
        std::string serialDevice;  // the line in use ("NONE"); empty: "COM=" the port number
    };
    void ShowStatusScreens(const StatusInfo& s);
    static std::vector<std::string> StatusTexts(const StatusInfo& s, int w, int h);
    void ShowTestPattern();
    void ShowSplash();

  private:
    bool joinedOverlay_ = false;  // the next entry is an overlay text joined to the one after
    struct Font {
        const std::uint8_t* table = nullptr;
        std::size_t size = 0;
    };
    const std::uint8_t* glyph(std::uint8_t c, std::size_t& avail) const;
    bool loadFile(const std::string& path, std::vector<std::uint8_t>& buf, std::size_t max);
    std::string findFile(const std::string& path) const;  // case-insensitive look-up
    int bitmapRows(std::FILE* fp, Frame& dst, int dstRow, const std::uint8_t* hdr, int rowsSkip,
                   int rowsPlace, const BmpWindow* w);
    void copyFrame(Frame& to, const Frame& from) { to = from; }
    void fadeRowFrom(int r, int amount);
    void DropRows(int n, int a);
    void paintStripes(bool rows, int colour);
    int drawText(Frame& f, const std::string& s, int attr, int phase);
    int drawVariable(Frame& f, char kind, int n, int phase);
    int measureLine(const std::uint8_t* p);
    void waitCountdownSecond();
    void scrollShift();
    // The band's dot (column, row in reading order) on the frame.
    int bandX(int col) const;
    int bandY(int row) const;
    void takeBand();  // the band's dots from the work frame

    RenderHost host_;
    std::string folder_;
    int W_ = 128, H_ = 32;
    std::size_t stride_ = 384;
    bool rotate180_ = false;

    // Font state.
    int font_ = 0, fontH_ = 8, cellW_ = 8;
    std::size_t recSize_ = 9;
    bool custom_ = false;
    Font table_;
    int customCount_ = 96;
    std::vector<std::uint8_t> customList_;
    int customLoaded_ = -1;
    std::vector<std::string> customFonts_;
    std::vector<std::uint8_t> font2432_, ext08_, ext16_, customBuf_;
    bool font2432Loaded_ = false, ext08Loaded_ = false, ext16Loaded_ = false;

    // Text position.
    int line_ = 0, x_ = 0, y_ = 0, lines_ = 4;
    bool absolute_ = false, centred_ = false;
    int absY_ = 0;
    int winL_ = 0, winT_ = 0, winR_ = 127, winB_ = 31;

    // Effect state.
    std::uint32_t total_ = 0, k_ = 0, d_ = 0;
    int aux1_ = 0, aux2_ = 0, srcRow_ = 0;
    bool entry_ = true;
    std::array<std::uint8_t, 64> order_{};
    std::array<std::uint8_t, 128> cells_{};
    std::mt19937 rng_{12345};

    // Scroll state.
    std::string scrollText_;
    std::size_t scrollPos_ = 0;
    int scrL_ = 0, scrR_ = 0, scrT_ = 0, scrB_ = 0, repeat_ = 1;
    const std::uint8_t* sGlyph_ = nullptr;
    std::size_t sGlyphAvail_ = 0;
    int sWidth_ = 0, sCol_ = -1;
    std::array<std::uint8_t, 32> strip_{};
    bool sInverse_ = false;
    Frame band_;  // the band's own dots, 3 bytes each, rows of bandW_
    int bandW_ = 0, bandH_ = 0;
    int fontBeforeExt_ = -1;
    int savedDim_ = -1;  // brightness kept by the save code
};

}  // namespace lumi::player
