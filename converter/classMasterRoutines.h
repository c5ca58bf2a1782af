#pragma once

// The converter's worker: the loop over a playfile's frames and the
// conversions of each kind of frame (coded text, text frame files, pictures,
// movies, command files, sounds) into files of one output folder, with the
// play-order list they make. classPFConstructor owns one and relays its events.

#include <QImage>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "converter/classPlayOrderList.h"
#include "core/commands/EmbeddedValues.h"
#include "core/fonts/classFontMaster.h"
#include "core/settings/SettingsInfoClass.h"
#include "native/packing/NyxNATC_Opt.h"
#include "platform/SharedRoutines.h"

namespace lumi {

class FrameInfoClass;
class clsMMFrames;
struct RichText;

// Display settings shared by every converter of a thread (the last value set
// wins), with the cancel flag.
struct ConverterThreadSettings {
    int16_t PixelsHigh = 96;
    int16_t PixelsWide = 24;
    uint8_t signtype = 0;
    uint8_t Switch1 = 0;
    uint8_t Switch2 = 0;
    std::string AppDesc;
    bool cancel = false;
    SettingsInfoClass settings;
    bool settingsLoaded = false;
};
ConverterThreadSettings& converterSettings();

// Display-type tests of the converter (RZ4: IsSignRZ4 of the platform layer).
bool IsSignGlidecast(int type);
bool NeedsNativeFrames(int type);
bool IsSignZephyrlineOrKestrel(int type);
bool IsSignKestrelOrType22(int type);

// The built-in font file of a font number ("\6x8.cmd", ...); the custom path
// for 12; empty for others.
std::string FontFileForNumber(int16_t fontNum, const std::string& customPath, bool newFonts);
bool FirmwareUsesNewFonts(const std::string& description, int signType);
// Whether a send finds the custom font `path` names (there, or by its name
// in the program's font folder); one it does not is sent as number 0.
bool CustomFontIsSent(const std::string& path);
// The font number whose letters the display draws for a line in `fontNum`:
// a custom font the send does not find is number 0 to the display, which
// draws it in its 24 x 32 font when the 24-dot fonts were sent
// (`bigFontsSent`) and in its 16-dot font otherwise.
int16_t FontTheDisplayDraws(int16_t fontNum, const std::string& customPath, bool bigFontsSent);
bool IsXJQFirmware211E(const std::string& description);

// The letters above 127 of one command-file text as a send codes them for
// the firmware `appDesc`: on XJQ V2.11E and later each of the firmware's own
// letters its code 128 on; otherwise each the number of its place in the
// extended font's index (the 16-dot font in font 1), switched into that font
// and back. `fontUsed` hears of each extended font file when it is first
// read; letters the display cannot draw are left out and added to `dropped`.
// The state runs on over the texts of one file.
struct ExtendedLetterState {
    std::string currentFont;
    bool switchOn = false;
    std::string lastExtended;
    std::u32string extendedChars;
};
std::string CodeExtendedLetters(const std::string& text, ExtendedLetterState& state,
                                const std::string& appDesc,
                                const std::function<void(const std::string& cff)>& fontUsed,
                                std::string& dropped);
// A command file's appear effect as a send sets it: the first show code
// (1E 02) becomes the effect code of the editor's appear effect, and what the
// file draws after it is shown by a show code of its own before the end.
void SetCommandFileAppearEffect(clsMMFrames& frames, int16_t editorPrefix);
// The keys of a command-file text expanded as a send expands them, from
// `start` on, each key of the table in table order.
std::string ExpandCommandFileKeys(const std::string& text, int16_t hourOffset, size_t start,
                                  const EmbeddedKeyTable& table);
// The value a send gives one key of a command-file text; "" on any failure.
std::string CommandFileKeyValue(const std::string& key, int16_t hourOffset,
                                const EmbeddedKeyTable& table);

// One line of a text frame, as the writers read it.
struct TextLine {
    std::string text;  // rich text
    int16_t font = 0;
    std::string customFont;
    bool scrolling = false;
    bool blinking = false;
    bool inverse = false;
    bool merge = false;
};

struct TextFrame {
    std::vector<TextLine> lines;
    bool fastScroll = false;
    bool overlay = false;
    std::string pictureFile;
};

class classMasterRoutines {
  public:
    // outputFolder ends in a separator and outlives the worker.
    explicit classMasterRoutines(const std::string& outputFolder);
    ~classMasterRoutines();

    // Events.
    std::function<void(int16_t)> myProgress;
    std::function<void(const std::string&)> CurrentFile;
    std::function<void(const std::string&)> ErrorMessage;

    bool m_bUseAlt = false;

    // The conversion loop: the playfile in sourceFile, or `playfile` when the
    // name is empty. Null when the file cannot be read. Errors other than the
    // reported ones throw to the caller.
    std::shared_ptr<classPlayOrderList> CreatePlayfileFilesAndPlayorder(
        const std::string& sourceFile, FrameInfoClass* playfile, bool skipText);

    void ResetCounters();
    void SetRegion(int16_t startX, int16_t startY, int16_t stopX, int16_t stopY);

