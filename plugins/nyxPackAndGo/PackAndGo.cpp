/*
 * Collects a playfile and the files it names into one folder and writes a copy of the playfile
 * that points to them there. PackWizard holds the chosen playfile, the destination and the two
 * space figures, and lets the later pages open only when these suffice. PlayfileCopier::Run does
 * the copying: it loads the playfile, reserves names already in use at the destination, copies
 * frame by frame and writes the playfile last, once its paths have been changed in memory. The map
 * packed_, from lower-case name to source path, runs through these steps and keeps two different
 * files from sharing a name. Copy and write errors offer Retry or Cancel, and Cancel ends the run
 * with the files copied so far left in place.
 */
#include "plugins/nyxPackAndGo/PackAndGo.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "core/playfile/DriveTypes.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/settings/clsSystemDirectory.h"
#include "messagemaker/translator/clsMMFrames.h"
#include "platform/BoundedFile.h"
#include "platform/FileCopy.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace lumi::packgo {

namespace fs = std::filesystem;

namespace {

// Changes ASCII letters only, whatever the locale, and leaves other bytes alone, so UTF-8 names
// stay whole. Keys of packed_ pass through here, which makes PIC.BMP and pic.bmp the same name.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// No value means that the file was not found or could not be measured; an empty file gives 0.
// ComputeSpaceNeeded relies on that difference for the pictures of a command file.
std::optional<uintmax_t> sizeOf(const std::string& stored) {
    const auto found = findFile(stored);
    if (!found) return std::nullopt;
    std::error_code ec;
    const uintmax_t n = fs::file_size(*found, ec);
    if (ec) return std::nullopt;
    return n;
}

bool sameBytes(const fs::path& a, const fs::path& b) {
    if (isSameFile(a, b)) return true;
    std::error_code ec;
    // Comparing sizes first settles most differing pairs without reading them.
    const uintmax_t sa = fs::file_size(a, ec);
    if (ec) return false;
    const uintmax_t sb = fs::file_size(b, ec);
    if (ec || sa != sb) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::string ba(1 << 16, '\0'), bb(1 << 16, '\0');
    // Reads both files in blocks of 65536 bytes. The last read is usually short and ends the loop,
    // but its bytes are still compared through gcount: a file of 70000 bytes takes one full block
    // and one of 4464.
    while (fa && fb) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (fa.gcount() != fb.gcount()) return false;
        if (ba.compare(0, static_cast<size_t>(fa.gcount()), bb, 0,
                       static_cast<size_t>(fb.gcount())) != 0)
            return false;
    }
    return true;
}

// The pictures a command file names; nullopt when it cannot be read, with
// the reason in *why.
std::optional<std::vector<std::string>> namedPictures(const std::string& commandFile,
                                                      std::string* why = nullptr) {
    clsMMFrames items;
    if (!items.LoadFromFile(commandFile)) {
        if (why) *why = items.LastError();
        return std::nullopt;
    }
    std::vector<std::string> pictures;
    // Frames count from 1. Items that are not bitmaps, or have no bitmap details, are passed over.
    for (int16_t i = 1; i <= items.TotalFrames(); ++i) {
        const auto item = items.GetFrame(i);
        if (item && item->IsBitmap() && item->BitmapInfo())
            pictures.push_back(item->BitmapInfo()->BitmapFile());
    }
    return pictures;
}

// The same, after "Error Loading ..." (and why) when it cannot be read.
std::optional<std::vector<std::string>> commandFilePictures(const std::string& commandFile) {
    std::string why;
    auto pictures = namedPictures(commandFile, &why);
    if (!pictures)
        MsgBox("Error Loading " + commandFile + (why.empty() ? "" : "\n\n" + why), vbOKOnly);
    return pictures;
}

// "name_n.ext": the n-th name of a file of that name.
std::string numberedName(const std::string& name, int n) {
    // "pic.bmp" with 2 gives "pic_2.bmp"; any folder in the name is dropped.
    const fs::path p(name);
    return p.stem().string() + "_" + std::to_string(n) + p.extension().string();
}

