// Reading and writing the playfile text file, and the tagged-text export.

#include <filesystem>
#include <map>

#include "core/playfile/DriveTypes.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/PlayfilePaths.h"
#include "core/playfile/PlayfileTextFile.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {

namespace fs = std::filesystem;

namespace {

// Loads a playfile into the frame list, saves it back, and exports it as tagged text. The playfile
// format itself is handled by PlayfileTextFile; the code here finds files, adjusts paths and
// fonts, and reports failures. Loading, saving and exporting each clear lastFileError_ first and
// return false on failure. Both writers call MakeLineVarsValid, build the whole output in memory
// and only then pass it to saveFileAtomically.
constexpr int16_t kOldFont4x8 = 2;
constexpr int16_t kCustomFont = 12;

const char* const kFixedDiskQuestion =
    "At least one file is not on a fixed drive \r\n"
    "This might prevent this playfile to open properly in the future\r\n"
    "Do you want to make a copy of all files in a fixed drive?";
const char* const kWriteFailed =
    "Error writing to file.\r\nCheck if file is read-only and you have rights to read/write to the "
    "playfile folder.";
const char* const kSaveFailedTitle = "Unable to save playfile";

// Puts each tag on a line of its own and leaves the form of the value to appendField. The tag is
// written as given.
void appendTagged(std::string& out, const char* tag, std::string_view value) {
    out += '<';
    out += tag;
    out += ">\r\n";
    PlayfileTextFile::appendField(out, value);
    out += "</";
    out += tag;
    out += ">\r\n";
}

// A blank and the digits, the printed form of a non-negative number.
std::string idText(size_t n) {
    std::string text = std::to_string(n);
    text.insert(text.begin(), ' ');
    return text;
}

}  // namespace

// Chooses the reader by the last three characters in any case, so "show.pl2" goes to the legacy
// import. Exceptions from either reader end here as a message and false.
bool FrameInfoClass::GetPlayfileFromDisk(const std::string& fileName) {
    lastFileError_.clear();
    try {
        // The length test comes first because size() - 3 is unsigned and would wrap for shorter
        // names.
        if (fileName.size() >= 3 &&
            toUpper(std::string_view(fileName).substr(fileName.size() - 3)) == "PL2")
            return importLegacyPlayfile(fileName);
        return readTextPlayfile(fileName);
    } catch (const std::exception& e) {
        ErrorReport::report("FrameInfoClass.Function GetPlayfileFromDisk", e);
        lastFileError_ = "The playfile \"" + fileName + "\" cannot be read: " + e.what();
        return false;
    }
}

// On failure the frames, the file name and the cursor stay as they were, because they are assigned
// only at the end.
bool FrameInfoClass::readTextPlayfile(const std::string& fileName) {
    const std::string found = PlayfilePaths::existingFile(fileName);
    if (found.empty()) {
        // This second lookup serves only the message, to tell a folder from a missing file. With
        // the error code passed, is_directory does not throw.
        const auto named = findFile(fileName);
        std::error_code ec;
        lastFileError_ = named && fs::is_directory(*named, ec)
                             ? "\"" + fileName + "\" is a folder, not a playfile."
                             : "The playfile \"" + fileName + "\" does not exist.";
        return false;
    }
    std::string why;
    auto bytes = loadFile(found, &why);
    if (!bytes) {
        // The system's reason alone ("Permission denied"): the name is said once.
        const size_t colon = why.rfind(": ");
        // Keeps what follows the last ": ", so "a.txt: Permission denied" becomes "Permission
        // denied". A reason without a colon is used whole.
        lastFileError_ = "The playfile \"" + fileName + "\" cannot be read: " +
                         (colon == std::string::npos ? why : why.substr(colon + 2));
        return false;
    }
    auto result = PlayfileTextFile::read(*bytes);
    if (!result.ok) {
        lastFileError_ =
            "The file \"" + fileName + "\" is not a playfile or is damaged: " + result.error;
        return false;
    }
    const std::string font4x8 = joinPath(joinPath(GetAppPath(), "CustomFonts"), "FNT4X8.CFF");
    // Built once from the folder of the requested name and used for the files of all frames.
    PlayfilePaths::FolderIndex beside(GetPathFromString(fileName));
    for (size_t i = 0; i < result.frames.size(); ++i) {
        FrameInfoType& f = result.frames[i];
        f.commandfile = PlayfilePaths::lookBeside(f.commandfile, beside);
        f.PicturefileName = PlayfilePaths::lookBeside(f.PicturefileName, beside);
        for (auto& line : f.Lines) {
            // Lines with the old font number are turned into custom-font lines that point to the
            // font file in the application folder, so number 2 does not remain after loading.
            if (line.LineFontSize == kOldFont4x8) {
                line.LineFontSize = kCustomFont;
                line.LineCustomFont = font4x8;
            }
        }
        // The file does not hold the font width: frames that existed keep theirs.
        if (i < frames_.size()) f.FontWidth = frames_[i].FontWidth;
    }
    // From here on the load counts as done. The old frames had to survive until now because the
    // loop above takes their font widths.
    frames_ = std::move(result.frames);
    currentFileName_ = fileName;
    currentFrame_ = 1;
    return true;
}

