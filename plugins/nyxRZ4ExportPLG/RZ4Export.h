#pragma once

// The compact-flash export without windows: the card's folders, the copy of
// a play order's files under the names the play-order file lists, and the
// build that converts a playfile for a display of the RZ4 family.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumi {

class FrameInfoClass;
class classPlayOrderList;

namespace rz4 {

// Display types 160 to 169.
bool IsRZ4Family(int16_t displayType);

class clsRZ4FileExporter {
  public:
    // The card's root (a drive's mount point or any folder).
    std::string sTargetDrive;
    // Build-log text, piece by piece.
    std::function<void(const std::string&)> CopyStatus;
    // The playfile's own files: one already lying at its card place is left
    // as it is, never written over by its converted copy.
    std::vector<std::string> KeepOnCard;

    // The nine card folders; existing ones are kept.
    void CreateDirectories();
    // The names the card layout writes at its root (its folders).
    static std::vector<std::string> CardNames();
    // Why `target` takes no card layout without asking: "" when it may; else
    // the question (a folder holding other things) or, with `refused` set,
    // the reason (none chosen, a system disk's root).
    static std::string TargetQuestion(const std::string& target, bool& refused);
    // Copies every file of the play order into its card folder under the name
    // the play-order file gives it, then "PLAY/PLAYLIST.INI" listing the files
    // that reached the card. Each failed copy adds one to iError; false then.
    bool ExportFilesFromPlayOrder(const classPlayOrderList& obPlayOrder, int16_t& iError);
    // The card folder for a file by its extension ("BMP\", "" for the root).
    static std::string GetTargetDirectory(const std::string& sFileName);

  private:
    void status(const std::string& text) {
        if (CopyStatus) CopyStatus(text);
    }
};

// What the build needs: the playfile (a saved one by path, or an object),
// the display and the target.
struct BuildRequest {
    std::string playfilePath;            // used when `playfile` is null
    FrameInfoClass* playfile = nullptr;  // the current document's
    int16_t displayType = 160;
    int16_t displayWidth = 0;
    int16_t displayHeight = 0;
    std::string target;  // the card's root
};

// The build of the wizard's last page: converts, creates the folders,
// copies, and reports every step through `log`. Returns the copy errors, or
// -1 when the playfile could not be loaded or converted.
int RunBuild(const BuildRequest& request, const std::function<void(const std::string&)>& log);

}  // namespace rz4
}  // namespace lumi
