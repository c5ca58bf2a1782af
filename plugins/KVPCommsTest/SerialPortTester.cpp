/*
 * Runs a serial loopback test and keeps its progress in one state object that the window reads.
 * Loading fills the port list and picks the first rate; a test then opens the chosen port, writes
 * the pattern and polls until the same text returns, the port closes or time runs out. The
 * caller's callback is invoked after visible changes so that the window can repaint. The port
 * itself sits behind an interface, implemented here on Qt SerialPort.
 */
#include "plugins/KVPCommsTest/SerialPortTester.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QStringList>
#include <chrono>

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Wait.h"
#include "platform/qt/QtText.h"

namespace lumi {

namespace {

constexpr const char* kCrLf = "\r\n";
// When nothing arrives, a pass waits up to 10 ms in real time, so 25 passes add a dot about every
// quarter second.
constexpr int kPassesPerDot = 25;

long long wholeSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(clock().steadyNow().time_since_epoch())
        .count();
}

class QtSerialPortIo : public SerialPortIo {
  public:
    // Splits a text such as "9600,o,7,2" into rate, parity, data bits and stop bits. The rate must
    // be a positive number; missing or unknown later parts fall back to no parity, 8 data bits and
    // 1 stop bit.
    bool open(const std::string& port, const std::string& settings, std::string& error) override {
        const QStringList parts = toQString(settings).split(QLatin1Char(','));
        bool numeric = false;
        const int baud = parts.value(0).toInt(&numeric);
        if (!numeric || baud <= 0) {
            error = "Invalid property value";
            return false;
        }
        port_.setPortName(toQString(port));
        port_.setBaudRate(baud);
        const QString parity = parts.value(1, QStringLiteral("n")).toLower();
        port_.setParity(parity == QLatin1String("e")   ? QSerialPort::EvenParity
                        : parity == QLatin1String("o") ? QSerialPort::OddParity
                                                       : QSerialPort::NoParity);
        port_.setDataBits(parts.value(2) == QLatin1String("7") ? QSerialPort::Data7
                                                               : QSerialPort::Data8);
        port_.setStopBits(parts.value(3) == QLatin1String("2") ? QSerialPort::TwoStop
                                                               : QSerialPort::OneStop);
        port_.setFlowControl(QSerialPort::NoFlowControl);
        if (!port_.open(QIODevice::ReadWrite)) {
            error = fromQString(port_.errorString());
            return false;
        }
        return true;
    }
    bool isOpen() const override { return port_.isOpen(); }
    bool write(const std::string& bytes, std::string& error) override {
        const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
        // Queuing all the bytes is not enough: the device must also report writing within a
        // second, otherwise the call fails.
        if (port_.write(data) != data.size() || !port_.waitForBytesWritten(1000)) {
            error = fromQString(port_.errorString());
            return false;
        }
        return true;
    }
    std::string readAvailable() override {
        // A short wait on the device keeps the loop from spinning; with a
        // clock of the tests' own the read only polls.
        (void)port_.waitForReadyRead(clock().realTime() ? 10 : 0);
        const QByteArray data = port_.readAll();
        // The explicit size keeps zero bytes in the data, which would otherwise end the string
        // early.
        return {data.constData(), static_cast<size_t>(data.size())};
    }
    void close() override {
        // The tester closes after each run, including one whose open failed, so a closed port is
        // skipped.
        if (port_.isOpen()) port_.close();
    }

  private:
    QSerialPort port_;
};

}  // namespace

std::unique_ptr<SerialPortIo> makeQtSerialPortIo() { return std::make_unique<QtSerialPortIo>(); }

std::vector<std::string> systemSerialPorts() {
    std::vector<std::string> names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names.push_back(fromQString(info.portName()));
    return names;
}

SerialPortTester::SerialPortTester(std::unique_ptr<SerialPortIo> io,
                                   std::vector<std::string> systemPorts)
    : io_(std::move(io)), systemPorts_(std::move(systemPorts)) {
    state_.rates = {"115200", "57600", "19200", "9600", "4800", "2400"};
    state_.comSet = "115200,n,8,1";
}