// The new file name is kept even if the save fails, since it is set before the first write.
bool FrameInfoClass::WritePlayfileToDisk(const std::string& fileName) {
    lastFileError_.clear();
    MakeLineVarsValid();
    currentFileName_ = fileName;
    std::string refused;
    try {
        // The question appears at most once per save, and only if some file needs it. The answer
        // then holds for the remaining files.
        bool asked = false;
        bool copy = false;
        auto fixPath = [&](std::string& path) {
            // A file that is not there cannot be copied; the reader looks for it later.
            if (path.empty() || PlayfilePaths::existingFile(path).empty() ||
                DriveTypes::isOnFixedDisk(path))
                return;
            if (!asked) {
                asked = true;
                copy = MsgBox(kFixedDiskQuestion, vbYesNo, "File Validation") == vbYes;
            }
            // The path is a reference into frames_, so the open playfile also points to the copy
            // from now on, even if the save fails later.
            if (copy) path = copyToDataFolder(path);
        };
        // Paths are settled before the text is built, so the saved file names the copies.
        for (auto& f : frames_) {
            fixPath(f.PicturefileName);
            fixPath(f.commandfile);
        }
        std::string bytes;
        try {
            // The text is complete before the target is touched, so a refused value leaves the
            // file on disk unchanged.
            bytes = PlayfileTextFile::write(frames_);
        } catch (const VbError& e) {
            // A value the file cannot hold: the box says which, not "read-only".
            refused = e.description();
            // Passed on to the outer handler, which does the reporting for this and the other
            // failures.
            throw;
        }
        std::string why;
        if (!saveFileAtomically(PlayfilePaths::writeTarget(fileName), bytes, &why))
            throw VbError(kErrPathFileAccess, why);
    } catch (const std::exception& e) {
        lastFileError_ = "The playfile \"" + fileName + "\" cannot be written: " + e.what();
        ErrorReport::report("FrameInfoClass.Function WritePlayfileToDisk", e);
        MsgBox(refused.empty() ? std::string(kWriteFailed)
                               : "Error writing to file.\r\n" + refused + ".",
               vbOKOnly + vbCritical, kSaveFailedTitle);
        return false;
    }
    return true;
}

// Returns the path of a file in the Data folder with the same bytes as the source. Failures are
// thrown and end in the save's outer handler.
std::string FrameInfoClass::copyToDataFolder(const std::string& path) {
    const std::string source = PlayfilePaths::existingFile(path);
    if (source.empty()) throw VbError(kErrFileNotFound, "File not found: " + path);
    std::string why;
    auto bytes = loadFile(source, &why);
    if (!bytes) throw VbError(kErrPathFileAccess, why);
    const fs::path folder = fs::path(GetAppPath()) / "Data";
    std::error_code ec;
    // A folder that already exists is no error here.
    fs::create_directories(folder, ec);
    if (ec)
        throw VbError(kErrPathNotFound, "Cannot create " + folder.string() + ": " + ec.message());
    // A file of that name that holds other bytes came from elsewhere: the
    // copy takes the first free name instead of replacing it.
    const fs::path name = fs::path(source).filename();
    fs::path target = folder / name;
    // Tries logo.bmp, then logo_2.bmp, logo_3.bmp and so on, until a name is free or its file has
    // the same content.
    for (int n = 2;; ++n) {
        if (!fs::exists(target, ec)) break;
        // A file that cannot be read counts as different, so it is passed over and not replaced.
        auto existing = loadFile(target);
        if (existing && *existing == *bytes) return target.string();
        // Built from the original name each time; building on target would pile up endings such as
        // logo_2_3.bmp.
        target =
            folder / (name.stem().string() + "_" + std::to_string(n) + name.extension().string());
    }
    if (!saveFileAtomically(target, *bytes, &why)) throw VbError(kErrPathFileAccess, why);
    return target.string();
}

