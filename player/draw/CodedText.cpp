// The coded-text renderer and the scrolling text window.

#include <algorithm>
#include <cstring>

#include "player/draw/Renderer.h"

namespace lumi::player {

namespace {

// Rgb lists its members blue first, then green, then red, so kRed is {0, 0, 255} and kYellow is
// {0, 255, 255}. Keep that order in every brace list of this colour type.
constexpr Rgb kWhite{255, 255, 255}, kBlack{}, kRed{0, 0, 255}, kGreen{0, 255, 0}, kBlue{255, 0, 0},
    kYellow{0, 255, 255}, kMagenta{255, 0, 255}, kCyan{255, 255, 0};

// Takes the low four bits without a check: '7' (0x37) gives 7, but a letter such as 'A' (0x41)
// gives 1. Callers that must refuse other bytes ask isDigit first.
int digit(std::uint8_t c) { return c & 15; }
int digits(const std::uint8_t* p, int n) {
    // Reads at most n bytes and stops early at a zero byte, so a number cut short by the end of
    // the text keeps the digits it has: "12" read with n = 3 gives 12, and an empty one gives 0.
    int v = 0;
    for (int i = 0; i < n && p[i]; ++i) v = v * 10 + digit(p[i]);
    return v;
}
bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
// The colour of nine decimal digits, red first.
Rgb rgbOfDigits(const std::uint8_t* p) {
    // The text holds red, green, blue while Rgb starts with blue, hence the offsets 6, 3, 0.
    // "255128000" gives r 255, g 128, b 0. A group above 255 keeps its low eight bits.
    return {static_cast<std::uint8_t>(digits(p + 6, 3)),
            static_cast<std::uint8_t>(digits(p + 3, 3)), static_cast<std::uint8_t>(digits(p, 3))};
}

// The font number of a font code's parameter at t[i] (i moves past it), or
// -1 for an unknown one.
int fontOfCode(const std::uint8_t* t, std::size_t& i, std::size_t len) {
    // At the end of the text p becomes 0 and falls through to the unknown case, with i left where
    // it was. An unknown parameter in the text is still consumed.
    const std::uint8_t p = i < len ? t[i++] : 0;
    switch (p) {
        case '0':
        case '1':
        case '2':
            return p - '0';
        case '3': {
            // This form carries two more digits, offset by 4: "05" selects font 9. Both the read
            // and the step are limited to what is left before len.
            const int n = digits(t + i, static_cast<int>(std::min<std::size_t>(2, len - i))) + 4;
            i += std::min<std::size_t>(2, len - i);
            return n;
        }
        case '4':
            return 3;
        case '5':
            return 4;
        case '7':
            return 21;
        case '8':
            return 22;
        case 'e':
            return 31;
        case 'E':
            return 32;
        default:
            return -1;
    }
}
// Colour of a plain colour code, or false.
bool plainColour(std::uint8_t c, Rgb& out) {
    // Leaves out untouched when it returns false, so callers can try one colour reader after
    // another on the same variable.
    switch (c) {
        case 2:
            out = kBlack;
            return true;
        case 7:
            out = kGreen;
            return true;
        case 18:
            out = kRed;
            return true;
        case 25:
            out = kYellow;
            return true;
        default:
            return false;
    }
}
// Colour of an extended colour sub-code (1E 07..1E 11), or false.
bool extColour(std::uint8_t s, Rgb& out) {
    // RenderCodedText, DrawStatusText and the scroll routines ask this before looking at other
    // sub-codes, so a number added here takes that sub-code away from whatever they do with it
    // further on.
    switch (s) {
        case 0x07:
            out = kRed;
            return true;
        case 0x08:
            out = kGreen;
            return true;
        case 0x09:
            out = kBlue;
            return true;
        case 0x0A:
            out = kYellow;
            return true;
        case 0x0B:
            out = kMagenta;
            return true;
        case 0x0E:
            out = kCyan;
            return true;
        case 0x0F:
            out = kWhite;
            return true;
        case 0x11:
            out = kBlack;
            return true;
        default:
            return false;
    }
}
// Length of the text from p up to the end byte or maxLen.
std::size_t boundedLen(const std::uint8_t* p, std::size_t maxLen) {
    // The limit is tested before the byte is read, so a buffer without a zero byte is not read
    // past maxLen.
    std::size_t n = 0;
    while (n < maxLen && p[n]) ++n;
    return n;
}

}  // namespace

// Draws plain text at x_, y_ and moves x_ on by each glyph's width; control bytes are skipped
// rather than obeyed. Returns 1 when the text was drawn in its second-phase look, which happens
// only with a non-zero phase and an attribute of exactly 0x40 or 0x60.
int Renderer::drawText(Frame& f, const std::string& s, int attr, int phase) {
    int result = 0;
    for (unsigned char c : s) {
        // Below the last text line nothing is drawn, except after an absolute position, where
        // line_ no longer says where the text stands.
        if (line_ >= lines_ && !absolute_) break;
        if (c < 32) continue;
        int a = attr;
        if (phase) {
            if (attr == 0x40 || attr == 0x60) {
                // In the second phase 0x40 is passed on to DrawGlyph, while 0x60 drops to 0, so a
                // text that is inverse in phase 0 is drawn plain here. That difference between the
                // phases makes it blink.
                a = attr == 0x40 ? 0x40 : 0;
                result = 1;
            } else {
                a = (attr & 0x20) ? 0x20 : 0;
            }
        } else {
            // In phase 0 the blink bit is dropped and just the inverse bit 0x20 reaches DrawGlyph.
            a = (attr & 0x20) ? 0x20 : 0;
        }
        x_ += DrawGlyph(f, x_, y_, a, c);
    }
    return result;
}

Rgb Renderer::VariableColour(int n) {
    // Numbers above 6, and negative ones, give white. drawVariable and SetUpScroll treat a stored
    // colour of 0 as "keep the current colour" and do not ask for black through it.
    switch (n) {
        case 0:
            return kBlack;
        case 1:
            return kRed;
        case 2:
            return kGreen;
        case 3:
            return kYellow;
        case 4:
            return kBlue;
        case 5:
            return kMagenta;
        case 6:
            return kCyan;
        default:
            return kWhite;
    }
}

// A variable drawn in its own attributes and colour; the colour set before
// it comes back afterwards.
int Renderer::drawVariable(Frame& f, char kind, int n, int phase) {
    // Without a host hook, or when the hook refuses the number, nothing is drawn and x_ stays put.
    // Kind 'N' keeps its control bytes here, but drawText skips them anyway.
    VarField v;
    if (!host_.variable || !host_.variable(kind, n, v)) return 0;
    if (kind != 'N')
        v.text.erase(std::remove_if(v.text.begin(), v.text.end(),
                                    [](char ch) { return static_cast<unsigned char>(ch) < 32; }),
                     v.text.end());
    // Both foregrounds are saved and put back by plain assignment, so the text after the variable
    // goes on in exactly the pair that was set before it.
    const Rgb before = fg, beforeAlt = fgAlt;
    if (v.colour != 0) SetTextColour(VariableColour(v.colour));
    int result = drawText(f, v.text, v.attribute, phase);
    // A blinking or inverse variable reports 1 in phase 0 too, although drawText returns 0 there.
    if (v.attribute & 0x60) result = 1;
    fg = before;
    fgAlt = beforeAlt;
    return result;
}

// The shortest colour code of a colour: 1 or 2 bytes for the plain colours,
// else 1E 5A and three three-digit numbers, red first.
std::string Renderer::EncodeColourCode(Rgb c) {
    // The codes written here must be ones that plainColour and extColour read back to the same
    // colour, because SetUpScroll puts them into the text that ScrollStep later interprets.
    if (c == kRed) return "\x12";
    if (c == kGreen) return "\x07";
    if (c == kBlack) return "\x02";
    if (c == kYellow) return "\x1E\x0A";
    if (c == kMagenta) return "\x1E\x0B";
    if (c == kCyan) return "\x1E\x0E";
    if (c == kBlue) return "\x1E\x09";
    if (c == kWhite) return "\x1E\x0F";
    char buf[16];
    // Each component fits three digits, so the code is 11 bytes and a terminator, inside the 16.
    // Red 10, green 200, blue 5 becomes 1E 5A and then "010200005", the order rgbOfDigits expects.
    std::snprintf(buf, sizeof buf, "\x1E\x5A%03d%03d%03d", c.r, c.g, c.b);
    return buf;
}

// Width in dots of the text from p up to a zero byte or one of the codes 5, 15 and 22, which
// switch centring and right alignment. RenderCodedText calls it just after such a code was
// switched on, to find the start column. It draws nothing, and live fields and variables are
// fetched from the host for their current text.
int Renderer::measureLine(const std::uint8_t* p) {
    int w = 0;
    if (*p == 15) return 0;
    // An extended font switched on inside the line measures until the next
    // font code; the font in use comes back at the end.
    const int fontIn = font_;
    // -1 means that no extended font is on. The font is remembered at the first switch only, so
    // 'e' followed by 'E' still goes back to the font in use before both.
    int fontBeforeExt = -1;
    bool switched = false;
    auto text = [&](const std::string& s) {
        for (unsigned char c : s)
            if (c >= 32 && c < 128) w += glyphWidth(c);
    };
    // Goes to the host directly and leaves the liveField flag alone; that flag is set when the
    // field is really drawn.
    auto live = [&](char kind, char fmt) {
        if (host_.liveField) text(host_.liveField(kind, fmt));
    };
    auto variable = [&](char kind, int n) {
        VarField v;
        if (host_.variable && host_.variable(kind, n, v)) text(v.text);
    };
    // Parameter digits are stepped over, since they would otherwise be measured as letters. The
    // step stops at the zero byte, so a truncated code cannot carry p beyond the text.
    auto skip = [&](int n) {
        for (int i = 0; i < n && *p; ++i) ++p;
    };
    while (*p && *p != 5 && *p != 15 && *p != 22) {
        const std::uint8_t c = *p++;
        if (c >= 32 && c < 128) {
            w += glyphWidth(c);
        } else if (c == 3 || c == 6 || c == 20) {
            live(c == 3 ? 'C' : c == 6 ? 'F' : 'T', 0);
        } else if (c == 4 && *p) {
            live('D', static_cast<char>(*p++));
        } else if (c == 28 && *p) {
            const std::uint8_t f = *p++;
            if (f == 'e' || f == 'E') {
                // Extended fonts are selected for real while measuring, because glyphWidth answers
                // for the selected font. That is why the caller's font has to be put back before
                // returning.
                if (fontBeforeExt < 0) fontBeforeExt = font_;
                SelectFont(f == 'e' ? 31 : 32);
                switched = true;
            } else if (fontBeforeExt >= 0) {
                SelectFont(fontBeforeExt);
                fontBeforeExt = -1;
            }
        } else if (c == 24 && *p) {
            ++p;
        } else if (c == 19) {
            skip(4);
        } else if (c == 30 && *p) {
            const std::uint8_t s = *p++;
            if (s == 0x14)
                live('H', 0);
            else if (s == 0x0D && *p)
                live('N', static_cast<char>(*p++));
            else if (s >= 0x41 && s <= 0x54)
                variable('T', s - 0x40);
            else if (s == 0x55) {
                // The number is read from p first and its digits are skipped afterwards; the other
                // order would read the bytes behind it. The same holds for the three digits of a
                // cell.
                variable('N', digits(p, 2));
                skip(2);
            } else if (s == 0x56) {
                variable('C', digits(p, 3));
                skip(3);
            } else if (s == 0x5A)
                skip(9);
            else if (s == 0x04 || s == 0x12)
                skip(4);
            else if (s == 0x05)
                skip(3);
            else if (s == 0x0C)
                skip(1);
            else if (s == 0x16 || s == 0x17)
                skip(2);
            else if (s == 0x58)
                skip(6);
        }
    }
    if (switched) SelectFont(fontIn);
    return w;
}

// Waits until the countdown's seconds field changes; a clock that does not
// move ends the wait after a second and a half.
void Renderer::waitCountdownSecond() {
    if (!host_.countdownSecond) return;
    // The second is sampled once and then polled every 20 ms. The loop also leaves as soon as
    // ending is set, so a shutdown does not have to sit out the time limit.
    const int second = host_.countdownSecond();
    const std::int64_t start = host_.nowMs();
    while (!ending && host_.countdownSecond() == second && host_.nowMs() - start < 1500) WaitMs(20);
}

// Interprets a coded text from its start into frame f: letters are drawn at x_, y_, codes below 32
// change the state or run effects, waits and scrolls on the spot. Phase 0 is the normal pass; with
// another phase, blinking text gets its other look, and the waits, effects, shows and scrolls are
// left out. Returns 2 when the first code is 12, 1 when something blinks or a variable is marked,
// else 0. effectDone goes in and out, and tells whether an entry effect has already run for this
// text.
int Renderer::RenderCodedText(int line, int column, std::string& text, Frame& f, int phase,
                              int& effectDone) {
    // Position, window, font and colours start afresh for each call, so nothing set by an earlier
    // text or by the blink phase carries over into this one.
    winL_ = 0;
    winT_ = 0;
    winR_ = W_ - 1;
    winB_ = H_ - 1;
    centred_ = absolute_ = dataShown = false;
    SelectFont(0);
    line_ = line;
    x_ = column * cellW_;
    y_ = line_ * fontH_;
    SetTextColour(kWhite);
    SetBackColour(kBlack);
    int attr = 0, result = 0;
    int loopCount = 1;
    std::size_t loopPos = 0;
    bool centre = false, left = false, right = false;
    bool block = false;
    int blockLast = 0, blockEffect = 0, blockPause = 0;
    text.push_back('\0');  // the parameter readers may look one byte past
    text.push_back('\0');
    // Taken after the two push_back calls, which may move the buffer. The string must not grow
    // again while t is in use.
    auto* t = reinterpret_cast<std::uint8_t*>(text.data());
    // Counts up to the first zero byte, so bytes after a zero inside the text are ignored, and the
    // closing resize(len) cuts them off for the caller as well.
    const std::size_t len = boundedLen(t, text.size());
    std::size_t i = 0;
    // The prefix 1E 01 asks to draw over the picture now shown. Entry code 19 and composeOverShown
    // do the same without a prefix; otherwise the frame starts black.
    if (len >= 2 && t[0] == 30 && t[1] == 1) {
        f = *shownFrame;
        i = 2;
    } else if (currentEntryCode == 19 || composeOverShown) {
        f = *shownFrame;
    } else {
        FillFrame(f, 0, 0, 0);
    }
    if (t[i] == 12) {
        // This early way out has to remove the two added zero bytes too, or the caller's text
        // would grow by two with each call.
        text.resize(len);
        return 2;
    }
    auto lineY = [&] { y_ = absolute_ ? absY_ : line_ * fontH_; };
    auto lineFeed = [&] {
        // line_ is counted in absolute mode as well, where y_ follows absY_, because the block
        // test below depends on it.
        ++line_;
        if (absolute_) {
            absY_ += fontH_;
            y_ = absY_;
        } else {
            lineY();
        }
        if (block && line_ > blockLast) {
            if (H_ < fontH_) {
                FillFrame(f, 0, 0, 0);
            } else if (blockEffect == 17 && phase == 0) {
                // Effect 17 lifts one dot row at a time and shows each step, which makes the move
                // visible. The blink phase takes the lift below in one go, without showing.
                for (int r = 0; r < std::min(fontH_, H_); ++r) {
                    ShiftFrameUp(f, 0);
                    show(f);
                }
            } else {
                LiftFrameLines(f, fontH_ / 8);
            }
            line_ = blockLast;
            lineY();
        }
    };
    auto live = [&](char kind, char fmt) {
        // Set even when the host has no live fields. The scroll and the own entry effect read this
        // flag to avoid repeating themselves when the text is drawn again.
        liveField = true;
        const std::string s = host_.liveField ? host_.liveField(kind, fmt) : std::string();
        if (drawText(f, s, attr, phase)) result = 1;
    };

    while (i < len && !ending) {
        // Stopping play ends the text at the next byte, except for a direct render, which runs
        // with play stopped.
        if (!host_.playEnabled() && !directRender) break;
        const std::uint8_t c = t[i++];
        if (c >= 32 && c < 128) {
            // Letters below the last line are dropped one by one, but the loop goes on, so that
            // later codes such as a position or a clear still take effect.
            if (line_ >= lines_ && !absolute_) continue;
            int a;
            // Same choice of look as in drawText; the two must agree, or a variable and the
            // letters around it would blink differently.
            if (phase && (attr == 0x40 || attr == 0x60)) {
                a = attr == 0x40 ? 0x40 : 0;
                result = 1;
            } else {
                a = (attr & 0x20) ? 0x20 : 0;
            }
            x_ += DrawGlyph(f, x_, y_, a, c);
            continue;
        }
        if (c >= 128) continue;
        Rgb col;
        if (plainColour(c, col)) {
            SetTextColour(col);
            continue;
        }
        switch (c) {
            case 26:
                i = len;
                break;
            case 1: {
                const int d = t[i] - '0';
                ++i;
                if (d >= 1 && d <= 9) {
                    // Draws a one-dot rectangle, d - 1 dots in from the edge, on the work and the
                    // blink frame rather than on f, so it stays in place in both phases. With d =
                    // 3 on a 64 x 32 display it runs from (2, 2) to (61, 29).
                    const int n = d - 1;
                    for (Frame* fr : {&work, &blink})
                        for (int x = n; x <= W_ - n - 1; ++x)
                            for (int y = n; y <= H_ - n - 1; ++y)
                                if (x == n || x == W_ - n - 1 || y == n || y == H_ - n - 1)
                                    setDot(*fr, x, y, fg);
                }
                break;
            }
            case 3:
                live('C', 0);
                break;
            case 6:
                live('F', 0);
                break;
            case 4:
                live('D', static_cast<char>(t[i] ? t[i++] : 0));
                break;
            case 20:
                live('T', 0);
                break;
            case 5:
                centred_ = !centred_;
                x_ = winL_;
                // Switching the code off goes back to the window's top left corner. Switching it
                // on starts there and then shifts: in a 128-dot window a 48-dot line begins 40
                // dots in.
                y_ = winT_;
                line_ = y_ / fontH_;
                if (centred_) {
                    const int w = measureLine(t + i);
                    const int ww = winR_ - winL_ + 1, wh = winB_ - winT_ + 1;
                    // A line that fits is centred across; one that does not
                    // stays left and is centred down instead.
                    if (w > 0 && w <= ww)
                        x_ = winL_ + (ww - w) / 2;
                    else if (wh >= fontH_ + 2)
                        y_ = winT_ + (wh - fontH_) / 2;
                    // The computed height need not be a multiple of the font height, so later line
                    // feeds must count from absY_ and not from line_.
                    absolute_ = true;
                    absY_ = y_;
                }
                break;
            case 10:
                lineFeed();
                break;
            case 11:
                attr ^= 0x40;
                // Reported as soon as blinking is switched on, even if no letter follows.
                if (attr & 0x40) result = 1;
                break;
            case 13:
                x_ = 0;
                break;
            case 15:
                centre = !centre;
                x_ = winL_;
                // Centres across only and leaves y_ alone, unlike code 5. An empty line, or one
                // wider than the window, starts at the window's left edge.
                if (centre) {
                    const int w = measureLine(t + i);
                    if (w > 0 && w <= winR_ - winL_ + 1) x_ = winL_ + (winR_ - winL_ + 1 - w) / 2;
                }
                break;
            case 17:
                attr ^= 0x20;
                break;
            case 19: {
                // Row and column have two digits each and count from 1, with 00 taken as 1. "0305"
                // means row index 2 and column index 4: in a 16-dot font with 8-dot cells that is
                // x 32, y 32. A row below the display leaves x_ and y_ as they were; a column
                // beyond it leaves just x_.
                const int r = digits(t + i, 2), cc = digits(t + i + 2, 2);
                i += std::min<std::size_t>(4, len - i);
                absolute_ = false;
                const int row = std::max(r, 1) - 1, col2 = std::max(cc, 1) - 1;
                if (row < lines_) {
                    line_ = row;
                    lineY();
                    if (col2 < W_ / cellW_) x_ = col2 * cellW_;
                }
                break;
            }
            case 21:
                left = !left;
                if (left) x_ = winL_;
                break;
            case 22:
                right = !right;
                if (right) {
                    const int w = measureLine(t + i);
                    // Puts the last dot of the line on winR_: with winR_ 127 and a width of 48 the
                    // text starts at 80 and ends at 127.
                    if (w < W_) x_ = winR_ - w + 1;
                } else {
                    x_ = winL_;
                }
                break;
            case 23: {
                const Rgb fill = (attr & 0x40) ? fgAlt : fg;
                FillFrame(f, fill.r, fill.g, fill.b);
                break;
            }
            case 24: {
                const std::uint8_t p = t[i] ? t[i++] : 0;
                if (plainColour(p, col)) {
                    SetBackColour(col);
                } else if (p == 31) {
                    transparent = true;
                } else if (p == 30) {
                    // A second sub-code follows here, with the same colour numbers as after code
                    // 30 in the text, so backgrounds can use the extended colours or nine digits.
                    const std::uint8_t s = t[i] ? t[i++] : 0;
                    if (extColour(s, col))
                        SetBackColour(col);
                    else if (s == 0x5A && len - i >= 9) {
                        SetBackColour(rgbOfDigits(t + i));
                        i += 9;
                    }
                }
                break;
            }
            case 27: {
                std::size_t end = i;
                while (end < len && t[end] != 27 && t[end] != 26) ++end;
                // The text is handed over from the opening 27 at i - 1, and this length reaches up
                // to the byte before the closing code. With the opening at 10 and the closing at
                // 30, i is 11 and the length 20, bytes 10 to 29.
                const std::size_t scrollLen = end - i + 1;
                // A scroll blocks until it is finished, so it is skipped in the blink phase and
                // when a text with live fields is merely being refreshed; i still moves past it.
                if (!(liveField && refreshPass) && phase == 0) {
                    // What was drawn before the scroll has to be brought onto the display first.
                    // Marking the effect done keeps a second scroll in the same text from running
                    // it again.
                    if (!effectDone) {
                        RunEntryEffect(currentEntryCode == 19 ? overlayEntryCode
                                                              : currentEntryCode);
                        effectDone = 1;
                    }
                    if (SetUpScroll(t + i - 1, scrollLen) > 0) {
                        scrollRunning = true;
                        while (ScrollStep() == 1 && !ending) {
                            // scrollRunning and the play state are tested after the wait and not
                            // before, because they can change while it lasts.
                            WaitMs(static_cast<std::uint32_t>(scrollDelay()));
                            // A link text scrolls with play stopped; a stop
                            // command ends the scroll.
                            if (!scrollRunning || (!host_.playEnabled() && !directRender)) break;
                        }
                        scrollRunning = false;
                    }
                    if (autoText[0]) {
                        // With an auto text the band stays as the scroll left it. Without one, the
                        // picture that SetUpScroll saved in screen comes back, provided play is
                        // still enabled.
                        screen = work;
                        show(screen);
                    } else if (host_.playEnabled()) {
                        work = screen;
                        show(work);
                    }
                }
                i = std::min(end + 1, len);
                break;
            }
            case 28: {
                const int n = fontOfCode(t, i, len);
                if (n >= 0) {
                    SelectFont(n);
                    // The line height may have changed, so y_ and the block's last line are worked
                    // out again: on 64 rows, going from an 8-dot to a 16-dot font takes blockLast
                    // from 7 to 3.
                    if (!absolute_) lineY();
                    if (block) blockLast = H_ > fontH_ ? H_ / fontH_ - 1 : 0;
                }
                break;
            }
            case 8:
                // The host returns how many bytes of the table it used; the result is limited so
                // that i cannot pass len.
                if (host_.tabTable) i += std::min(host_.tabTable(t + i, len - i), len - i);
                break;
            case 29:
                FillFrame(f, 0, 0, 0);
                break;
            case 31:
                transparent = true;
                break;
            case 30: {
                const std::uint8_t s = t[i] ? t[i++] : 0;
                // Colours are tried first, so the sub-codes that extColour knows do not reach the
                // switch below.
                if (extColour(s, col)) {
                    SetTextColour(col);
                    break;
                }
                switch (s) {
                    case 0x00:
                    case 0x1A:
                        i = len;
                        break;
                    case 0x02:
                        if (phase) break;
                        dataShown = true;
                        if (block) {
                            // Effect 17 has already done its work in lineFeed, which lifts the
                            // picture dot by dot, so entry code 1 is run in its place. The block's
                            // pause follows each show.
                            RunEntryEffect(blockEffect == 17 ? 1 : blockEffect);
                            WaitMs(static_cast<std::uint32_t>(blockPause));
                        } else {
                            screen = f;
                            show(screen);
                        }
                        break;
                    case 0x03:
                        // Clears the rest of the line, one font height tall, to the display's
                        // right edge, not the window's. The colour is black whatever background is
                        // set.
                        for (int y = y_; y < std::min(H_, y_ + fontH_); ++y)
                            for (int x = x_; x < W_; ++x) setDot(f, x, y, kBlack);
                        break;
                    case 0x04: {
                        const int ms = digits(t + i, 4);
                        // The digits are consumed in both phases, and just the wait depends on the
                        // phase; otherwise the blink pass would draw them as letters.
                        i += std::min<std::size_t>(4, len - i);
                        if (!phase) WaitMs(static_cast<std::uint32_t>(ms));
                        break;
                    }
                    case 0x05: {
                        const int n = digits(t + i, 3);
                        i += std::min<std::size_t>(3, len - i);
                        if (n >= 1 && n <= 999) {
                            // Remembers the count and the place right after the digits. There is a
                            // single pair of them, so a second loop start replaces the first and
                            // loops do not nest.
                            loopCount = n;
                            loopPos = i;
                        }
                        break;
                    }
                    case 0x06:
                        // A count of 003 plays the part three times: the first two ends count down
                        // to 2 and 1 and jump back, the third reaches 0 and goes on. An end
                        // without a start finds the count at 1 and passes straight through.
                        if (--loopCount > 0)
                            i = loopPos;
                        else
                            loopCount = 1;
                        break;
                    case 0x12:
                        block = !block;
                        if (block) {
                            // Only the opening code carries the four-digit pause in milliseconds;
                            // the closing one has no parameter. The effect falls back to 0 until
                            // sub-code 16 sets one inside the block.
                            blockPause = digits(t + i, 4);
                            i += std::min<std::size_t>(4, len - i);
                            blockEffect = 0;
                            blockLast = H_ > fontH_ ? H_ / fontH_ - 1 : 0;
                        }
                        break;
                    case 0x13: {
                        // Three parameter bytes, of which the first is not used: the second is '2'
                        // for a shift that wraps round, the third gives the direction, 1 left, 2
                        // right, 3 up, 4 down. Other directions do nothing.
                        const int m = t[i + 1] - '0', d = t[i + 2] - '0';
                        i += std::min<std::size_t>(3, len - i);
                        const int wrap = m == 2 ? 1 : 0;
                        if (d == 1)
                            ShiftFrameLeft(wrap);
                        else if (d == 2)
                            ShiftFrameRight(wrap);
                        else if (d == 3)
                            ShiftFrameUp(work, wrap);
                        else if (d == 4)
                            ShiftFrameDown(wrap);
                        break;
                    }
                    case 0x14:
                        live('H', 0);
                        break;
                    case 0x0C:
                        if (t[i] == '2' && host_.blankScreen) host_.blankScreen();
                        if (t[i]) ++i;
                        break;
                    case 0x0D: {
                        const char type = static_cast<char>(t[i] ? t[i++] : 0);
                        // Type '7' draws nothing and does not mark the text as live; it holds the
                        // text until the countdown moves on.
                        if (type == '7')
                            waitCountdownSecond();
                        else
                            live('N', type);
                        break;
                    }
                    case 0x15:
                        if (t[i]) ++i;
                        InvertFrame(f);
                        break;
                    case 0x16: {
                        // Without two digits the code is ignored and nothing is consumed, so the
                        // bytes after it are read as ordinary text.
                        if (!isDigit(t[i]) || !isDigit(t[i + 1])) break;
                        const int code = EntryCodeOfObjectEffect(digits(t + i, 2));
                        i += 2;
                        if (phase) break;
                        if (block) {
                            // Inside a block the effect is only noted, and runs each time sub-code
                            // 02 shows the data.
                            blockEffect = code;
                        } else {
                            screen = screen;  // the effect reads the work frame
                            // When a text with live fields has had its effect already, code 1
                            // replaces the chosen one, so a new field value does not play the
                            // whole effect again.
                            RunEntryEffect(liveField && effectDone ? 1 : code);
                            effectDone = 1;
                            afterOwnEffect = f;
                        }
                        break;
                    }
                    case 0x17: {
                        if (!isDigit(t[i]) || !isDigit(t[i + 1])) break;
                        const int code = ExitCodeOfObjectEffect(digits(t + i, 2));
                        i += 2;
                        if (phase) {
                            FillFrame(f, 0, 0, 0);
                        } else {
                            // The work frame is parked in the blink frame while the exit effect
                            // runs and is copied back afterwards, so the text goes on from the
                            // picture it had built.
                            blink = work;
                            RunExitEffect(code);
                            work = blink;
                            afterOwnEffect = f;
                        }
                        break;
                    }
                    case 0x19:
                        if (t[i] == 'S' && t[i + 1] == 'S') {
                            i += 2;
                            // "SS" stores the current level and "RR" sets it again, if one was
                            // stored; a negative savedDim_ means none. Two digits set a level
                            // counted from 1: "01" gives level 0, and "00" gives -1, which is
                            // ignored.
                            if (host_.dimLevel) savedDim_ = host_.dimLevel();
                        } else if (t[i] == 'R' && t[i + 1] == 'R') {
                            i += 2;
                            if (host_.setDimLevel && savedDim_ >= 0) host_.setDimLevel(savedDim_);
                        } else if (isDigit(t[i]) && isDigit(t[i + 1])) {
                            const int lv = digits(t + i, 2) - 1;
                            i += 2;
                            if (host_.setDimLevel && lv >= 0) host_.setDimLevel(lv);
                        }
                        break;
                    case 0x30:
                        autoTextMode = t[i] == '1';
                        if (t[i]) ++i;
                        if (host_.scrollOptionsChanged) host_.scrollOptionsChanged();
                        break;
                    case 0x31: {
                        int n = digits(t + i, 2);
                        i += std::min<std::size_t>(2, len - i);
                        // The number of passes stays within 1 to 99, so "00" still plays the
                        // scroll once.
                        autoTextRepeat = std::clamp(n, 1, 99);
                        if (host_.scrollOptionsChanged) host_.scrollOptionsChanged();
                        break;
                    }
                    case 0x32: {
                        autoText.fill(' ');
                        std::size_t n = 0;
                        while (i < len && !(t[i] == 30 && t[i + 1] == 0x32)) {
                            // Keeps at most 32 characters, but reads on to the closing 1E 32 so
                            // that the surplus is not drawn. An empty text puts the zero at index
                            // 0, which SetUpScroll and the scroll's end take as "no auto text".
                            if (n < 32) autoText[n++] = t[i];
                            ++i;
                        }
                        autoText[n] = 0;
                        if (i < len) i += 2;
                        if (host_.scrollOptionsChanged) host_.scrollOptionsChanged();
                        break;
                    }
                    case 0x33:
                        if (t[i]) ++i;
                        break;
                    case 0x55: {
                        const int n = digits(t + i, 2);
                        i += std::min<std::size_t>(2, len - i);
                        if (drawVariable(f, 'N', n, phase)) result = 1;
                        break;
                    }
                    case 0x56: {
                        const int n = digits(t + i, 3);
                        i += std::min<std::size_t>(3, len - i);
                        if (drawVariable(f, 'C', n, phase)) result = 1;
                        break;
                    }
                    case 0x58: {
                        // Row first, then column, in dots: "016100" is y 16, x 100. A value off
                        // the display becomes 0, each one for itself.
                        int y = digits(t + i, 3), x = digits(t + i + 3, 3);
                        i += std::min<std::size_t>(6, len - i);
                        if (y >= H_) y = 0;
                        if (x >= W_) x = 0;
                        line_ = 0;
                        x_ = x;
                        y_ = absY_ = y;
                        absolute_ = true;
                        break;
                    }
                    case 0x59: {
                        // Too few digits for the six numbers end the whole text here, so the
                        // remains are not drawn as letters.
                        if (len - i < 18) {
                            i = len;
                            break;
                        }
                        BmpWindow w;
                        w.srcX = std::min(digits(t + i, 3), W_ - 1);
                        w.srcY = std::min(digits(t + i + 3, 3), H_ - 1);
                        w.dstX = std::min(digits(t + i + 6, 3), W_ - 1);
                        w.dstY = std::min(digits(t + i + 9, 3), H_ - 1);
                        int ww = digits(t + i + 12, 3), hh = digits(t + i + 15, 3);
                        // A size of 0 or one beyond the display means the full size, which is then
                        // cut to what is left from the target: on 128 columns with dstX 100, width
                        // 000 becomes 128 and then 28.
                        if (ww <= 0 || ww >= W_) ww = W_;
                        if (hh <= 0 || hh >= H_) hh = H_;
                        w.w = std::min(ww, W_ - w.dstX);
                        w.h = std::min(hh, H_ - w.dstY);
                        i += 18;
                        std::string name;
                        while (i < len && t[i] != 30 && name.size() < 14)
                            name += static_cast<char>(t[i++]);
                        // Steps over the closing 1E and its sub-code, but not beyond the end of
                        // the text.
                        if (i < len) i = std::min(i + 2, len);
                        for (auto& ch : name)
                            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                        // The name was turned to upper case above, so "logo.bmp" passes as
                        // "LOGO.BMP". A name with a slash, or without the ending, is skipped and
                        // the text goes on; so is the result of the load.
                        if (phase == 0 && name.find('/') == std::string::npos && name.size() > 4 &&
                            name.substr(name.size() - 4) == ".BMP")
                            (void)LoadBitmapFile(folder_ + "BMP/" + name, f, &w);
                        break;
                    }
                    case 0x5A:
                        if (len - i >= 9) {
                            SetTextColour(rgbOfDigits(t + i));
                            i += 9;
                        }
                        break;
                    case 0x61:
                        if (t[i]) ++i;
                        ShowTestPattern();
                        break;
                    case 0x77: {
                        int v[4];
                        // Reads left, top, right and bottom, three digits each; a control byte
                        // ends a number early and is not consumed.
                        for (int& n : v) {
                            n = 0;
                            for (int d = 0; d < 3 && t[i] >= 32; ++d) n = n * 10 + digit(t[i++]);
                        }
                        if (v[0] < W_) winL_ = v[0];
                        if (v[1] < H_) winT_ = v[1];
                        // Depends on winL_ being set first. On a 128 x 64 display "016008200070"
                        // gives left 16, top 8, right 127 and bottom 63, since 200 and 70 lie
                        // outside. A left or top outside the display keeps its former value.
                        winR_ = (v[2] < winL_ || v[2] >= W_) ? W_ - 1 : v[2];
                        winB_ = (v[3] < winT_ || v[3] >= H_) ? H_ - 1 : v[3];
                        absolute_ = true;
                        // Line feeds go down from the window's top.
                        absY_ = winT_;
                        x_ = winL_;
                        y_ = winT_;
                        break;
                    }
                    default:
                        if (s >= 0x41 && s <= 0x54 && drawVariable(f, 'T', s - 0x40, phase))
                            result = 1;
                        break;
                }
                break;
            }
            default:
                break;  // 8, 9, 12, 14, 16 and others
        }
    }
    // Transparency holds for one text; left on, it would also apply to the next one drawn.
    transparent = false;
    blinkCountdown = 0;
    text.resize(len);
    return result;
}

// ---------------------------------------------------------------- scroll window

// The status screens' short coded texts: letters, line ends, the colour
// codes (plain and extended), the background code and transparent.
void Renderer::DrawStatusText(const std::string& text) {
    // Draws into the screen frame and leaves showing it to the caller. Font and colours are those
    // in use at the call. Codes 13 and 10 are separate moves, so a new line at the left edge needs
    // both.
    x_ = 0;
    y_ = 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.c_str());
    Rgb col;
    while (*p) {
        const std::uint8_t c = *p++;
        if (c >= 32 && c < 128) {
            x_ += DrawGlyph(screen, x_, y_, 0, c);
        } else if (c == 13) {
            x_ = 0;
        } else if (c == 10) {
            y_ += fontH_;
        } else if (plainColour(c, col)) {
            SetTextColour(col);
        } else if (c == 30 && *p) {
            if (extColour(*p++, col)) SetTextColour(col);
        } else if (c == 24 && *p) {
            const std::uint8_t b = *p++;
            if (plainColour(b, col))
                SetBackColour(col);
            else if (b == 30 && *p && extColour(*p++, col))
                SetBackColour(col);
        } else if (c == 31) {
            transparent = true;
        }
    }
}

