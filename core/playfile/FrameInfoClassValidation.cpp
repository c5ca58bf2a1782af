// Validation of a whole playfile and random effects.

#include "core/controldata/EffectLists.h"
#include "core/controldata/dlgCTLHolder.h"
#include "core/fonts/classFontMaster.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/PlayfilePaths.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

namespace lumi {

namespace {

// Checks and repairs a whole playfile in place, and draws random effects for it. Validation walks
// the frames once, pairs loop starts with loop ends, looks for pictures, command files and custom
// fonts, and collects what it changed in a report text. Loop errors are put to the user in message
// boxes instead. The random pass does a simpler file check of its own, without a report, and gives
// effect codes to frames that still have content. Both passes change the type of a frame whose
// file is gone, so that type and content stay in step.
constexpr int16_t kLoopStart = 20000;
constexpr int16_t kLoopEnd = 20001;
constexpr int16_t kCustomFont = 12;
// Tested once after each frame, so the text may run past 900 characters; the lines of one frame
// are not cut apart.
constexpr size_t kReportLimit = 900;

// The problem text; after kReportLimit characters it ends in "More ...".
class Report {
  public:
    void add(const std::string& line) {
        // Once the closing mark is in the text, further lines are dropped, so the mark stays last.
        if (!more_) text_ += line + "\r\n";
    }
    void checkLimit() {
        if (!more_ && text_.size() > kReportLimit) {
            text_ += "More ...";
            more_ = true;
        }
    }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
    bool more_ = false;
};

// Returns true for a Yes. With another answer the caller leaves the loop code as it is.
bool askRemoveLoop(const std::string& what) {
    return MsgBox(what + "\r\nDo you want to remove the improper Loop? ", vbYesNo + vbCritical,
                  "Validation Error") == vbYes;
}

// Checks one picture or command file. True when the file exists (possibly
// under a repaired path); a repaired path is reported.
bool checkFile(std::string& path, const std::string& folder, int row, Report& report) {
    if (PlayfilePaths::fileExistsOnValidDrive(path)) return true;
    // Without a playfile folder there is nowhere else to look.
    const std::string name = GetFileNameFromString(path);
    // Looks for the same file name in the playfile's folder, so C:\OLD\A.BMP may be found as
    // D:\SHOW\A.BMP.
    const std::string beside = folder.empty() || name.empty()
                                   ? std::string()
                                   : PlayfilePaths::existingFile(joinPath(folder, name));
    if (!beside.empty()) {
        // Reported before path is overwritten, because the message needs the old path.
        report.add(path + " in Row # " + std::to_string(row) + " was replaced by " + beside + ".");
        path = beside;
        return true;
    }
    report.add(path + " in Row # " + std::to_string(row) + " was not found.");
    // The path is emptied for a missing file, and the caller must then change the frame type to
    // match.
    path.clear();
    return false;
}

int16_t pickRandomCode(bool appear) {
    auto& holder = dlgCTLHolder::Get();
    // Both pairs of arguments name the same two lists. If this load fails, the lists come from the
    // ini file, where the loop marker is the last item of each and has to go, or a draw could
    // insert half a loop.
    if (!LoadNewEffects(&holder.lstPrefix, &holder.lstSuffix, &holder.lstPrefix,
                        &holder.lstSuffix)) {
        FillEffectListsFromIni(&holder.lstPrefix, &holder.lstSuffix);
        // Without the loop markers.
        holder.lstPrefix.RemoveItem(holder.lstPrefix.ListCount() - 1);
        holder.lstSuffix.RemoveItem(holder.lstSuffix.ListCount() - 1);
    }
    IListBox& list = appear ? static_cast<IListBox&>(holder.lstPrefix) : holder.lstSuffix;
    const int count = list.ListCount();
    if (count < 1) throw VbError(kErrSubscript);
    // A draw of 0.37 from 10 items gives index 3. The min keeps the index inside the list even if
    // the draw were 1.0.
    const int index = std::min(count - 1, static_cast<int>(random().next() * count));
    return static_cast<int16_t>(list.ItemData(index));
}

}  // namespace

std::string FrameInfoClass::FrameValidation() {
    Report report;
    const std::string folder = GetPathFromString(currentFileName_);
    // A stack of frame indexes: an end closes the latest open start. With starts in rows 2 and 5
    // and an end in row 7, row 5 is closed and row 2 is left for the question after the loop.
    std::vector<size_t> openLoops;
    classFontMaster loader;
    for (size_t fi = 0; fi < frames_.size(); ++fi) {
        FrameInfoType& f = frames_[fi];
        const int row = static_cast<int>(fi + 1);
        // The start is pushed before the end is tested, so one frame can open and close its own
        // loop.
        if (f.PrefixCode >= kLoopStart) openLoops.push_back(fi);
        if (f.SuffixCode == kLoopEnd) {
            if (openLoops.empty()) {
                if (askRemoveLoop("No Matching Start Loop Found for End Loop at row # " +
                                  std::to_string(row)))
                    f.SuffixCode = 0;
            } else {
                openLoops.pop_back();
            }
        }
        // A frame of type 3 without a picture is a sound frame: nothing to check.
        if (f.FrameType == NEW_FRAME_GRAPHIC ||
            (f.FrameType == NEW_FRAME_GRAPHICTEXT && !f.PicturefileName.empty())) {
            if (!checkFile(f.PicturefileName, folder, row, report))
                f.FrameType = f.FrameType == NEW_FRAME_GRAPHIC ? NEW_FRAME_BLANK : NEW_FRAME_TEXT;
        } else if (f.FrameType == NEW_FRAME_CMD) {
            if (!checkFile(f.commandfile, folder, row, report)) f.FrameType = NEW_FRAME_BLANK;
        }
        for (size_t li = 0; li < f.Lines.size(); ++li) {
            LineInfoType& line = f.Lines[li];
            if (line.LineFontSize != kCustomFont) continue;
            const std::string where =
                " in Row # " + std::to_string(row) + " Line # " + std::to_string(li + 1);
            // The loader works on a copy because it may change the path; the line takes the new
            // path after it is known to exist.
            std::string path = line.LineCustomFont;
            int32_t width = -1;
            int32_t height = -1;
            if (!loader.LoadFont(path, width, height)) {
                report.add("Custom Font " + line.LineCustomFont + where +
                           " could not be loaded and was removed.");
                line.LineCustomFont.clear();
                line.LineFontSize = 0;
                continue;
            }
            if (!fileExists(path)) {
                // The loader fell back to font 0 and named a file that is not
                // there either (the stored one, for a font kept in the
                // program's font folder): the line keeps where its font was.
                report.add("Custom Font " + line.LineCustomFont + where + " was not found.");
                continue;
            }
            if (path != line.LineCustomFont) {
                report.add("Custom Font " + line.LineCustomFont + where + " was replaced by " +
                           path + ".");
                line.LineCustomFont = path;
            }
            // A font with a width or height of 0 cannot be used. The line goes back to font 0, as
            // it does when loading fails.
            if (static_cast<int64_t>(loader.FontWidth()) * loader.FontHeight() == 0) {
                report.add("Invalid Custom Font " + line.LineCustomFont + where);
                line.LineCustomFont.clear();
                line.LineFontSize = 0;
            }
        }
        report.checkLimit();
    }
    for (size_t fi : openLoops) {
        if (askRemoveLoop("No Matching End Loop Found for Start Loop at row # " +
                          std::to_string(fi + 1)))
            frames_[fi].PrefixCode = 0;
    }
    return report.text();
}

// Run for its repairs and questions; the report text is dropped.
void FrameInfoClass::ValidateFrameInformation() { (void)FrameValidation(); }

void FrameInfoClass::RandomizeFXAndValidateFrames() {
    for (auto& f : frames_) {
        bool content = false;
        if (f.FrameType == NEW_FRAME_GRAPHIC || f.FrameType == NEW_FRAME_GRAPHICTEXT) {
            if (f.FrameType == NEW_FRAME_GRAPHICTEXT && f.PicturefileName.empty()) {
                content = true;  // a sound frame
            } else {
                // Unlike FrameValidation, this pass does not look in the playfile's folder: a file
                // missing at its stored path loses its name at once.
                content = PlayfilePaths::fileExistsOnValidDrive(f.PicturefileName);
                if (!content) {
                    f.PicturefileName.clear();
                    // Must come before the next line, which overwrites the type tested here. A
                    // frame with text still has content without its picture.
                    content = f.FrameType == NEW_FRAME_GRAPHICTEXT;
                    f.FrameType = content ? NEW_FRAME_TEXT : NEW_FRAME_BLANK;
                }
            }
        } else if (f.FrameType == NEW_FRAME_CMD) {
            content = PlayfilePaths::fileExistsOnValidDrive(f.commandfile);
            if (!content) {
                f.commandfile.clear();
                f.FrameType = NEW_FRAME_BLANK;
            }
        } else if (f.FrameType == NEW_FRAME_TEXT) {
            content = true;
        }
        // A failing draw keeps the old code.
        if (f.PrefixCode < kLoopStart) {
            try {
                f.PrefixCode = content ? pickRandomCode(true) : 0;
            } catch (const std::exception& e) {
                ErrorReport::report("FrameInfoClass.Sub RandomizeFXAndValidateFrames", e);
            }
        }
        if (f.SuffixCode != kLoopEnd) {
            // A separate try block, so a failed prefix draw does not stop the suffix draw.
            try {
                f.SuffixCode = content ? pickRandomCode(false) : 0;
            } catch (const std::exception& e) {
                ErrorReport::report("FrameInfoClass.Sub RandomizeFXAndValidateFrames", e);
            }
        }
    }
}

}  // namespace lumi
