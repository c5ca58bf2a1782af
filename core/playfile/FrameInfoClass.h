#pragma once

// The playfile object: frames with their lines and a cursor (CurrentFrame,
// CurrentLineNumber) on which the frame and line properties act. Every
// component reads and changes a playfile through this class.
//
// Numbers: Integer members are int16_t, Long members int32_t; times are
// milliseconds; frame and line numbers count from 1.
//
// Errors: no member throws. A failure (error 9 for a cursor outside the
// frames or lines, 6 for an overflow) is reported to the error log
// (ErrorReport, under "FrameInfoClass." and the member) and the member
// changes nothing and returns 0, False or an empty text. Members that report
// failures their own way say so.
//
// Not thread-safe; one object lives on the thread that uses it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/playfile/FrameInfoType.h"
#include "core/playfile/ViewInterfaces.h"
#include "platform/Variant.h"

namespace lumi {

class DisplayDatabaseClass;

// Frame kinds as the interface declares them; FrameType passes plain numbers
// whose meaning is that of NEW_FRAME_TYPES (2 text, 3 graphic and text).
enum FRAME_TYPES : int32_t {
    FRAME_BLANK = 0,
    FRAME_GRAPHIC = 1,
    FRAME_GRAPHICTEXT = 2,
    FRAME_TEXT = 3,
    FRAME_CMD = 4,
};

class FrameInfoClass {
  public:
    // 20 blank frames of one empty line each; CurrentFrame 0, CurrentLineNumber 1.
    FrameInfoClass();
    FrameInfoClass(const FrameInfoClass&) = default;
    FrameInfoClass& operator=(const FrameInfoClass&) = default;

    // ---- Object state -------------------------------------------------
    int16_t CurrentFrame() const { return currentFrame_; }
    void CurrentFrame(int16_t frame) { currentFrame_ = frame; }  // no range check
    int16_t CurrentLineNumber() const { return currentLine_; }
    void CurrentLineNumber(int16_t line) { currentLine_ = line; }

    // Frame count. The let keeps the first frames, adds blank frames with one
    // empty line, and refuses a count below 1 (error 9).
    int16_t TotalFrames() const;
    void TotalFrames(int16_t count);
    // Line count of the current frame (error 9 for a cursor outside
    // or, on get, a frame without lines; the let refuses a count below 1).
    int16_t TotalLinesAllowed() const;
    void TotalLinesAllowed(int16_t count);
    // Frame limit used by PasteInfo and the legacy import; stored unchecked.
    int16_t TotalFramesAllowed() const { return totalFramesAllowed_; }
    void TotalFramesAllowed(int16_t limit) { totalFramesAllowed_ = limit; }
    std::string CurrentFileName() const { return currentFileName_; }
    void CurrentFileName(const std::string& path) { currentFileName_ = path; }
    int16_t DisplayWidth() const { return displayWidth_; }
    void DisplayWidth(int16_t dots) { displayWidth_ = dots; }
    int16_t DisplayHeight() const { return displayHeight_; }
    void DisplayHeight(int16_t dots) { displayHeight_ = dots; }
    // Set and cleared by callers only; no member of this class changes it.
    bool PlayFileHasChanged() const { return playFileHasChanged_; }
    void PlayFileHasChanged(bool changed) { playFileHasChanged_ = changed; }
    // True from the start of a legacy import for the life of the object.
    bool IsLegacy() const { return isLegacy_; }
    // True: the legacy import asks no question and goes on as if answered Yes.
    void SetSuppressMessages(bool suppress) { suppressMessages_ = suppress; }
    bool SuppressMessages() const { return suppressMessages_; }
    Variant ClassDebugID() const { return Variant(0); }

    // Clears frame `frame` (texts, type, delay and effects; one empty line);
    // every other field keeps its value. Trapped (error 9 outside the frames).
    void InitFrame(int16_t frame);
    // Gives every frame without a line array one empty line.
    void MakeLineVarsValid();

