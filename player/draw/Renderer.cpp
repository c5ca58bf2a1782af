// Frames, waits, fonts and glyph drawing of the player.

#include "player/draw/Renderer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "player/draw/PlaySequence.h"
#include "player/draw/PlayerFontTables.h"

namespace lumi::player {

// Keeps three equally sized frames of blue, green, red dots and draws dot-font glyphs into them,
// with a timed wait that also swaps frames for blinking. SelectFont points table_ at built-in or
// file data and sets the cell size, record size and line count; glyph() finds a character's record
// from these, and the measuring and drawing methods build on it. Dots are written through setDot,
// which clips at the edges and turns rows counted from the top into bottom-up storage. Nothing
// drawn reaches the display until show() hands a frame to the host.
Renderer::Renderer(RenderHost host) : host_(std::move(host)) {
    // This default clock stands still at 0, so a wait longer than 0 ms then ends only through
    // waitActive or ending.
    if (!host_.nowMs) host_.nowMs = [t = std::int64_t{0}]() mutable { return t; };
    if (!host_.playEnabled) host_.playEnabled = [] { return true; };
    if (!host_.restartPending) host_.restartPending = [] { return false; };
    resize(128, 32);
    // Comes after resize because the line count is derived from H_.
    SelectFont(0);
}

void Renderer::resize(int w, int h) {
    W_ = std::max(8, w);
    H_ = std::max(8, h);
    // Rounds a row up to a multiple of 4 bytes: 128 dots give 384, while 10 dots would give 32 for
    // 30 bytes of colour.
    stride_ = static_cast<std::size_t>((W_ * 3 + 3) / 4 * 4);
    screen.assign(stride_ * static_cast<std::size_t>(H_), 0);
    work = blink = screen;
    shownFrame = &screen;
    winR_ = W_ - 1;
    winB_ = H_ - 1;
}

// ---------------------------------------------------------------- waits

void Renderer::WaitMs(std::uint32_t ms) {
    const std::int64_t start = host_.nowMs();
    waitActive = true;
    for (;;) {
        // Runs before the time check, so even a wait of 0 ms does one pass of idle work.
        if (host_.idleStep) host_.idleStep();
        if (blinkActive) {
            // Counts passes of this loop, not milliseconds, so the blink rhythm depends on how
            // long each pass takes.
            if (blinkCountdown > 0) {
                --blinkCountdown;
            } else {
                // If shownFrame is the screen frame, the first swap goes to work; after that work
                // and blink alternate.
                shownFrame = shownFrame == &work ? &blink : &work;
                show(*shownFrame);
                blinkCountdown = static_cast<int>(blinkRate);
            }
        }
        const std::int64_t elapsed = host_.nowMs() - start;
        if (elapsed >= ms || ending) break;
        // Short slices bring idle work and blinking round again soon; with 20 ms left it asks for
        // 15, then for at most 5.
        const int slice = static_cast<int>(std::min<std::int64_t>(ms - elapsed, 15));
        if (host_.sleepMs) host_.sleepMs(slice);
        // The idle step or the sleep callback can end the wait early by clearing the flag; it is
        // looked at only here, after the sleep.
        if (!waitActive) break;
    }
    waitActive = false;
}

// ---------------------------------------------------------------- frames

void Renderer::show(const Frame& f) {
    if (host_.present) host_.present(f);
}

void Renderer::FillFrame(Frame& f, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Walks the frame as one unbroken run of dots, which relies on widths being multiples of 8,
    // where rows have no padding.
    for (std::size_t i = 0; i + 2 < f.size(); i += 3) {
        f[i] = b;
        f[i + 1] = g;
        f[i + 2] = r;
    }
}

void Renderer::ClearAll() {
    FillFrame(screen, 0, 0, 0);
    FillFrame(work, 0, 0, 0);
    FillFrame(blink, 0, 0, 0);
    show(screen);
}

void Renderer::InvertFrame(Frame& f) {
    for (auto& b : f) b = static_cast<std::uint8_t>(255 - b);
}

Rgb Renderer::dot(const Frame& f, int x, int y) const {
    if (x < 0 || y < 0 || x >= W_ || y >= H_) return {};
    // Row 0 is the top line but is stored last: in a 128 x 32 frame, dot (0, 0) starts at 31 * 384
    // = 11904.
    const std::size_t o = static_cast<std::size_t>(H_ - 1 - y) * stride_ + 3 * x;
    return {f[o], f[o + 1], f[o + 2]};
}

void Renderer::setDot(Frame& f, int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= W_ || y >= H_) return;
    const std::size_t o = static_cast<std::size_t>(H_ - 1 - y) * stride_ + 3 * x;
    f[o] = c.b;
    f[o + 1] = c.g;
    f[o + 2] = c.r;
}

