#pragma once

// The network device-server finder control: sweeps one IPv4 subnet for
// devices that accept the displays' data port and reports each one with
// what it says it is. A search never blocks the window: BeginFindLANBoxes
// returns at once and SearchFinished follows; FindLANBoxes returns when the
// search is over and keeps the window running meanwhile.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "controls/nyxLantronixControls2/classLanRoutines.h"
#include "controls/nyxLantronixControls2/clsLANFindResults.h"
#include "platform/PropertyBag.h"
#include "platform/qt/QtText.h"

class QLabel;
class QTcpSocket;

namespace lumi {

class nyxLANBoxFinder2 : public QWidget {
    Q_OBJECT
    Q_PROPERTY(std::string MyBaseAddress READ MyBaseAddress)
    Q_PROPERTY(float ConnectTimeout READ ConnectTimeout WRITE ConnectTimeout)
    Q_PROPERTY(bool UseMyInterface READ UseMyInterface WRITE UseMyInterface)
    Q_PROPERTY(bool Searching READ Searching)

  public:
    explicit nyxLANBoxFinder2(QWidget* parent = nullptr);

    static constexpr const char* ClassID = "926196c5-863b-4cd6-8f00-f4cd9028848a";

    Q_INVOKABLE void ResetInformation() { results_.clear(); }
    const clsLANFindResults& LANResults() const { return results_; }

    // Sweeps BaseIP.iStartnum .. BaseIP.iStopNum. An empty base is this
    // computer's (MyBaseAddress); the base is completed to three parts and
    // handed back. Returns when the sweep has ended.
    Q_INVOKABLE void FindLANBoxes(std::string& BaseIP, int16_t iStartnum = 0,
                                  int16_t iStopNum = 255);
    void FindLANBoxes() {
        std::string base;
        FindLANBoxes(base);
    }
    // The same, returning at once; false when a search is running.
    Q_INVOKABLE bool BeginFindLANBoxes(std::string& BaseIP, int16_t iStartnum = 0,
                                       int16_t iStopNum = 255);
    bool Searching() const { return prober_.running(); }

    // The shared address list; nothing is ever added to it.
    std::vector<std::string> IPList() const { return {}; }
    Q_INVOKABLE void CancelSearch(bool v) { lanshared::setCancel(v); }
    // This computer's IPv4 address up to its last ".".
    std::string MyBaseAddress() const;
    float ConnectTimeout() const { return static_cast<float>(lanshared::connectTimeout()); }
    void ConnectTimeout(float ms) { lanshared::connectTimeout() = ms; }
    bool UseMyInterface() const { return useMyInterface_; }
    void UseMyInterface(bool v);

    // Where probes go: the ports, and the computer's own address.
    void setPorts(const LanPorts& ports) { prober_.setPorts(ports); }
    static void setLocalAddressSource(std::function<std::string()> source);

    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    classLanRoutines& prober() { return prober_; }

  signals:
    void FoundMSS485(const QString& IPAddress, const QString& ResponseString);
    void CurrentIP(const QString& IPAddress);
    // One line per connection, send and reply of a search.
    void ProbeLog(const QString& line);
    void SearchFinished();
    void PropertyChanged(const QString& name);

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void applyInterface();

    QTcpSocket* Winsock1_;
    QLabel* imgLanBox_;
    QWidget* picUI_;
    classLanRoutines prober_;
    clsLANFindResults results_;
    bool useMyInterface_ = false;
};

}  // namespace lumi