// Prepares a scroll for ScrollStep in two stages: the text is expanded into scrollText_, then the
// window is placed and the band filled. text[0] is the opening 27, followed by two digits each for
// row, column and length. Returns 0 when the scroll is refused or has nothing to show, else the
// index at which reading stopped.
std::size_t Renderer::SetUpScroll(const std::uint8_t* text, std::size_t length) {
    if (length < 7) return 0;
    const int rowN = digits(text + 1, 2), col = digits(text + 3, 2), lenN = digits(text + 5, 2);
    // Expansion: live fields and variables become plain text and colours.
    Rgb expandFg = kWhite;  // the foreground the expanded text has reached
    bool extendedOn = false;
    std::string running;  // a scroll that is running keeps its text when this one is refused
    running.swap(scrollText_);
    std::size_t i = 7;
    const std::size_t end = length;  // up to and including the closing 27
    if (end >= 9 && text[7] == 30 && text[8] == 1) {
        scrollText_ += "\x1E\x01";
        i = 9;
    }
    while (i < end && text[i] != 27 && text[i] != 0 && text[i] != 26 && scrollText_.size() < 1086) {
        const std::uint8_t c = text[i++];
        // These bytes are copied as they are, because ScrollStep interprets them itself. Plain
        // colours are also noted in expandFg, to be restored after a variable with its own colour.
        if ((c >= 32 && c < 128) || c == 17 || c == 29 || c == 31 || c == 2 || c == 7 || c == 18 ||
            c == 25) {
            scrollText_ += static_cast<char>(c);
            Rgb col;
            if (plainColour(c, col)) expandFg = col;
        } else if (c == 24 && i < end) {
            scrollText_ += static_cast<char>(c);
            const std::uint8_t p = text[i++];
            scrollText_ += static_cast<char>(p);
            if (p == 30 && i < end) scrollText_ += static_cast<char>(text[i++]);
        } else if (c == 3 || c == 6 || c == 20) {
            if (host_.liveField)
                scrollText_ += host_.liveField(c == 3 ? 'C' : c == 6 ? 'F' : 'T', 0);
        } else if (c == 19) {
            i = std::min<std::size_t>(i + 4, end);  // a position has no place in a scroll
        } else if (c == 4 && i < end) {
            if (host_.liveField) scrollText_ += host_.liveField('D', static_cast<char>(text[i]));
            ++i;
        } else if (c == 28 && i < end) {
            // Extended fonts switch inside the scroll, up to the next font
            // code; other fonts hold for the whole scroll.
            const std::uint8_t p = text[i];
            if (extendedOn || p == 'e' || p == 'E') {
                scrollText_ += static_cast<char>(28);
                scrollText_ += static_cast<char>(p);
                ++i;
                extendedOn = !extendedOn;
            } else if (const int n = fontOfCode(text, i, end); n >= 0) {
                // Selected now and not during the scroll, because fontH_ decides the height of the
                // window worked out below.
                SelectFont(n);
            }
        } else if (c == 30 && i < end) {
            const std::uint8_t s = text[i++];
            Rgb col2;
            if (extColour(s, col2)) {
                expandFg = col2;
                scrollText_ += static_cast<char>(30);
                scrollText_ += static_cast<char>(s);
            } else if (s == 0x5A && end - i >= 9) {
                expandFg = rgbOfDigits(text + i);
                scrollText_ += "\x1E\x5A";
                scrollText_.append(reinterpret_cast<const char*>(text + i), 9);
                i += 9;
            } else if (s == 0x0D && i < end) {
                if (host_.liveField)
                    scrollText_ += host_.liveField('N', static_cast<char>(text[i]));
                ++i;
            } else if (s == 0x04 || s == 0x16 || s == 0x17 || s == 0x57) {
                // Waits and effects make no sense inside a scroll: they are dropped with their
                // parameter digits, which would otherwise scroll by as letters.
                i = std::min<std::size_t>(i + (s == 0x04 ? 4 : s == 0x57 ? 1 : 2), end);
            } else if (s >= 0x41 && s <= 0x56 && host_.variable) {
                const std::size_t used = s == 0x55 ? 2 : s == 0x56 ? 3 : 0;
                const int n = s <= 0x54 ? s - 0x40 : digits(text + i, static_cast<int>(used));
                i = std::min(i + used, end);
                VarField v;
                if (host_.variable(s == 0x55   ? 'N'
                                   : s == 0x56 ? 'C'
                                               : 'T',
                                   n, v) &&
                    !v.text.empty()) {
                    const bool marked = (v.attribute & 0x60) != 0;
                    // A variable is wrapped in its own codes. In green text, a red variable "12"
                    // becomes 12, '1', '2', 07 (codes in hex): red, the digits, back to green. If
                    // it is marked as inverse or blinking, code 17 before and after the text swaps
                    // its colours.
                    if (v.colour) scrollText_ += EncodeColourCode(VariableColour(v.colour));
                    if (marked) scrollText_ += '\x11';
                    for (char ch : v.text)
                        if (static_cast<unsigned char>(ch) >= 32) scrollText_ += ch;
                    if (marked) scrollText_ += '\x11';
                    const Rgb own = v.colour ? VariableColour(v.colour) : kBlack;
                    if (!(own == expandFg)) scrollText_ += EncodeColourCode(expandFg);
                }
            } else if (s == 0x14 && host_.liveField) {
                scrollText_ += host_.liveField('H', 0);
            }
        }
    }
    // The loop tests the limit before each code, so one long field or variable can overshoot it;
    // the surplus is cut here.
    if (scrollText_.size() > 1086) scrollText_.resize(1086);
    // The window is worked out apart and taken only when it lies on the
    // display: a refused window leaves a running scroll's window as it was.
    const int left = col * 8;
    // Column and length count in steps of 8 dots, and length 0 reaches to the display's edge.
    // Column 2 with length 10 covers dots 16 to 95.
    const int right = lenN == 0 ? W_ - 1 : std::min((col + lenN) * 8 - 1, W_ - 1);
    int top = custom_ ? rowN * fontH_ : rowN * 8;
    if (top >= H_) top = 0;
    int bottom = top + fontH_ - 1;
    if (bottom >= H_) {
        // A window that hangs over the bottom is moved up whole: a 16-dot font at row 7 on 64 rows
        // would cover 56 to 71 and is placed at 48 to 63.
        bottom = H_ - 1;
        top = H_ - fontH_;
    }
    if (left >= W_ || H_ < fontH_ || right < left || top < 0) {
        scrollText_.swap(running);
        return 0;
    }
    scrL_ = left;
    scrR_ = right;
    scrT_ = top;
    scrB_ = bottom;
    scrollPos_ = 0;
    sCol_ = -1;
    sGlyph_ = nullptr;
    sInverse_ = false;
    fontBeforeExt_ = -1;
    // Saves the picture from before the scroll. It shines through the transparent dots, and
    // RenderCodedText brings it back at the end.
    screen = work;
    show(screen);
    if (transparent) {
        // The band must be filled before takeBand copies it. Without transparency or auto text
        // mode it keeps the dots of the picture, which then move out to the left ahead of the
        // text.
        for (int y = scrT_; y <= scrB_; ++y)
            for (int x = scrL_; x <= scrR_; ++x) setDot(work, x, y, {1, 1, 1});
    } else if (autoTextMode) {
        for (int y = scrT_; y <= scrB_; ++y)
            for (int x = scrL_; x <= scrR_; ++x) setDot(work, x, y, bg);
    }
    takeBand();
    repeat_ = std::max(1, autoTextRepeat);
    // Decided before the trailing spaces are added, since they would make any text look non-empty.
    // Two control bytes, such as the prefix 1E 01 alone, count as nothing.
    const bool nothing =
        scrollText_.size() <= 1 ||
        (scrollText_.size() == 2 && static_cast<unsigned char>(scrollText_[0]) < 32 &&
         static_cast<unsigned char>(scrollText_[1]) < 32);
    if (autoText[0] == 0) {
        const int sw = std::max(SpaceGlyphWidth(), 1);
        // Enough spaces to push the last letter out of the window, rounded up: 128 dots with an
        // 11-dot space need 12 of them, 132 dots.
        scrollText_.append(static_cast<std::size_t>((scrR_ - scrL_ + 1 + sw - 1) / sw), ' ');
    } else {
        scrollText_ += std::string(reinterpret_cast<const char*>(autoText.data()),
                                   boundedLen(autoText.data(), autoText.size()));
    }
    return nothing ? 0 : i;
}

