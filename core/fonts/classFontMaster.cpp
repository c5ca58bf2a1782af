#include "core/fonts/classFontMaster.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>
#include <type_traits>

#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {

namespace {

constexpr int32_t kLastGlyphByte = classFontMaster::kGlyphBufferSize - 1;

// Whole-number division and remainder as the runtime has them (towards zero).
int64_t strips(int64_t w) { return (w + (w % 8)) / 8; }

// A file that cannot be read, with the runtime's error number.
struct ReadFailure {
    int number;
};

int errorNumberFor(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return kErrFileNotFound;
    if (std::filesystem::is_directory(file, ec)) return kErrPathFileAccess;
    return kErrPermissionDenied;
}

// The whole file, or its first `limit` bytes.
std::string readFileBytes(const std::string& stored, size_t limit) {
    auto found = findFile(stored);
    std::filesystem::path file = found ? *found : std::filesystem::path(toLocalPath(stored));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw ReadFailure{errorNumberFor(file)};
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ReadFailure{errorNumberFor(file)};
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    if (in.bad()) throw ReadFailure{kErrDeviceIO};
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// Reads past the end give 0, as binary reads of the runtime do.
uint8_t byteAt(const std::string& bytes, size_t i) {
    return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0;
}

std::string withoutLastFour(const std::string& name, bool& ok) {
    ok = name.size() >= 4;
    return ok ? name.substr(0, name.size() - 4) : std::string();
}

}  // namespace

classFontMaster::classFontMaster() : glyphs_(kGlyphBufferSize, 0) { InitBitMasks(); }

void classFontMaster::InitBitMasks() {
    for (size_t i = 0; i < bitMasks_.size(); ++i) bitMasks_[i] = static_cast<uint8_t>(128u >> i);
}

void classFontMaster::raise(std::string text) {
    if (!ErrorMessage) return;
    try {
        ErrorMessage(text);
    } catch (...) {
        // A handler's failure must not break the load.
    }
}

int32_t classFontMaster::RecordSize(int32_t w, int32_t h) {
    int64_t r = 1 + strips(w) * static_cast<int64_t>(h);
    return static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

// ---- font numbers ---------------------------------------------------------

void classFontMaster::LoadFontByNum(int32_t FontNum, int16_t iDisplayType) {
    const char* name = nullptr;
    int32_t w = 0;
    int32_t h = 0;
    switch (FontNum) {
        case 0:
        case 1:
            name = useNewFont_ ? "Fstnd08.cmd" : "6x8.cmd", w = 6, h = 8;
            break;
        case 2:
            name = "4x8.cmd", w = 4, h = 8;
            break;
        case 3:
        case 4:
            name = useNewFont_ ? "Fstnd5x8.cmd" : "5x8.cmd", w = 5, h = 8;
            break;
        case 5:
            if (!useNewFont_) {
                name = "6x8fb.cmd";
            } else if ((iDisplayType >= 16 && iDisplayType <= 21) ||
                       (iDisplayType >= 23 && iDisplayType <= 25)) {
                name = "Fszph68b.cmd";
            } else {
                name = "Fstnd68b.cmd";
            }
            w = 6, h = 8;
            break;
        case 6:
        case 7:
            name = useNewFont_ ? "Fstnd16.cmd" : "16x16.cmd", w = 16, h = 16;
            break;
        case 8:
        case 9:
            name = "24x24.cmd", w = 24, h = 24;
            break;
        case 10:
        case 11:
            name = "24x32.cmd", w = 24, h = 32;
            break;
        default:
            return;
    }
    std::string file = GetAppPath() + "bin/" + name;
    static_cast<void>(LoadFont(file, w, h));  // a failure is raised as the error event
}

void classFontMaster::FontSizeByNum(int32_t FontNum) {
    switch (FontNum) {
        case 0:
        case 1:
        case 5:
            fontWidth_ = 6, fontHeight_ = 8;
            break;
        case 2:
            fontWidth_ = 4, fontHeight_ = 8;
            break;
        case 3:
        case 4:
            fontWidth_ = 5, fontHeight_ = 8;
            break;
        case 6:
        case 7:
            fontWidth_ = 16, fontHeight_ = 16;
            break;
        case 8:
        case 9:
            fontWidth_ = 24, fontHeight_ = 24;
            break;
        case 10:
        case 11:
            fontWidth_ = 24, fontHeight_ = 32;
            break;
        default:
            break;
    }
}

// ---- loading ----------------------------------------------------------------

bool classFontMaster::LoadFont(std::string& sFileName) {
    int32_t w = 0;
    int32_t h = 0;
    return LoadFont(sFileName, w, h);
}

bool classFontMaster::LoadExistingFont(std::string& sFileName) {
    int32_t w = 0;
    int32_t h = 0;
    return LoadExistingFont(sFileName, w, h);
}

bool classFontMaster::LoadFont(std::string& sFileName, int32_t& iWidth, int32_t& iHeight) {
    try {
        return loadFontSteps(sFileName, iWidth, iHeight);
    } catch (const std::exception& e) {
        raise("Error " + std::string(e.what()) + " Loading Font: " + sFileName);
    } catch (...) {
        raise("Error Loading Font: " + sFileName);
    }
    return false;
}

bool classFontMaster::loadFontSteps(std::string& sFileName, int32_t iWidth, int32_t iHeight) {
    fontHeight_ = 8;
    fontWidth_ = 6;
    characters_.clear();

    if (!fileExists(sFileName)) {
        raise(sFileName + " NOT FOUND @ " + toUpper(GetPathFromString(sFileName)) + " in " +
              toUpper(GetFileNameFromString(sFileName)));
        const std::string name = GetFileNameFromString(sFileName);
        sFileName = GetAppPath() + "Extended/" + name;
        if (!fileExists(sFileName)) {
            sFileName = GetAppPath() + "CustomFonts/" + name;
            if (!fileExists(sFileName)) {
                if (iequals(name, "Fstnd08.cmd") || iequals(name, "6X8.CMD")) {
                    raise(sFileName + " NOT FOUND");
                    return false;
                }
                LoadFontByNum(0, 0);
                return true;
            }
        }
    }
    if (sFileName.empty() || !fileExists(sFileName)) {
        raise("Error Loading Font. Could not find " + sFileName);
        return false;
    }
    try {
        readFontFile(sFileName, iWidth, iHeight);
    } catch (const ReadFailure& f) {
        raise("Error " + vbErrorText(f.number) + " Loading Font: " + sFileName);
        return false;
    }
    LoadExtendedCharacters(sFileName);
    return true;
}

bool classFontMaster::LoadExistingFont(std::string& sFileName, int32_t& iWidth, int32_t& iHeight) {
    fontHeight_ = 8;
    fontWidth_ = 6;
    characters_.clear();
    if (sFileName.empty()) return false;
    try {
        readFontFile(sFileName, iWidth, iHeight);
        return true;
    } catch (...) {
        raise("Error Loading Font " + sFileName);
    }
    return false;
}

bool classFontMaster::readFontFile(const std::string& sFileName, int32_t iWidth, int32_t iHeight) {
    std::fill(glyphs_.begin(), glyphs_.end(), 0);
    const bool custom = iWidth == -1 || iHeight == -1;
    // A custom file's head is at most 4 + 255 bytes.
    std::string bytes = readFileBytes(sFileName, kGlyphBufferSize + (custom ? 4 + 255 : 0));
    size_t records = 0;
    if (custom) {
        const size_t n = byteAt(bytes, 1);
        fontWidth_ = byteAt(bytes, 2);
        fontHeight_ = byteAt(bytes, 3);
        for (size_t i = 0; i < n; ++i) characters_ += cp1252ToUnicode(byteAt(bytes, 4 + i));
        records = 4 + n;
    } else {
        for (char32_t c = 32; c <= 127; ++c) characters_ += c;
        fontWidth_ = iWidth;
        fontHeight_ = iHeight;
    }
    if (records < bytes.size()) {
        size_t count = std::min<size_t>(bytes.size() - records, glyphs_.size());
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(records), count, glyphs_.begin());
    }
    return true;
}

void classFontMaster::LoadExtendedCharacters(const std::string& sFileName) {
    auto report = [this](const std::string& what) {
        raise("Error Loading Extended Font [" + what + "]");
    };
    bool ok = true;
    const std::string base = withoutLastFour(GetFileNameFromString(sFileName), ok);
    if (!ok) report(vbErrorText(kErrInvalidCall));

    const std::string folder = GetAppPath() + "Extended/";
    const std::string candidates[] = {base + "L", base + "X",
                                      "Ex" + (base.size() > 2 ? base.substr(2) : "")};
    std::string glyphFile;
    std::string indexFile;
    for (const auto& c : candidates) {
        if (fileExists(folder + c + ".CFF") && fileExists(folder + c + ".IDX")) {
            glyphFile = folder + c + ".CFF";
            indexFile = folder + c + ".IDX";
            break;
        }
    }
    if (glyphFile.empty()) return;

    std::u32string added;
    try {
        std::string index = readFileBytes(indexFile, 2u * 65536u);
        auto count = static_cast<size_t>(roundHalfEven(static_cast<double>(index.size()) / 2.0));
        for (size_t i = 0; i < count; ++i) {
            added += static_cast<char32_t>((byteAt(index, 2 * i) << 8) | byteAt(index, 2 * i + 1));
        }
    } catch (const ReadFailure& f) {
        report(vbErrorText(f.number));
    }

    std::vector<uint8_t> scratch(kGlyphBufferSize, 0);
    int64_t wx = 0;
    int64_t hx = 0;
    try {
        std::string bytes = readFileBytes(glyphFile, kGlyphBufferSize + 4 + 255);
        const size_t n = byteAt(bytes, 1);
        wx = byteAt(bytes, 2);
        hx = byteAt(bytes, 3);
        const size_t from = 4 + n;
        if (from < bytes.size()) {
            size_t count = std::min<size_t>(bytes.size() - from, scratch.size());
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), count, scratch.begin());
        }
    } catch (const ReadFailure& f) {
        report(vbErrorText(f.number));
    }

    const int64_t start = static_cast<int64_t>(RecordSize(fontWidth_, fontHeight_)) *
                          static_cast<int64_t>(characters_.size());
    characters_ += added;
    const int64_t total = static_cast<int64_t>(added.size()) * (1 + strips(wx) * hx);
    // Bytes that would land outside either buffer are not copied.
    for (int64_t i = 0; i < total; ++i) {
        const int64_t to = start + i;
        if (to < 0 || to > kLastGlyphByte || i >= static_cast<int64_t>(scratch.size())) {
            report(vbErrorText(kErrSubscript));
            break;
        }
        glyphs_[static_cast<size_t>(to)] = scratch[static_cast<size_t>(i)];
    }
}