const char* const kCopyError = "Copy Error! Retry or Cancel!";

}  // namespace

// Adding 512 before dividing rounds to the nearest KB, halves upwards: 511 bytes give 0, 512 give
// 1 and 1536 give 2.
int32_t roundKB(uintmax_t bytes) { return static_cast<int32_t>((bytes + 512) / 1024); }

// An empty path, a folder that is not found and a failed query all give 0, so the wizard treats
// them as having no room.
int32_t GetFreeSpaceKB(const std::string& path) {
    if (path.empty()) return 0;
    const auto found = findFile(path);
    if (!found) return 0;
    std::error_code ec;
    const fs::space_info info = fs::space(*found, ec);
    if (ec) return 0;
    return roundKB(info.available);
}

std::string formatKB(int32_t kb) {
    // Widened to 64 bits before the sign is changed, because the lowest int32_t has no positive
    // counterpart in 32 bits.
    std::string digits = std::to_string(kb < 0 ? -static_cast<int64_t>(kb) : kb);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three. For 1234567
        // that is before the 2 (six left) and before the 5 (three left), giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return kb < 0 ? "-" + out : out;
}

// Takes the first removable mount; an empty string means there is none, and callers test for that.
std::string floppyFolder() {
    const auto mounts = DriveTypes::removableMounts();
    return mounts.empty() ? std::string() : mounts.front();
}

// Adds up bytes over the frames, counting a file again for each frame that names it. An unreadable
// playfile gives 0, so PlayfileChosen loads the playfile itself before it relies on this figure.
int32_t ComputeSpaceNeeded(const std::string& playfile) {
    uintmax_t total = sizeOf(playfile).value_or(0);
    FrameInfoClass pf;
    pf.SetSuppressMessages(true);
    if (!pf.GetPlayfileFromDisk(playfile)) return 0;
    for (int16_t i = 1; i <= pf.TotalFrames(); ++i) {
        pf.CurrentFrame(i);
        const std::string picture = pf.PicturefileName();
        if (!picture.empty()) total += sizeOf(picture).value_or(0);
        const std::string command = pf.commandfile();
        if (command.empty()) continue;
        total += sizeOf(command).value_or(0);
        const auto pictures = commandFilePictures(command);
        if (!pictures) continue;
        // The pictures of one command file count as a group: if one of them cannot be measured,
        // none of the group is added.
        uintmax_t named = 0;
        bool all = true;
        for (const std::string& p : *pictures) {
            const auto n = sizeOf(p);
            if (!n) {
                all = false;
                break;
            }
            named += *n;
        }
        if (all) total += named;
    }
    // Rounded once, on the sum. Three files of 400 bytes make 1200 bytes and so 1 KB, where
    // rounding each file would give 0.
    return roundKB(total);
}

// ---- The copy ---------------------------------------------------------

PlayfileCopier::PlayfileCopier(std::string sPFName, std::string sPath,
                               std::function<void(const std::string&)> status)
    : sPFName_(std::move(sPFName)), sNewPath_(std::move(sPath)), status_(std::move(status)) {
    // The other methods append file names straight to this path, so it must end in a separator. An
    // empty path stays empty.
    if (!sNewPath_.empty() && sNewPath_.back() != '\\' && sNewPath_.back() != '/') sNewPath_ += '/';
}

// Enters the files that already lie in the destination under their own names before anything is
// copied, so that a different file of the same name gets a numbered one. It moves the playfile's
// current frame, which Run then sets again for itself.
void PlayfileCopier::reserveFilesInPlace(FrameInfoClass& pf) {
    const auto reserve = [&](const std::string& source) {
        if (source.empty()) return;
        const std::string name = GetFileNameFromString(source);
        const auto local = findFile(source);
        const auto there = findFile(sNewPath_ + name);
        // Equal names are not enough: both paths must lead to the same file. emplace keeps the
        // first entry if several frames name it.
        if (local && there && isSameFile(*local, *there))
            packed_.emplace(lower(name), local->string());
    };
    for (int16_t i = 1; i <= pf.TotalFrames(); ++i) {
        pf.CurrentFrame(i);
        reserve(pf.PicturefileName());
        reserve(pf.AudioFile());
        const std::string command = pf.commandfile();
        reserve(command);
        if (command.empty()) continue;
        // Uses the variant without a message box, so an unreadable command file is not announced
        // here and then again when its pictures are copied.
        if (const auto pictures = namedPictures(command))
            for (const std::string& p : *pictures) reserve(p);
    }
}

