#pragma once

// The display file manager's logic: one display at a time, connected from
// Connect to Disconnect on the window's own transmission control; the
// display's directory and play order, the status bar, the usage lines and
// the menu states; directory, play-order and display commands. Longer
// exchanges run through ConnectAndUpdate, shown by the runner the window
// gives (tests run it without a window).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugins/nyxFileManagement/ConnectAndUpdate.h"
#include "plugins/nyxFileManagement/PlayOrderEditor.h"
#include "transmission/protocol/classDIAG_SIGNTYPE.h"

namespace lumi {

class DisplayDatabaseClass;
class nyxDispTrans;

class FileManagerModel {
  public:
    struct Services {
        // The display chooser: the chosen name, nullopt when cancelled.
        std::function<std::optional<std::string>()> chooseDisplay;
        // Shows the transfer dialog over the exchange until it hides.
        std::function<void(ConnectAndUpdate&)> runTransfer;
        // The upload file dialog: the chosen path, nullopt when cancelled.
        std::function<std::optional<std::string>()> chooseUpload;
        ConnectAndUpdate::OptionsRunner runOptions;
        EntryDialogRunner runEntryDialog;
    };

    struct Menus {
        bool connect = true, disconnect = false;
        bool dirOps = false, playOrder = false, view = false, signOps = false;
        bool edit = false, deleteEntry = false, cut = false, copy = false, paste = false;
        bool clearAll = false, sendNewPO = false, clearDirectory = false, deleteFile = false;
        bool clearSign = false, restartPlay = false, stopPlay = false;
        bool download = false;  // never enabled: no command
    };
    struct StatusBar {
        std::string message, connection, displayName, node;
        bool on = false;  // the "on" picture of panel 2
    };

    FileManagerModel(nyxDispTrans& trans, Services services);
    ~FileManagerModel();

    // ---- state ---------------------------------------------------------------
    bool Connected() const { return bConnected_; }
    const StatusBar& status() const { return status_; }
    const Menus& menus() const { return menus_; }
    const std::string& lblDirInfo() const { return lblDirInfo_; }
    const std::string& lblPOInfo() const { return lblPOInfo_; }
    const std::vector<DirRow>& directory() const { return dirRows_; }
    int directorySelected() const { return dirSelected_; }
    void selectDirectory(int row) {
        dirSelected_ = row >= 1 && row <= static_cast<int>(dirRows_.size()) ? row : 0;
    }
    int DirectoryView() const { return dirView_; }
    PlayOrderEditor& playOrder() { return editor_; }
    const PlayOrderEditor& playOrder() const { return editor_; }
    const DisplayDatabaseClass& displayList() const { return *oDisplayList_; }
    const classDIAG_SIGNTYPE& signType() const { return oSignType_; }

    // ---- the window ------------------------------------------------------------
    void Form_Load();
    // Closing the window.
    void Form_Unload();
    void ShowConnectionState();
    void ShowUsageInfo();
    // `clipboardHoldsPlayOrder`: Paste's state.
    void UpdateMenuStates(bool clipboardHoldsPlayOrder);

    void mnuConnectionConnect_Click();
    void mnuDisconnect_Click();

    // ---- directory --------------------------------------------------------------
    void SetDirectoryView(int view);
    void mnuDirOpsUpload_Click();
    // Files dropped from the desktop, in the order given.
    void DropFiles(const std::vector<std::string>& paths);
    [[nodiscard]] bool UploadFileToDisplay(const std::string& path);
    void RefreshDirectory();
    void mnuDispOpsDelete_Click();
    void mnuDirOpsClearDirectory_Click();

    // ---- play order and display ----------------------------------------------------
    void mnuPlayOrderSendNewPO_Click();
    void mnuSignOpsStopPlay_Click();
    void mnuSignOpsPlay_Click();
    void mnuSignOpsClearSign_Click();

  private:
    std::unique_ptr<ConnectAndUpdate> transfer(std::int16_t action);
    void message(const std::string& text) { status_.message = text; }

    nyxDispTrans& trans_;
    Services services_;
    std::unique_ptr<DisplayDatabaseClass> oDisplayList_;
    PlayOrderEditor editor_;
    classDIAG_SIGNTYPE oSignType_;
    bool bConnected_ = false;
    StatusBar status_;
    Menus menus_;
    std::string lblDirInfo_ = "Not Connected";
    std::string lblPOInfo_ = "Not Connected";
    std::vector<DirRow> dirRows_;
    int dirSelected_ = 0;
    int dirView_ = 3;
};

}  // namespace lumi
