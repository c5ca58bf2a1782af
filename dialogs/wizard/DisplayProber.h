#pragma once

// The display setup wizard's identification without its window: the link
// record from the connection pages, the port and speed sweep, the probe of a
// node address (time request, then statistics and type), the stop request,
// and the network scan for display device servers.

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/wizard/WizardFields.h"
#include "transmission/link/classCONNECTION_METHOD.h"

namespace lumi {
class nyxDispTrans;
class nyxLANBoxFinder2;
}  // namespace lumi

namespace lumi::wizard {

enum class LabelColour { Normal, Red, Green };

// What a search shows while it runs; each is optional.
struct ProbeView {
    std::function<void(const std::string&)> status;            // lblGetInfoStatus
    std::function<void(const std::string&)> connectionMethod;  // lblConnectionMethod
    std::function<void(LabelColour)> connectionColour;
    std::function<void(bool)> connectionBold;
    std::function<void(int)> progress;                // 0 to 200
    std::function<void(const std::string&)> idFound;  // lblSignIdFINISH
};

inline constexpr const char* kCouldNotConnect =
    "LumiCue could not connect to the display! Please verify all connections and confirm the "
    "information provided during setup is correct!";

class DisplayProber {
  public:
    DisplayProber(nyxDispTrans& trans, WizardFields& fields, ProbeView view = {});

    // The caption of lblConnectionMethod for a link record.
    static std::string connectionCaption(const classCONNECTION_METHOD& c);
    // Port and speed pairs of a sweep, in the order they are tried.
    static std::vector<std::pair<std::string, std::string>> sweepOrder(const WizardFields& f);

    // One search with the link of the connection pages: opens it, probes the
    // node address (or sweeps ports and speeds), asks a display with a light
    // sensor to follow it, and closes the link. True when a display answered
    // and its replies were taken into the fields.
    bool search();
    // Probes one node address on the open link.
    bool LookForDisplayID(std::int16_t address);

    // StopSearch: a running search ends at its next check.
    void requestStop() { stop_ = true; }
    bool stopRequested() const { return stop_; }
    // The links a search opened, in order (what the sweep tried).
    const std::vector<std::pair<std::string, std::string>>& opened() const { return opened_; }

  private:
    void show(const std::function<void(const std::string&)>& to, const std::string& text) const {
        if (to) to(text);
    }
    void progress(int v) const {
        if (view_.progress) view_.progress(v);
    }
    bool openLink(const classCONNECTION_METHOD& c);
    bool sweep(classCONNECTION_METHOD& c, std::int16_t address);

    nyxDispTrans& trans_;
    WizardFields& fields_;
    ProbeView view_;
    bool stop_ = false;
    std::vector<std::pair<std::string, std::string>> opened_;
};

// One row of the network scan's list: address, hardware address, error.
struct ScanRow {
    std::string address;
    std::string hardware;
    std::string error;
};

// The network scan through the device-server finder.
class NetworkScan : public QObject {
    Q_OBJECT
  public:
    explicit NetworkScan(nyxLANBoxFinder2& finder);
    // The row a device's report gives.
    static ScanRow rowFor(const std::string& address, const std::string& response);
    // The label text while `address` is tried.
    static std::string scanningText(const std::string& address);
    // Scans base.0 to base.255 with a 1000 ms wait per address; returns when
    // done or cancelled.
    void run(const std::string& base);
    void cancel();
    const std::vector<ScanRow>& rows() const { return rows_; }

  signals:
    void rowAdded(int index);
    void scanning(const QString& text);

  private:
    nyxLANBoxFinder2& finder_;
    std::vector<ScanRow> rows_;
};

}  // namespace lumi::wizard