// Picks the name for a source in the destination. If x/pic.bmp is packed and y/pic.bmp differs
// from it, the second becomes pic_2.bmp; if their bytes are equal, both share pic.bmp. A source
// that is not found gets only a name nobody uses, and CopyOneFile then reports it.
std::string PlayfileCopier::destinationFor(const std::string& source) {
    const std::string name = GetFileNameFromString(source);
    const auto local = findFile(source);
    // A name is free when nothing of other bytes has it: neither a file
    // packed or reserved by this run nor a file already in the destination.
    const auto isFree = [&](const std::string& candidate) {
        // An entry in packed_ settles the matter without a look at the folder: the name can be
        // shared only if the bytes equal those of the source recorded there.
        if (const auto it = packed_.find(lower(candidate)); it != packed_.end())
            return local && sameBytes(*local, it->second);
        const auto there = findFile(sNewPath_ + candidate);
        return !there || (local && sameBytes(*local, *there));
    };
    if (isFree(name)) return name;
    // Numbering starts at 2, the plain name being the first, and a number whose file has the same
    // bytes is reused.
    for (int n = 2;; ++n) {
        const std::string candidate = numberedName(name, n);
        if (isFree(candidate)) return candidate;
    }
}

// Makes a single attempt and, if it fails, asks the user; repeating is left to
// copyIntoDestination.
PlayfileCopier::Outcome PlayfileCopier::CopyOneFile(const std::string& source,
                                                    const std::string& destination) {
    std::error_code ec;
    const auto from = findFile(source);
    std::string error;
    if (!from) {
        error = "File not found";
    } else if (!isPlainFile(*from, &error)) {
    } else {
        const auto there = findFile(destination);
        const fs::path to = there ? *there : fs::path(toLocalPath(destination));
        // The same bytes already there (the file itself, or an equal copy)
        // are kept as they are: nothing at the destination is written over.
        if ((there && sameBytes(*from, *there)) || copyFileOnto(*from, to, ec)) {
            // Recorded under the name actually used, so that later calls of destinationFor see it
            // as taken. Files kept because their bytes match are recorded too.
            packed_[lower(to.filename().string())] = from->string();
            return Outcome::Success;
        }
        error = ec.message();
    }
    const int answer =
        MsgBox("There was an error copying the file: " + error, vbRetryCancel, kCopyError);
    // Anything but Retry counts as Cancel.
    return answer == vbRetry ? Outcome::Retry : Outcome::Cancel;
}

PlayfileCopier::Outcome PlayfileCopier::copyIntoDestination(const std::string& source,
                                                            std::string& copied) {
    const std::string line = "Copying file " + source + " to location! - ";
    for (;;) {
        // The name is chosen anew for every attempt, since the folder may have changed while the
        // message box was open.
        const std::string target = sNewPath_ + destinationFor(source);
        const Outcome o = CopyOneFile(source, target);
        if (o == Outcome::Success) {
            // Set on success only; Run writes this path into the playfile.
            copied = target;
            return o;
        }
        if (o == Outcome::Cancel) {
            status(line + "Failed");
            return o;
        }
        status(line + "Retrying");
    }
}

PlayfileCopier::Outcome PlayfileCopier::MoveCMDDependentFile(const std::string& commandFile) {
    const auto pictures = commandFilePictures(commandFile);
    // An unreadable command file has been reported by now and does not stop the run; the remaining
    // frames are still packed.
    if (!pictures) return Outcome::Success;
    for (const std::string& picture : *pictures) {
        std::string copied;
        if (copyIntoDestination(picture, copied) == Outcome::Cancel) return Outcome::Cancel;
    }
    return Outcome::Success;
}

