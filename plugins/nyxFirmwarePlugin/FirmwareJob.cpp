/*
 * Takes one display through a support check, an open link and then a reset or a firmware load,
 * using a control that the job borrows and does not own. HandleSignOptionRoutine is the entry, and
 * the public inputs have to be set before it is called. An RZ4 load goes to the whole display and
 * closes the link within its own method, while the other operations first build a node list and
 * work through it backwards. Progress reaches the window through status and showId, and bCancelled
 * is tested between steps because a Cancel can arrive while events are pumped.
 */
#include "plugins/nyxFirmwarePlugin/FirmwareJob.h"

#include <QProcess>
#include <QString>
#include <cstdlib>
#include <filesystem>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "platform/Wait.h"
#include "platform/qt/QtText.h"
#include "plugins/shared/NodeWalk.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/DisplayConnection.h"

namespace lumi {

namespace fs = std::filesystem;

namespace {

// Support is refused strictly below this value, so a description whose version reads 1.41 still
// passes.
constexpr double kLowestRz4Version = 1.41;

// The error_code overload turns a file system error into false instead of an exception.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(path), ec);
}

}  // namespace

FirmwareJob::FirmwareJob(nyxDispTrans& control, Services services)
    : trans_(control), services_(std::move(services)), events_(std::make_unique<QObject>()) {
    // Filled in when the caller gave none, so StartSerialDownloader can call it without a test.
    // The probe has no such default and is tested before use.
    if (!services_.startProgram)
        services_.startProgram = [](const std::string& program) {
            return QProcess::startDetached(toQString(program), {});
        };
    // events_ is the context object of the connection: when the job is destroyed the connection
    // goes with it, so a control that lives longer does not call into a dead job. Pumping events
    // on both sides of the text lets the window repaint and take a Cancel click during a transfer.
    QObject::connect(&trans_, &nyxDispTrans::FirmwareStatus, events_.get(),
                     [this](const std::string& text) {
                         doEvents();
                         status(text);
                         doEvents();
                     });
}

FirmwareJob::~FirmwareJob() = default;

// The text is stored before the callback runs, so a listener that reads LastStatus gets the new
// one.
void FirmwareJob::status(const std::string& text) {
    status_ = text;
    if (changed) changed();
}

void FirmwareJob::showId(std::int16_t node) {
    id_ = std::to_string(node);
    if (changed) changed();
}

std::string FirmwareJob::DownloaderPath() {
    return GetRegValue("Lumicue3", "Firmware", "SerialDownloader",
                       GetAppPath() + "BIN/FIRMWARE/kvSerDownload");
}

// Works outwards from the last point: in "RZ 1.41b" the walk back stops at the space and gives
// "1.", the walk forward adds "41" and stops at "b", so the result is 1.41. With several points
// the last one counts, so "V1.2.3" gives 2.3.
double FirmwareJob::FirmwareVersion(const std::string& a) {
    const std::string::size_type point = a.rfind('.');
    if (point == std::string::npos) return 0;
    std::string::size_type from = point;
    while (from > 0 && a[from - 1] >= '0' && a[from - 1] <= '9') --from;
    std::string number = a.substr(from, 1 + (point - from));
    for (std::string::size_type i = point + 1; i < a.size() && a[i] >= '0' && a[i] <= '9'; ++i)
        number += a[i];
    return std::strtod(number.c_str(), nullptr);
}

std::string FirmwareJob::KindOfResponse(const std::string& r) {
    if (r.find("XPort") != std::string::npos) return "XPort";
    if (r.find("UDS") != std::string::npos) return "UDS";
    if (r.find("MSS") != std::string::npos) return "MSS";
    return "Unknown";
}

