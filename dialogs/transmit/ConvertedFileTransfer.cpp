/*
 * Works out which files of a playfile a display still needs, sends those and writes the play order
 * that names them. The check and the transfer both walk the list from entry 1 and swap font names
 * for the paths where the fonts lie, so the list itself changes. The transfer makes two passes:
 * the first marks entries the display already holds as play-order-only and adds up the expected
 * packets, the second sends the rest, singly or in batches, and fills the order. The shared state
 * carries the cancel flag, the estimate, the next play-order index and the outcome of the last
 * display query.
 */
#include "dialogs/transmit/ConvertedFileTransfer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "converter/classPlayOrderList.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "platform/FileRoutines.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/SharedRoutines.h"
#include "platform/Text.h"
#include "platform/Wait.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {

namespace {

namespace fs = std::filesystem;

// The length test comes first because the subtraction is unsigned: without it a name shorter than
// the tail would wrap round to a huge position. The comparison is case-sensitive, so "a.cff" does
// not end with "CFF".
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Gives nullopt for an empty path, a file that is not found, a directory or a failed size query,
// so callers use it both to test that a file exists and to get its size. An empty file gives 0,
// which is still a value.
std::optional<std::int64_t> fileSize(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const auto found = findFile(path);
    std::error_code ec;
    if (!found || !fs::is_regular_file(*found, ec)) return std::nullopt;
    const auto size = fs::file_size(*found, ec);
    if (ec) return std::nullopt;
    return static_cast<std::int64_t>(size);
}

// Copies entry i, counted from 1, into the form IsEntryCurrent takes, so that a line of a full
// listing and the reply about a single file go through the same comparison.
DisplayFileEntry entryOf(const classDIR_ALL& dir, std::int16_t i) {
    DisplayFileEntry e;
    e.name = dir.fname(i);
    e.size = dir.size(i);
    e.year = dir.year(i);
    e.mon = dir.mon(i);
    e.mday = dir.mday(i);
    e.hour = dir.hour(i);
    e.min = dir.min(i);
    e.sec = dir.sec(i);
    return e;
}

DisplayFileEntry entryOf(const classDIR_FILE& f) {
    DisplayFileEntry e;
    e.name = f.fname();
    e.size = f.size();
    e.year = f.year();
    e.mon = f.mon();
    e.mday = f.mday();
    e.hour = f.hour();
    e.min = f.min();
    e.sec = f.sec();
    return e;
}

// The root of the font folders.
std::string appPathSetting() { return GetAppPath(); }

}  // namespace

// Acts only on names ending in "CFF" and rewrites the list entry in place. A full path that exists
// stays as it is; otherwise the bare file name is looked up in CustomFonts and then in Extended,
// so a font present in both comes from CustomFonts.
void ConvertedFileTransfer::resolveFontFile(classPlayOrderList& list, std::int16_t index,
                                            const std::string& appPath) {
    const std::string name = list.FileName(index);
    if (!endsWith(name, "CFF")) return;
    const std::string title = GetFileNameFromString(name);
    // A font listed by the path where it was found is sent from there.
    if (title != name && fileSize(name)) return;
    for (const char* folder : {"CustomFonts\\", "Extended\\"}) {
        const std::string candidate = appPath + folder + title;
        if (auto found = findFile(candidate); found && fs::is_regular_file(*found)) {
            list.FileName(index, found->string());
            return;
        }
    }
    // A blank name marks a font found nowhere. The transfer sends nothing for it, and the check
    // falls back on the listed name to report it.
    list.FileName(index, "");
}

// Compares the local file's display name, size and original time stamp with each listed entry
// until one matches. A missing listing or an unreadable local file gives false, which leads the
// transfer to treat the entry as one to send.
bool ConvertedFileTransfer::IsFileCurrentInDirectory(classPlayOrderList& list, std::int16_t index,
                                                     const classDIR_ALL* directory) {
    if (!directory) return false;
    const std::string path = list.FileName(index);
    const auto size = fileSize(path);
    if (!size) return false;
    const std::string name = DisplayFileName(path);
    // Directory entries count from 1, so the last index is num_entries itself.
    for (std::int16_t i = 1; i <= directory->num_entries(); ++i)
        if (IsEntryCurrent(entryOf(*directory, i), name, *size, list.OriginalTimeStamp(index)))
            return true;
    return false;
}