    // ---- Frame properties of the frame at CurrentFrame -------------------
    std::string AudioFile() const;
    void AudioFile(const std::string& path);
    bool FastScroll() const;   // True only for a stored 1
    void FastScroll(bool on);  // stores 1/0
    int16_t RowHeightForGrid() const;
    void RowHeightForGrid(int16_t twips);
    int16_t TotalDisplayFramesUsedForThisFrame() const;
    void TotalDisplayFramesUsedForThisFrame(int16_t count);
    // Get answers from the picture name (1 for a movie); let stores the field.
    int16_t PictureFileType() const;
    void PictureFileType(int16_t type);
    int16_t PictureFileDisplay() const;
    void PictureFileDisplay(int16_t display);
    std::string FrameName() const;
    void FrameName(const std::string& name);
    // Effect codes; 9999 is always set and cleared on both sides together.
    int16_t SuffixCode() const;
    void SuffixCode(int16_t code);
    int16_t PrefixCode() const;
    void PrefixCode(int16_t code);
    double DelayTime() const;  // milliseconds
    void DelayTime(double ms);
    // The largest delay a typed number of seconds may give, in milliseconds:
    // the playfile's delay sum counts milliseconds in 32 bits.
    static constexpr double kMaxTypedDelayMs = 2147483647.0;
    // The delay in milliseconds of a typed number of seconds (the sign kept);
    // nullopt when the text is no number or the delay lies beyond
    // kMaxTypedDelayMs either way.
    static std::optional<double> TypedDelayMs(std::string_view secondsText);
    int32_t FrameType() const;
    void FrameType(int32_t type);  // error 6 beyond 16 bits
    std::string commandfile() const;
    void commandfile(const std::string& path);
    bool OverlayFrame() const;  // True for non-zero
    void OverlayFrame(bool on);
    int16_t AVIFrames() const;
    void AVIFrames(int16_t mode);
    bool SendCommandFileAsIs() const;  // True for non-zero
    void SendCommandFileAsIs(bool on);
    int16_t FontHeight() const;
    void FontHeight(int16_t dots);
    int16_t FontWidth() const;
    void FontWidth(int16_t dots);
    std::string PicturefileName() const;
    void PicturefileName(const std::string& path);
    int32_t WinBackColor() const;
    void WinBackColor(int32_t color);
    int16_t FixedNumberOfLines() const;  // error 6 beyond 16 bits
    void FixedNumberOfLines(int16_t layout);

    // ---- Line properties of line CurrentLineNumber of frame CurrentFrame --
    bool Inverse() const;
    void Inverse(bool on);
    bool Blinking() const;
    void Blinking(bool on);
    bool Merge() const;
    void Merge(bool on);
    bool Scrolling() const;
    void Scrolling(bool on);
    int16_t CurrentLineFont() const;  // = LineFontSize
    void CurrentLineFont(int16_t font);
    std::string LineCustomFont() const;
    void LineCustomFont(const std::string& path);
    int16_t LineFontSize() const;
    void LineFontSize(int16_t font);
    // Get: empty text for a cursor outside. Let: dropped silently for a line
    // number above the frame's last line.
    std::string CurrentLineText() const;
    void CurrentLineText(const std::string& text);

    // ---- Effect code names -----------------------------------------------
    // Display names of codes; empty text for an unnamed code.
    static std::string ConvertPrefixCodeToString(int16_t code);
    static std::string ConvertSuffixCodeToString(int16_t code);
    // Codes of exact names ("Start Loop [n] times" for n 1..99); 0 otherwise.
    static int16_t ConvertPrefixStringToCode(const std::string& name);
    static int16_t ConvertSuffixStringToCode(const std::string& name);

    // ---- Playfile files --------------------------------------------------
    // Loads a playfile (a name ending in PL2 goes to the legacy import). True
    // when the whole file was read; on False the object keeps the frames and
    // file name it had, and LastFileError() says why. Never shows a message
    // for a text playfile.
    [[nodiscard]] bool GetPlayfileFromDisk(const std::string& fileName);
    // Writes the playfile; the old file stays whole when writing fails. May
    // ask once to copy pictures and command files that are not on a fixed disk
    // into the program's Data folder. A failure shows "Unable to save
    // playfile" and returns False; True after a complete write.
    [[nodiscard]] bool WritePlayfileToDisk(const std::string& fileName);
    // Writes the tagged-text export to fileName + ".xml"; CurrentFileName
    // becomes fileName. False (with a message box) when it fails.
    [[nodiscard]] bool WriteXMLToDisk(const std::string& fileName);
    // Why the last read or write failed; empty after a success.
    const std::string& LastFileError() const { return lastFileError_; }

    // ---- Frame list editing ----------------------------------------------
    // One new frame at CurrentFrame (before the frame there), or after the
    // current frame when `last`. CurrentFrame must lie in 1..TotalFrames+1
    // (1..TotalFrames with `last`), else error 9 and no change.
    void InsertFrame(bool last = false);
    // Removes frame CurrentFrame (1..TotalFrames, else error 9); the playfile
    // keeps at least one frame.
    void DeleteCurrentFrame();
    // Frame `from` becomes frame `whereTo` (both in 1..TotalFrames).
    void MoveFrame(int16_t from, int16_t whereTo);
    // Puts frames from..to (either order; the variables end in ascending
    // order) into a new clipboard object. An invalid range leaves `clipboard`
    // as it was.
    void CopyInfo(int16_t& fromFrame, int16_t& toFrame, std::shared_ptr<FrameInfoClass>& clipboard);
    // CopyInfo, then removes the frames.
    void CutInfo(int16_t& fromFrame, int16_t& toFrame, std::shared_ptr<FrameInfoClass>& clipboard);
    // Inserts the clipboard's frames before frame `pasteTo` (1..TotalFrames+1)
    // while TotalFrames stays below TotalFramesAllowed. Returns the number of
    // frames pasted (less than the clipboard's count when the limit stopped it).
    // The clipboard's own cursor ends on the last frame and line carried.
    int PasteInfo(int16_t pasteTo, FrameInfoClass* clipboard);

