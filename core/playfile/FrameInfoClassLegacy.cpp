// Import of legacy binary playfiles (PL2).

#include <algorithm>

#include "core/controldata/dlgCTLHolder.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/LegacyCodes.h"
#include "core/playfile/LegacyPlayfile.h"
#include "core/playfile/PlayfilePaths.h"
#include "core/settings/SettingsInfoClass.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/SharedRoutines.h"
#include "platform/Text.h"

namespace lumi {

namespace {

// Turns a legacy binary playfile into the frames of a FrameInfoClass. The bytes are loaded and
// split into records, then a loop builds a working frame from one record, or from a picture record
// and the overlay record after it, and stores it in frames_. Effect, font and token codes are
// converted on the way, and static text gets its colour and alignment in the shared rich text box.
// The old frames are copied first so that the catch block can undo a conversion that throws. The
// user is asked about the format after the conversion has succeeded.
constexpr char kLegacyLineBreak = '\x1f';
constexpr size_t kAlignedLines = 24;

const char* const kLegacyWarning =
    "The file that was chosen is a legacy file from Lumicue 2000! I can open this file but you "
    "must be warned "
    "that you will not be able to save any changes in this format. You WILL be required to save as "
    "a Lumicue 3 "
    "playfile.\r\nDo you wish to proceed!";

// Throws an overflow error instead of wrapping, for example for 32768, which ends the import in
// the catch block.
int16_t checkedInt16(int32_t v) {
    if (v < INT16_MIN || v > INT16_MAX) throw VbError(kErrOverflow);
    return static_cast<int16_t>(v);
}

bool endsOverlay(const std::string& disappear) {
    const std::string u = toUpper(disappear);
    return u == "FS" || u == "ST" || u == "SC";
}

bool isLeaveCommandFile(const std::string& file) {
    return !file.empty() && iendsWith(file, "CMD") &&
           iequals(GetFileNameFromString(file), "LEAVE.CMD");
}

// An RTF line of one paragraph in one colour.
std::string richLine(IRichTextBox& box, const std::string& text, uint8_t alignment,
                     uint32_t color) {
    box.Text(text);
    box.SelStart(0);
    box.SelLength(static_cast<int>(text.size()));
    // Legacy bytes: 0 left, 1 centred, other right; the box: 0 left, 1 right, 2 centre.
    box.SelAlignment(alignment == 0 ? 0 : alignment == 1 ? 2 : 1);
    box.SelColor(color);
    return box.TextRTF();
}

}  // namespace

bool FrameInfoClass::importLegacyPlayfile(const std::string& path) {
    // Set before the file is read, so it stays true when the import fails or the user declines.
    isLegacy_ = true;
    const std::string found = PlayfilePaths::existingFile(path);
    std::string why;
    auto bytes = found.empty() ? std::nullopt : loadFile(found, &why);
    if (!bytes) {
        lastFileError_ = "The legacy playfile \"" + path + "\" cannot be read" +
                         (why.empty() ? "." : ": " + why);
        return false;
    }
    // The limit is one above the allowed frames (100 allowed gives 101), and the max keeps a
    // negative setting from becoming a huge size_t.
    const size_t limit = static_cast<size_t>(std::max<int>(0, totalFramesAllowed_)) + 1;
    auto file = LegacyPlayfile::read(*bytes, limit);
    if (!file.ok) {
        lastFileError_ = "The legacy playfile \"" + path + "\" is damaged: " + file.error;
        return false;
    }
    const auto& records = file.records;

    // A conversion that fails leaves the object as it was.
    auto savedFrames = frames_;
    const int16_t savedCount = storedFrameCount_;
    try {
        SettingsInfoClass settings;
        settings.GetSettingsFromDisk("LumicueLite.ini");
        const int16_t movieCrop = settings.AVICrop() ? 1 : 0;
        const int16_t pictureCrop = settings.BMPCrop() ? 1 : 0;
        IRichTextBox& box = dlgCTLHolder::Get().rtxtConverter;

        // One more than the last record's number, so a last number of 3 asks for 4 frames, capped
        // at totalFramesAllowed_.
        const int16_t lastNumber = checkedInt16(records.back().frameNumber + 1);
        const size_t count =
            std::min(records.size(), static_cast<size_t>(std::max<int>(0, totalFramesAllowed_)));
        const int16_t frameCount = std::min(lastNumber, totalFramesAllowed_);
        if (frameCount > storedFrameCount_) TotalFrames(frameCount);

        int16_t previous = 0;
        int16_t lastIndex = 0;
        bool continuing = false;
        FrameInfoType h;
        for (size_t i = 0; i < count; ++i) {
            const LegacyRecord& rec = records[i];
            const std::string disappear = ReadCountedText(rec.disappearEffect);
            // A continued frame keeps the type and appear effect of its picture record, while the
            // suffix and delay below are overwritten by the second record.
            if (!continuing) {
                h.FrameType = 0;
                h.PrefixCode = ConvertLegacyPrefixCode(ReadCountedText(rec.appearEffect));
            }
            h.SuffixCode = ConvertLegacySuffixCode(disappear);
            const bool scrolling = toUpper(disappear) == "SC";
            h.DelayTime = rec.delay;

            const std::string reference = ReadCountedText(rec.pictureReference);
            if (!reference.empty()) {
                size_t start = 0;
                // With a Width= entry the name starts after the next blank: "Width=96 A.BMP" gives
                // "A.BMP". Without one the whole text is the name.
                if (const size_t width = reference.find("Width="); width != std::string::npos) {
                    const size_t blank = reference.find(' ', width);
                    start = blank == std::string::npos ? 0 : blank + 1;
                }
                h.PicturefileName = reference.substr(start);
                h.PictureFileType = 0;
                h.FrameType = 1;
            }

            const std::string text = ConvertLegacyTokens(ReadCountedText(rec.text));
            // Empty text still gives two empty parts, so a static frame gets two lines and
            // parts.front() below has an element to return.
            std::vector<std::string> parts =
                text.empty() ? std::vector<std::string>{"", ""} : split(text, kLegacyLineBreak);
            if (!scrolling) {
                h.Lines.resize(parts.size());
                for (size_t j = 0; j < parts.size(); ++j) {
                    const std::string part = trim(parts[j]);
                    if (part.empty()) continue;
                    // Blank lines were skipped before this test, so just a line with text at index
                    // 24 or beyond stops the import.
                    if (j >= kAlignedLines) throw VbError(kErrSubscript);
                    h.Lines[j].LineFontSize = ConvertLegacyFontCode(rec.fontCode);
                    h.Lines[j].CurrentLineText =
                        richLine(box, part, rec.alignment[j], rec.textColor);
                    h.FrameType = (h.FrameType == 1 || h.FrameType == 3) ? 3 : 2;
                    h.TotalDisplayFramesUsedForThisFrame = 1;
                }
            } else {
                // Scrolling text goes to one line at its own position: scrollLine 2 gives three
                // lines with the text in the last. It is kept plain, not passed through richLine,
                // and parts after the first are not used.
                const size_t line = static_cast<size_t>(rec.scrollLine);
                h.Lines.resize(line + 1);
                h.Lines[line].Scrolling = true;
                h.Lines[line].LineFontSize = ConvertLegacyFontCode(rec.fontCode);
                h.Lines[line].CurrentLineText = trim(parts.front());
                h.FrameType = h.FrameType == 1 ? 3 : 2;
            }

            const std::string fileName = ReadCountedText(rec.fileName);
            if (!fileName.empty()) {
                if (iendsWith(fileName, "CMD")) {
                    // A command file makes a type 4 frame unless the record is the second of a
                    // pair or its disappear effect ends an overlay. In those cases LEAVE.CMD sets
                    // OverlayFrame and other command files are ignored.
                    if (!continuing && !endsOverlay(disappear)) {
                        h.commandfile = fileName;
                        h.FrameType = 4;
                        h.TotalDisplayFramesUsedForThisFrame = 1;
                    } else if (iequals(GetFileNameFromString(fileName), "LEAVE.CMD")) {
                        h.OverlayFrame = -1;
                    }
                } else {
                    h.PictureFileDisplay = iendsWith(fileName, "AVI") ? movieCrop : pictureCrop;
                    if (iendsWith(fileName, "BMP") || iendsWith(fileName, "AVI")) {
                        h.PicturefileName = fileName;
                        // A picture missing at its stored path is looked up beside the playfile;
                        // if it is not there either, the stored name is kept.
                        if (!PlayfilePaths::fileExistsOnValidDrive(fileName)) {
                            const std::string beside = PlayfilePaths::existingFile(
                                joinPath(GetPathFromString(path), GetFileNameFromString(fileName)));
                            if (!beside.empty()) h.PicturefileName = beside;
                        }
                        h.PictureFileType = IsMovieFile(fileName);
                        // Type 3 means the frame already had a picture, so the display frame count
                        // is left alone. Text without a picture has counted 1, and the picture
                        // joining it makes 2.
                        if (h.FrameType != 3) {
                            h.FrameType = h.FrameType == 2 ? 3 : 1;
                            h.TotalDisplayFramesUsedForThisFrame =
                                checkedInt16(h.TotalDisplayFramesUsedForThisFrame + 1);
                        }
                    }
                }
            }

            continuing = false;
            // Looks one record ahead: a pure picture followed by a LEAVE.CMD record with an
            // overlay effect is held back in h and merged with it.
            if (i + 1 < count && h.FrameType == 1) {
                const LegacyRecord& next = records[i + 1];
                continuing = isLeaveCommandFile(ReadCountedText(next.fileName)) &&
                             endsOverlay(ReadCountedText(next.disappearEffect));
            }
            if (!continuing) {
                // Record numbers are applied as steps, because previous moves on for a held-back
                // record but lastIndex does not. With records 1, 2, 3 and the first two merged,
                // the indexes are 0 + (2 - 1) = 1 and 1 + (3 - 2) = 2.
                const int16_t index = checkedInt16(lastIndex + (rec.frameNumber - previous));
                if (index < 1 || index > TotalFrames()) throw VbError(kErrSubscript);
                frames_[static_cast<size_t>(index - 1)] = h;
                // h outlives the loop pass, so without this the lines and names of the stored
                // frame would leak into the next one.
                ClearFrameRecord(h);
                lastIndex = index;
            }
            previous = rec.frameNumber;
        }
    } catch (const std::exception& e) {
        frames_ = std::move(savedFrames);
        storedFrameCount_ = savedCount;
        dlgCTLHolder::Unload();
        const VbError* vb = dynamic_cast<const VbError*>(&e);
        const std::string description = vb ? vb->description() : std::string(e.what());
        lastFileError_ = "The legacy playfile \"" + path + "\" cannot be converted: " + description;
        MsgBox("Error Importing Lumi2000 File " + description, vbOKOnly);
        return false;
    }
    dlgCTLHolder::Unload();

    // Suppressed messages count as a yes. By now frames_ holds the converted frames, and a No
    // changes just the error text and the return value.
    const bool proceed =
        suppressMessages_ || MsgBox(kLegacyWarning, vbYesNo, "WARNING! Legacy File") != vbNo;
    if (!proceed) lastFileError_ = "The legacy playfile was not opened.";
    return proceed;
}

}  // namespace lumi
