/*
 * Holds the state behind the file manager window and turns its menu commands into exchanges with
 * the display. Connecting, refreshing, uploading and sending the play order each build a
 * ConnectAndUpdate job, which the runTransfer service runs and whose bGood decides what follows;
 * the shorter sign commands call trans_ directly. The directory rows, the play order editor and
 * bConnected_ are shared by all commands. mnuDisconnect_Click is the common way back to an empty,
 * unconnected state, also after a failed refresh or play order update.
 */
#include "plugins/nyxFileManagement/FileManagerModel.h"

#include <filesystem>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/MessageBox.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {

namespace fs = std::filesystem;

FileManagerModel::FileManagerModel(nyxDispTrans& trans, Services services)
    : trans_(trans),
      services_(std::move(services)),
      oDisplayList_(std::make_unique<DisplayDatabaseClass>()) {
    // Read from the member, because the parameter has already been moved from.
    editor_.setEntryDialog(services_.runEntryDialog);
}

FileManagerModel::~FileManagerModel() = default;

void FileManagerModel::Form_Load() {
    std::string file = "Displays.dat";
    oDisplayList_->RetrieveAllDisplayInfoFromDisk(file);
    ShowConnectionState();
    SetDirectoryView(dirView_);
    ShowUsageInfo();
}

// Going through the disconnect command offers to send an edited play order before the window goes.
void FileManagerModel::Form_Unload() { mnuDisconnect_Click(); }

// Derives the status and the connection menus from bConnected_, so it has to be called after each
// change of that flag. It also replaces the current message with the plugin's title.
void FileManagerModel::ShowConnectionState() {
    message(" Display File Management Plugin!");
    status_.connection = bConnected_ ? "Connected" : "Disconnected";
    status_.on = bConnected_;
    if (bConnected_) {
        status_.displayName = oDisplayList_->DisplayName();
        status_.node = "Display ID:" + std::to_string(trans_.DestinationNode()) + "  ";
    } else {
        status_.displayName = "N/A";
        status_.node = "N/A  ";
    }
    menus_.connect = !bConnected_;
    menus_.disconnect = bConnected_;
    menus_.dirOps = menus_.playOrder = menus_.view = menus_.signOps = bConnected_;
}

// Counts the rows held here against the limits in the sign type read at connection. It has to run
// again after the rows change, as nothing else updates these texts.
void FileManagerModel::ShowUsageInfo() {
    if (!bConnected_) {
        lblDirInfo_ = lblPOInfo_ = "Not Connected";
        return;
    }
    lblDirInfo_ = "Directory Information: You are currently using " +
                  std::to_string(dirRows_.size()) + " frames out of a possible " +
                  std::to_string(oSignType_.tot_frames()) + " frames";
    lblPOInfo_ = "Play Order Information: You are currently using " +
                 std::to_string(editor_.rows().size()) + " entries out of a possible " +
                 std::to_string(oSignType_.tot_plays()) + " entries.";
}

void FileManagerModel::UpdateMenuStates(bool clipboardHoldsPlayOrder) {
    // Selections count from 1, and 0 means that no row is selected.
    const bool row = editor_.selected() > 0;
    menus_.edit = menus_.deleteEntry = menus_.cut = menus_.copy = row;
    menus_.clearAll = !editor_.rows().empty();
    menus_.paste = clipboardHoldsPlayOrder;
    menus_.sendNewPO = editor_.Changed();
    menus_.clearDirectory = !dirRows_.empty();
    menus_.deleteFile = dirSelected_ > 0;
    menus_.clearSign = menus_.restartPlay = menus_.stopPlay = bConnected_;
}

// Each command gets a fresh job, so no result of an earlier one carries over. If runTransfer is
// not set, bGood stays false and the command takes its failure path.
std::unique_ptr<ConnectAndUpdate> FileManagerModel::transfer(std::int16_t action) {
    auto job = std::make_unique<ConnectAndUpdate>(trans_);
    job->iHandleAction = action;
    job->runOptions = services_.runOptions;
    return job;
}

void FileManagerModel::mnuConnectionConnect_Click() {
    // Disconnects before asking for a display, so that edits to the play order are offered to the
    // display they belong to. If no display is then chosen, the window stays disconnected.
    mnuDisconnect_Click();
    const std::optional<std::string> chosen =
        services_.chooseDisplay ? services_.chooseDisplay() : std::nullopt;
    if (chosen) {
        oDisplayList_->CurrentDisplayNumber(oDisplayList_->FindDisplayByName(*chosen));
        classPLAY_ORDER order;
        std::vector<PlayOrderRow> rows;
        auto job = transfer(ConnectAndUpdate::Connect);
        // The job holds plain pointers to the two locals and to members, so runTransfer must have
        // finished with it before this method returns.
        job->sDispInfo = oDisplayList_.get();
        job->lstDirBox = &dirRows_;
        job->lstPlayOrder = &rows;
        job->sPOInfo = &order;
        if (services_.runTransfer) services_.runTransfer(*job);
        bConnected_ = job->bGood;
        if (bConnected_) {
            oSignType_ = job->sSignType;
            editor_.setOrder(order);
            // A display type that does not start with a number becomes 0.
            editor_.SignType(static_cast<std::int16_t>(
                std::strtol(oDisplayList_->DisplayType().c_str(), nullptr, 10)));
            ShowUsageInfo();
        } else {
            dirRows_.clear();
            editor_.setOrder(classPLAY_ORDER());
        }
    }
    ShowConnectionState();
    // Cleared last, so that loading an order does not count as an edit at the next disconnect.
    editor_.Changed(false);
}

