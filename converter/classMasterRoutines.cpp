/*
 * Walks a playfile frame by frame, turns each frame into files of one output folder and collects
 * the play-order list handed back to the caller. CreatePlayfileFilesAndPlayorder selects a frame
 * and convertFrame sends it by its type to the text, picture, movie or command-file conversion,
 * adding a sound last. Output names go through claimName, which keeps two sources from landing on
 * one file. The display type, firmware description and cancel flag come from converterSettings(),
 * which is shared by everything on the same thread, so they must be set before a conversion
 * starts.
 */
#include "converter/classMasterRoutines.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "converter/ConverterFiles.h"
#include "core/commands/clsCommandInterface.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/FileCopy.h"
#include "platform/FileRoutines.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace lumi {

namespace fs = std::filesystem;

// The settings exist once per thread and the ini file is read on the first call from that thread.
// The flag goes up before the read, so a read that throws is not tried again. The reference stays
// valid until the thread ends.
ConverterThreadSettings& converterSettings() {
    thread_local ConverterThreadSettings settings;
    if (!settings.settingsLoaded) {
        settings.settingsLoaded = true;
        settings.settings.GetSettingsFromDisk("LumicueLite.ini");
    }
    return settings;
}

bool IsSignGlidecast(int type) { return type == 161; }
// Type 161 is tested by itself because it counts here even if IsSignRZ4 accepts it.
bool NeedsNativeFrames(int type) { return type == 161 || !IsSignRZ4(type); }
bool IsSignZephyrlineOrKestrel(int type) {
    return (type >= 16 && type <= 25) || type == 104 || type == 105;
}
// Narrower than IsSignZephyrlineOrKestrel: 22 lies inside its range 16 to 25, so a type that
// passes here passes there too.
bool IsSignKestrelOrType22(int type) { return type == 104 || type == 105 || type == 22; }

// output_ is bound to the caller's string and not copied, so a folder changed there later is used
// from then on. The font master's errors go through report(), which looks up ErrorMessage at the
// moment of the call, so the handler may be set after construction. The lambda holds this object's
// address, so the worker must stay where it was built.
classMasterRoutines::classMasterRoutines(const std::string& outputFolder) : output_(outputFolder) {
    fontMaster_.ErrorMessage = [this](std::string& text) { report(text); };
    list_ = std::make_shared<classPlayOrderList>();
}

classMasterRoutines::~classMasterRoutines() = default;

// A conversion itself resets only aviCounter_ at its start; the other counters run on from one
// conversion to the next until this is called. Claimed names are left as they are.
void classMasterRoutines::ResetCounters() {
    cmdCounter_ = picCounter_ = aviCounter_ = txtCounter_ = cbmpCounter_ = 0;
}

void classMasterRoutines::SetRegion(int16_t startX, int16_t startY, int16_t stopX, int16_t stopY) {
    startX_ = startX, startY_ = startY, stopX_ = stopX, stopY_ = stopY;
}

// Reads the command table once per worker and keeps it in two orders: inOrder_ as the table has
// it, and the sorted pair for matching. The table is numbered from 1. In both orders a key and its
// bytes share one index, so the two vectors must be filled together.
void classMasterRoutines::loadKeyLists() {
    if (keysLoaded_) return;
    keysLoaded_ = true;
    clsCommandInterface table(clsCommandInterface::Mode::ReadOnly);
    const int16_t total = table.iTotalCommands();
    for (int16_t i = 1; i <= total; ++i) {
        inOrder_.keys.push_back(table.sCommandKeyByNum(i));
        inOrder_.bytes.push_back(table.sCommandBytesByKey(inOrder_.keys.back()));
    }
    // Longest key first, so that a key is tried before a shorter one it holds.
    std::vector<size_t> order(inOrder_.keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorting indices instead of keys keeps each key beside its bytes. The stable sort leaves keys
    // of equal length in table order: for AB, ABC, XY the order becomes 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return inOrder_.keys[a].size() > inOrder_.keys[b].size();
    });
    for (size_t i : order) {
        sortedKeys_.push_back(inOrder_.keys[i]);
        sortedBytes_.push_back(inOrder_.bytes[i]);
    }
}

bool classMasterRoutines::WriteBytesToFile(const std::string& bytes, const std::string& path) {
    try {
        const std::string local = toLocalPath(UpperFileName(path));
        const fs::path target(local);
        std::error_code ec;
        // Errors in making the folder are not examined here, since the open that follows fails
        // when the folder is absent. Just one level is made, so the parent of that folder must
        // exist.
        if (target.has_parent_path() && !fs::is_directory(target.parent_path(), ec))
            fs::create_directory(target.parent_path(), ec);
        FILE* f = std::fopen(local.c_str(), "wb");
        if (!f) return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // fclose comes first in the test so that the file is closed even after a short write.
        // Buffered bytes may reach the disk only at this point, so a failed close counts as a
        // failed write.
        return std::fclose(f) == 0 && ok;
    } catch (...) {
        return false;
    }
}

