/*
 * Turns a playfile into the file set of an RZ4 memory card and writes it to a target folder.
 * RunBuild drives the path: it loads or borrows the playfile, has classPFConstructor convert it
 * into a play order, then hands that order to clsRZ4FileExporter. The folders are made before the
 * copies, and the play-order list is written last because it names just the files that arrived. A
 * failed copy adds to an error count and the run goes on, while a playfile that can't be loaded or
 * converted ends it with -1.
 */
#include "plugins/nyxRZ4ExportPLG/RZ4Export.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "converter/classPFConstructor.h"
#include "converter/classPlayOrderList.h"
#include "core/playfile/DriveTypes.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/AtomicFile.h"
#include "platform/FileCopy.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"

namespace lumi::rz4 {

namespace fs = std::filesystem;

namespace {

// CreateDirectories makes these and CardNames reports them as the layout's own entries, so a name
// added here also stops counting as a foreign entry in TargetQuestion.
const char* const kFolders[] = {"TEXT",   "FTEXT", "CMD",  "BMP", "AVI",
                                "SCROLL", "WAV",   "FONT", "PLAY"};
const char* const kPlayOrder = "PLAYLIST.INI";

// "BMP\" as a local sub-path "BMP/".
std::string localFolder(const std::string& cardFolder) {
    std::string out = cardFolder;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string withSeparator(std::string path) {
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return path;
}

// The error number and text a failed copy reports.
std::string copyError(const std::optional<fs::path>& source, const std::error_code& ec) {
    if (!source) return "53 File not found";
    return "75 Path/File access error (" + ec.message() + ")";
}

// A missing source fails without touching ec; copyError relies on the empty optional to tell that
// case from a failed copy.
bool copyFile(const std::optional<fs::path>& source, const fs::path& to, std::error_code& ec) {
    return source && copyFileOnto(*source, to, ec);
}

}  // namespace

// One comparison covers both ends: 160 gives 0 and 169 gives 9, while 159 gives -1, which the cast
// wraps to 65535. An unknown display's -1 wraps to 65375 and fails too.
bool IsRZ4Family(int16_t displayType) { return static_cast<uint16_t>(displayType - 160) < 10; }

// Looks up the text after the last dot, so "A.B.BMP" counts as "BMP"; a name without a dot ends at
// the root. The comparison is exact, upper and lower case included.
std::string clsRZ4FileExporter::GetTargetDirectory(const std::string& sFileName) {
    const std::string name = GetFileNameFromString(sFileName);
    const size_t dot = name.find_last_of('.');
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    struct Pair {
        const char* ext;
        const char* folder;
    } static const kTable[] = {{"TXT", "TEXT\\"}, {"FST", "FTEXT\\"}, {"CMD", "CMD\\"},
                               {"BMP", "BMP\\"},  {"AVI", "AVI\\"},   {"SCR", "SCROLL\\"},
                               {"WAV", "WAV\\"},  {"FNT", "FONT\\"},  {"CFF", "FONT\\"},
                               {"INI", "PLAY\\"}};
    for (const Pair& p : kTable)
        if (ext == p.ext) return p.folder;
    return "";
}

std::vector<std::string> clsRZ4FileExporter::CardNames() {
    return std::vector<std::string>(std::begin(kFolders), std::end(kFolders));
}

std::string clsRZ4FileExporter::TargetQuestion(const std::string& target, bool& refused) {
    // Set before the checks so that both early returns count as refusals; past them the answer is
    // at most a question.
    refused = true;
    if (target.empty()) return "Choose a memory card or a folder to export to.";
    if (DriveTypes::isFixedVolumeRoot(toLocalPath(target)))
        return target +
               " is the root of a disk of this computer, not a memory card. Choose "
               "a memory card or a folder to export to.";
    refused = false;
    const std::vector<std::string> others =
        DriveTypes::otherEntries(toLocalPath(target), CardNames());
    if (others.empty()) return {};
    std::string names;
    for (std::size_t i = 0; i < others.size() && i < 5; ++i) names += (i ? ", " : "") + others[i];
    if (others.size() > 5) names += ", ...";
    return target + " holds other things than a card's folders (" + names +
           "). Write the card's folders there anyway?";
}

void clsRZ4FileExporter::CreateDirectories() {
    const std::string root = withSeparator(sTargetDrive);
    for (const char* folder : kFolders) {
        // Passing ec selects the overload that reports instead of throwing. Its value isn't read,
        // so one folder that can't be made doesn't keep the others from being tried.
        std::error_code ec;
        fs::create_directories(toLocalPath(root + folder), ec);
    }
}

// iError is added to but not reset, so the caller starts it at zero. If three of ten files fail,
// the other seven are still copied and listed, iError grows by 3 and the result is false.
bool clsRZ4FileExporter::ExportFilesFromPlayOrder(const classPlayOrderList& obPlayOrder,
                                                  int16_t& iError) {
    if (sTargetDrive.empty()) {
        MsgBox("NO DRIVE SELECTED", vbOKOnly);
        return false;
    }
    const std::string root = withSeparator(sTargetDrive);
    bool result = true;
    status(std::string("\t- Creating PlayOrder File (") + kPlayOrder + ")\r\n");
    const std::string appPath =
        withSeparator(GetRegValue("Lumicue3", "Settings", "AppPath", GetAppPath()));

    std::vector<classPlayOrderList::CardFile> onCard;
    for (classPlayOrderList::CardFile card : obPlayOrder.RZ4CardFiles()) {
        // An entry with a line brings its own card name and folder; one without takes both from
        // its source path, the folder by extension.
        const bool listed = !card.line.empty();
        const std::string name = listed ? card.name : GetFileNameFromString(card.source);
        const std::string folder = listed ? card.folder : GetTargetDirectory(card.source);
        const fs::path to(toLocalPath(root + localFolder(folder) + name));
        status("\t- Copying " + name + "... ");
        std::optional<fs::path> source = findFile(card.source);
        // A CFF file missing at its recorded source is looked for by bare name in the
        // application's CustomFonts/, then Extended/. The length test comes first because size() -
        // 3 would wrap for a shorter name and make compare() throw.
        if (!source && name.size() >= 3 && name.compare(name.size() - 3, 3, "CFF") == 0) {
            const std::string bare = GetFileNameFromString(card.source);
            for (const char* sub : {"CustomFonts/", "Extended/"}) {
                source = findFile(appPath + sub + bare);
                if (source) break;
            }
        }
        std::error_code ec;
        // equivalent() compares the files themselves, not the path text, so another spelling of
        // the same path still matches. While `to` doesn't exist it yields false through the error
        // code, and the ordinary copy follows.
        const bool userFile =
            std::any_of(KeepOnCard.begin(), KeepOnCard.end(), [&](const std::string& own) {
                std::error_code same;
                const auto path = findFile(own);
                return path && fs::equivalent(*path, to, same);
            });
        if (userFile || copyFile(source, to, ec)) {
            status("Done.\r\n");
            onCard.push_back(std::move(card));
        } else {
            ++iError;
            result = false;
            status("Error # " + copyError(source, ec) + "\r\n");
        }
    }

    status(std::string("\t- Copying PlayOrder File (") + kPlayOrder + ")");
    std::string why;
    const fs::path list(toLocalPath(root + "PLAY/" + kPlayOrder));
    // Written straight into place through a temporary file beside it, never
    // into the current folder.
    if (saveFileAtomically(list, classPlayOrderList::RZ4PlayorderTextOf(onCard) + "\r\n", &why)) {
        status(" Done.\r\n");
    } else {
        ++iError;
        result = false;
        status(" Error # 75 Path/File access error (" + why + ")\r\n");
    }
    return result;
}

int RunBuild(const BuildRequest& request, const std::function<void(const std::string&)>& log) {
    const auto append = [&](const std::string& s) {
        if (log) log(s);
    };
    append("Loading playfile...");
    FrameInfoClass loaded;
    FrameInfoClass* playfile = request.playfile;
    // A playfile passed in is used in place and the path ignored. Otherwise loaded holds it,
    // declared outside this block so the pointer stays valid to the end.
    if (!playfile) {
        loaded.SetSuppressMessages(true);
        if (!loaded.GetPlayfileFromDisk(request.playfilePath)) {
            append("\r\nUnable to load playfile!\r\n");
            return -1;
        }
        playfile = &loaded;
    }
    append("Successful\r\nSetting up display...");
    classPFConstructor converter;
    QObject::connect(&converter, &classPFConstructor::CurrentFile, [&](const QString& file) {
        append("\t-" + GetFileNameFromString(file.toStdString()) + "\r\n");
    });
    converter.signtype(request.displayType);
    converter.PixelsHigh(request.displayHeight);
    converter.PixelsWide(request.displayWidth);
    append("Successful\r\nBuilding playfile files..\r\n");
    const auto order = converter.LoadFrameInfoAndMakeFileWithObject(*playfile, 0, 0, -1, -1, false);
    if (!order) {
        append("\r\nUnable to build playfile!\r\n");
        return -1;
    }
    append("\r\nCopying files to selected drive...\r\n");
    clsRZ4FileExporter exporter;
    exporter.sTargetDrive = request.target;
    exporter.CopyStatus = append;
    // Walking the frames moves the playfile's current frame, and the playfile may be the caller's
    // open document, so the position is saved and put back.
    const int16_t current = playfile->CurrentFrame();
    for (int16_t frame = 1; frame <= playfile->TotalFrames(); ++frame) {
        playfile->CurrentFrame(frame);
        if (!playfile->PicturefileName().empty())
            exporter.KeepOnCard.push_back(playfile->PicturefileName());
    }
    playfile->CurrentFrame(current);
    exporter.CreateDirectories();
    int16_t errors = 0;
    const bool ok = exporter.ExportFilesFromPlayOrder(*order, errors);
    append("\r\nBuild Complete " +
           (ok ? std::string("Successfully") : "with " + std::to_string(errors) + " Errors") +
           "\r\n");
    return errors;
}

}  // namespace lumi::rz4
