#pragma once

// The new/open playfile dialog without its window: inputs, results, its
// pages, the recent list, the search list (last folder or last search), the
// file browser, OK and Cancel, and the stored settings ("PFileShowNextTime"
// of "LumicueLite"/"Settings"; "AutoViewDir", "LastSearchResult",
// "LastSearchResultPath" of "Lumicue3"/"OpenSave").

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace lumi {

enum class PlayfilePage { New = 0, Existing = 1, Recent = 2 };

struct PlayfileListItem {
    std::string text;    // the file name
    std::string folder;  // its folder (the list's first sub-item)
};

class NewOpenPlayfile {
  public:
    static bool ShowNextTime();
    static void SetShowNextTime(bool bData);

    // ---- Inputs and results
    bool JustShowNew = false;
    bool JustShowOpen = false;
    bool CheckForShowNextTime = false;
    bool DoNewFile() const { return doNewFile_; }
    const std::string& OpenFile() const { return openFile_; }
    bool Cancelled() const { return cancelled_; }

    // The wrapper's shortcut: true when a new playfile is asked for without
    // a window.
    bool takeShortcut() const;

    // ---- The window's steps
    void Form_Load();
    // Activation; `first`: the first activation after Show. True when the
    // window is to hide at once as a new-playfile request.
    bool Form_Activate(bool first);
    void LoadListViewWithInfo();
    void LoadAutoViewSetting();
    void ShowAutoView();
    // The Recent page, the stored view choice and the last view, read again.
    void LoadNew();
    // Option buttons.
    void AutoViewLastDirectory(bool v) { autoViewDir_ = v; }
    bool AutoViewLastDirectory() const { return autoViewDir_; }
    // "Browse" through the file dialog.
    void cmdChooseFile_Click(QWidget* owner);
    // The search filled these items: stored as the last search, shown.
    void SearchFinished(const std::vector<PlayfileListItem>& found);
    // A click on item `i` of the search list.
    void lstvFileSearch_ItemClick(int i);
    // OK with the page's selection (`recentSelected`: index into recent(),
    // `newSelected`: the New page's item). True when the window hides.
    bool OKButton_Click(bool newSelected, int recentSelected);
    void CancelButton_Click() { cancelled_ = true; }
    // The window unloads: settings saved, AutoViewDir stored.
    void Form_Unload();

    // ---- What the window shows
    PlayfilePage page() const { return page_; }
    void page(PlayfilePage p) { page_ = p; }
    bool pageVisible(PlayfilePage p) const;
    const std::vector<PlayfileListItem>& recent() const { return recent_; }
    const std::vector<PlayfileListItem>& searchList() const { return search_; }
    const std::string& txtFileName() const { return fileName_; }

  private:
    bool doNewFile_ = false;
    std::string openFile_;
    bool cancelled_ = false;
    PlayfilePage page_ = PlayfilePage::New;
    bool autoViewDir_ = true;
    std::string fileName_;
    std::vector<PlayfileListItem> recent_;
    std::vector<PlayfileListItem> search_;
};

// Joins a folder and a file name with the folder's own separator.
std::string joinStoredPath(const std::string& folder, const std::string& name);

}  // namespace lumi