// Writes a flat series of blocks without an enclosing root element. The ".xml" ending is added
// only for the output file, not to currentFileName_.
bool FrameInfoClass::WriteXMLToDisk(const std::string& fileName) {
    lastFileError_.clear();
    MakeLineVarsValid();
    currentFileName_ = fileName;
    std::string out;
    // Only an estimate to save reallocations; the string grows if the text is longer.
    out.reserve(frames_.size() * 1200);
    for (size_t fi = 0; fi < frames_.size(); ++fi) {
        const FrameInfoType& f = frames_[fi];
        // Numbered from 1 and repeated in each line block, which ties the line to its frame.
        const std::string frameId = idText(fi + 1);
        out += "<PlayFrame>\r\n";
        appendTagged(out, "PlayFrameID", frameId);
        appendTagged(out, "CMDFile_Name", f.commandfile);
        appendTagged(out, "CMDFile_SendAsIs", std::to_string(f.SendCommandFileAsIs));
        appendTagged(out, "Delay_Time", formatNumber(f.DelayTime));
        appendTagged(out, "Font_Height", std::to_string(f.FontHeight));
        appendTagged(out, "FrameInfo_Name", f.FrameName);
        appendTagged(out, "FrameInfo_Type", std::to_string(f.FrameType));
        appendTagged(out, "Picture", f.PicturefileName);
        appendTagged(out, "Prefix_Code", std::to_string(f.PrefixCode));
        appendTagged(out, "Suffix_Code", std::to_string(f.SuffixCode));
        appendTagged(out, "PictureFile_Display", std::to_string(f.PictureFileDisplay));
        appendTagged(out, "PictureFile_Type", std::to_string(f.PictureFileType));
        appendTagged(out, "Number_of_Frames_Used",
                     std::to_string(f.TotalDisplayFramesUsedForThisFrame));
        appendTagged(out, "GridRow_Height", std::to_string(f.RowHeightForGrid));
        appendTagged(out, "Previous_Frame_Overlay", std::to_string(f.OverlayFrame));
        appendTagged(out, "AVI_Frames", std::to_string(f.AVIFrames));
        appendTagged(out, "Audio_Name", f.AudioFile);
        // Tells how many PlayLines blocks follow this frame.
        appendTagged(out, "Line_Count", std::to_string(f.Lines.size()));
        out += "</PlayFrame>\r\n";
        // Line blocks come after the closed PlayFrame block and are not nested in it. Their own
        // numbers start again at 1 for each frame.
        for (size_t li = 0; li < f.Lines.size(); ++li) {
            const LineInfoType& l = f.Lines[li];
            out += "<PlayLines>\r\n";
            appendTagged(out, "PlayFrameID", frameId);
            appendTagged(out, "PlayLineID", idText(li + 1));
            appendTagged(out, "RTF_Text", l.CurrentLineText);
            appendTagged(out, "Font", std::to_string(l.LineFontSize));
            appendTagged(out, "Scrolling", boolText(l.Scrolling));
            appendTagged(out, "Inverse", boolText(l.Inverse));
            appendTagged(out, "Blinking", boolText(l.Blinking));
            appendTagged(out, "CustomFont", l.LineCustomFont);
            appendTagged(out, "Merge", boolText(l.Merge));
            out += "</PlayLines>\r\n";
        }
    }
    std::string why;
    if (!saveFileAtomically(PlayfilePaths::writeTarget(fileName + ".xml"), out, &why)) {
        lastFileError_ = "The export \"" + fileName + ".xml\" cannot be written: " + why;
        MsgBox("Error writing to file. Maybe read-only.", vbOKOnly + vbCritical, kSaveFailedTitle);
        return false;
    }
    return true;
}

}  // namespace lumi