    // ---- Statistics --------------------------------------------------------
    // Approximate play time on the display at dDisp's cursor, milliseconds.
    // 0 after a reported failure (error 6 when a time passes its range).
    int32_t WhatsTheTotalPlayTime(const DisplayDatabaseClass& dDisp) const;
    int32_t WhatsTheTotalOfAllDelaysForThisFile() const;
    int16_t HowManyUsedFramesAreThere() const;
    bool IsThereAPreviousClone(int16_t frame) const;
    int16_t HowManyUsedDisplayFramesAreThere() const;
    int16_t HowManyGraphicsAreThere() const;
    int16_t HowManyGraphicTextFramesAreThere() const;
    int16_t HowManyTextFramesAreThere() const;
    int16_t HowManyCommandFileFramesAreThere() const;
    int16_t HowManyScrollingLinesInThisFrame() const;
    // True when a line in font 8 or 10 has text or a command file needs the
    // big fonts. A frame without lines is skipped.
    bool UsesBigFonts() const;

    // ---- Custom fonts (counting only; the playfile is not changed) -------
    int32_t TotalCustomFontsUsed() const;
    // Distinct custom font files without line thisLine of frame thisFrame.
    int32_t TotalCustomFontsUsedLessThis(int16_t thisFrame, int16_t thisLine) const;
    int32_t TotalCustomFontsSizeUsed() const;  // bytes
    int32_t TotalCustomFntSzUsdLessThis(int16_t thisFrame, int16_t thisLine) const;
    bool IsCustomFontAlreadyUsed(const std::string& file) const;

    // ---- Validation and effect randomising --------------------------------
    // Checks loops, pictures, command files and custom fonts, repairs what it
    // can, and returns the problems and repairs as text (empty: valid).
    std::string FrameValidation();
    void ValidateFrameInformation();
    void RandomizeFXAndValidateFrames();

    // ---- Views -------------------------------------------------------------
    void ResizeGrid(IFlexGrid& grid);
    // Never fails; writes RowHeightForGrid of frames whose value is 0.
    void LoadGridWithInfo(IFlexGrid& grid, IRichTextBox& converter, bool showPictures = false,
                          bool showLongFileNames = false);
    void FillListBoxWithFrameInfo(ISelectListBox& box);
    void LoadListViewWithInfo(IListView& view);
    // Plain-text report for printing; uses the box as converter on the way.
    void FillRichTextBoxWithGridInfo(IReportBox& box, bool showLongFileNames = true);

    // ---- Direct read access for fast callers -------------------------------
    // The frame records 1..TotalFrames at indices 0..TotalFrames-1.
    const std::vector<FrameInfoType>& frames() const { return frames_; }

  private:
    FrameInfoType& frameAt(int16_t frame);
    const FrameInfoType& frameAt(int16_t frame) const;
    FrameInfoType& currentFrameRecord() { return frameAt(currentFrame_); }
    const FrameInfoType& currentFrameRecord() const { return frameAt(currentFrame_); }
    LineInfoType& currentLineRecord();
    const LineInfoType& currentLineRecord() const;
    static void ClearFrameRecord(FrameInfoType& frame) { frame = FrameInfoType{}; }
    // What InitFrame clears; every other field of the frame stays.
    static void initRecord(FrameInfoType& frame);

    void putInfoFromFrameIntoVariable(int16_t frameNum, int16_t varFrameNum,
                                      FrameInfoClass& target);
    void putInfoFromVariableIntoFrame(int16_t frameNum, int16_t varFrameNum,
                                      const FrameInfoClass& source);
    [[nodiscard]] bool readTextPlayfile(const std::string& fileName);
    int32_t playTime(const DisplayDatabaseClass& dDisp) const;
    bool importLegacyPlayfile(const std::string& path);
    std::string copyToDataFolder(const std::string& path);
    template <class Visit>
    void walkCustomFontLines(int16_t skipFrame, int16_t skipLine, Visit&& visit) const;

    int16_t currentFrame_ = 0;
    int16_t currentLine_ = 1;
    bool playFileHasChanged_ = false;
    int16_t displayWidth_ = 0;
    int16_t displayHeight_ = 0;
    std::vector<FrameInfoType> frames_;
    int16_t storedFrameCount_ = 0;
    std::string currentFileName_;
    int16_t totalFramesAllowed_ = 1048;
    bool isLegacy_ = false;
    bool suppressMessages_ = false;
    std::string lastFileError_;
};

}  // namespace lumi
