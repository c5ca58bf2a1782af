/*
 * Sweeps a range of addresses as a chain of asynchronous steps over one socket. A step opens a
 * connection and then registers a continuation with wait(); socket signals, the deadline timer or
 * a cancel end that wait, and the continuation reads the socket state and flags to learn which it
 * was. Incoming data are routed by two mode flags, to the telnet dialogue or the query reply, and
 * leave their outcome in shared members. Only one wait is pending at a time, and a cancel travels
 * through the same continuations until the sweep ends.
 */
#include "controls/nyxLantronixControls2/classLanRoutines.h"

#include <QTcpSocket>
#include <algorithm>
#include <vector>

#include "platform/qt/QtText.h"

namespace lumi {

namespace {
thread_local double tConnectTimeout = 700;
// Stays set until setCancel(false); a sweep started before that ends without probing an address.
thread_local bool tCancel = false;
thread_local std::vector<classLanRoutines*> tProbers;

QString hexBytes(const std::string& bytes) {
    QString s;
    for (unsigned char c : bytes) s += QString("%1 ").arg(c, 2, 16, QChar('0')).toUpper();
    return s.trimmed();
}

// Control characters shown as \r, \n or \xNN so that the log stays one line per entry.
QString printable(const std::string& text) {
    QString s;
    for (unsigned char c : text) {
        if (c == '\r')
            s += "\\r";
        else if (c == '\n')
            s += "\\n";
        else if (c < 32 || c == 127)
            s += QString("\\x%1").arg(c, 2, 16, QChar('0'));
        else
            s += toQString(std::string(1, static_cast<char>(c)));
    }
    return s;
}
}  // namespace

namespace lanshared {
double& connectTimeout() { return tConnectTimeout; }
bool cancelled() { return tCancel; }
void setCancel(bool on) {
    // Set before the probers are woken, because their continuations read the flag to decide
    // whether to stop.
    tCancel = on;
    if (!on) return;
    const std::vector<classLanRoutines*> probers = tProbers;
    for (classLanRoutines* p : probers) p->onCancel();
}
}  // namespace lanshared

classLanRoutines::classLanRoutines(QObject* parent) : QObject(parent) {
    deadline_.setSingleShot(true);
    // A timeout ends a wait in the same way as success does, so continuations must check the state
    // themselves.
    connect(&deadline_, &QTimer::timeout, this, &classLanRoutines::finishWait);
    tProbers.push_back(this);
}

// The list is per thread, so a prober must be destroyed on the thread that created it or its
// pointer would stay listed.
classLanRoutines::~classLanRoutines() { std::erase(tProbers, this); }

// Call this only while no sweep runs, since the steps use the socket without testing it.
// Connections from the former socket are removed so that its signals no longer reach this prober.
void classLanRoutines::setSocket(QTcpSocket* socket) {
    if (sock_) disconnect(sock_, nullptr, this, nullptr);
    sock_ = socket;
    if (!sock_) return;
    connect(sock_, &QTcpSocket::connected, this, [this] {
        log(target_ + " connected");
        if (telnetMode_) dialogue_.reset();
        checkWait();
    });
    connect(sock_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // A close by the device is a normal end of a telnet dialogue. Counting it as a failure
        // would send identify() on to the query port.
        if (e != QAbstractSocket::RemoteHostClosedError) {
            failed_ = true;
            log(target_ + " " + sock_->errorString());
        } else {
            log(target_ + " closed by the device");
        }
        checkWait();
    });
    connect(sock_, &QTcpSocket::stateChanged, this, [this] { checkWait(); });
    connect(sock_, &QTcpSocket::readyRead, this, [this] {
        // Data are handled first, so that the check sees a reply parsed from them.
        onData();
        checkWait();
    });
}

void classLanRoutines::log(const QString& line) { emit ProbeLogged(line); }

bool classLanRoutines::FindLANBoxes(const std::string& sBaseIPAddress, int iStartnum,
                                    int iStopNum) {
    if (running_ || !sock_) return false;
    running_ = true;
    queryMode_ = false;
    base_ = sBaseIPAddress;
    next_ = iStartnum;
    stop_ = iStopNum;
    if (std::count(base_.begin(), base_.end(), '.') == 3) {
        // A base of four parts starts at its fourth part.
        const size_t dot = base_.rfind('.');
        // The fourth part replaces iStartnum: a base ending in ".17" starts at 17, whatever start
        // was passed.
        next_ = std::atoi(base_.c_str() + dot + 1);
        base_.resize(dot);
    }
    // Deferred so that the caller gets its return value before the first signal is emitted.
    QTimer::singleShot(0, this, &classLanRoutines::nextAddress);
    return true;
}