// ---- glyphs -----------------------------------------------------------------

int32_t classFontMaster::GlyphOffset(unsigned char c) const {
    if (c == 166) c = 127;
    if (characters_.empty()) {
        int64_t offset = static_cast<int64_t>(RecordSize(fontWidth_, fontHeight_)) *
                         (static_cast<int64_t>(c) - 32);
        return offset < 0 || offset > kLastGlyphByte ? -1 : static_cast<int32_t>(offset);
    }
    return FindGlyphOffset(cp1252ToUnicode(c));
}

int32_t classFontMaster::FindGlyphOffset(char32_t c) const {
    size_t pos = characters_.find(c);
    if (pos == std::u32string::npos) return -1;
    int64_t offset =
        static_cast<int64_t>(RecordSize(fontWidth_, fontHeight_)) * static_cast<int64_t>(pos);
    // Offsets the buffer cannot hold mean "no glyph".
    if (offset < 0 || offset > kLastGlyphByte) return -1;
    return static_cast<int32_t>(offset);
}

// The advance in dots of the record at `offset`, or -1 when it cannot be drawn:
// it starts outside the glyph buffer or its rows run past the buffer's end.
int32_t classFontMaster::drawableAdvance(int32_t offset, int32_t* stripCount) const {
    if (offset < 0 || offset > kLastGlyphByte) return -1;
    const int32_t advance = glyphs_[static_cast<size_t>(offset)] + (fontHeight_ > 8 ? 3 : 0);
    const int32_t m = std::min(advance, fontWidth_);
    int32_t n = 0;
    if (m >= 0 && m <= 8) {
        n = 1;
    } else if (m >= 9 && m <= 16) {
        n = 2;
    } else if (m >= 17 && m <= 100) {
        n = 3;
    }
    const int64_t rows = std::max<int64_t>(fontHeight_, 0);
    if (offset + static_cast<int64_t>(n) * rows > kLastGlyphByte) return -1;
    if (stripCount) *stripCount = n;
    return advance;
}