bool PlayfileCopier::Run() {
    const auto fail = [] {
        MsgBox("File transfer UNSUCCESSFUL! There was a problem transfering the files!", vbCritical,
               "UNSUCCESSFUL");
        return false;
    };
    FrameInfoClass pf;
    // Keeps the loader quiet, because Run shows its own message when loading fails.
    pf.SetSuppressMessages(true);
    if (!pf.GetPlayfileFromDisk(sPFName_)) {
        MsgBox("Error Opening Playfile!", vbCritical, "ERROR");
        return fail();
    }
    status("Copying dependent files to location");
    // Must come before the first copy, while the destination still holds only what was there at
    // the start.
    reserveFilesInPlace(pf);
    enum Field { Command, Picture, Sound };
    for (int16_t i = 1; i <= pf.TotalFrames(); ++i) {
        pf.CurrentFrame(i);
        for (Field field : {Command, Picture, Sound}) {
            const std::string f = field == Command   ? pf.commandfile()
                                  : field == Picture ? pf.PicturefileName()
                                                     : pf.AudioFile();
            if (f.empty()) continue;
            const std::string line = "Copying file " + f + " to location! - ";
            status(line + "Pending");
            std::string copied;
            // Cancel on one file ends the whole run before the playfile is written, so no playfile
            // is left that names files not copied.
            if (copyIntoDestination(f, copied) == Outcome::Cancel) return fail();
            status(line + (field == Command ? "Successful" : "Successful!"));
            if (field == Command) {
                // Changes the playfile in memory only. The string f still holds the source path,
                // and the next call needs it to read the pictures the command file names.
                pf.commandfile(copied);
                if (MoveCMDDependentFile(f) == Outcome::Cancel) return fail();
            } else if (field == Picture) {
                pf.PicturefileName(copied);
            } else {
                pf.AudioFile(copied);
            }
        }
    }
    std::string name = GetFileNameFromString(sPFName_);
    // Compares the last three characters without regard to case: "show.lq3" stays, while
    // "show.lpf" becomes "show.lpf.LQ3". The length test comes first so that the subtraction
    // cannot wrap on a very short name.
    if (name.size() < 3 || lower(name.substr(name.size() - 3)) != "lq3") name += ".LQ3";
    // Packed into its own folder, the playfile itself stays as it was, and so
    // does a file this run packed: the copy takes a name of its own. An
    // earlier copy of that name is replaced.
    const auto original = findFile(sPFName_);
    const auto taken = [&](const std::string& candidate) {
        const auto there = findFile(sNewPath_ + candidate);
        return there &&
               ((original && isSameFile(*original, *there)) || packed_.count(lower(candidate)) > 0);
    };
    std::string ownName;
    if (taken(name)) {
        int n = 2;
        while (taken(numberedName(name, n))) ++n;
        // ownName is filled only when the name had to change, for instance from show.LQ3 to
        // show_2.LQ3; the closing message uses it to tell the user where the copy is.
        ownName = name = numberedName(name, n);
    }
    const std::string target = sNewPath_ + name;
    for (;;) {
        // Retry repeats only this write, as the other files are already in place. Success needs
        // both the writer's word and a file at the target.
        const bool written = pf.WritePlayfileToDisk(target);
        if (written && fileExists(target)) break;
        const std::string why = pf.LastFileError().empty() ? "unknown error" : pf.LastFileError();
        if (MsgBox("There was an error writing the file: " + why, vbRetryCancel, kCopyError) !=
            vbRetry)
            return fail();
    }
    MsgBox("File transfer successful! All files transferred to specified path correctly!" +
               (ownName.empty()
                    ? std::string()
                    : "\n\nThe playfile lies in this folder already: its copy is " + target),
           vbInformation, "SUCCESS!");
    return true;
}

// ---- The wizard -------------------------------------------------------

