#pragma once

// A paged-text message: pages of lines in one display font, each page shown
// for the same delay after one entry effect, stored as a "Paged Text Command
// File" (the display's paged-text command). Also the font-select codes.

#include <cstdint>
#include <string>
#include <vector>

namespace lumi {

// 0x1C and the display's code digit of an LED font number (fonts 0, 3, 6, 8,
// 10); "" for a font without a code.
std::string FontNumberToCode(int16_t font);
// The font number of a font-select command (its second character a digit);
// VbError 13 when that character is no digit, 0 for a one-byte command.
int16_t FontCodeToNumber(const std::string& command);

class clsPagedTextFile {
  public:
    clsPagedTextFile();

    const std::string& SavedAsName() const { return savedAsName_; }
    int16_t Magnification() const { return magnification_; }
    void Magnification(int16_t v) { magnification_ = v; }
    int16_t Prefix() const { return prefix_; }
    void Prefix(int16_t v) { prefix_ = v; }
    int32_t Delay() const { return delay_; }
    void Delay(int32_t v) { delay_ = v; }
    int16_t DisplayMethod() const { return displayMethod_; }
    void DisplayMethod(int16_t v) { displayMethod_ = v; }

    int16_t TotalFrames() const { return static_cast<int16_t>(pages_.size()); }
    // Keeps pages 1..n, adds empty ones; a page without line slots gets one.
    void TotalFrames(int16_t n);

    // The message's font; the page and line are not used.
    int16_t FontType(int16_t iFrame = 1, int16_t iLine = 1) const;
    void FontType(int16_t iFrame, int16_t iLine, int16_t font);

    // Pages 1..TotalFrames, lines 1..Lines(page); VbError 9 outside.
    std::string LineData(int16_t iFrame, int16_t iLine) const { return line(iFrame, iLine).rich; }
    void LineData(int16_t iFrame, int16_t iLine, const std::string& v) {
        line(iFrame, iLine).rich = v;
    }
    int16_t CharactersUsedInLine(int16_t iFrame, int16_t iLine) const {
        return line(iFrame, iLine).used;
    }
    void CharactersUsedInLine(int16_t iFrame, int16_t iLine, int16_t v) {
        line(iFrame, iLine).used = v;
    }
    std::string LineDataPlain(int16_t iFrame, int16_t iLine) const {
        return line(iFrame, iLine).plain;
    }
    void LineDataPlain(int16_t iFrame, int16_t iLine, const std::string& v) {
        line(iFrame, iLine).plain = v;
    }
    int16_t Lines(int16_t iFrame) const;
    // Resizes the page's line slots, keeping the first; below 1 is refused (VbError 5).
    void Lines(int16_t iFrame, int16_t n);

    // An empty page of iLines slots at iFrameIndex (brought into 1..TotalFrames+1,
    // written back).
    void InsertFrame(int16_t& iFrameIndex, int16_t iLines);
    // Removes the page; a number outside the pages changes nothing.
    void RemoveFrame(int16_t iFrameIndex);

    // Every line slot regrouped into pages of iLines slots (the last padded);
    // a font taller than the display height / iLines falls back to font 0.
    void MakePagedByNLinesOnDisplay(int16_t iLines, int32_t lDisplayHeight);

    // The file's bytes for the message as it stands.
    std::string fileBytes() const;
    // Writes the file; SavedAsName names it once written. VbError when it
    // cannot be written (SavedAsName then stays as it was).
    bool SaveFile(const std::string& sFileName);
    // Reads a file through the command-file model; false (SavedAsName empty)
    // when it holds no paged-text message the model could read.
    bool LoadFile(const std::string& sFileName);

  private:
    struct Line {
        std::string rich;
        int16_t used = 0;
        std::string plain;
    };
    using Page = std::vector<Line>;
    const Line& line(int16_t page, int16_t line) const;
    Line& line(int16_t page, int16_t line);

    int32_t delay_ = 1000;
    int16_t prefix_ = 10000;
    int16_t displayMethod_ = 0;
    int16_t magnification_ = 2;
    int16_t fontType_ = 0;
    std::string savedAsName_;
    std::vector<Page> pages_;
};

}  // namespace lumi