int32_t classFontMaster::LetterWidth(const std::string& sChar) const {
    if (sChar.size() != 1) return 0;
    const int32_t advance =
        drawableAdvance(GlyphOffset(static_cast<unsigned char>(sChar[0])), nullptr);
    if (advance < 0) return 0;
    return static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(advance) * magTimes_, INT32_MIN, INT32_MAX));
}

int32_t classFontMaster::TextWidth(const std::string& sString) const {
    int64_t sum = 0;
    for (char c : sString) sum += LetterWidth(std::string(1, c));
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// ---- drawing ----------------------------------------------------------------

namespace {

int64_t roundPixel(float v) {
    const double d = static_cast<double>(v);
    // Positions of the usual size round by adding and taking away 1.5 x 2^52,
    // which rounds to nearest with halves to even as the library call does,
    // without its cost (it is paid twice a letter).
    if (d > -1e12 && d < 1e12) return static_cast<int64_t>((d + 0x1.8p52) - 0x1.8p52);
    double r = roundHalfEven(d);
    return static_cast<int64_t>(std::clamp(r, -1e12, 1e12));
}

// Paints the part of [x, x+w) x [y, y+h) that lies on the canvas (of the
// given size), in one call.
void paintRect(Canvas& canvas, int64_t width, int64_t height, int64_t x, int64_t y, int64_t w,
               int64_t h, Color color) {
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(x + w, width);
    const int64_t y1 = std::min<int64_t>(y + h, height);
    if (x0 >= x1 || y0 >= y1) return;
    canvas.fillRect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                    static_cast<int>(y1 - y0), color);
}

void invertRect(Canvas& canvas, int64_t x, int64_t y, int64_t w, int64_t h) {
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(x + w, canvas.width());
    const int64_t y1 = std::min<int64_t>(y + h, canvas.height());
    for (int64_t py = y0; py < y1; ++py) {
        for (int64_t px = x0; px < x1; ++px) {
            const int ix = static_cast<int>(px);
            const int iy = static_cast<int>(py);
            canvas.setDot(ix, iy, ~canvas.dot(ix, iy) & 0xFFFFFFu);
        }
    }
}

}  // namespace

