#pragma once

// One display's firmware job: open the link, decide whether the display
// takes the operation, then reset and clear every node, or load firmware by
// the boot menu (SHX), through the control with a flash loader (RZ4) or by
// the outside serial downloader. Nodes are walked from the last to the
// first. Cancel acts on the control at once and on the job at its next check
// point.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumi {

class DisplayDatabaseClass;
class nyxDispTrans;

class FirmwareJob {
  public:
    struct Services {
        // The device-server finder: probes `ip` (host number `host` of its
        // subnet, 1000 ms) and gives the response text of the server found,
        // empty when none answered.
        std::function<std::string(const std::string& ip, int host)> probeDeviceServer;
        // Starts a program without waiting for it; false when it could not start.
        std::function<bool(const std::string& program)> startProgram;
    };

    FirmwareJob(nyxDispTrans& control, Services services);
    ~FirmwareJob();

    // ---- inputs ---------------------------------------------------------------
    std::string sFirmwareFilename;
    bool bJustResetSign = false;
    DisplayDatabaseClass* dDisp = nullptr;
    bool bCancelled = false;
    bool bIsRZ4 = false;
    bool bUseExternalApp = false;

    // ---- what the window shows ------------------------------------------------------
    const std::string& lblDisplayName() const { return displayName_; }
    const std::string& lblID() const { return id_; }
    const std::string& LastStatus() const { return status_; }
    std::function<void()> changed;

    void HandleSignOptionRoutine();
    bool Succeeded() const { return bSucceeded_; }
    const std::vector<std::int16_t>& nodes() const { return iNodes_; }
    const std::string& DeviceServerKind() const { return sDeviceServerKind_; }
    // Cancel confirmed: the control stops a transfer and closes the link.
    void Cancel();
    // Asks "Are you sure you want to cancel?" and cancels on Yes.
    void cmdCancel_Click();

    bool CheckFirmwareSupport();
    // The firmware version of a description: every digit before its last
    // point and the digits after ("V10.2" gives 10.2); 0 without a point.
    static double FirmwareVersion(const std::string& appDesc);
    static std::string KindOfResponse(const std::string& response);
    // The outside serial downloader (setting "Lumicue3"/"Firmware"/"SerialDownloader").
    static std::string DownloaderPath();

  private:
    bool OpenSignConnection();
    void BuildNodeList();
    std::int16_t CountSlaves(std::int16_t master);
    bool ResetAndClearAllNodes();
    bool TransmitFirmwareToAllNodes();
    bool StartSerialDownloader();
    bool TransmitRZ4FirmwareToDisplay();
    void CloseSignConnection();
    void status(const std::string& text);
    void showId(std::int16_t node);

    nyxDispTrans& trans_;
    Services services_;
    std::unique_ptr<QObject> events_;
    bool bSucceeded_ = false;
    std::string sDeviceServerKind_;
    std::vector<std::int16_t> iNodes_;
    std::string displayName_, id_, status_;
};

}  // namespace lumi