bool classMasterRoutines::writeOutput(const std::string& bytes, const std::string& path) {
    if (WriteBytesToFile(bytes, path)) return true;
    report("Unable to write " + UpperFileName(path));
    return false;
}

// Gives a source the same name each time it asks, and a different source a name of its own. Names
// are compared in upper case. The claim outlasts the call, so a repeat request from the second
// source finds its tilde name again in the loop.
std::string classMasterRoutines::claimName(const std::string& wanted,
                                           const std::string& sourceKey) {
    std::string name = toUpper(wanted);
    auto owner = claimedNames_.find(name);
    if (owner == claimedNames_.end() || owner->second == sourceKey) {
        claimedNames_[name] = sourceKey;
        return name;
    }
    const size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    // Below 1000000 the tag has at most seven characters, so 8 minus its length stays at least 1
    // and cannot wrap round.
    for (int n = 1; n < 1000000; ++n) {
        std::string tag(1, '~');
        tag += std::to_string(n);
        // The base is cut so that base and tag fit in eight characters. If PICTURES.BMP belongs to
        // another source, the first try is PICTUR~1.BMP and the tenth PICTU~10.BMP.
        std::string candidate = base.substr(0, std::min(base.size(), 8 - tag.size()));
        candidate += tag;
        candidate += ext;
        auto it = claimedNames_.find(candidate);
        if (it == claimedNames_.end() || it->second == sourceKey) {
            claimedNames_[candidate] = sourceKey;
            return candidate;
        }
    }
    return name;
}

// Copies the current frame's text into a plain structure, so the writers need not move the
// playfile's position. The caller must have selected the frame; the last line is left current.
TextFrame classMasterRoutines::readTextFrame(FrameInfoClass& pf) {
    TextFrame frame;
    frame.fastScroll = pf.FastScroll();
    frame.overlay = pf.OverlayFrame();
    frame.pictureFile = pf.PicturefileName();
    const int16_t lines = pf.TotalLinesAllowed();
    for (int16_t l = 1; l <= lines; ++l) {
        // The line properties below are those of the current line, so the line has to be selected
        // before they are read.
        pf.CurrentLineNumber(l);
        TextLine line;
        line.text = pf.CurrentLineText();
        line.font = pf.CurrentLineFont();
        line.customFont = pf.LineCustomFont();
        line.scrolling = pf.Scrolling();
        line.blinking = pf.Blinking();
        line.inverse = pf.Inverse();
        line.merge = pf.Merge();
        frame.lines.push_back(std::move(line));
    }
    return frame;
}

std::shared_ptr<classPlayOrderList> classMasterRoutines::CreatePlayfileFilesAndPlayorder(
    const std::string& sourceFile, FrameInfoClass* playfile, bool skipText) {
    auto& cfg = converterSettings();
    // A cancel left from earlier must not stop this run. The flag belongs to the thread, so a
    // request reaches the loop only from code on the same thread, such as a progress handler.
    cfg.cancel = false;
    doneFiles_.clear();
    delays_.clear();
    // A new list is made instead of clearing the old one, because an earlier caller may still hold
    // that one.
    list_ = std::make_shared<classPlayOrderList>();

    std::unique_ptr<FrameInfoClass> own;
    FrameInfoClass* pf = playfile;
    if (!sourceFile.empty()) {
        own = std::make_unique<FrameInfoClass>();
        own->SetSuppressMessages(true);  // a converter asks no questions
        if (!own->GetPlayfileFromDisk(sourceFile)) return nullptr;
        pf = own.get();
    }
    if (!pf) return nullptr;

    aviCounter_ = 0;
    refused_ = false;
    bool bigFontListed = false;
    // Counted wider than a frame number, so that frame 32767 ends the loop.
    for (int32_t k = 1; k <= pf->TotalFrames(); ++k) {
        const auto i = static_cast<int16_t>(k);
        pf->CurrentFrame(i);
        const int16_t n = pf->TotalFrames();
        // The percentage is reported before the frame is converted: frame 3 of 4 gives 75, and the
        // last frame gives 100 while its work is still to come.
        if (myProgress)
            myProgress(static_cast<int16_t>(roundHalfEven(static_cast<double>(i) / n * 100.0)));
        // Tested after the progress handler has run, so a cancel made there stops the loop before
        // this frame. The list made so far is still returned.
        if (cfg.cancel) break;
        convertFrame(*pf, i, skipText, bigFontListed);
    }
    cfg.cancel = false;
    if (refused_) return nullptr;
    return list_;
}