// Moves the band by one dot column. While a letter is under way (sCol_ from 0 up) its next column
// goes in; otherwise codes are obeyed until a letter with a width turns up. Returns 0 once all
// passes are done, else 1.
int Renderer::ScrollStep() {
    while (sCol_ < 0) {
        if (scrollPos_ >= scrollText_.size()) {
            // Each pass through the text uses up one repeat. The step that starts a new pass
            // returns without moving the band, which also keeps a text without drawable letters
            // from looping here for good.
            if (--repeat_ <= 0) return 0;
            scrollPos_ = 0;
            return 1;
        }
        const std::uint8_t c = static_cast<std::uint8_t>(scrollText_[scrollPos_++]);
        Rgb col;
        if (c >= 32 && c < 128) {
            std::size_t avail = 0;
            sGlyph_ = glyph(c, avail);
            sGlyphAvail_ = avail;
            if (!sGlyph_) continue;
            // The glyph's first byte is its width. Fonts taller than 8 dots get three blank
            // columns between letters, so a width of 8 takes 11 steps.
            sWidth_ = std::min(sGlyph_[0] + (fontH_ > 8 ? 3 : 0), 32);
            if (sWidth_ <= 0) continue;
            sCol_ = 0;
        } else if (plainColour(c, col)) {
            SetTextColour(col);
        } else if (c == 24 && scrollPos_ < scrollText_.size()) {
            const auto p = static_cast<std::uint8_t>(scrollText_[scrollPos_++]);
            if (plainColour(p, col)) {
                SetBackColour(col);
            } else if (p == 31) {
                transparent = true;
            } else if (p == 30 && scrollPos_ < scrollText_.size()) {
                if (extColour(static_cast<std::uint8_t>(scrollText_[scrollPos_++]), col))
                    SetBackColour(col);
            }
        } else if (c == 31) {
            transparent = true;
        } else if (c == 17) {
            sInverse_ = !sInverse_;
        } else if (c == 29) {
            FillFrame(screen, 0, 0, 0);
            FillFrame(work, 0, 0, 0);
            // The band has to be cleared along with the frames, or the next step would lay the old
            // letters over them again.
            std::fill(band_.begin(), band_.end(), 0);
        } else if (c == 30 && scrollPos_ < scrollText_.size()) {
            const auto s = static_cast<std::uint8_t>(scrollText_[scrollPos_++]);
            if (extColour(s, col)) {
                SetTextColour(col);
            } else if (s == 0x5A && scrollText_.size() - scrollPos_ >= 9) {
                SetTextColour(rgbOfDigits(
                    reinterpret_cast<const std::uint8_t*>(scrollText_.data()) + scrollPos_));
                scrollPos_ += 9;
            }
        } else if (c == 28 && scrollPos_ < scrollText_.size()) {
            const char p = scrollText_[scrollPos_++];
            if (p == 'e' || p == 'E') {
                // An extended font whose file is missing leaves the
                // scroll's own font (and its band's height) in use.
                const int ext = p == 'e' ? 31 : 32;
                if (LoadExtendedFont(ext)) {
                    if (fontBeforeExt_ < 0) fontBeforeExt_ = font_;
                    SelectFont(ext);
                }
            } else if (fontBeforeExt_ >= 0) {
                SelectFont(fontBeforeExt_);
                fontBeforeExt_ = -1;
            }
        }
    }
    // Every eighth column fetches the next slice of the glyph, one byte per row, stored after the
    // width byte. In a 16-dot font, column 8 and row 3 read byte 1 + 16 + 3 = 20. Columns from
    // cellW_ on, and bytes past the glyph's data, stay blank.
    if (sCol_ % 8 == 0) {
        strip_.fill(0);
        const int slice = sCol_ / 8;
        if (sCol_ < cellW_)
            for (int r = 0; r < std::min(fontH_, 32); ++r) {
                const std::size_t off = 1 + static_cast<std::size_t>(slice * fontH_ + r);
                if (off < sGlyphAvail_) strip_[static_cast<std::size_t>(r)] = sGlyph_[off];
            }
    }
    scrollShift();
    return 1;
}