void SerialPortTester::Form_Load() {
    state_.ports.clear();
    for (const std::string& name : systemPorts_)
        if (!name.empty()) state_.ports.push_back(name);
    state_.port = state_.ports.empty() ? -1 : 0;
    // Selecting index 0 also rebuilds the settings text, which keeps it in step with the rate
    // shown.
    cmbBaudRate_Click(0);
}

void SerialPortTester::cmbPort_Click(int index) {
    if (index >= 0 && index < static_cast<int>(state_.ports.size())) state_.port = index;
}

// An index outside the list leaves the old rate and settings in place. Index 3, for example, gives
// "9600,n,8,1".
void SerialPortTester::cmbBaudRate_Click(int index) {
    if (index < 0 || index >= static_cast<int>(state_.rates.size())) return;
    state_.rate = index;
    state_.comSet = state_.rates[static_cast<size_t>(index)] + ",n,8,1";
}

void SerialPortTester::CmdTest_Click(const std::function<void()>& changed) {
    if (state_.port < 0) {
        MsgBox("You have not selected a valid com port", vbOKOnly);
        return;
    }
    // Window events run during the wait, so this flag tells the window that a test is in progress.
    // It is set again only after the port is closed.
    state_.testEnabled = false;
    runTest(changed);
    io_->close();
    state_.testEnabled = true;
}

void SerialPortTester::runTest(const std::function<void()>& changed) {
    const auto notify = [&] {
        if (changed) changed();
    };
    state_.colour = Colour::Yellow;
    state_.report = std::string("Testing Port ") + kCrLf;
    state_.received.clear();
    notify();

    // Reports open and write errors, adding to the "Testing Port" line instead of replacing it.
    // The port is left for the caller to close.
    const auto fail = [&](const std::string& description) {
        state_.colour = Colour::Red;
        // Appended piece by piece: g++ 12 -O2 misreads the moves of a chain
        // of + as out-of-bounds copies (-Warray-bounds).
        for (const std::string& piece :
             {std::string("=======ERROR=========="), std::string(kCrLf), description,
              std::string(kCrLf), std::string("======================")})
            state_.report += piece;
        notify();
    };
    std::string error;
    if (!io_->open(state_.ports[static_cast<size_t>(state_.port)], state_.comSet, error))
        return fail(error);
    if (!io_->write(kPattern, error)) return fail(error);

    // Taken after the write, so time spent sending doesn't count against the limit.
    const long long start = wholeSeconds();
    bool late = false;
    long passes = 0;
    const std::string pattern = kPattern;
    for (;;) {
        doEvents();
        if (++passes % kPassesPerDot == 0) {
            state_.report += '.';
            notify();
        }
        // Replies can arrive in pieces, so they are collected and compared as a whole. The text
        // only grows: one wrong or extra byte can never be made good, and the loop then runs until
        // the limit or until the port closes.
        state_.received += io_->readAvailable();
        // Whole seconds make the limit coarse. A start at 10.9 counts as 10 and the test is late
        // from 13.0, after 2.1 seconds; a start at 10.0 gets the full 3.
        if (wholeSeconds() > start + kLimitSeconds) {
            late = true;
            break;
        }
        if (!io_->isOpen() || state_.received == pattern) break;
    }
    // The limit is checked before the match, so a pattern completed on the late pass still fails.
    // A port that closed early ends up here too and fails unless all the text had arrived.
    if (!late && state_.received == pattern) {
        state_.colour = Colour::Green;
        state_.report =
            "==============================\r\n"
            "The test was Successful! All characters sent were received in the "
            "correct order!\r\n"
            "==============================";
    } else {
        state_.colour = Colour::Red;
        state_.report =
            "======= FAILED =======\r\n"
            " The port is not working correctly!\r\n"
            "======================";
    }
    notify();
}

}  // namespace lumi