// The tests run from cheapest to dearest. A "ZQX" description passes at once, a version that is
// too low fails, and a connection method other than 2 passes on the version alone. For method 2
// the verdict hangs on the device server, which may have to be probed.
bool FirmwareJob::CheckFirmwareSupport() {
    if (!dDisp || dDisp->CurrentDisplayNumber() < 1) return false;
    const std::string a = dDisp->AppDesc();
    if (toUpper(a.substr(0, 3)) == "ZQX") return true;
    if (FirmwareVersion(a) < kLowestRz4Version) return false;
    if (dDisp->ConnectionMethod() != 2) return true;
    status("Checking if Display Type and Connection support firmware download!");
    const std::string ip = dDisp->IPAddress();
    const std::string::size_type dot = ip.rfind('.');
    // The number after the last dot, so an address ending in ".25" gives 25; without a dot it is
    // 0.
    const int host = dot == std::string::npos ? 0 : std::atoi(ip.c_str() + dot + 1);
    if (services_.probeDeviceServer) {
        const std::string response = services_.probeDeviceServer(ip, host);
        // No answer leaves the kind empty, which differs from "Unknown" for an answer that matched
        // nothing. TransmitRZ4FirmwareToDisplay reads the kind again to choose its flash loader.
        sDeviceServerKind_ = response.empty() ? std::string() : KindOfResponse(response);
    }
    const bool admit =
        toUpper(GetRegValue("Lumicue3", "Settings", "EnableXPort", "FALSE")) == "TRUE";
    // XPort, an unknown kind and no answer get through only when the EnableXPort setting is TRUE.
    return sDeviceServerKind_ == "UDS" || sDeviceServerKind_ == "MSS" || admit;
}

void FirmwareJob::HandleSignOptionRoutine() {
    // Without a file there is nothing to load, so the job turns into a reset, for an RZ4 display
    // too.
    if (sFirmwareFilename.empty()) bJustResetSign = true;
    // A display not in the list, or without a node address, fails as a link
    // that does not open.
    const bool known = dDisp && dDisp->CurrentDisplayNumber() >= 1 &&
                       plugins::FirstNodeAddress(dDisp->DisplayIDs()).has_value();
    displayName_ = known ? dDisp->DisplayName() : std::string();
    if (changed) changed();
    const bool supported = known && CheckFirmwareSupport();
    // The support verdict stops an RZ4 load only; a reset or a node by node load goes on whatever
    // it says. An unknown display falls through to the connection error below.
    if (known && !supported && bIsRZ4 && !bJustResetSign) {
        status("Display does not support firmware upgrade!");
        bSucceeded_ = false;
        return;
    }
    const bool external = bIsRZ4 && !bJustResetSign && bUseExternalApp;
    // Looked up before the link is opened, so a missing program ends the job without touching the
    // display.
    if (external && !fileExists(DownloaderPath())) {
        status("FAILED: serial downloader not found: " + DownloaderPath());
        bSucceeded_ = false;
        return;
    }
    // The order matters: OpenSignConnection dereferences dDisp, which known has shown to be set.
    if (!known || !OpenSignConnection()) {
        status("Unable to open connection to display!");
        bSucceeded_ = false;
        return;
    }
    if (bIsRZ4 && !bJustResetSign) {
        bSucceeded_ = external ? StartSerialDownloader() : TransmitRZ4FirmwareToDisplay();
        return;
    }
    BuildNodeList();
    // A cancel during the node walk skips the transfer and the closing step; Cancel closes the
    // link itself.
    if (!bCancelled) {
        bSucceeded_ = bJustResetSign ? ResetAndClearAllNodes() : TransmitFirmwareToAllNodes();
        CloseSignConnection();
    }
}

bool FirmwareJob::OpenSignConnection() {
    status("Preparing to Open Connection to Display!");
    // 1 direct, 3 modem, any other method a network link.
    ConnectionRules rules;
    rules.otherMethods = NetworkConnect;
    const classCONNECTION_METHOD how = ConnectionFromDisplay(*dDisp, rules);
    const bool opened = trans_.OpenConnectionToDisplay(how);
    status(opened ? "Connection Open" : "Connection Problem");
    return opened;
}