void classMasterRoutines::convertFrame(FrameInfoClass& pf, int16_t i, bool skipText,
                                       bool& bigFontListed) {
    const auto& cfg = converterSettings();
    // The flag is raised on the first frame whichever way the test goes, so the test runs once per
    // conversion. The list is still empty then, which puts the font file ahead of what the frames
    // add. It is entered as upload only.
    if (!bigFontListed && pf.UsesBigFonts()) {
        bigFontListed = true;
        const std::string font = conv::programFolder() + "font2432.cmd";
        list_->AddPlayOrderEntry(font, 0, 0, 0, true, false, false, conv::fileTimeOrNow(font));
    } else if (!bigFontListed) {
        // The big-font test looks at the whole playfile: one answer serves every frame.
        bigFontListed = true;
    }
    // The big-font test goes over the whole playfile, so the frame is selected again before its
    // own values are read.
    pf.CurrentFrame(i);
    const bool rz4 = IsSignRZ4(cfg.signtype);
    const std::string audio = pf.AudioFile();
    const int32_t delay = toInt32(pf.DelayTime());
    const int16_t prefix = pf.PrefixCode();
    int16_t suffix = pf.SuffixCode();
    // On an RZ4 display a sound entry follows the frame, and the frame's leave effect is dropped
    // for it.
    if (rz4 && !trim(audio).empty()) suffix = 0;

    switch (pf.FrameType()) {
        // A frame of type 0 yields a file only when it marks a loop: leave code 20001, or an
        // appear code from 20001 to 20099. A text of a single space then goes through the text
        // conversion with the frame's codes.
        case 0:
            // The frame's own leave code marks the loop, even when a sound zeroed it.
            if (pf.SuffixCode() == 20001 || (prefix >= 20001 && prefix <= 20099)) {
                if (!skipText) {
                    TextFrame mark;
                    mark.pictureFile = pf.PicturefileName();
                    mark.overlay = pf.OverlayFrame();
                    TextLine blank;
                    blank.text = " ";
                    mark.lines.push_back(blank);
                    ConvertFrameTextIntoDisplayableFile(mark, m_bUseAlt ? "SXT" : "TXT", ".TXT",
                                                        delay, prefix, suffix, true);
                }
            }
            break;
        case 1:
            if (CurrentFile) CurrentFile(pf.PicturefileName());
            if (pf.PictureFileType() == 1)
                moviePicture(pf, delay, suffix);
            else
                stillPicture(pf, delay, suffix);
            break;
        case 2:
            textPart(pf, i, readTextFrame(pf), true, delay, prefix, suffix, skipText);
            // The picture is converted with delay 0 and leave code 0, because the text drawn after
            // it takes the frame's real delay and leave code. Picture first, text second is the
            // order they must have in the list.
            break;
        case 3:
            if (CurrentFile) CurrentFile(pf.PicturefileName());
            if (pf.PictureFileType() == 1)
                moviePicture(pf, 0, 0);
            else
                stillPicture(pf, 0, 0);
            textPart(pf, i, readTextFrame(pf), false, delay, prefix, suffix, skipText);
            break;
        case 4:
            commandFileFrame(pf, delay, suffix);
            break;
        default:
            break;
    }

    if (rz4 && !trim(audio).empty()) {
        auto source = conv::existingFile(audio);
        const std::string name = GetFileNameFromString(audio);
        // The claim is keyed by the file found on disk, so several frames using one sound share
        // one output name. A sound that is not found is keyed by the name in the playfile.
        const std::string target = output_ + claimName(name, source ? *source : audio);
        std::error_code ec;
        if (!source || !copyFileOnto(*source, toLocalPath(target), ec)) {
            report("Unable to copy sound file " + audio);
        } else {
            list_->AddPlayOrderEntry(target, 0, 0, 0, false, false, false,
                                     conv::fileTimeOrNow(audio));
            if (CurrentFile) CurrentFile("Processing Sound File " + name);
        }
    }
}

void classMasterRoutines::textPart(FrameInfoClass& /*pf*/, int16_t i, const TextFrame& frame,
                                   bool textOnly, int32_t delay, int16_t prefix, int16_t suffix,
                                   bool skipText) {
    const auto& cfg = converterSettings();
    if (CurrentFile)
        CurrentFile((textOnly ? "TEXT FRAME # " : "TEXT PORTION OF GRAPHIC/TEXT FRAME # ") +
                    std::to_string(i));
    // The return comes after the CurrentFile event, so skipped text frames are still announced.
    if (skipText) return;
    const std::string stem = m_bUseAlt ? "SXT" : "TXT";
    // With firmware described as 2.11, or with old firmware supported in the settings, the frame
    // goes through a static pass and then a scroll pass. The scroll pass gets 19000 in place of
    // the frame's appear code; delay and leave code are the same in both.
    if (cfg.AppDesc.find("2.11") != std::string::npos || cfg.settings.SupportOldFirmware()) {
        ConvertSTATICFrameText(frame, stem, ".TXT", delay, prefix, suffix, textOnly);
        ConvertSCROLLFrameText(frame, stem, ".TXT", delay, 19000, suffix, textOnly);
    } else {
        ConvertFrameTextIntoDisplayableFile(frame, stem, ".TXT", delay, prefix, suffix, textOnly);
    }
}

}  // namespace lumi