int32_t classFontMaster::DrawLetter(const std::string& sChar, Canvas& picBox, float iXpos,
                                    float iYPos, bool ClearTextArea) {
    if (sChar.empty()) return 0;
    return drawGlyph(GlyphOffset(static_cast<unsigned char>(sChar[0])), picBox, iXpos, iYPos,
                     ClearTextArea);
}

// Draws the glyph record at `offset` (see DrawLetter).
int32_t classFontMaster::drawGlyph(int32_t offset, Canvas& picBox, float iXpos, float iYPos,
                                   bool ClearTextArea) {
    try {
        const int64_t x0 = roundPixel(iXpos);
        int32_t stripCount = 0;
        const int32_t advance = drawableAdvance(offset, &stripCount);
        if (advance < 0) return 0;
        const int64_t mag = magTimes_;
        const int32_t result =
            static_cast<int32_t>(std::clamp<int64_t>(advance * mag, INT32_MIN, INT32_MAX));
        if (stripCount == 0 || mag < 1 || fontHeight_ < 1) return result;
        // The glyph's strips (rows of 8 dots, one byte a row) as one mask; its
        // first dot lies one dot right of the cell's corner.
        DotMask mask;
        mask.bits = glyphs_.data() + offset + 1;
        mask.width = (stripCount - 1) * 8 + std::min(advance, 8);
        mask.height = fontHeight_;
        mask.rowStride = 1;
        mask.stripStride = fontHeight_;
        const int64_t left = x0 + mag;
        const int64_t top = roundPixel(iYPos);
        const int64_t width = picBox.width();
        const int64_t height = picBox.height();
        const int64_t right = left + mask.width * mag;
        const int64_t bottom = top + mask.height * mag;
        if (right <= 0 || bottom <= 0 || left >= width || top >= height) return result;
        const Color back = picBox.backColor();
        const Color* off = ClearTextArea ? &back : nullptr;
        constexpr int64_t kIntRange = int64_t{1} << 30;
        if (left > -kIntRange && top > -kIntRange && mag < kIntRange / 64) {
            picBox.drawMask(static_cast<int>(left), static_cast<int>(top), mask,
                            static_cast<int>(mag), fontColor_, off);
        } else {
            // Positions or dots too large for the canvas's numbers: dot by dot.
            for (int32_t dy = 0; dy < mask.height; ++dy)
                for (int32_t dx = 0; dx < mask.width; ++dx)
                    if (mask.at(dx, dy) || off)
                        paintRect(picBox, width, height, left + dx * mag, top + dy * mag, mag, mag,
                                  mask.at(dx, dy) ? fontColor_ : back);
        }
        return result;
    } catch (...) {
        return 0;
    }
}