// The band's own dots are kept apart from the frames, in reading order
// (column 0 at the left of the text as it reads, row 0 at its top): the
// letters move there, and every step lays the band over the work frame. Dots
// of the marker colour show the screen frame (the picture behind) at their
// own place, so a transparent band never drags the picture along. The band
// is laid as on an upright display: on a turned one the show routine turns
// it with the rest of the picture.
int Renderer::bandX(int col) const { return scrL_ + col; }
int Renderer::bandY(int row) const { return scrT_ + row; }

void Renderer::takeBand() {
    // Sets the band's size and copies its dots from the work frame, three bytes each in the order
    // blue, green, red. scrollShift relies on the same layout and size.
    bandW_ = scrR_ - scrL_ + 1;
    bandH_ = scrB_ - scrT_ + 1;
    band_.resize(3 * static_cast<std::size_t>(bandW_) * static_cast<std::size_t>(bandH_));
    for (int yy = 0; yy < bandH_; ++yy)
        for (int xx = 0; xx < bandW_; ++xx) {
            const Rgb c = dot(work, bandX(xx), bandY(yy));
            std::uint8_t* q = &band_[3 * (static_cast<std::size_t>(yy) * bandW_ + xx)];
            q[0] = c.b;
            q[1] = c.g;
            q[2] = c.r;
        }
}