// Besides its result this sets lastQueryFailed, which tells "the display holds another file or
// none" apart from "the display did not answer". TransferPlayfileFiles reads the flag straight
// after the call to decide whether to fetch the whole directory instead.
bool ConvertedFileTransfer::IsFileCurrentOnDisplay(classPlayOrderList& list, std::int16_t index) {
    resolveFontFile(list, index, appPathSetting());
    const std::string path = list.FileName(index);
    // A blank name has nothing on the display to compare with.
    if (path.empty()) {
        // Cleared because no query was made; a value left from an earlier entry would otherwise
        // look like a failure of this one.
        c_.state.lastQueryFailed = false;
        return false;
    }
    const std::string name = DisplayFileName(path);
    const classDIR_FILE reply = c_.ctl.GetDisplayDirInfo(name);
    c_.state.lastQueryFailed = reply.CMDFailed();
    if (reply.CMDFailed()) return false;
    const auto size = fileSize(path);
    if (!size) return false;
    return IsEntryCurrent(entryOf(reply), name, *size, list.OriginalTimeStamp(index));
}

// Returns at the first entry that cannot be sent, and so leaves the fonts after it unresolved.
// Play-order-only entries and those outside the filter have their font names resolved too, but
// their files are not opened.
std::string ConvertedFileTransfer::FileTheSendRefuses(classPlayOrderList& list, bool bSendGraphics,
                                                      bool bSendOthers) {
    const std::string appPath = appPathSetting();
    for (std::int16_t i = 1; i <= list.num_entries(); ++i) {
        const std::string listed = list.FileName(i);
        // A bare name that is found as it stands needs no font lookup. A name with a folder, or
        // one not found, goes to resolveFontFile, which ignores anything but a CFF name.
        if (GetFileNameFromString(listed) != listed || !fileSize(listed))
            resolveFontFile(list, i, appPath);
        const bool graphic = list.IsGraphicFrame(i);
        if (list.AddToPlayorderOnly(i) ||
            !((bSendGraphics && graphic) || (bSendOthers && !graphic)))
            continue;
        // A font file found in neither font folder is named as it was listed.
        const std::string path = trim(list.FileName(i)).empty() ? listed : list.FileName(i);
        if (trim(path).empty()) continue;
        const auto size = fileSize(path);
        if (!size) return "File Not Found " + path;
        // Reset so that a non-zero errno after the reads comes from this file and not from an
        // earlier call.
        errno = 0;
        std::ifstream in(*findFile(path), std::ios::binary);
        std::vector<char> buffer(64 * 1024);
        std::int64_t read = 0;
        // Reads the whole file, since one that opens may still fail part way. A file of 100000
        // bytes gives 65536 and then 34464; gcount also counts that short last block, so the total
        // meets the size and the loop ends. A failed open leaves the total at 0.
        while (in && read < *size) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            read += in.gcount();
        }
        if (read < *size) {
            // Saved before the message is built, because the string work could change errno.
            const int error = errno;
            return "Unable to read " + path + ": " +
                   (error != 0 ? std::string(std::strerror(error)) : "the file ends early");
        }
    }
    return "";
}

bool ConvertedFileTransfer::CheckFilesToSend(classPlayOrderList& list, bool bSendGraphics,
                                             bool bSendOthers) {
    const std::string refused = FileTheSendRefuses(list, bSendGraphics, bSendOthers);
    if (refused.empty()) return true;
    c_.ShowTransmitFailure(refused, false);
    return false;
}