namespace {

// Rows of a glyph strip (or of a mask column) as one number: row k in byte k,
// counted from the low end; eight rows, or the first n.
uint64_t loadRows(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

uint64_t loadRows(const uint8_t* p, int32_t n) {
    uint64_t v = 0;
    for (int32_t k = 0; k < n; ++k) v |= uint64_t{p[k]} << (8 * k);
    return v;
}

void storeRow(uint8_t* p, uint64_t v) {
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

// `b` in every byte.
constexpr uint64_t everyByte(unsigned b) { return 0x0101010101010101ull * (b & 0xFFu); }

// Per shift s: in every byte the bits a byte shifted right by s keeps.
constexpr uint64_t kRightParts[8] = {
    everyByte(0xFF),      everyByte(0xFF >> 1), everyByte(0xFF >> 2), everyByte(0xFF >> 3),
    everyByte(0xFF >> 4), everyByte(0xFF >> 5), everyByte(0xFF >> 6), everyByte(0xFF >> 7)};

// Swaps bytes (i, j) and (j, i) of the 8 x 8 bytes a[i] byte j.
void transpose8(uint64_t* a) {
    for (int i = 0; i < 4; ++i) {
        const uint64_t t = ((a[i] >> 32) ^ a[i + 4]) & 0x00000000FFFFFFFFull;
        a[i] ^= t << 32;
        a[i + 4] ^= t;
    }
    for (int i : {0, 1, 4, 5}) {
        const uint64_t t = ((a[i] >> 16) ^ a[i + 2]) & 0x0000FFFF0000FFFFull;
        a[i] ^= t << 16;
        a[i + 2] ^= t;
    }
    for (int i : {0, 2, 4, 6}) {
        const uint64_t t = ((a[i] >> 8) ^ a[i + 1]) & 0x00FF00FF00FF00FFull;
        a[i] ^= t << 8;
        a[i + 1] ^= t;
    }
}

// ORs the glyph's dots into the bands' columns (`stride` columns a band) with
// its first dot in dot column `column`; the font is `rows` dots high.
template <class Letter>
inline void placeGlyph(uint64_t* columns, int64_t stride, const uint8_t* glyphs, int32_t rows,
                       const Letter& letter, int64_t column) {
    const int32_t full = rows / 8;
    const int32_t rest = rows % 8;
    const uint8_t* strip = glyphs + letter.offset + 1;
    for (int32_t s = 0; s < letter.strips; ++s, strip += rows) {
        const int used = std::min(8, letter.width - s * 8);
        if (used <= 0) break;
        const uint64_t keep = used < 8 ? everyByte(0xFF00u >> used) : ~uint64_t{0};
        const int64_t pos = column + int64_t{s} * 8;
        const int shift = static_cast<int>(pos & 7);
        uint64_t* at = columns + (pos >> 3);
        const auto put = [&](uint64_t v) {
            v &= keep;
            if (shift == 0) {
                at[0] |= v;
                return;
            }
            at[0] |= (v >> shift) & everyByte(0xFFu >> shift);
            at[1] |= (v << (8 - shift)) & everyByte(0xFFu << (8 - shift));
        };
        for (int32_t b = 0; b < full; ++b, at += stride) put(loadRows(strip + b * 8));
        if (rest) put(loadRows(strip + full * 8, rest));
    }
}

}  // namespace

// The lit dots of the whole text as one mask painted in one call: the same
// pixels as glyph by glyph while unlit dots are left alone (a later glyph
// only adds dots of the same colour). False, nothing drawn, when the glyphs'
// dots do not lie on one grid of the magnification.
//
// The mask is built eight rows (a band) at a time, column byte by column
// byte: a glyph strip's eight rows are one number there, shifted into place
// in one step; then eight columns at a time become rows.
bool classFontMaster::drawRun(const std::string& text, const std::array<Letter, 256>& letters,
                              int32_t widest, Canvas& picBox, float iXpos, float iYPos,
                              int64_t& total) {
    const int64_t mag = magTimes_;
    constexpr int64_t kIntRange = int64_t{1} << 30;
    if (mag < 1 || mag >= kIntRange / 64 || fontHeight_ < 1) return false;
    const int64_t top = roundPixel(iYPos);
    if (top <= -kIntRange) return false;
    const int64_t width = picBox.width();
    total = 0;
    const int32_t rows = fontHeight_;
    const int32_t bands = (rows + 7) / 8;
    const bool shown = top < picBox.height() && top + rows * mag > 0;
    // A whole position stays whole (and exact) while below 2^24.
    const bool whole = std::abs(iXpos) < static_cast<float>(1 << 23) &&
                       iXpos == static_cast<float>(static_cast<int64_t>(iXpos));
    // The dot columns a glyph on the canvas can reach: it starts at most 24
    // dots left of the canvas (a glyph is at most 24 dots wide).
    const int64_t reach =
        std::min<int64_t>(width / mag + 48, static_cast<int64_t>(text.size()) * widest + 24);
    // An advance is at most 258 dots: below this many letters every position
    // is a whole number of pixels below 2^23, a letter's left its dot column
    // times the magnification; the glyphs are placed as they are met.
    if (whole && static_cast<int64_t>(text.size()) * 258 * mag < (int64_t{1} << 23) &&
        reach <= (int64_t{1} << 20)) {
        const int64_t x0 = static_cast<int64_t>(iXpos) + mag;
        const int64_t stride = reach / 8 + 16;
        const auto cleared = static_cast<size_t>(stride * bands);
        if (columns_.size() < cleared) columns_.resize(cleared);
        std::fill_n(columns_.data(), cleared, uint64_t{0});
        // Where the glyphs went: the advance in dots, the first placed glyph's
        // and the columns used.
        struct Placed {
            bool ok;
            int64_t at, base, dots;
        };
        uint64_t* const columns = columns_.data();
        const uint8_t* const glyphs = glyphs_.data();
        const char* const chars = text.data();
        const size_t count = text.size();
        const Letter* const table = letters.data();
        // Fonts eight dots high and at most eight wide (one band, one strip:
        // the usual LED fonts) have a loop of their own. Everything in locals:
        // the stores into the columns could otherwise alias them.
        const auto place = [=](auto eight, auto narrow) {
            int64_t at = 0;  // in dots
            int64_t base = -1;
            int64_t dots = 0;
            for (size_t i = 0; i < count; ++i) {
                const Letter& letter = table[static_cast<unsigned char>(chars[i])];
                const int64_t left = x0 + at * mag;
                if (letter.width > 0 && left + letter.width * mag > 0 && left < width && shown) {
                    if (base < 0) base = at;
                    const int64_t column = at - base;
                    dots = std::max(dots, column + letter.width);
                    if ((column + letter.width) / 8 + 9 > stride) return Placed{false, 0, 0, 0};
                    if (narrow) {
                        const uint64_t v = loadRows(glyphs + letter.offset + 1) & letter.keep;
                        uint64_t* at8 = columns + (column >> 3);
                        const int shift = static_cast<int>(column & 7);
                        if (shift == 0) {
                            at8[0] |= v;
                        } else {
                            at8[0] |= (v >> shift) & kRightParts[shift];
                            at8[1] |= (v << (8 - shift)) & ~kRightParts[shift];
                        }
                    } else {
                        placeGlyph(columns, stride, glyphs, eight ? 8 : rows, letter, column);
                    }
                }
                at += letter.advance;
            }
            return Placed{true, at, base, dots};
        };
        const Placed placed = rows != 8        ? place(std::false_type{}, std::false_type{})
                              : fontWidth_ > 8 ? place(std::true_type{}, std::false_type{})
                                               : place(std::true_type{}, std::true_type{});
        if (!placed.ok) return false;
        const int64_t at = placed.at, base = placed.base, dots = placed.dots;
        total = at * mag;
        if (base < 0) return true;
        drawColumns(picBox, stride, x0 + base * mag, top, dots);
        return true;
    }
    placed_.clear();
    for (char c : text) {
        const Letter& letter = letters[static_cast<unsigned char>(c)];
        const int64_t left = (whole && std::abs(total) < (int64_t{1} << 23)
                                  ? static_cast<int64_t>(iXpos) + total
                                  : roundPixel(iXpos + static_cast<float>(total))) +
                             mag;
        if (letter.width > 0 && left + letter.width * mag > 0 && left < width)
            placed_.push_back({&letter, left});
        total +=
            static_cast<int32_t>(std::clamp<int64_t>(letter.advance * mag, INT32_MIN, INT32_MAX));
    }
    if (placed_.empty() || !shown) return true;
    const int64_t base = placed_.front().left;
    int64_t dots = 0;
    // Each left becomes the glyph's dot column in the text's mask.
    for (PlacedGlyph& g : placed_) {
        const int64_t from = g.left - base;
        if (from < 0 || from % mag != 0) return false;
        g.left = from / mag;
        dots = std::max(dots, g.left + g.letter->width);
    }
    if (dots > (int64_t{1} << 20)) return false;
    const int64_t stride = ((dots + 7) / 8 + 7) / 8 * 8 + 8;
    columns_.assign(static_cast<size_t>(stride * bands), 0);
    for (const PlacedGlyph& g : placed_)
        placeGlyph(columns_.data(), stride, glyphs_.data(), rows, *g.letter, g.left);
    drawColumns(picBox, stride, base, top, dots);
    return true;
}

// Paints the mask held in the bands' columns, `dots` columns wide, with its
// first dot at (left, top) pixels.
void classFontMaster::drawColumns(Canvas& picBox, int64_t stride, int64_t left, int64_t top,
                                  int64_t dots) {
    const int32_t rows = fontHeight_;
    // Rows of whole 8-byte blocks: each block is written as one number.
    const int64_t rowBytes = ((dots + 7) / 8 + 7) & ~int64_t{7};
    runBits_.resize(static_cast<size_t>(rowBytes * rows));
    uint8_t* const bits = runBits_.data();
    for (int32_t band = 0; band < rows; band += 8) {
        const int32_t n = std::min(8, rows - band);
        uint64_t* const columns = columns_.data() + band / 8 * stride;
        for (int64_t block = 0; block < rowBytes; block += 8) {
            uint64_t* a = columns + block;
            transpose8(a);
            uint8_t* out = bits + band * rowBytes + block;
            for (int32_t y = 0; y < n; ++y, out += rowBytes) storeRow(out, a[y]);
        }
    }
    DotMask mask;
    mask.bits = bits;
    mask.width = static_cast<int>(dots);
    mask.height = rows;
    mask.rowStride = static_cast<int>(rowBytes);
    mask.stripStride = 1;
    picBox.drawMask(static_cast<int>(left), static_cast<int>(top), mask,
                    static_cast<int>(magTimes_), fontColor_, nullptr);
}

int32_t classFontMaster::DrawText(const std::string& sString, Canvas& picBox, float iXpos,
                                  float iYPos, bool ClearTextArea) {
    // Each character's glyph is looked up once a call.
    std::array<Letter, 256> letters;
    std::bitset<256> known;
    int32_t widest = 0;
    for (char c : sString) {
        const auto u = static_cast<unsigned char>(c);
        if (known[u]) continue;
        known[u] = true;
        Letter& letter = letters[u];
        letter.offset = GlyphOffset(u);
        letter.strips = 0;
        letter.advance = std::max(drawableAdvance(letter.offset, &letter.strips), 0);
        const int32_t dots = (letter.strips - 1) * 8 + std::min(letter.advance, 8);
        letter.width = letter.strips > 0 && dots > 0 ? dots : 0;
        const int32_t used = letter.width - (letter.strips - 1) * 8;
        letter.keep = used > 0 && used < 8 ? everyByte(0xFF00u >> used) : ~uint64_t{0};
        widest = std::max(widest, letter.advance);
    }
    int64_t total = 0;
    if (ClearTextArea || sString.size() < 2 ||
        !drawRun(sString, letters, widest, picBox, iXpos, iYPos, total)) {
        total = 0;
        for (char c : sString)
            total += drawGlyph(letters[static_cast<unsigned char>(c)].offset, picBox,
                               iXpos + static_cast<float>(total), iYPos, ClearTextArea);
    }
    return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

void classFontMaster::CycleIndexMarker(Canvas& picBox, bool show, float x, float y, float& height) {
    if (height <= 0) height = static_cast<float>(picBox.height());
    const int64_t px = roundPixel(x);
    const int64_t top = roundPixel(y);
    const int64_t bottom = roundPixel(y + height);
    if (show) {
        invertRect(picBox, px, top, 1, bottom - top);
    } else {
        const Color back = picBox.backColor();
        for (int64_t py = std::max<int64_t>(top, 0);
             py < std::min<int64_t>(bottom, picBox.height()); ++py) {
            picBox.setDot(static_cast<int>(px), static_cast<int>(py), back);
        }
    }
}

void classFontMaster::HilightSelection(Canvas& picBox, bool /*show*/, float x, float y, float width,
                                       float height) {
    if (!(width > 0)) return;
    const int64_t left = roundPixel(x);
    const int64_t top = roundPixel(y);
    invertRect(picBox, left, top, roundPixel(x + width) - left, roundPixel(y + height) - top);
}

// ---- properties ---------------------------------------------------------------

int32_t classFontMaster::FontWidth() const {
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{magTimes_} * fontWidth_, INT32_MIN, INT32_MAX));
}

int32_t classFontMaster::FontHeight() const {
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{magTimes_} * fontHeight_, INT32_MIN, INT32_MAX));
}

int32_t classFontMaster::DisplayWidth() const {
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{magTimes_} * displayWidth_, INT32_MIN, INT32_MAX));
}

void classFontMaster::DisplayWidth(int32_t value) { displayWidth_ = value; }

}  // namespace lumi