std::int16_t FirmwareJob::CountSlaves(std::int16_t master) {
    return plugins::SlavesAt(trans_, master, plugins::MasterTest::IsMaster);
}

// Puts each master in front of its slaves, which take the addresses that follow it: master 10 with
// 2 slaves gives 10, 11, 12. The later walks run backwards, so 12 and 11 are handled before their
// master. A cancel returns early with a partial list.
void FirmwareJob::BuildNodeList() {
    const std::string ids = dDisp->DisplayIDs();
    if (ids.empty()) return;
    status("Checking for Master/Slaves");
    doEvents();
    for (const std::int16_t node : ParseDisplayIDs(ids)) {
        iNodes_.push_back(node);
        showId(node);
        if (bCancelled) return;
        const std::int16_t n = CountSlaves(node);
        for (std::int16_t k = 1; k <= n; ++k)
            iNodes_.push_back(static_cast<std::int16_t>(node + k));
    }
}

bool FirmwareJob::ResetAndClearAllNodes() {
    // Starts as false so that an empty node list counts as a failure. The first node that fails
    // ends the walk, leaving those before it in the list untouched.
    bool ok = false;
    for (auto it = iNodes_.rbegin(); it != iNodes_.rend(); ++it) {
        if (bCancelled) return false;
        trans_.DestinationNode(*it);
        showId(*it);
        ok = trans_.ResetAndClearSign();
        if (!ok) break;
    }
    return ok;
}

bool FirmwareJob::TransmitFirmwareToAllNodes() {
    bool ok = false;
    for (auto it = iNodes_.rbegin(); it != iNodes_.rend(); ++it) {
        // Tested before each node, so a cancel between two nodes keeps the next transfer from
        // starting.
        if (bCancelled) return false;
        showId(*it);
        trans_.DestinationNode(*it);
        ok = trans_.TransmitFirmware(sFirmwareFilename);
        if (!ok) break;
    }
    return ok;
}

// True means that the preparation worked and the program started, not that the firmware has
// arrived, since the program is not waited for.
bool FirmwareJob::StartSerialDownloader() {
    if (bCancelled) return false;
    const bool ok = trans_.PrepareForDownload();
    // The link is released before the outside program starts, so the two do not hold it together.
    trans_.CloseConnectionToDisplay();
    if (!services_.startProgram(DownloaderPath())) {
        status("FAILED: serial downloader could not start: " + DownloaderPath());
        return false;
    }
    return ok;
}

bool FirmwareJob::TransmitRZ4FirmwareToDisplay() {
    if (bCancelled) return false;
    (void)trans_.PrepareForDownload();
    // The kind is known only after a probe; on other connections it is empty and the B loader is
    // taken.
    const std::string loader = sDeviceServerKind_ == "XPort" ? "BIN/FIRMWARE/SL-RCM2000D.BIN"
                                                             : "BIN/FIRMWARE/SL-RCM2000B.BIN";
    bool ok = false;
    if (fileExists(GetAppPath() + loader)) {
        ok = trans_.TransmitRZ4Firmware(sFirmwareFilename, GetAppPath() + loader);
    } else {
        status("Flash Loader [" + loader + "] not found");
    }
    trans_.CloseConnectionToDisplay();
    return ok;
}

void FirmwareJob::CloseSignConnection() {
    status("Closing Connection");
    trans_.CloseConnectionToDisplay();
}

// The flag is set first, so a check point reached while the control is stopping already sees it.
// The transfer is stopped before its link is closed.
void FirmwareJob::Cancel() {
    bCancelled = true;
    trans_.CancelFirmwareTransmit();
    trans_.CloseConnectionToDisplay();
}

void FirmwareJob::cmdCancel_Click() {
    if (MsgBox("Are you sure you want to cancel?", vbYesNo, "Verify Cancellation") == vbYes)
        Cancel();
}

}  // namespace lumi
