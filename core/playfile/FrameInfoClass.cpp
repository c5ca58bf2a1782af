/*
 * Holds the cursor-driven access to a playfile's frames and lines: a caller sets CurrentFrame and
 * CurrentLineNumber, then reads or writes one property at a time. The property bodies go through
 * currentFrameRecord or currentLineRecord, which check the cursor against frames_ and throw error
 * 9 when it lies outside. The trapped and trappedVoid wrappers turn such a throw into a log entry
 * under the member's name and, for a getter, a fallback value. Resizing frames or lines does not
 * move the cursor, so callers must set it again after shrinking.
 */
#include "core/playfile/FrameInfoClass.h"

#include <cmath>

#include "platform/Error.h"
#include "platform/Numbers.h"
#include "platform/SharedRoutines.h"

namespace lumi {

namespace {

// Frame count of a fresh object. The frame cursor starts at 0, so the frame properties fail with
// error 9 until CurrentFrame is set to 1..20.
constexpr int16_t kNewObjectFrames = 20;
// The effect code that prefix and suffix carry together. The two setters below keep the pair in
// step, so a change to one must be mirrored in the other.
constexpr int16_t kPairedCode = 9999;

// Throws error 9. The private record accessors let it escape, so a public member that uses them
// needs a trap around the call to keep the promise that no member throws.
[[noreturn]] void subscriptError() { throw VbError(kErrSubscript); }

// Refuses a value outside -32768..32767 with error 6 instead of letting the cast change it: 40000
// would otherwise turn into -25536.
int16_t narrowToInteger(int32_t value) {
    if (value < INT16_MIN || value > INT16_MAX) throw VbError(kErrOverflow);
    return static_cast<int16_t>(value);
}

}  // namespace

FrameInfoClass::FrameInfoClass() : frames_(kNewObjectFrames) { MakeLineVarsValid(); }

// Maps the 1-based frame number to the 0-based vector: with 20 frames, 1 gives index 0, 20 gives
// index 19, and 0 or 21 throws. The reference points into frames_, so it must not be kept across a
// call that resizes the vector.
FrameInfoType& FrameInfoClass::frameAt(int16_t frame) {
    // The size is cast to int so that the comparison stays signed; the lower bound keeps 0 and
    // negative numbers from becoming huge indices in the cast below.
    if (frame < 1 || frame > static_cast<int>(frames_.size())) subscriptError();
    return frames_[static_cast<size_t>(frame - 1)];
}

// Same check for the const getters; keep both versions in step.
const FrameInfoType& FrameInfoClass::frameAt(int16_t frame) const {
    if (frame < 1 || frame > static_cast<int>(frames_.size())) subscriptError();
    return frames_[static_cast<size_t>(frame - 1)];
}

// The frame cursor is checked first, by currentFrameRecord, then the line cursor against that
// frame's own line count, which can differ from frame to frame. A frame without lines fails for
// every line number.
LineInfoType& FrameInfoClass::currentLineRecord() {
    auto& lines = currentFrameRecord().Lines;
    if (currentLine_ < 1 || currentLine_ > static_cast<int>(lines.size())) subscriptError();
    return lines[static_cast<size_t>(currentLine_ - 1)];
}

const LineInfoType& FrameInfoClass::currentLineRecord() const {
    const auto& lines = currentFrameRecord().Lines;
    if (currentLine_ < 1 || currentLine_ > static_cast<int>(lines.size())) subscriptError();
    return lines[static_cast<size_t>(currentLine_ - 1)];
}

// ---- Object state ----------------------------------------------------------

int16_t FrameInfoClass::TotalFrames() const { return static_cast<int16_t>(frames_.size()); }

// Shrinking from 20 to 5 drops frames 6..20 for good, and a cursor left at 10 then makes the frame
// properties fail with error 9.
void FrameInfoClass::TotalFrames(int16_t count) {
    trappedVoid("FrameInfoClass.Property (Let) TotalFrames", [&] {
        storedFrameCount_ = count;
        // Must come before the resize: a negative count cast to size_t would ask for an enormous
        // vector.
        if (count < 1) subscriptError();
        frames_.resize(static_cast<size_t>(count));
        // Frames added by the resize may have no line yet; the line properties need at least one.
        MakeLineVarsValid();
    });
}

int16_t FrameInfoClass::TotalLinesAllowed() const {
    return trapped("FrameInfoClass.Property (Get) TotalLinesAllowed", int16_t{0}, [&] {
        const auto& lines = currentFrameRecord().Lines;
        // A frame without lines is logged as error 9. The caller still receives 0, the fallback,
        // so only the log shows that something failed.
        if (lines.empty()) subscriptError();
        return static_cast<int16_t>(lines.size());
    });
}

// Resizes only the current frame and keeps its first lines. CurrentLineNumber stays put: cut from
// 8 lines to 3 with the cursor on 5, and the line properties fail until it is moved.
void FrameInfoClass::TotalLinesAllowed(int16_t count) {
    trappedVoid("FrameInfoClass.Property (Let) TotalLinesAllowed", [&] {
        auto& frame = currentFrameRecord();
        if (count < 1) subscriptError();
        frame.Lines.resize(static_cast<size_t>(count));
    });
}

// FrameName, the fonts, the overlay flag and the other fields not named here survive on purpose of
// the contract in the header; use ClearFrameRecord for a full reset.
void FrameInfoClass::initRecord(FrameInfoType& f) {
    f.commandfile.clear();
    f.PicturefileName.clear();
    f.FrameType = 0;
    f.AudioFile.clear();
    f.DelayTime = 0;
    f.PrefixCode = 0;
    f.SuffixCode = 0;
    // Replaces the whole array, so a frame of 8 lines drops to one default line and loses its
    // texts, fonts and flags.
    f.Lines.assign(1, LineInfoType{});
}

// Works on the given number, not on the cursor, and leaves the cursor alone. frameAt throws before
// initRecord starts, so a bad number clears nothing.
void FrameInfoClass::InitFrame(int16_t frameNumber) {
    trappedVoid("FrameInfoClass.Sub InitFrame", [&] { initRecord(frameAt(frameNumber)); });
}

// Touches only frames whose line array is empty, so calling it again changes nothing.
void FrameInfoClass::MakeLineVarsValid() {
    for (auto& f : frames_)
        if (f.Lines.empty()) f.Lines.resize(1);
}

// ---- Frame properties ------------------------------------------------------

std::string FrameInfoClass::AudioFile() const {
    return trapped("FrameInfoClass.Property (Get) AudioFile", std::string(),
                   [&] { return currentFrameRecord().AudioFile; });
}
void FrameInfoClass::AudioFile(const std::string& path) {
    trappedVoid("FrameInfoClass.Property (Let) AudioFile",
                [&] { currentFrameRecord().AudioFile = path; });
}

bool FrameInfoClass::FastScroll() const {
    // Stricter than OverlayFrame and SendCommandFileAsIs, which take any non-zero value as True: a
    // stored 2 or -1 reads as False here.
    return trapped("FrameInfoClass.Property (Get) FastScroll", false,
                   [&] { return currentFrameRecord().FastScroll == 1; });
}
void FrameInfoClass::FastScroll(bool on) {
    trappedVoid("FrameInfoClass.Property (Let) FastScroll",
                [&] { currentFrameRecord().FastScroll = on ? 1 : 0; });
}

int16_t FrameInfoClass::RowHeightForGrid() const {
    return trapped("FrameInfoClass.Property (Get) RowHeightForGrid", int16_t{0},
                   [&] { return currentFrameRecord().RowHeightForGrid; });
}
void FrameInfoClass::RowHeightForGrid(int16_t twips) {
    trappedVoid("FrameInfoClass.Property (Let) RowHeightForGrid",
                [&] { currentFrameRecord().RowHeightForGrid = twips; });
}

int16_t FrameInfoClass::TotalDisplayFramesUsedForThisFrame() const {
    return trapped("FrameInfoClass.Property (Get) TotalDisplayFramesUsedForThisFrame", int16_t{0},
                   [&] { return currentFrameRecord().TotalDisplayFramesUsedForThisFrame; });
}
void FrameInfoClass::TotalDisplayFramesUsedForThisFrame(int16_t count) {
    trappedVoid("FrameInfoClass.Property (Let) TotalDisplayFramesUsedForThisFrame",
                [&] { currentFrameRecord().TotalDisplayFramesUsedForThisFrame = count; });
}

int16_t FrameInfoClass::PictureFileType() const {
    // Works the type out from the picture's name on each call and ignores the stored field, so a
    // value given to the setter does not come back here. Code that needs the stored one reads it
    // through frames().
    return trapped("FrameInfoClass.Property (Get) PictureFileType", int16_t{0},
                   [&] { return IsMovieFile(currentFrameRecord().PicturefileName); });
}
void FrameInfoClass::PictureFileType(int16_t type) {
    trappedVoid("FrameInfoClass.Property (Let) PictureFileType",
                [&] { currentFrameRecord().PictureFileType = type; });
}

int16_t FrameInfoClass::PictureFileDisplay() const {
    return trapped("FrameInfoClass.Property (Get) PictureFileDisplay", int16_t{0},
                   [&] { return currentFrameRecord().PictureFileDisplay; });
}
void FrameInfoClass::PictureFileDisplay(int16_t display) {
    trappedVoid("FrameInfoClass.Property (Let) PictureFileDisplay",
                [&] { currentFrameRecord().PictureFileDisplay = display; });
}

std::string FrameInfoClass::FrameName() const {
    return trapped("FrameInfoClass.Property (Get) FrameName", std::string(),
                   [&] { return currentFrameRecord().FrameName; });
}
void FrameInfoClass::FrameName(const std::string& name) {
    trappedVoid("FrameInfoClass.Property (Let) FrameName",
                [&] { currentFrameRecord().FrameName = name; });
}

int16_t FrameInfoClass::SuffixCode() const {
    return trapped("FrameInfoClass.Property (Get) SuffixCode", int16_t{0},
                   [&] { return currentFrameRecord().SuffixCode; });
}
void FrameInfoClass::SuffixCode(int16_t code) {
    // Writes the prefix field directly; going through the PrefixCode setter would make the two
    // setters call each other without end on 9999.
    trappedVoid("FrameInfoClass.Property (Let) SuffixCode", [&] {
        auto& f = currentFrameRecord();
        f.SuffixCode = code;
        // With codes 3 and 5, setting the suffix to 9999 makes both 9999. Setting the suffix to 7
        // afterwards gives suffix 7 and prefix 0; the old prefix 3 is not restored. A prefix other
        // than 9999 is left alone.
        if (code == kPairedCode)
            f.PrefixCode = kPairedCode;
        else if (f.PrefixCode == kPairedCode)
            f.PrefixCode = 0;
    });
}

int16_t FrameInfoClass::PrefixCode() const {
    return trapped("FrameInfoClass.Property (Get) PrefixCode", int16_t{0},
                   [&] { return currentFrameRecord().PrefixCode; });
}
void FrameInfoClass::PrefixCode(int16_t code) {
    trappedVoid("FrameInfoClass.Property (Let) PrefixCode", [&] {
        auto& f = currentFrameRecord();
        f.PrefixCode = code;
        // Mirror of the rule in the SuffixCode setter: leaving 9999 on this side resets the suffix
        // to 0, while an ordinary suffix stays.
        if (code == kPairedCode)
            f.SuffixCode = kPairedCode;
        else if (f.SuffixCode == kPairedCode)
            f.SuffixCode = 0;
    });
}

double FrameInfoClass::DelayTime() const {
    return trapped("FrameInfoClass.Property (Get) DelayTime", 0.0,
                   [&] { return currentFrameRecord().DelayTime; });
}
void FrameInfoClass::DelayTime(double ms) {
    trappedVoid("FrameInfoClass.Property (Let) DelayTime",
                [&] { currentFrameRecord().DelayTime = ms; });
}

// Needs no object or cursor and stores nothing; the caller passes the result to DelayTime. "2.5"
// gives 2500 and "-1" gives -1000, while "2147484" gives 2147484000, which is past the limit, and
// so nullopt.
std::optional<double> FrameInfoClass::TypedDelayMs(std::string_view secondsText) {
    const std::optional<double> seconds = parseNumber(secondsText);
    if (!seconds) return std::nullopt;
    const double ms = *seconds * 1000.0;
    // Written as a negated <= so that a NaN, for which every such comparison is false, is refused
    // too; a plain > would let it through.
    if (!(std::fabs(ms) <= kMaxTypedDelayMs)) return std::nullopt;
    return ms;
}

int32_t FrameInfoClass::FrameType() const {
    return trapped("FrameInfoClass.Property (Get) FrameType", int32_t{0},
                   [&] { return static_cast<int32_t>(currentFrameRecord().FrameType); });
}
void FrameInfoClass::FrameType(int32_t type) {
    trappedVoid("FrameInfoClass.Property (Let) FrameType", [&] {
        auto& f = currentFrameRecord();
        // The narrowing throws before the assignment, so a type such as 40000 is logged as error 6
        // and the frame keeps its old type.
        f.FrameType = narrowToInteger(type);
    });
}

std::string FrameInfoClass::commandfile() const {
    return trapped("FrameInfoClass.Property (Get) commandfile", std::string(),
                   [&] { return currentFrameRecord().commandfile; });
}
void FrameInfoClass::commandfile(const std::string& path) {
    trappedVoid("FrameInfoClass.Property (Let) commandfile",
                [&] { currentFrameRecord().commandfile = path; });
}

bool FrameInfoClass::OverlayFrame() const {
    return trapped("FrameInfoClass.Property (Get) OverlayFrame", false,
                   [&] { return currentFrameRecord().OverlayFrame != 0; });
}
void FrameInfoClass::OverlayFrame(bool on) {
    // Stores 1 for True, so a frame that held another non-zero value is normalised once it is
    // written back.
    trappedVoid("FrameInfoClass.Property (Let) OverlayFrame",
                [&] { currentFrameRecord().OverlayFrame = on ? 1 : 0; });
}

int16_t FrameInfoClass::AVIFrames() const {
    return trapped("FrameInfoClass.Property (Get) AVIFrames", int16_t{0},
                   [&] { return currentFrameRecord().AVIFrames; });
}
void FrameInfoClass::AVIFrames(int16_t mode) {
    trappedVoid("FrameInfoClass.Property (Let) AVIFrames",
                [&] { currentFrameRecord().AVIFrames = mode; });
}

bool FrameInfoClass::SendCommandFileAsIs() const {
    return trapped("FrameInfoClass.Property (Get) SendCommandFileAsIs", false,
                   [&] { return currentFrameRecord().SendCommandFileAsIs != 0; });
}
void FrameInfoClass::SendCommandFileAsIs(bool on) {
    trappedVoid("FrameInfoClass.Property (Let) SendCommandFileAsIs",
                [&] { currentFrameRecord().SendCommandFileAsIs = on ? 1 : 0; });
}

int16_t FrameInfoClass::FontHeight() const {
    return trapped("FrameInfoClass.Property (Get) FontHeight", int16_t{0},
                   [&] { return currentFrameRecord().FontHeight; });
}
void FrameInfoClass::FontHeight(int16_t dots) {
    trappedVoid("FrameInfoClass.Property (Let) FontHeight",
                [&] { currentFrameRecord().FontHeight = dots; });
}

int16_t FrameInfoClass::FontWidth() const {
    return trapped("FrameInfoClass.Property (Get) FontWidth", int16_t{0},
                   [&] { return currentFrameRecord().FontWidth; });
}
void FrameInfoClass::FontWidth(int16_t dots) {
    trappedVoid("FrameInfoClass.Property (Let) FontWidth",
                [&] { currentFrameRecord().FontWidth = dots; });
}

std::string FrameInfoClass::PicturefileName() const {
    return trapped("FrameInfoClass.Property (Get) PicturefileName", std::string(),
                   [&] { return currentFrameRecord().PicturefileName; });
}
void FrameInfoClass::PicturefileName(const std::string& path) {
    trappedVoid("FrameInfoClass.Property (Let) PicturefileName",
                [&] { currentFrameRecord().PicturefileName = path; });
}

int32_t FrameInfoClass::WinBackColor() const {
    return trapped("FrameInfoClass.Property (Get) WinBackColor", int32_t{0},
                   [&] { return currentFrameRecord().WinBackColor; });
}
void FrameInfoClass::WinBackColor(int32_t color) {
    trappedVoid("FrameInfoClass.Property (Let) WinBackColor",
                [&] { currentFrameRecord().WinBackColor = color; });
}

int16_t FrameInfoClass::FixedNumberOfLines() const {
    // A stored value beyond 16 bits is logged as error 6 and reads as 0 rather than as a wrapped
    // number.
    return trapped("FrameInfoClass.Property (Get) FixedNumberOfLines", int16_t{0},
                   [&] { return narrowToInteger(currentFrameRecord().FixedNumberOfLines); });
}
void FrameInfoClass::FixedNumberOfLines(int16_t layout) {
    trappedVoid("FrameInfoClass.Property (Let) FixedNumberOfLines",
                [&] { currentFrameRecord().FixedNumberOfLines = layout; });
}

// ---- Line properties -------------------------------------------------------

bool FrameInfoClass::Inverse() const {
    // False is also the fallback for a bad frame or line cursor, so a caller cannot tell that from
    // an unset flag without the log. The same holds for the other line flags.
    return trapped("FrameInfoClass.Property (Get) Inverse", false,
                   [&] { return currentLineRecord().Inverse; });
}
void FrameInfoClass::Inverse(bool on) {
    trappedVoid("FrameInfoClass.Property (Let) Inverse", [&] { currentLineRecord().Inverse = on; });
}

bool FrameInfoClass::Blinking() const {
    return trapped("FrameInfoClass.Property (Get) Blinking", false,
                   [&] { return currentLineRecord().Blinking; });
}
void FrameInfoClass::Blinking(bool on) {
    trappedVoid("FrameInfoClass.Property (Let) Blinking",
                [&] { currentLineRecord().Blinking = on; });
}

bool FrameInfoClass::Merge() const {
    return trapped("FrameInfoClass.Property (Get) Merge", false,
                   [&] { return currentLineRecord().Merge; });
}
void FrameInfoClass::Merge(bool on) {
    trappedVoid("FrameInfoClass.Property (Let) Merge", [&] { currentLineRecord().Merge = on; });
}

bool FrameInfoClass::Scrolling() const {
    return trapped("FrameInfoClass.Property (Get) Scrolling", false,
                   [&] { return currentLineRecord().Scrolling; });
}
void FrameInfoClass::Scrolling(bool on) {
    trappedVoid("FrameInfoClass.Property (Let) Scrolling",
                [&] { currentLineRecord().Scrolling = on; });
}

// Another name for LineFontSize, with no field of its own. LineFontSize has its own trap, so a bad
// cursor is logged under that name and this call just passes on the 0.
int16_t FrameInfoClass::CurrentLineFont() const {
    return trapped("FrameInfoClass.Property (Get) CurrentLineFont", int16_t{0},
                   [&] { return LineFontSize(); });
}
void FrameInfoClass::CurrentLineFont(int16_t font) {
    trappedVoid("FrameInfoClass.Property (Let) CurrentLineFont", [&] { LineFontSize(font); });
}

std::string FrameInfoClass::LineCustomFont() const {
    return trapped("FrameInfoClass.Property (Get) LineCustomFont", std::string(),
                   [&] { return currentLineRecord().LineCustomFont; });
}
void FrameInfoClass::LineCustomFont(const std::string& path) {
    trappedVoid("FrameInfoClass.Property (Let) LineCustomFont",
                [&] { currentLineRecord().LineCustomFont = path; });
}

int16_t FrameInfoClass::LineFontSize() const {
    return trapped("FrameInfoClass.Property (Get) LineFontSize", int16_t{0},
                   [&] { return currentLineRecord().LineFontSize; });
}
void FrameInfoClass::LineFontSize(int16_t font) {
    trappedVoid("FrameInfoClass.Property (Let) LineFontSize",
                [&] { currentLineRecord().LineFontSize = font; });
}

// Checks the cursor by hand instead of using a trap, so a cursor outside the frames or lines gives
// empty text without a log entry; a new object with CurrentFrame 0 takes this path. Only a frame
// without lines is reported.
std::string FrameInfoClass::CurrentLineText() const {
    if (currentFrame_ < 1 || currentFrame_ > TotalFrames()) return {};
    const auto& lines = frames_[static_cast<size_t>(currentFrame_ - 1)].Lines;
    if (lines.empty()) {
        // The bound of a frame without lines cannot be read.
        ErrorReport::report("FrameInfoClass.Property (Get) CurrentLineText", kErrSubscript,
                            vbErrorText(kErrSubscript));
        return {};
    }
    // Comes after the empty check, so that a frame without lines is reported rather than treated
    // as an ordinary cursor miss.
    if (currentLine_ < 1 || currentLine_ > static_cast<int>(lines.size())) return {};
    return lines[static_cast<size_t>(currentLine_ - 1)].CurrentLineText;
}

// Less lenient than the getter: a frame cursor outside the frames is logged as error 9 here.
void FrameInfoClass::CurrentLineText(const std::string& text) {
    trappedVoid("FrameInfoClass.Property (Let) CurrentLineText", [&] {
        auto& frame = currentFrameRecord();
        // The bound of a frame without lines cannot be read.
        if (frame.Lines.empty()) subscriptError();
        if (static_cast<int>(frame.Lines.size()) < currentLine_) return;
        currentLineRecord().CurrentLineText = text;
    });
}

}  // namespace lumi