// ---------------------------------------------------------------- fonts

bool Renderer::loadFile(const std::string& path, std::vector<std::uint8_t>& buf, std::size_t max) {
    const std::string real = findFile(path);
    std::FILE* fp = real.empty() ? nullptr : std::fopen(real.c_str(), "rb");
    if (!fp) return false;
    // The buffer is replaced only once the file is open; a longer file is cut at max, and the
    // buffer then shrinks to the bytes read.
    buf.assign(max, 0);
    const std::size_t n = std::fread(buf.data(), 1, max, fp);
    std::fclose(fp);
    buf.resize(n);
    return n >= 2;
}

// The path as given, else with its name parts matched without regard to case.
std::string Renderer::findFile(const std::string& path) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return path;
    fs::path p(path);
    fs::path acc = p.root_path();
    for (const auto& part : p.relative_path()) {
        fs::path next = acc / part;
        // An exact match wins; the directory is searched only when this part does not exist as
        // spelled.
        if (!fs::exists(next, ec)) {
            bool found = false;
            for (fs::directory_iterator it(acc.empty() ? "." : acc, ec), end; !ec && it != end;
                 it.increment(ec)) {
                const std::string a = it->path().filename().string(), b = part.string();
                if (a.size() == b.size() &&
                    std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                        return std::toupper(static_cast<unsigned char>(x)) ==
                               std::toupper(static_cast<unsigned char>(y));
                    })) {
                    // Takes the directory's own spelling, so the following parts are looked up
                    // under the real name.
                    next = it->path();
                    found = true;
                    break;
                }
            }
            if (!found) return {};
        }
        acc = next;
    }
    return fs::is_regular_file(acc, ec) ? acc.string() : std::string();
}

