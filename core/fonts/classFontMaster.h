#pragma once

// The LED bitmap font engine: loads one display font (fixed, custom or with an
// extended character set) and draws its characters into a canvas as enlarged
// dots, the way a display lights its LEDs. It also measures text and draws the
// two editing marks of an LED text field (cursor line and selection box).
//
// Fonts live in the program folder (GetAppPath()): the fixed fonts in "bin/",
// custom fonts in "CustomFonts/" and extended sets in "Extended/". Folder and
// file names are found whatever their letter case; paths may use '\' or '/'.
//
// Text is Windows-1252, one byte a character. Coordinates and sizes are pixels;
// font sizes are dots (one dot is MagTimes() x MagTimes() pixels).
// No member throws: load failures go out through ErrorMessage and a false
// result; drawing and measuring a character the font cannot draw give 0.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace lumi {

// Font numbers of a playfile line (FontSizes).
enum FontSizes : int32_t {
    FontS_6X8N = 0,
    FontS_6X8B = 1,
    FontS_4X8 = 2,
    FontS_5X8N = 3,
    FontS_5X8B = 4,
    FontS_6X8FB = 5,
    FontS_16X16N = 6,
    FontS_16X16B = 7,
    Fonts_24X24N = 8,
    FontS_24X24B = 9,
    FontS_24X32N = 10,
    FontS_24X32B = 11,
    FontS_Custom = 12,
};

class classFontMaster {
  public:
    // Size of the glyph buffer: records beyond its last byte are never drawn.
    static constexpr int kGlyphBufferSize = 16301;

    classFontMaster();

    // Loads a fixed font of iWidth x iHeight dots, or a custom font file when
    // iWidth or iHeight is -1. A file missing where sFileName says is looked
    // for in "Extended/" and then "CustomFonts/" of the program folder, and
    // sFileName is rewritten to the last path tried. A font found nowhere is
    // replaced by the standard font 0 (result true), except when the missing
    // file is font 0's own ("6x8.cmd" or "Fstnd08.cmd"): false. Extended
    // characters are appended after a successful load. False after a reported
    // failure (file found but unreadable).
    [[nodiscard]] bool LoadFont(std::string& sFileName, int32_t& iWidth, int32_t& iHeight);
    [[nodiscard]] bool LoadFont(std::string& sFileName);  // width and height 0

    // Loads the file as named: no look-up, no fallback, no extended set.
    // False for an empty name or a file that cannot be read (reported).
    [[nodiscard]] bool LoadExistingFont(std::string& sFileName, int32_t& iWidth, int32_t& iHeight);
    [[nodiscard]] bool LoadExistingFont(std::string& sFileName);

    // Loads the built-in font file of a font number from "bin/" (see the
    // font-number table in the README of the fonts). Other numbers change nothing.
    // The display type matters for font 5 with UseNewFont() only.
    void LoadFontByNum(int32_t FontNum, int16_t iDisplayType = 0);
    // Sets width and height to a font number's size without loading.
    void FontSizeByNum(int32_t FontNum);

    // Draws one character with its cell's top-left corner at (iXpos, iYPos)
    // pixels (rounded, halves to even); returns its advance in pixels. With
    // ClearTextArea the unlit dots of the cell are painted in the canvas's
    // back colour, otherwise left alone. The character 166 draws as 127.
    int32_t DrawLetter(const std::string& sChar, Canvas& picBox, float iXpos = 0, float iYPos = 0,
                       bool ClearTextArea = false);
    // Draws the characters one after another; returns the total advance.
    int32_t DrawText(const std::string& sString, Canvas& picBox, float iXpos = 0, float iYPos = 0,
                     bool ClearTextArea = false);

    // Shows (inverts the pixels under it) or erases (paints in the back colour)
    // the cursor line from (x, y) down `height` pixels. A height of 0 or less
    // becomes the canvas height and is written back.
    void CycleIndexMarker(Canvas& picBox, bool show, float x, float y, float& height);
    // Inverts the box of width x height pixels at (x, y); a second call with the
    // same box restores the picture. `show` is not used.
    void HilightSelection(Canvas& picBox, bool show, float x, float y, float width, float height);

    // Advance in pixels of one character (0 unless sChar is one character the
    // font can draw) and of a text.
    int32_t LetterWidth(const std::string& sChar) const;
    int32_t TextWidth(const std::string& sString) const;

    // MagTimes() x the font's cell size in dots.
    int32_t FontWidth() const;
    int32_t FontHeight() const;

    // Stored for the caller; the get returns MagTimes() x the stored value.
    int32_t DisplayWidth() const;
    void DisplayWidth(int32_t value);

    Color FontColor() const { return fontColor_; }
    void FontColor(Color value) { fontColor_ = value; }
    int32_t MagTimes() const { return magTimes_; }
    void MagTimes(int32_t value) { magTimes_ = value; }
    bool UseNew16x16() const { return useNew16x16_; }
    void UseNew16x16(bool value) { useNew16x16_ = value; }
    bool UseNewFont() const { return useNewFont_; }
    void UseNewFont(bool value) { useNewFont_ = value; }

    // Event: every failure text of the object goes out through it.
    std::function<void(std::string& text)> ErrorMessage;

    // The glyph record size in bytes for a font of w x h dots (1 + strips x h).
    static int32_t RecordSize(int32_t w, int32_t h);
    // Offset of a character's glyph record in the buffer, -1 when the font
    // lacks it. The character 166 is looked up as 127.
    int32_t GlyphOffset(unsigned char c) const;

  private:
    bool loadFontSteps(std::string& sFileName, int32_t iWidth, int32_t iHeight);
    bool readFontFile(const std::string& sFileName, int32_t iWidth, int32_t iHeight);
    void LoadExtendedCharacters(const std::string& sFileName);
    void InitBitMasks();
    int32_t FindGlyphOffset(char32_t c) const;
    int32_t drawableAdvance(int32_t offset, int32_t* strips) const;
    int32_t drawGlyph(int32_t offset, Canvas& picBox, float iXpos, float iYPos, bool ClearTextArea);
    // A letter of one DrawText call: its glyph offset, advance in dots (0 when
    // the glyph cannot be drawn), strips, dot columns (0: nothing to paint)
    // and in every byte the dots its last strip uses.
    struct Letter {
        int32_t offset, advance, strips, width;
        uint64_t keep;
    };
    bool drawRun(const std::string& text, const std::array<Letter, 256>& letters, int32_t widest,
                 Canvas& picBox, float iXpos, float iYPos, int64_t& total);
    void drawColumns(Canvas& picBox, int64_t stride, int64_t left, int64_t top, int64_t dots);
    void raise(std::string text);

    std::vector<uint8_t> glyphs_;
    std::u32string characters_;
    int32_t fontWidth_ = 6;
    int32_t fontHeight_ = 8;
    int32_t displayWidth_ = 0;
    Color fontColor_ = 0;
    int32_t magTimes_ = 1;
    bool useNew16x16_ = false;
    bool useNewFont_ = false;
    std::array<uint8_t, 8> bitMasks_{};
    // Scratch of drawRun: the glyphs placed, the mask's columns band by band
    // and its rows.
    struct PlacedGlyph {
        const Letter* letter;
        int64_t left;
    };
    std::vector<PlacedGlyph> placed_;
    std::vector<uint8_t> runBits_;
    std::vector<uint64_t> columns_;
};

}  // namespace lumi