PackWizard::PackWizard() {
    // Without a removable medium the user's documents folder is offered.
    if (!floppyFolder().empty()) {
        // On this path destination_ stays empty until the user chooses a folder.
        optFloppy_Click();
        return;
    }
    destination_ = clsSystemDirectory::FindSystemFolder(clsSystemDirectory::kPersonal);
    std::error_code ec;
    // If the documents folder does not exist, the home folder is offered, or nothing when HOME is
    // not set. An empty destination keeps the pages after the third closed.
    if (!std::filesystem::is_directory(toLocalPath(destination_), ec)) {
        const char* home = std::getenv("HOME");
        destination_ = home ? home : "";
    }
    optChoose_Click();
}

// Tells whether page n may be opened, not whether it has been filled in. The first two are open
// from the start, the third needs a playfile, and later ones also need a destination with room.
bool PackWizard::IsPageComplete(int n) const {
    if (n <= 0 || n > kPages) return false;
    if (n <= 2) return true;
    if (playfile_.empty()) return false;
    if (n == 3) return true;
    const bool destination = optFloppy_ || !destination_.empty();
    // The comparison is strict: with 500 KB needed and 500 KB free the page stays closed.
    return destination && neededKB_ < freeKB_;
}

void PackWizard::cmdNext_Click() {
    // Asks about the page to be entered, so the user stays put until its conditions hold.
    if (IsPageComplete(page_ + 1)) ++page_;
}

void PackWizard::cmdBack_Click() {
    if (page_ > 1) --page_;
}

// Jumps straight to a page under the same test that Next uses; false leaves the current page as it
// was.
bool PackWizard::NodeClick(int node) {
    if (!IsPageComplete(node)) return false;
    page_ = node;
    return true;
}

void PackWizard::ShowFreeSpace(const std::string& path, bool floppy) {
    // Without a removable mount the path is empty and the result is 0, which brings up the request
    // for a disk.
    freeKB_ = GetFreeSpaceKB(path);
    if (floppy && freeKB_ == 0)
        lblAvailable_ = "Please insert a floppy disk first";
    else
        lblAvailable_ = "Free space available: " + formatKB(freeKB_) + " KB";
}

// Leaves destination_ alone, so a folder chosen earlier is still there when the user switches
// back.
void PackWizard::optFloppy_Click() {
    optFloppy_ = true;
    ShowFreeSpace(floppyFolder(), true);
}

void PackWizard::optChoose_Click() {
    optFloppy_ = false;
    ShowFreeSpace(destination_, false);
}

bool PackWizard::PlayfileChosen(const std::string& path) {
    // An empty path means that nothing was picked: the earlier playfile and its figures stay, and
    // this is no error.
    if (path.empty()) return true;
    FrameInfoClass pf;
    pf.SetSuppressMessages(true);
    if (!pf.GetPlayfileFromDisk(path)) {
        MsgBox("Error loading playfile! Bad or Corrupt!", vbCritical, "Error!");
        return false;
    }
    // Reached only once the playfile has loaded, so a 0 for an unreadable file cannot pass as
    // something that fits anywhere. The fields are set together here, and a failed choice leaves
    // the previous ones.
    neededKB_ = ComputeSpaceNeeded(path);
    lblNeeded_ = "Free space needed: " + std::to_string(neededKB_) + " KB";
    playfile_ = path;
    return true;
}

void PackWizard::DestinationChosen(const std::string& folder) {
    if (folder.empty()) return;
    destination_ = folder;
    // Picking a folder also selects the folder option and measures free space again, so freeKB_
    // belongs to the new destination.
    optChoose_Click();
}

std::string PackWizard::copyLine() const {
    // Appended in place: g++ 12 -O2 misreads the moves of a chain of + as
    // out-of-bounds copies (-Warray-bounds).
    std::string line = "- Copy your playfile and all its supporting files to       ";
    // "A:\" stands in for display when no removable medium is mounted; destinationFolder returns
    // an empty string in that case.
    line +=
        optFloppy_ ? (floppyFolder().empty() ? std::string("A:\\") : floppyFolder()) : destination_;
    return line;
}

std::string PackWizard::destinationFolder() const {
    return optFloppy_ ? floppyFolder() : destination_;
}

}  // namespace lumi::packgo