void Renderer::SelectFont(int n) {
    if (n == 255) n = 0;
    font_ = n;
    // Cleared first, so each fallback to a built-in font also leaves the custom character list
    // unused.
    custom_ = false;
    auto builtin = [&](int num, const std::uint8_t* t, std::size_t size, int h, int cell) {
        font_ = num;
        table_ = {t, size};
        fontH_ = h;
        cellW_ = cell;
    };
    auto font0 = [&] { builtin(0, kPlayerFontA, kPlayerFontASize, 8, 8); };
    auto font1 = [&] { builtin(1, kPlayerFont16, kPlayerFont16Size, 16, 16); };
    if (n == 0) {
        font0();
    } else if (n == 2) {
        builtin(n, kPlayerFontB, kPlayerFontBSize, 8, 8);
    } else if (n == 21) {
        builtin(n, kPlayerFontD, kPlayerFontDSize, 8, 8);
    } else if (n == 22) {
        builtin(n, kPlayerFontC, kPlayerFontCSize, 8, 8);
    } else if (n == 1) {
        font1();
    } else if (n == 3 || n == 4) {
        if (!font2432Loaded_)
            font2432Loaded_ = loadFile(folder_ + "CMD/FONT2432.CMD", font2432_, 16384);
        // Both fonts share one file: 96 records of 73 bytes from offset 4 end at 7012, ahead of
        // the second table at 7016.
        const std::size_t off = n == 3 ? 4 : 7016;
        if (font2432Loaded_ && font2432_.size() > off)
            builtin(n, font2432_.data() + off, font2432_.size() - off, n == 3 ? 24 : 32, 24);
        else
            font1();
    } else if (n == 31 || n == 32) {
        const auto& buf = n == 31 ? ext08_ : ext16_;
        if (LoadExtendedFont(n))
            builtin(n, buf.data() + 100, buf.size() - 100, n == 31 ? 8 : 16, n == 31 ? 8 : 16);
        else if (n == 31)
            font0();
        else
            font1();
    } else {
        // Font numbers from 5 up index the registered names, so font 7 is the third; an
        // unregistered number falls back to font 0.
        const int i = n - 5;
        if (i < 0 || i >= 16 || i >= static_cast<int>(customFonts_.size())) {
            font0();
        } else {
            // The buffer holds one custom font at a time, so switching between two of them reads
            // the file again.
            bool ok = customLoaded_ == i;
            if (!ok) {
                const std::string& name = customFonts_[static_cast<std::size_t>(i)];
                const int kind = FileKindOfName(name);
                const char* sub = kind == 2   ? "TEXT/"
                                  : kind == 4 ? "CMD/"
                                  : kind == 6 ? "FTEXT/"
                                              : "FONT/";
                ok = kind >= 0 && loadFile(folder_ + sub + name, customBuf_, 16384);
                // Drops a two-byte prefix when present, so the count, width and height sit at
                // bytes 1, 2 and 3 either way.
                if (ok && customBuf_.size() >= 2 && customBuf_[0] == 0x1E && customBuf_[1] == 1)
                    customBuf_.erase(customBuf_.begin(), customBuf_.begin() + 2);
                ok = ok && customBuf_.size() >= 4 && customBuf_[2] >= 8 && customBuf_[3] >= 1 &&
                     customBuf_[3] <= 32;
                // A failed load may already have overwritten the buffer, so the earlier font must
                // not count as loaded.
                customLoaded_ = ok ? i : -1;
            }
            if (!ok) {
                font0();
            } else {
                custom_ = true;
                customCount_ = customBuf_[1];
                cellW_ = std::min<int>(customBuf_[2], 32);
                fontH_ = customBuf_[3];
                // The character list follows the 4 header bytes, one byte per character, and the
                // glyph records start right after it.
                const std::size_t listEnd = std::min<std::size_t>(
                    4 + static_cast<std::size_t>(customCount_), customBuf_.size());
                customList_.assign(customBuf_.begin() + 4, customBuf_.begin() + listEnd);
                table_ = {customBuf_.data() + listEnd, customBuf_.size() - listEnd};
            }
        }
    }
    // A record is one width byte plus the rows of each 8-dot slice: a 24 x 24 cell takes 3 * 24 +
    // 1 = 73 bytes.
    recSize_ = static_cast<std::size_t>(cellW_ / 8) * static_cast<std::size_t>(fontH_) + 1;
    lines_ = H_ / std::max(fontH_, 1);
}

bool Renderer::LoadExtendedFont(int n) {
    auto& buf = n == 31 ? ext08_ : ext16_;
    bool& loaded = n == 31 ? ext08Loaded_ : ext16Loaded_;
    // The limits fit 100 leading bytes plus 96 records: 100 + 96 * 9 = 964 and 100 + 96 * 33 =
    // 3268.
    if (!loaded)
        loaded = loadFile(folder_ + (n == 31 ? "FONT/EXTND08.CFF" : "FONT/EXTND16.CFF"), buf,
                          n == 31 ? 964 : 3268);
    return loaded && buf.size() > 100;
}

