/*
 * Decides whether the user starts a new playfile or opens an existing one, and which file that is.
 * Form_Load picks the start page and fills the recent and search lists; a browse or a click in the
 * search list then sets the file name that OK uses on the Existing page, while the Recent page
 * works by index. The dialog counts as cancelled until OK or the shortcut in Form_Activate says
 * otherwise. The search list shows either the last used folder or the stored last search,
 * depending on autoViewDir_, which Form_Unload writes back for the next time.
 */
#include "dialogs/choosers/NewOpenPlayfile.h"

#include <filesystem>
#include <system_error>

#include "core/settings/MostRecentlyUsed.h"
#include "dialogs/DialogsLibrary.h"
#include "dialogs/choosers/FileSearch.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "platform/widgets/FileDialogs.h"

namespace lumi {
namespace {
constexpr const char* kMask = "*.LQ3";

// Accepts the words in any letter case as well as numbers, with both -1 and 1 as true. Other text,
// including an empty one, gives the fallback.
bool asBool(const std::string& text, bool fallback) {
    const std::string v = toLower(text);
    if (v == "true" || v == "-1" || v == "1") return true;
    if (v == "false" || v == "0") return false;
    return fallback;
}

// Empty parts are kept, so "a;;b" gives three parts and an empty text gives one. ShowAutoView
// relies on this to pair names and folders by position.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

std::string withoutTrailingSeparator(std::string folder) {
    // Removes one separator at most. "C:\" becomes "C:", which joinStoredPath still recognises as
    // a drive and joins with a backslash.
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

bool onDriveA(const std::string& path) {
    return path.size() >= 2 && (path[0] == 'A' || path[0] == 'a') && path[1] == ':';
}
}  // namespace

// The separator follows the folder text, not the running platform: "D:\shows" and "a.LQ3" give
// "D:\shows\a.LQ3", while "/shows" gives "/shows/a.LQ3". A folder that already ends in either
// separator gets no second one.
std::string joinStoredPath(const std::string& folder, const std::string& name) {
    const bool windows =
        folder.find('\\') != std::string::npos || (folder.size() == 2 && folder[1] == ':');
    const char sep = windows ? '\\' : '/';
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder + name;
    return folder + sep + name;
}

bool NewOpenPlayfile::ShowNextTime() {
    return asBool(GetRegValue("LumicueLite", "Settings", "PFileShowNextTime", "True"), true);
}

void NewOpenPlayfile::SetShowNextTime(bool bData) {
    SetRegValue("LumicueLite", "Settings", "PFileShowNextTime", bData ? "True" : "False");
}

bool NewOpenPlayfile::takeShortcut() const {
    // The stored choice counts only when the caller asked for it to be checked, and a dialog
    // limited to opening files never takes the shortcut.
    return CheckForShowNextTime && !JustShowOpen && !ShowNextTime();
}

bool NewOpenPlayfile::pageVisible(PlayfilePage p) const {
    // JustShowNew is tested first here and in Form_Load, so it wins when both flags are set.
    if (JustShowNew) return p == PlayfilePage::New;
    if (JustShowOpen) return p != PlayfilePage::New;
    return true;
}

void NewOpenPlayfile::Form_Load() {
    page_ = JustShowNew ? PlayfilePage::New
                        : (JustShowOpen ? PlayfilePage::Existing : PlayfilePage::New);
    if (!JustShowNew) {
        LoadListViewWithInfo();
        LoadAutoViewSetting();
        ShowAutoView();
    }
    // Closing the window without OK therefore reads as cancelled.
    cancelled_ = true;
}

bool NewOpenPlayfile::Form_Activate(bool first) {
    // Only the first activation may take the shortcut; a later one, such as returning from another
    // window, must not end the dialog.
    if (first && takeShortcut()) {
        doNewFile_ = true;
        cancelled_ = false;
        return true;
    }
    return false;
}

void NewOpenPlayfile::LoadListViewWithInfo() {
    recent_.clear();
    MostRecentlyUsed mru;
    // An empty name marks the end of the recent list.
    for (std::string name = mru.GetFirstFileName(); !name.empty(); name = mru.GetNextFile())
        recent_.push_back({GetFileNameFromString(name), GetPathFromString(name)});
}

void NewOpenPlayfile::LoadNew() {
    LoadListViewWithInfo();
    LoadAutoViewSetting();
    ShowAutoView();
}

void NewOpenPlayfile::LoadAutoViewSetting() {
    autoViewDir_ = asBool(GetRegValue("Lumicue3", "OpenSave", "AutoViewDir", "TRUE"), true);
}

void NewOpenPlayfile::ShowAutoView() {
    // Cleared before the early returns, so a missing or unset folder shows an empty list instead
    // of the old one.
    search_.clear();
    if (autoViewDir_) {
        const std::string p = librarySettings().LastPlayfilePath();
        if (p.empty()) return;
        auto dir = findFile(p);
        if (!dir) return;
        std::error_code ec;
        // The error code versions do not throw: a folder that cannot be opened ends the loop at
        // once. An entry whose type cannot be read is skipped, as the increment sets the code
        // anew.
        for (std::filesystem::directory_iterator it(*dir, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const std::string name = storedNameOf(it->path().filename());
            if (MatchesMask(name, kMask)) search_.push_back({name, withoutTrailingSeparator(p)});
        }
        return;
    }
    const auto names = split(GetRegValue("Lumicue3", "OpenSave", "LastSearchResult", ""), ';');
    const auto folders =
        split(GetRegValue("Lumicue3", "OpenSave", "LastSearchResultPath", ""), ';');
    // Names and folders belong together by position, so an empty name is skipped without shifting
    // the later pairs. A name beyond the end of the folder list gets an empty folder.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty()) continue;
        search_.push_back(
            {names[i], i < folders.size() ? withoutTrailingSeparator(folders[i]) : std::string()});
    }
}

void NewOpenPlayfile::cmdChooseFile_Click(QWidget* owner) {
    FileDialogRequest request;
    request.title = "Open Playfile";
    request.fileName = fileName_;
    request.initialDir = librarySettings().LastPlayfilePath();
    request.filter =
        "All Supported Files|*.LQ3;*.pl2|LumiCue (*.LQ3)|*.LQ3|LumiCue 2000(Legacy)|*.pl2|";
    const auto chosen = ShowFileDialog(owner, request);
    // A dismissed dialog leaves the earlier choice in place.
    if (!chosen || chosen->empty()) return;
    fileName_ = *chosen;
    // A file picked on drive A opens normally, but its folder does not become the last playfile
    // folder.
    if (!onDriveA(*chosen)) librarySettings().LastPlayfilePath(GetPathFromString(*chosen));
}

void NewOpenPlayfile::SearchFinished(const std::vector<PlayfileListItem>& found) {
    std::string names, folders;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (i > 0) {
            names += ';';
            folders += ';';
        }
        names += found[i].text;
        folders += found[i].folder;
    }
    SetRegValue("Lumicue3", "OpenSave", "LastSearchResult", names);
    SetRegValue("Lumicue3", "OpenSave", "LastSearchResultPath", folders);
    // ShowAutoView reads the stored search only when this is off, so both the switch and the two
    // values above must be set before the call.
    autoViewDir_ = false;
    ShowAutoView();
}

void NewOpenPlayfile::lstvFileSearch_ItemClick(int i) {
    if (i < 0 || i >= static_cast<int>(search_.size())) return;
    fileName_ = joinStoredPath(search_[i].folder, search_[i].text);
}

bool NewOpenPlayfile::OKButton_Click(bool newSelected, int recentSelected) {
    const bool recentOk = recentSelected >= 0 && recentSelected < static_cast<int>(recent_.size());
    // Each page has its own test for a selection; a file name chosen earlier does not count on the
    // Recent page.
    const bool anything = page_ == PlayfilePage::New        ? newSelected
                          : page_ == PlayfilePage::Existing ? !fileName_.empty()
                                                            : recentOk;
    if (!anything) {
        MsgBox("Nothing has been selected!", vbInformation, "");
        return false;
    }
    cancelled_ = false;
    if (page_ == PlayfilePage::New) {
        doNewFile_ = true;
        return true;
    }
    // Reached only with a valid selection, so the recent index is in range here. The New page has
    // already returned and adds nothing to the recent list.
    openFile_ = page_ == PlayfilePage::Existing
                    ? fileName_
                    : joinStoredPath(recent_[recentSelected].folder, recent_[recentSelected].text);
    MostRecentlyUsed mru;
    mru.AddFileToMostRecentlyUsedList(openFile_);
    return true;
}

void NewOpenPlayfile::Form_Unload() {
    (void)librarySettings().SaveSettingsToDisk("LumicueLite.ini");
    SetRegValue("Lumicue3", "OpenSave", "AutoViewDir", autoViewDir_ ? "True" : "False");
}

}  // namespace lumi