void Renderer::scrollShift() {
    const Rgb marker{1, 1, 1};
    // The highest bit is the leftmost column of a slice: column 0 uses bit 7, column 10 uses bit
    // 5.
    const int bit = 7 - sCol_ % 8;
    // Clipped to the display; an empty window draws nothing.
    scrL_ = std::max(scrL_, 0);
    scrR_ = std::min(scrR_, W_ - 1);
    scrT_ = std::max(scrT_, 0);
    // At most 32 rows, because ScrollStep fills no more than 32 rows of strip_.
    scrB_ = std::min({scrB_, H_ - 1, scrT_ + 31});
    if (scrR_ < scrL_ || scrB_ < scrT_) {
        // Gives up the letter, so that the next ScrollStep reads on and the scroll still comes to
        // its end.
        sCol_ = -1;
        return;
    }
    // The clipping above may have changed the window, and the row offsets below depend on its
    // width.
    if (bandW_ != scrR_ - scrL_ + 1 || bandH_ != scrB_ - scrT_ + 1) takeBand();
    const std::size_t n = 3 * static_cast<std::size_t>(bandW_);
    for (int yy = 0; yy < bandH_; ++yy) {
        std::uint8_t* p = &band_[static_cast<std::size_t>(yy) * n];
        Rgb c;
        const bool on = (strip_[static_cast<std::size_t>(yy)] >> bit) & 1;
        if (on)
            c = sInverse_ ? bg : fgAlt;
        else
            c = transparent ? marker : (sInverse_ ? fg : bg);
        // Moves the row one dot to the left inside the same memory, which needs memmove, and frees
        // the last dot for the new column.
        std::memmove(p, p + 3, n - 3);
        p[n - 3] = c.b;
        p[n - 2] = c.g;
        p[n - 1] = c.r;
        const int y = bandY(yy);
        for (int xx = 0; xx < bandW_; ++xx) {
            const Rgb v{p[3 * xx], p[3 * xx + 1], p[3 * xx + 2]};
            const int x = bandX(xx);
            // The marker stays in the band and is resolved anew at each step, so the picture
            // behind stands still while the letters pass. A dot whose real colour is 1, 1, 1
            // counts as see-through too.
            setDot(work, x, y, v == marker ? dot(screen, x, y) : v);
        }
    }
    show(work);
    ++sCol_;
    // After its last column the letter is finished, and the next step looks for a new one.
    if (sCol_ >= sWidth_) sCol_ = -1;
}

}  // namespace lumi::player