bool Renderer::registerCustomFont(const std::string& shortName) {
    // A name already registered keeps its place, and with it its font number.
    if (std::find(customFonts_.begin(), customFonts_.end(), shortName) != customFonts_.end())
        return true;
    if (customFonts_.size() >= 16) return false;
    customFonts_.push_back(shortName.substr(0, 12));
    return true;
}

void Renderer::ClearCustomFonts() {
    customFonts_.clear();
    // The loaded font is known only by its index, so without this a new name at that index would
    // get the old glyphs.
    customLoaded_ = -1;
}

// The glyph record of c, or null; `avail` is the bytes left in the table.
const std::uint8_t* Renderer::glyph(std::uint8_t c, std::size_t& avail) const {
    std::size_t index;
    if (custom_ && customCount_ != 96) {
        auto it = std::find(customList_.begin(), customList_.end(), c);
        // A character not in the list is drawn with the first record instead of being skipped.
        index = it == customList_.end() ? 0 : static_cast<std::size_t>(it - customList_.begin());
    } else {
        if (c < 32 || c > 127) return nullptr;
        index = c - 32u;
    }
    const std::size_t off = index * recSize_;
    // Rejects a record that would run past the table, so a short font file loses its last
    // characters.
    if (!table_.table || off + recSize_ > table_.size) return nullptr;
    avail = table_.size - off;
    return table_.table + off;
}

int Renderer::glyphWidth(std::uint8_t c) const {
    std::size_t avail = 0;
    const std::uint8_t* g = glyph(c, avail);
    if (!g) return 0;
    // Fonts taller than 8 dots advance 3 dots more than the stored width, but no further than the
    // cell.
    int w = g[0] + (fontH_ > 8 ? 3 : 0);
    return std::min(w, cellW_);
}

int Renderer::SpaceGlyphWidth() const {
    if (!table_.table || table_.size == 0) return 0;
    // The first record's width, without the cell limit that glyphWidth applies.
    return table_.table[0] + (fontH_ > 8 ? 3 : 0);
}

int Renderer::MeasureRun(const std::uint8_t* p) const {
    int total = 0;
    // Has no length argument: the text must hold a byte below 32 or above 127, such as a closing
    // zero, to stop the run.
    for (; *p >= 32 && *p < 128; ++p) total += glyphWidth(*p);
    return total;
}

int Renderer::DrawGlyph(Frame& f, int x, int y, int attribute, std::uint8_t c) {
    std::size_t avail = 0;
    const std::uint8_t* g = glyph(c, avail);
    if (!g) return 0;
    const int w = std::min(g[0] + (fontH_ > 8 ? 3 : 0), cellW_);
    const int slices = cellW_ / 8;
    for (int yy = y; yy < y + fontH_; ++yy) {
        if (yy < 0 || yy >= H_) continue;
        const int gr = yy - y;
        for (int s = 0; s < w; s += 8) {
            const int slice = s / 8;
            const std::uint8_t bits =
                slice < slices ? g[1 + static_cast<std::size_t>(slice * fontH_ + gr)] : 0;
            for (int i = 0; i <= std::min(7, w - s); ++i) {
                const int xx = x + s + i;
                if (xx < 0 || xx >= W_) continue;
                const bool on = (bits >> (7 - i)) & 1;
                if (on) {
                    // Hidden letters over a transparent background leave
                    // the picture as it is.
                    if (attribute == 0)
                        setDot(f, xx, yy, fg);
                    else if (attribute == 0x40 && !transparent)
                        setDot(f, xx, yy, bg);
                    else if (attribute == 0x20)
                        setDot(f, xx, yy, bgAlt);
                } else if (!transparent) {
                    if (attribute == 0 || attribute == 0x40)
                        setDot(f, xx, yy, bg);
                    else if (attribute == 0x20)
                        setDot(f, xx, yy, fgAlt);
                }
            }
        }
    }
    return w;
}

}  // namespace lumi::player
