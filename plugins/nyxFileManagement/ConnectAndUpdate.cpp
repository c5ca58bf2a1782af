/*
 * Runs one exchange with a display at a time and keeps the text, progress and finished state that
 * a dialog shows meanwhile. Activate picks the action; each action drives trans_, writes its steps
 * into view_ and calls changed through notify, while signals from trans_ fill in the packet, file
 * and error labels in between. ConnectAndRetrieve has to come first, since the other actions use
 * the link it opens, and SendFile with conversion needs the sign type it read. Success hides the
 * view; a failed exchange leaves it visible with its button reading "Close".
 */
#include "plugins/nyxFileManagement/ConnectAndUpdate.h"

#include <cstdio>
#include <filesystem>

#include "converter/classPFConstructor.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/info/DisplayInfoReader.h"
#include "dialogs/shared/modSignCodes.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/Wait.h"
#include "platform/qt/QtText.h"
#include "plugins/shared/NodeWalk.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/DisplayConnection.h"

namespace lumi {

namespace {

// Pads to at least two digits but never cuts: 7 gives "07", 123 stays "123".
std::string twoDigits(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

}  // namespace

ConnectAndUpdate::ConnectAndUpdate(nyxDispTrans& sDispTrans)
    : trans_(sDispTrans),
      nyxPFConverter1_(std::make_unique<classPFConstructor>()),
      events_(std::make_unique<QObject>()) {
    // The transmission control is shared and can outlive this object, and the handlers capture
    // this. Using events_ as their context ends the connections when it is destroyed, so a later
    // signal cannot reach a dead object.
    QObject* ctx = events_.get();
    QObject::connect(&trans_, &nyxDispTrans::PacketSent, ctx,
                     [this](std::int16_t transaction, std::int16_t retries) {
                         view_.lblPacketDetails = "Transmission Information: Transaction# " +
                                                  std::to_string(transaction) +
                                                  "  Retry Count= " + std::to_string(retries);
                         notify();
                     });
    QObject::connect(
        &trans_, &nyxDispTrans::FileTransferStatus, ctx,
        [this](std::int32_t packet, std::int32_t packets, std::int32_t sent, std::int32_t total) {
            view_.lblFileDetails = "File: Packet# " + std::to_string(packet) + " / " +
                                   std::to_string(packets) + "  Bytes Sent " +
                                   std::to_string(sent) + " / " + std::to_string(total);
            notify();
        });
    // Every Status signal counts as an error, even one with empty text, which leaves the previous
    // label standing. Message below writes the same label without counting.
    QObject::connect(&trans_, &nyxDispTrans::Status, ctx, [this](const std::string& text) {
        ++iErrorCount_;
        if (!text.empty()) view_.lblStatus = "Status:" + text;
        view_.lblErrorCount = "Errors:" + std::to_string(iErrorCount_);
        notify();
    });
    // Errors are only collected here, in order of arrival; they neither change the view nor stop
    // the action. The list is not emptied between actions.
    QObject::connect(
        nyxPFConverter1_.get(), &classPFConstructor::ErrorMessage, ctx,
        [this](const QString& text) { conversionErrors_.push_back(fromQString(text)); });
    QObject::connect(&trans_, &nyxDispTrans::Message, ctx, [this](const std::string& text) {
        if (!text.empty()) view_.lblStatus = "Status:" + text;
        notify();
    });
}

// Defined here because the header only forward-declares classPFConstructor, and unique_ptr needs
// the complete type to delete it.
ConnectAndUpdate::~ConnectAndUpdate() = default;

void ConnectAndUpdate::notify() {
    if (changed) changed();
}

// Writes the label for the steps of the action. The signal handlers use lblStatus instead, so
// neither overwrites the other.
void ConnectAndUpdate::status(const std::string& text) {
    view_.lblConnectionStatus = text;
    notify();
}

// Sets the limits only; the position stays where it was until progressAt is called, and neither
// method clamps the value.
void ConnectAndUpdate::progressRange(int max) {
    view_.progressMin = 0;
    view_.progressMax = max;
    notify();
}

void ConnectAndUpdate::progressAt(int value) {
    view_.progress = value;
    notify();
}

void ConnectAndUpdate::Activate() {
    const std::int16_t action = iHandleAction;
    if (action < Connect || action > SendOne) return;
    // Cleared before the action runs, because changed hands control to outside code during it. A
    // second Activate arriving then finds None, fails the range test above and returns.
    iHandleAction = None;
    switch (action) {
        case Connect:
            bGood = ConnectAndRetrieve(lstDirBox, lstPlayOrder);
            break;
        case SendPlayOrder:
            // Without a play order nothing is sent and bGood keeps its earlier value.
            if (sPOInfo) bGood = SendUpdatedPlayOrder(*sPOInfo);
            break;
        case Directory:
            bGood = GetDIRInfo(lstDirBox);
            break;
        case SendOne:
            bGood = SendFile(sFileToSend);
            break;
        default:
            break;
    }
    notify();
}

// Once an action has failed, the caption is "Close" and the click goes straight to hiding. Before
// that it asks first, and a yes only requests the abort: the view stays until the action itself
// has set bFinished_.
void ConnectAndUpdate::cmdCancel_Click() {
    if (toUpper(view_.cmdCancel) != "CLOSE" &&
        MsgBox("Are you sure you want to cancel? This will close the current connection to your "
               "display!",
               vbYesNo, "Cancel Request") == vbYes) {
        trans_.UserAbort();
        doEvents();
    }
    if (bFinished_) {
        view_.hidden = true;
        notify();
    }
}

bool ConnectAndUpdate::ConnectToDisplay() {
    // A display not in the list, or without a node address, is a connection
    // that failed.
    if (!sDispInfo || sDispInfo->CurrentDisplayNumber() < 1) return false;
    // The address is only tested for being there; the connection description is built from the
    // display record below.
    const std::optional<std::int16_t> node = plugins::FirstNodeAddress(sDispInfo->DisplayIDs());
    if (!node) return false;
    // A method other than 1 to 3 hands the control an empty description.
    const std::int16_t method = sDispInfo->ConnectionMethod();
    const classCONNECTION_METHOD how = method >= 1 && method <= 3
                                           ? ConnectionFromDisplay(*sDispInfo, ConnectionRules{})
                                           : classCONNECTION_METHOD();
    return trans_.OpenConnectionToDisplay(how);
}

// The sign type is stored even if the read failed, so only the return value tells whether
// sSignType can be used. The success test has to follow the read directly, before another exchange
// replaces the result it reports.
bool ConnectAndUpdate::GetStatInformation() {
    sSignType = trans_.GetDisplayType();
    return trans_.WasLastTransmitionGood();
}

// The list is emptied before the read, and whatever entries came back are added before success is
// tested. After a false return it may therefore hold rows that the caller has to drop. Entries
// count from 1 to num_entries, and a null list still performs the exchange.
bool ConnectAndUpdate::LoadDirectoryList(std::vector<DirRow>* list) {
    if (list) list->clear();
    classDIR_ALL dir = trans_.GetAllDisplayDirInfo();
    for (std::int16_t i = 1; i <= dir.num_entries(); ++i) {
        const std::string name = dir.fname(i);
        DirRow row{
            name,
            FileKindOf(name),
            twoDigits(dir.hour(i)) + ":" + twoDigits(dir.min(i)) + ":" + twoDigits(dir.sec(i)),
            twoDigits(dir.mon(i)) + "/" + twoDigits(dir.mday(i)) + "/" + twoDigits(dir.year(i)),
            std::to_string(dir.size(i)),
            dir.stat(i) >= 1 ? "Used" : "Not Used",
            std::to_string(dir.page(i)),
            std::to_string(dir.lp(i)),
            std::to_string(dir.offset(i))};
        if (list) list->push_back(row);
    }
    return trans_.WasLastTransmitionGood();
}

// Fills two targets from one read: the rows for the list on screen and, if set, sPOInfo as the
// order that can be edited and sent back. Either may be null. As with the directory, both are
// filled before success is known.
bool ConnectAndUpdate::LoadPlayOrderList(std::vector<PlayOrderRow>* list) {
    classPLAY_GET_NEXT read = trans_.GetDisplayPlayOrder();
    if (list) list->clear();
    // The count is set before the entries are written by their 1-based index.
    if (sPOInfo) sPOInfo->num_entries(read.num_entries());
    for (std::int16_t i = 1; i <= read.num_entries(); ++i) {
        if (list)
            list->push_back(
                MakePlayOrderRow(read.FileName(i), read.delay(i), read.prefix(i), read.suffix(i)));
        if (sPOInfo) {
            sPOInfo->delay(i, read.delay(i));
            sPOInfo->FileName(i, read.FileName(i));
            sPOInfo->prefix(i, read.prefix(i));
            sPOInfo->suffix(i, read.suffix(i));
        }
    }
    return trans_.WasLastTransmitionGood();
}

bool ConnectAndUpdate::ConnectAndRetrieve(std::vector<DirRow>* dirBox,
                                          std::vector<PlayOrderRow>* playOrder) {
    progressAt(0);
    progressRange(4);
    bFinished_ = false;
    status("Attempting to open a connection to the display.");
    if (dirBox) dirBox->clear();
    if (playOrder) playOrder->clear();
    // Shared way out for each failed step: it closes the link, turns the button into "Close" and
    // returns false so that the caller can return it directly. Lists already filled are cleared by
    // the step that failed, so no partial reading stays on screen.
    const auto failed = [&](const char* why) {
        status(why);
        trans_.CloseConnectionToDisplay();
        view_.cmdCancel = "Close";
        bFinished_ = true;
        notify();
        return false;
    };
    if (!ConnectToDisplay()) return failed("Unable to connect to the display.");
    status("The connection has been made Successfully.");
    status("Getting sign information");
    if (!GetStatInformation()) return failed("Unable to get sign type information.");
    status("Sign information retrieved");
    status("Retrieving Directory Information.");
    // The bar runs from 0 to 4: 2 once the sign type is known, 3 once the directory is read, 4
    // when the play order is in.
    progressAt(2);
    if (!LoadDirectoryList(dirBox)) {
        if (dirBox) dirBox->clear();
        return failed("The directory information has NOT been retrieved.");
    }
    status("The directory information has been retrieved.");
    status("Retrieving Playorder Information");
    progressAt(3);
    if (!LoadPlayOrderList(playOrder)) {
        if (dirBox) dirBox->clear();
        if (playOrder) playOrder->clear();
        return failed("Unable to Retrieve Playorder.");
    }
    status("Playorder Retrieved!");
    progressAt(4);
    view_.hidden = true;
    bFinished_ = true;
    notify();
    return true;
}

// Works on a link that is already open and, unlike ConnectAndRetrieve, does not close it on
// failure; FileManagerModel::RefreshDirectory disconnects in that case.
bool ConnectAndUpdate::GetDIRInfo(std::vector<DirRow>* lstvDir) {
    progressRange(2);
    progressAt(1);
    bFinished_ = false;
    status("Getting Directory Information");
    const bool ok = LoadDirectoryList(lstvDir);
    progressAt(2);
    if (ok) {
        status("Directory listing retrieved!");
        view_.hidden = true;
    } else {
        status("Directory listing NOT Retrieved!");
    }
    bFinished_ = true;
    view_.cmdCancel = "Close";
    notify();
    return ok;
}

// The order is fixed: play is stopped, the new play order is transmitted, then play is restarted.
// The first step that fails ends the action, skips the rest and leaves the link open for the
// caller to close.
bool ConnectAndUpdate::SendUpdatedPlayOrder(classPLAY_ORDER& order) {
    progressAt(0);
    progressRange(3);
    bFinished_ = false;
    const auto failed = [&](const char* why) {
        status(why);
        view_.cmdCancel = "Close";
        bFinished_ = true;
        notify();
        return false;
    };
    status("Stopping play in sign");
    if (!trans_.StopPlayOnDisplayImmediately()) return failed("Unable to Stop play on the sign.");
    progressAt(1);
    status("Play has been stopped!");
    status("Transmitting new sign Play Order!");
    if (!trans_.TransmitDisplayPlayOrder(order))
        return failed("Unable to Transmit Play Order to sign.");
    progressAt(2);
    status("Play Order has been successfully sent!");
    classPLAY_RESTART restart;
    restart.loopctr(255);
    if (!trans_.RestartPlayOnDisplay(restart)) return failed("Unable to Restart Play on the sign.");
    status("Play has been Restarted on the sign.");
    progressAt(3);
    view_.hidden = true;
    bFinished_ = true;
    notify();
    return true;
}

// The shortened form is 15 characters long, so it is always shorter than the path it replaces: the
// 16 characters of "C:\pics\logo.bmp" become "..pics\logo.bmp".
std::string ConnectAndUpdate::ShownName(const std::string& path) {
    return path.size() >= 16 ? ".." + path.substr(path.size() - 13) : path;
}

bool ConnectAndUpdate::SendFile(std::string& sFile) {
    // The type is judged by the last three characters in any letter case, so "logo.bmp" gives
    // "BMP". A name shorter than three is taken whole, which keeps substr in range.
    const std::string ext = toUpper(sFile.size() >= 3 ? sFile.substr(sFile.size() - 3) : sFile);
    std::vector<std::string> files{sFile};
    if (ext == "BMP" || ext == "AVI") {
        ConversionOptions options;
        // With no runOptions set, bOK keeps its default of false, and a picture or movie is not
        // sent. Other file types skip the question altogether.
        if (runOptions) runOptions(options);
        if (!options.bOK) {
            view_.hidden = true;
            notify();
            return false;
        }
        if (options.bConvertFrame) {
            // The converted files take the place of the picture itself. Without conversion the
            // list keeps the original as its only entry.
            files.clear();
            FrameInfoClass playfile;
            playfile.TotalFrames(1);
            playfile.CurrentFrame(1);
            playfile.FrameType(1);
            playfile.PicturefileName(sFile);
            // A movie is a picture of type 1 to the converter.
            if (ext == "AVI") playfile.PictureFileType(1);
            playfile.PictureFileDisplay(options.bStretchPic ? 0 : 1);
            playfile.PrefixCode(options.bPhotoRealistic ? 9999 : 0);
            status("Building files for Display!");
            // A target the converter refuses leaves nothing to send.
            const bool aimed = trapped("dlgConnectAndUpdate.SendFile", false, [&] {
                // The converter builds for the size and switches in sSignType, so the caller has
                // to fill that in before the action starts, as UploadFileToDisplay does.
                nyxPFConverter1_->signtype(sSignType.signtype());
                nyxPFConverter1_->Switch1(sSignType.sw_1());
                nyxPFConverter1_->Switch2(sSignType.sw_2());
                nyxPFConverter1_->PixelsHigh(sSignType.pix_height());
                nyxPFConverter1_->PixelsWide(sSignType.pix_width());
                return true;
            });
            if (aimed) {
                const auto made = nyxPFConverter1_->LoadFrameInfoAndMakeFileWithObject(
                    playfile, 0, 0, -1, -1, false);
                // A conversion without a result adds no files, and the loop ends before made is
                // used.
                for (std::int16_t i = 1; made && i <= made->num_entries(); ++i)
                    files.push_back(made->FileName(i));
            }
        }
    }
    const int count = static_cast<int>(files.size());
    // A single file gives the range 0 to 2: 1 while it is being sent, 2 afterwards.
    progressRange(count + 1);
    bFinished_ = false;
    trans_.UseNewBccMethod(true);
    // Stays false if the list is empty, so a conversion that made nothing ends as "File NOT
    // Sent!".
    bool ok = false;
    for (int i = 1; i <= count; ++i) {
        progressAt(i);
        const std::string& file = files[static_cast<size_t>(i - 1)];
        status("Sending file: " + ShownName(file));
        ok = trans_.TransferGraphicFileToDisplayByFileName(file);
        progressAt(count + 1);
        // The first failure ends the run; files sent before it are not withdrawn, yet the whole
        // action reports failure.
        if (!ok) break;
    }
    if (ok) {
        status("File Sent!");
        view_.hidden = true;
    } else {
        status("File NOT Sent!");
    }
    bFinished_ = true;
    view_.cmdCancel = "Close";
    notify();
    return ok;
}

}  // namespace lumi