// Needs dDispInfo and iPlayOrderIndex set beforehand. Returns false if a file or batch failed, or
// if a list with entries was cancelled before the second pass reached the first. A Cancel after
// that stops the loop but does not by itself make the result false.
bool ConvertedFileTransfer::TransferPlayfileFiles(classPlayOrderList& list, classPLAY_ORDER& order,
                                                  bool bSendGraphics, bool bSendOthers) {
    auto& st = c_.state;
    const std::string search = GetRegValue("Lumicue3", "Settings", "SearchFileRZ4", "Default");
    const bool buffered = GetRegValue("Lumicue3", "Settings", "BufferedXmit", "False") == "True";
    // Contents are compared only for a single node of the RZ4 family; on a broadcast, or for other
    // types, no entry is skipped as already held.
    const bool examine = c_.ctl.DestinationNode() != kBroadcastNode &&
                         IsSignRZ4(toInt16(Val(st.dDispInfo->DisplayType())));
    std::optional<classDIR_ALL> directory;
    const auto readDirectory = [&] {
        c_.showFile("Checking display to find current contents! Please wait!");
        directory = c_.ctl.GetAllDisplayDirInfo();
    };
    // "Directory" reads the full listing once, up front. With "File" the display is asked about
    // each entry and a failed query just means the file is sent. Any other value asks per entry
    // until a query fails, then reads the listing and uses it from there on.
    if (examine && search == "Directory") readDirectory();

    st.estimate.resetExpected();
    const std::string appPath = appPathSetting();
    c_.showFile("Checking Files");
    const std::int16_t n = list.num_entries();
    const int blockSize = BlockSizeFor(st.dDispInfo->AppDesc());
    // With both flags false nothing passes and nothing is sent, but the second pass still fills
    // the play order.
    const auto passes = [&](std::int16_t i) {
        const bool graphic = list.IsGraphicFrame(i);
        return (bSendGraphics && graphic) || (bSendOthers && !graphic);
    };
    bool fellBack = false;
    for (std::int16_t i = 1; i <= n && !st.Cancel; ++i) {
        const std::string name = list.FileName(i);
        if (GetFileNameFromString(name) != name || !fileSize(name))
            resolveFontFile(list, i, appPath);
        // Maps progress onto the upper half of a 0 to 200 scale: with 4 entries, entry 1 gives 125
        // and entry 4 gives 200. The second pass runs over the same range again.
        c_.view.setTotal(static_cast<int>(roundHalfEven(i * 100.0 / n)) + 100);
        if (list.AddToPlayorderOnly(i) || !passes(i)) continue;
        const std::string path = list.FileName(i);
        // Coded text and numbered command files are always sent: their names
        // come from counters, so a display file of the same name, size and
        // time may hold another file's content.
        if (examine && !endsWith(path, "TXT") && !endsWith(path, "FST") && !list.WrittenFresh(i)) {
            const std::string shown = toUpper(GetFileNameFromString(path));
            c_.showFile("Examining " + shown);
            bool current;
            if (search != "Directory" && !fellBack) {
                current = IsFileCurrentOnDisplay(list, i);
                if (st.lastQueryFailed && search != "File") {
                    readDirectory();
                    fellBack = true;
                    // The failed query gave no answer for this entry, so it is looked up again in
                    // the listing just read.
                    current = IsFileCurrentInDirectory(list, i, &*directory);
                }
            } else {
                current = IsFileCurrentInDirectory(list, i, directory ? &*directory : nullptr);
            }
            if (current) {
                c_.showFile("Skipping " + shown);
                // This mark is how the first pass speaks to the second: the file is not sent, yet
                // the entry still gets its place in the play order.
                list.AddToPlayorderOnly(i, true);
            }
        }
        // Asked again because the comparison above may just have set the mark; skipped files must
        // not count towards the expected packets.
        if (!list.AddToPlayorderOnly(i))
            if (const auto size = fileSize(list.FileName(i)))
                st.estimate.addExpected(PacketsFor(*size, blockSize));
    }

    st.estimate.start();
    (void)c_.ctl.ClearBuffer();
    // A non-empty list cancelled before its first entry fails; any file or
    // buffer that failed fails the whole pass, whatever follows it.
    bool result = n == 0;
    bool failed = false;
    bool ended = false;
    for (std::int16_t i = 1; i <= n && !st.Cancel && !ended; ++i) {
        result = true;
        c_.view.setTotal(static_cast<int>(roundHalfEven(i * 100.0 / n)) + 100);
        const std::string path = list.FileName(i);
        const std::string upper = toUpper(GetFileNameFromString(path));
        if (!list.AddToPlayorderOnly(i) && passes(i) && !trim(path).empty()) {
            const auto size = fileSize(path);
            if (!size) {
                c_.ShowTransmitFailure("File Not Found " + path, false);
                // A missing file does not end the loop: later entries are still sent and this one
                // still enters the order, but the result will be false.
                failed = true;
            } else if (buffered && FitsBatch(*size, blockSize)) {
                // The batch is sent first when the next file would overfill a block. With a block
                // of 1000 and 500 bytes buffered, a file of 460 gives 500 + 460 + 46 = 1006, so
                // the buffer is emptied before the file is added.
                if (c_.ctl.BufferSize() + *size + 46 > blockSize) {
                    c_.showFile("Transmitting all files on buffer...");
                    if (!c_.ctl.TransferBufferedFile("", 0)) {
                        c_.showFile(" Buffer Failed to Transmit!");
                        failed = true;
                        break;
                    }
                    c_.showFile(" Buffer Transmitted");
                }
                (void)c_.ctl.AddFileToBuffer(path, list.OriginalTimeStamp(i));
                c_.showFile(upper + " added to buffer");
                doEvents();
            } else {
                // Written back after a successful send, so a time-out changed during one transfer
                // does not carry over to the next file.
                const auto timeOut = c_.ctl.TransmitTimeOut();
                c_.showFile("Transmitting " + upper);
                c_.view.setFileBar(2, 200);
                const bool sent =
                    c_.ctl.TransferFileToDisplay(path, list.OriginalTimeStamp(i), false);
                c_.view.setFileBar(200, 200);
                if (!sent) {
                    c_.showFile(upper + " NOT Transmitted!");
                    failed = true;
                    // Unlike the break after a failed batch, this lets the entry still be written
                    // to the play order before the loop stops.
                    ended = true;
                } else {
                    c_.showFile(upper + " Transmitted!");
                    c_.ctl.TransmitTimeOut(timeOut);
                }
            }
        }
        if (list.UploadOnly(i)) {
            // An upload-only entry is sent but not played, so it takes one off the count set by
            // the caller and leaves the index alone: 5 entries with one upload-only become 4.
            order.num_entries(static_cast<std::int16_t>(order.num_entries() - 1));
        } else {
            const std::int16_t at = st.iPlayOrderIndex;
            // Grows the record before writing when the index lies past its end, for example when
            // the index is 4 and the count 3.
            if (at > order.num_entries()) order.num_entries(at);
            const auto delay = list.Delay(i);
            // A delay of 0 becomes 1 for FST files; other files keep the delay they were given.
            order.delay(at, delay == 0 && endsWith(toUpper(path), "FST") ? 1 : delay);
            order.FileName(at, path.empty() ? std::string() : DisplayFileName(path));
            order.prefix(at, list.Prefix(i));
            order.suffix(at, list.Suffix(i));
            ++st.iPlayOrderIndex;
        }
    }
    // Files added since the last flush are still waiting when the loop ends, so without this the
    // last batch would never leave the buffer.
    if (c_.ctl.BufferSize() > 0) {
        c_.showFile("Transmitting all files on buffer...");
        const bool flushed = c_.ctl.TransferBufferedFile("", 0);
        c_.showFile(flushed ? " Buffer Transmitted" : " Buffer Failed to Transmit!");
        if (!flushed) failed = true;
    }
    if (failed) result = false;
    st.estimate.stop();
    if (result) c_.showFile("Done processing files!");
    return result;
}

bool ConvertedFileTransfer::DeleteUnneededFiles() {
    // Displays of the RZ4 family keep their files, which the transfer compares and skips, so this
    // reports success without sending anything.
    if (IsSignRZ4(toInt16(Val(c_.state.dDispInfo->DisplayType())))) return true;
    c_.show("Deleting files not needed!");
    return c_.ctl.ClearDisplayDirInfo();
}

}  // namespace lumi