    // ---- Coded text -----------------------------------------------------
    std::string ConvertRTFStringIntoCodedString(const std::string& sRTFString, int16_t FontNum,
                                                bool Scrolling, float& iRow, int16_t iCol,
                                                int16_t iLength, bool& bFoundCommand, bool Blinking,
                                                bool Inverse, const std::string& CustomFontName,
                                                bool& Merge, const std::string& sExtendedFont,
                                                const std::u32string& sExtendedFontChars);
    // Removes control characters and marks the command words of the text;
    // 0 or an error number.
    int MarkCommandWords(RichText& rich, bool& found);

    // ---- Text frame files (the text counter advances) ---------------------
    void ConvertFrameTextIntoDisplayableFile(const TextFrame& frame, const std::string& stem,
                                             const std::string& ext, int32_t delay, int16_t prefix,
                                             int16_t suffix, bool textOnly);
    void ConvertSTATICFrameText(const TextFrame& frame, const std::string& stem,
                                const std::string& ext, int32_t delay, int16_t prefix,
                                int16_t suffix, bool textOnly);
    void ConvertSCROLLFrameText(const TextFrame& frame, const std::string& stem,
                                const std::string& ext, int32_t delay, int16_t prefix,
                                int16_t suffix, bool textOnly);

    // ---- Pictures and movies --------------------------------------------
    // sOutputFile: in, a working name whose last three characters give the
    // kind; out, the name written. `preloaded` replaces reading sInputFile.
    bool ConvertBitmapToDisplayableFile(const std::string& sInputFile, std::string& sOutputFile,
                                        bool Stretch, int32_t Delay, int16_t Prefix, int16_t Suffix,
                                        bool GraphicOnly, const QImage* preloaded, bool UploadOnly,
                                        bool OriginalSize);
    bool ConvertAvi(const std::string& source, int16_t start, bool Stretch, int32_t delay,
                    int16_t Prefix, int16_t Suffix, bool GraphicOnly, bool firstFrameOnly);
    std::string InsertBMPToScroll(const std::string& coded);
    std::string GetNextCBMPName();

    // ---- Command files --------------------------------------------------
    bool ProcessAndMoveCommandFile(const std::string& sOrigFilename,
                                   const std::string& sNewFileName, int16_t iPrefix);
    std::string ExpandEmbeddedCommands(const std::string& text, int16_t hourOffset, size_t start);
    std::string GetEmbeddedCommandValue(const std::string& key, int16_t hourOffset);

    // Writes the bytes to the path (file-name part upper-cased), making the
    // last folder level; false after any failure.
    static bool WriteBytesToFile(const std::string& bytes, const std::string& path);

    // Counters, for callers and tests.
    int16_t textCounter() const { return txtCounter_; }

  private:
    struct LinePrep;
    void convertFrame(FrameInfoClass& pf, int16_t i, bool skipText, bool& bigFontListed);
    void textPart(FrameInfoClass& pf, int16_t i, const TextFrame& frame, bool textOnly,
                  int32_t delay, int16_t prefix, int16_t suffix, bool skipText);
    void stillPicture(FrameInfoClass& pf, int32_t delay, int16_t suffix);
    void moviePicture(FrameInfoClass& pf, int32_t delay, int16_t suffix);
    void commandFileFrame(FrameInfoClass& pf, int32_t delay, int16_t suffix);
    TextFrame readTextFrame(FrameInfoClass& pf);
    LinePrep prepareLine(const TextLine& line);
    std::string staticLine(const TextLine& line, const LinePrep& prep, const std::string& extCode,
                           float row, bool& merge, bool& anyCommand);
    std::string scrollLine(const TextLine& line, const LinePrep& prep, const std::string& extCode,
                           float& row);
    std::string customFontScrollLine(const TextLine& line, const LinePrep& prep,
                                     const std::string& extCode, float& row, bool zephyr);
    void writeTextFile(const std::string& bytes, const std::string& name, int32_t delay,
                       int16_t appear, int16_t suffix);
    void loadFont(const TextLine& line, int32_t& height);
    std::string fontCode(int16_t fontNum, const std::string& custom) const;
    std::string colourCode(uint32_t colour, uint32_t inEffect, bool haveInEffect) const;
    // A free output name for `source` (8.3), claimed for this object.
    std::string claimName(const std::string& wanted, const std::string& sourceKey);
    bool writeOutput(const std::string& bytes, const std::string& path);
    std::string extendedCommandText(const std::string& text, ExtendedLetterState& state);
    void loadKeyLists();
    void report(const std::string& text) {
        if (ErrorMessage) ErrorMessage(text);
    }

    const std::string& output_;
    std::shared_ptr<classPlayOrderList> list_;
    std::map<std::string, std::string> doneFiles_;
    std::map<std::string, int32_t> delays_;
    std::map<std::string, std::string> claimedNames_;  // upper-case name -> source key
    classFontMaster fontMaster_;
    std::string lastFontKey_;
    NyxNATC_Opt packer_;
    int16_t cmdCounter_ = 0;
    int16_t picCounter_ = 0;
    int16_t aviCounter_ = 0;
    // A file the display cannot take was met: the conversion gives no play
    // order, so that no send clears the display for it.
    bool refused_ = false;
    int16_t txtCounter_ = 0;
    int16_t cbmpCounter_ = 0;
    int16_t startX_ = 0, startY_ = 0, stopX_ = 24, stopY_ = 96;
    // Command keys, longest first, with their bytes; and in table order.
    std::vector<std::string> sortedKeys_;
    std::vector<std::string> sortedBytes_;
    EmbeddedKeyTable inOrder_;
    bool keysLoaded_ = false;
};

}  // namespace lumi