// The question comes before the link is closed, because sending the order needs it. A failed send
// calls this method again from inside; by then the changed mark is cleared, so the inner call does
// not ask a second time.
void FileManagerModel::mnuDisconnect_Click() {
    if (editor_.Changed()) {
        if (MsgBox("You have made changes to the Play Order but have not updated the display.\r\n"
                   "Would you like to update the display now (otherwise changes will be lost)?",
                   vbYesNo, "Play Order Modified Without Being Saved") == vbYes)
            mnuPlayOrderSendNewPO_Click();
        editor_.Changed(false);
    }
    trans_.CloseConnectionToDisplay();
    dirRows_.clear();
    dirSelected_ = 0;
    editor_.clearList();
    bConnected_ = false;
    ShowConnectionState();
    ShowUsageInfo();
}

void FileManagerModel::SetDirectoryView(int view) { dirView_ = view; }

void FileManagerModel::mnuDirOpsUpload_Click() {
    const std::optional<std::string> path =
        services_.chooseUpload ? services_.chooseUpload() : std::nullopt;
    if (path && !path->empty() && UploadFileToDisplay(*path)) RefreshDirectory();
}

// Tries every path even if one fails, and reads the directory once at the end: three files with
// one success cause one refresh, no success causes none.
void FileManagerModel::DropFiles(const std::vector<std::string>& paths) {
    bool any = false;
    for (const std::string& path : paths)
        if (UploadFileToDisplay(path)) any = true;
    if (any) RefreshDirectory();
}

bool FileManagerModel::UploadFileToDisplay(const std::string& path) {
    message("Sending " + path + "!");
    std::error_code ec;
    // The error_code form reports a bad path as false instead of throwing. A folder or missing
    // file ends here, before a job is made.
    if (!fs::is_regular_file(fs::path(path), ec)) return false;
    auto job = transfer(ConnectAndUpdate::SendOne);
    job->sFileToSend = path;
    // Each job starts with an empty sign type, so the one read at connection is passed on for the
    // conversion.
    job->sSignType = oSignType_;
    if (services_.runTransfer) services_.runTransfer(*job);
    message(job->bGood ? "File Sent Successfully!" : "Unable to send file!");
    return job->bGood;
}

void FileManagerModel::RefreshDirectory() {
    message("Retrieving directory information");
    auto job = transfer(ConnectAndUpdate::Directory);
    job->lstDirBox = &dirRows_;
    if (services_.runTransfer) services_.runTransfer(*job);
    if (job->bGood) {
        message("Directory information retrieved!");
        // Applies the earlier row number to the new list; the file at that row may be a different
        // one.
        selectDirectory(dirSelected_);
    } else {
        message("Unable to get directory information!");
        mnuDisconnect_Click();
    }
    ShowUsageInfo();
}

// Row numbers count from 1 and the vector from 0, so selection 3 is element 2. The row is erased
// only after the display has accepted the deletion, which keeps the list in step with it.
void FileManagerModel::mnuDispOpsDelete_Click() {
    if (dirSelected_ < 1) return;
    classGRAPHIC_DEL file;
    const std::string name = dirRows_[static_cast<size_t>(dirSelected_ - 1)].FileName;
    file.FileName(name);
    if (MsgBox("Are you sure you want to delete " + name + "?", vbYesNo, "Confirm File Deletion") !=
        vbYes)
        return;
    if (trans_.DeleteFileFromDisplay(file)) {
        message(name + " deleted!");
        dirRows_.erase(dirRows_.begin() + (dirSelected_ - 1));
        // The same number now stands for the row that followed the deleted one.
        selectDirectory(dirSelected_);
        ShowUsageInfo();
    } else {
        message("Unable to delete file!");
    }
}

// Play is stopped first, but the result is only shown as a message and the clearing is tried
// either way. The rows are dropped only if the clearing succeeds.
void FileManagerModel::mnuDirOpsClearDirectory_Click() {
    mnuSignOpsStopPlay_Click();
    if (trans_.ClearDisplayDirInfo()) {
        message("Display directory cleared!");
        dirRows_.clear();
        dirSelected_ = 0;
        ShowUsageInfo();
    } else {
        message("Unable to clear directory!");
    }
}

void FileManagerModel::mnuPlayOrderSendNewPO_Click() {
    message("Updating displays version of Play Order!");
    // The job works on a copy, so the editor's own order is not touched by the transfer.
    classPLAY_ORDER order = editor_.order();
    auto job = transfer(ConnectAndUpdate::SendPlayOrder);
    job->sPOInfo = &order;
    if (services_.runTransfer) services_.runTransfer(*job);
    // Has to precede the disconnect below, which would otherwise ask about the same changes again
    // and come back here.
    editor_.Changed(false);
    if (job->bGood) {
        message("Play Order has been updated successfully");
    } else {
        message("Unable to Set Play Order properly!");
        mnuDisconnect_Click();
    }
}

// Talks to trans_ directly, without a job or progress view; the outcome appears only as a message.
void FileManagerModel::mnuSignOpsStopPlay_Click() {
    message("Stopping Play");
    message(trans_.StopPlayOnDisplayImmediately() ? "Play has been stopped!"
                                                  : "Unable to stop Play");
}

void FileManagerModel::mnuSignOpsPlay_Click() {
    classPLAY_RESTART restart;
    restart.loopctr(255);
    message("Restarting Play");
    message(trans_.RestartPlayOnDisplay(restart) ? "Play Restarted!" : "Unable to restart Play");
}

// Only the message reports the result; the directory rows and the play order held here stay as
// they are.
void FileManagerModel::mnuSignOpsClearSign_Click() {
    message("Clearing Display!");
    message(trans_.ClearDisplay() ? "Display Cleared!" : "Unable to clear Display");
}

}  // namespace lumi