void classLanRoutines::nextAddress() {
    bIsXPort = false;
    telnetMode_ = false;
    if (lanshared::cancelled() || next_ > stop_) return endSweep();
    const QString address = toQString(base_) + "." + QString::number(next_);
    emit CurrentIP(address);
    // A slot of CurrentIP may have cancelled. No wait is pending at that moment, so this test is
    // what stops the sweep before it connects.
    if (lanshared::cancelled()) return endSweep();
    open(address, ports_.data);
    wait(Until::Connected, [this, address] {
        if (lanshared::cancelled()) return endSweep();
        const bool found = sock_->state() == QAbstractSocket::ConnectedState;
        sock_->abort();
        if (!found) {
            log(target_ + " no connection");
            ++next_;
            return nextAddress();
        }
        identify(address, [this, address](const std::string& result) {
            if (lanshared::cancelled()) return endSweep();
            log(address + " reported as \"" + toQString(result) + "\"");
            // Emitted for an address that accepted the data port even when identification gave an
            // empty result.
            emit MSS485Found(address, toQString(result));
            ++next_;
            nextAddress();
        });
    });
}

void classLanRoutines::identify(const QString& address,
                                std::function<void(const std::string&)> done) {
    telnetMode_ = true;
    result_.clear();
    dialogue_.reset();
    open(address, ports_.telnet);
    // One deadline covers the connection and the whole dialogue. If it expires without an error,
    // failed_ is still false, so the result so far is reported and the query port is not tried.
    wait(Until::ClosedOrFailed, [this, address, done] {
        auto finish = [this, done] {
            telnetMode_ = true;
            sock_->abort();
            done(result_);
        };
        if (!failed_ || lanshared::cancelled()) return finish();
        // Telnet refused: ask the device-server port, twice when the first answer names nothing.
        telnetMode_ = false;
        query(address, [this, address, finish] {
            if (!result_.empty() || lanshared::cancelled()) return finish();
            query(address, finish);
        });
    });
}

// Tries the connection at most twice, then leaves it to sendQuery() to deal with a failure. With
// the default 700 ms, two connection waits and one reply wait take up to 2100 ms, and identify()
// may run this twice.
void classLanRoutines::query(const QString& address, std::function<void()> then) {
    bIsXPort = false;
    queryMode_ = true;
    open(address, ports_.query);
    wait(Until::ConnectedOrFailed, [this, address, then] {
        if (sock_->state() == QAbstractSocket::ConnectedState || lanshared::cancelled())
            return sendQuery(address, then);
        open(address, ports_.query);
        wait(Until::ConnectedOrFailed, [this, address, then] { sendQuery(address, then); });
    });
}

void classLanRoutines::sendQuery(const QString&, std::function<void()> then) {
    // The continuation runs even without a connection; otherwise the chain would stop here and
    // finished() would never come.
    if (sock_->state() != QAbstractSocket::ConnectedState || lanshared::cancelled()) {
        queryMode_ = false;
        return then();
    }
    reply_.clear();
    replyParsed_ = false;
    const std::string q = deviceQuery();
    sock_->write(q.data(), static_cast<qint64>(q.size()));
    log(target_ + " sent " + hexBytes(q));
    // A reply may arrive in pieces. Fewer than 30 bytes do not parse, so the wait goes on until
    // more arrive, the connection ends or the deadline passes.
    wait(Until::ReplyOrClosed, [this, then] {
        if (!replyParsed_)
            log(target_ + " no usable reply (" + QString::number(reply_.size()) + " bytes)");
        queryMode_ = false;
        then();
    });
}

void classLanRoutines::endSweep() {
    deadline_.stop();
    // Cleared before the abort, whose state change calls checkWait() and could otherwise resume an
    // old step.
    then_ = nullptr;
    if (sock_) sock_->abort();
    telnetMode_ = queryMode_ = false;
    // Reset before finished() is emitted, so that a slot can start the next sweep directly.
    running_ = false;
    log(lanshared::cancelled() ? "search cancelled" : "search finished");
    emit finished();
}

