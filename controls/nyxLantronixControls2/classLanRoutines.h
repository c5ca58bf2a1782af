#pragma once

// The prober of the device-server finder: walks addresses of one subnet one
// at a time and identifies every address that accepts the displays' data
// port, through the telnet dialogue or, when telnet refuses, the query on
// the device-server port. Everything runs on the owner's thread from socket
// and timer signals; nothing blocks or polls. Every connection, send and
// reply is logged through ProbeLogged.

#include <QObject>
#include <QTimer>
#include <functional>
#include <string>

#include "controls/nyxLantronixControls2/LanReplies.h"

class QTcpSocket;

namespace lumi {

// The ports probed; tests point them at their own servers.
struct LanPorts {
    quint16 data = 3001;
    quint16 telnet = 23;
    quint16 query = 30718;
};

// State shared by every finder of one thread.
namespace lanshared {
// Every wait of a search, in milliseconds; 700 after a finder is created.
double& connectTimeout();
bool cancelled();
// Sets the cancel flag; True stops running searches at once.
void setCancel(bool on);
}  // namespace lanshared

class classLanRoutines : public QObject {
    Q_OBJECT
  public:
    explicit classLanRoutines(QObject* parent = nullptr);
    ~classLanRoutines() override;

    // The socket to use (the owner keeps it).
    void setSocket(QTcpSocket* socket);
    QTcpSocket* mySock() const { return sock_; }
    void setPorts(const LanPorts& ports) { ports_ = ports; }
    const LanPorts& ports() const { return ports_; }

    // Starts a sweep of base.start .. base.stop (a base of four parts
    // starts at its fourth part) and returns at once; finished() follows
    // the last address or a cancel. False when a sweep is already running.
    bool FindLANBoxes(const std::string& sBaseIPAddress, int iStartnum, int iStopNum);
    bool running() const { return running_; }

    // True when the last query reply named an XPort.
    bool bIsXPort = false;

  signals:
    void CurrentIP(const QString& IPAddress);
    void MSS485Found(const QString& sIPAddress, const QString& ResponseString);
    void ProbeLogged(const QString& line);
    void finished();

  private:
    enum class Until { Connected, ConnectedOrFailed, ClosedOrFailed, ReplyOrClosed };

    void nextAddress();
    void identify(const QString& address, std::function<void(const std::string&)> done);
    void query(const QString& address, std::function<void()> then);
    void sendQuery(const QString& address, std::function<void()> then);
    void endSweep();

    void open(const QString& address, quint16 port);
    void wait(Until until, std::function<void()> then);
    void checkWait();
    void finishWait();
    void onData();
    void onCancel();
    void log(const QString& line);

    QTcpSocket* sock_ = nullptr;
    LanPorts ports_;
    QTimer deadline_;
    Until until_ = Until::Connected;
    std::function<void()> then_;

    bool running_ = false;
    std::string base_;
    int next_ = 0, stop_ = 0;
    QString target_;  // "address:port" of the open connection, for the log

    bool failed_ = false;      // the connection was refused or failed
    bool telnetMode_ = false;  // received data run the telnet dialogue
    bool queryMode_ = false;   // received data are a query reply
    TelnetDialogue dialogue_;
    std::string reply_;
    bool replyParsed_ = false;
    std::string result_;

    friend void lanshared::setCancel(bool);
};

}  // namespace lumi