void classLanRoutines::open(const QString& address, quint16 port) {
    sock_->abort();
    // Reset after the abort, so that nothing from the former connection counts against the new
    // one.
    failed_ = false;
    target_ = address + ":" + QString::number(port);
    if (!isIPv4Literal(fromQString(address))) {
        // Only literal addresses are probed; a name is never looked up.
        failed_ = true;
        log(target_ + " is not an IPv4 address");
        return;
    }
    log(target_ + " connecting");
    sock_->connectToHost(address, port);
}

void classLanRoutines::wait(Until until, std::function<void()> then) {
    until_ = until;
    then_ = std::move(then);
    deadline_.start(std::max(0, static_cast<int>(lanshared::connectTimeout())));
    // The condition may already hold, for instance when open() rejected the address, and then no
    // signal would follow. For the same reason open() must come before wait(): an idle socket
    // counts as closed.
    checkWait();
}

void classLanRoutines::checkWait() {
    if (!then_) return;
    const auto state = sock_->state();
    const bool connected = state == QAbstractSocket::ConnectedState;
    const bool closed = state == QAbstractSocket::UnconnectedState;
    bool done = lanshared::cancelled();
    switch (until_) {
        case Until::Connected:
            // A refused connection waits out the deadline like a silent address.
            done = done || connected;
            break;
        case Until::ConnectedOrFailed:
            done = done || connected || failed_ || closed;
            break;
        case Until::ClosedOrFailed:
            done = done || failed_ || closed;
            break;
        case Until::ReplyOrClosed:
            done = done || failed_ || closed || replyParsed_;
            break;
    }
    if (done) finishWait();
}

void classLanRoutines::finishWait() {
    deadline_.stop();
    if (!then_) return;
    // Taking the continuation out makes it run once, even if several signals report the same
    // event. The explicit null is needed because a moved-from std::function has no defined
    // content.
    auto then = std::move(then_);
    then_ = nullptr;
    // Continue from the event loop, never from inside a socket's own signal.
    QTimer::singleShot(0, this, std::move(then));
}

void classLanRoutines::onCancel() {
    // Without a pending wait there is nothing to wake; a step already queued checks the flag when
    // it runs.
    if (then_) finishWait();
}

void classLanRoutines::onData() {
    if (telnetMode_) {
        // One byte above the dialogue's limit is enough for feed() to detect an overflow, while a
        // larger flood is not copied.
        const qint64 room = static_cast<qint64>(TelnetDialogue::kMaxBuffer) + 1;
        const QByteArray data = sock_->read(std::min(sock_->bytesAvailable(), room));
        log(target_ + " received " + QString::number(data.size()) +
            " bytes: " + printable(data.left(200).toStdString()));
        const TelnetDialogue::Step step =
            dialogue_.feed(std::string_view(data.constData(), data.size()));
        result_ = dialogue_.result();
        if (!step.note.empty()) log(target_ + " " + toQString(step.note));
        if (!step.send.empty()) {
            sock_->write(step.send.data(), static_cast<qint64>(step.send.size()));
            log(target_ + " sent \"" + printable(step.send) + "\"");
        }
        if (dialogue_.overflowed()) {
            sock_->abort();
        } else if (step.close) {
            // Unlike abort(), this lets bytes just written, such as the menu choice, go out before
            // the connection closes.
            sock_->disconnectFromHost();
        }
        return;
    }
    if (queryMode_) {
        // Reads stop at the cap, so reply_ never exceeds 1024 bytes and the subtraction cannot
        // wrap.
        const qint64 room = static_cast<qint64>(kMaxQueryReply - reply_.size());
        const QByteArray data = sock_->read(std::min(sock_->bytesAvailable(), room));
        reply_.append(data.constData(), static_cast<size_t>(data.size()));
        log(target_ + " received " + QString::number(data.size()) +
            " bytes: " + hexBytes(data.toStdString()));
        if (!replyParsed_) {
            if (auto r = parseQueryReply(reply_)) {
                result_ = r->result;
                bIsXPort = r->isXPort;
                replyParsed_ = true;
                log(target_ + " identified as " + toQString(result_));
            }
        }
        // Parsing comes first, so an identification found in the leading bytes is kept although
        // the connection is dropped.
        if (reply_.size() >= kMaxQueryReply) {
            log(target_ + " reply too long; closed");
            sock_->abort();
        }
        return;
    }
    // Nothing is expected on the data port; what arrives is dropped unread.
    sock_->abort();
}

}  // namespace lumi
