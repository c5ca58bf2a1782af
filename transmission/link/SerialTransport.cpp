/*
 * Drives a QSerialPort by polling: bytesAvailable() and unsent() give Qt a zero-length wait in
 * which it moves bytes, so progress does not depend on an event loop. checkHealthy() stands around
 * these calls and is where a device error closes the port and its text is kept in error_. Because
 * any such call may close the port, callers test isOpen() again afterwards.
 */
#include "transmission/link/SerialTransport.h"

#include <QSerialPort>

#include "platform/Text.h"
#include "platform/qt/QtText.h"

namespace lumi {

namespace {
constexpr qint64 kMaxHeldInput = 1 << 20;
std::string qtErrorText(const QString& s) { return fromQString(s); }
}  // namespace

SerialTransport::SerialTransport(std::unique_ptr<QSerialPort> port) : port_(std::move(port)) {}

SerialTransport::~SerialTransport() { close(); }

std::unique_ptr<SerialTransport> SerialTransport::open(const std::string& device, int baud,
                                                       std::string* error) {
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(QString::fromLocal8Bit(device.data(), static_cast<qsizetype>(device.size())));
    const bool ok =
        port->open(QIODevice::ReadWrite) && port->setBaudRate(baud) &&
        port->setDataBits(QSerialPort::Data8) && port->setParity(QSerialPort::NoParity) &&
        port->setStopBits(QSerialPort::OneStop) && port->setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        // The text is taken before the close, which resets it. A port that opened but refused one
        // of the settings is open here and has to be closed.
        if (error) *error = qtErrorText(port->errorString());
        if (port->isOpen()) port->close();
        return nullptr;
    }
    // A peer that sends without pause must not grow the process: past this
    // much unread input the rest waits in the device.
    port->setReadBufferSize(kMaxHeldInput);
    return std::unique_ptr<SerialTransport>(new SerialTransport(std::move(port)));
}

bool SerialTransport::isOpen() const { return port_ && port_->isOpen(); }

// A device that went away (a closed pseudo-terminal, an unplugged adapter)
// closes the transport.
bool SerialTransport::checkHealthy() {
    if (!isOpen()) return false;
    switch (port_->error()) {
        case QSerialPort::ResourceError:
        case QSerialPort::ReadError:
        case QSerialPort::WriteError:
        case QSerialPort::DeviceNotFoundError:
        case QSerialPort::PermissionError:
        case QSerialPort::NotOpenError:
            break;
        case QSerialPort::NoError:
            return true;
        default:
            // Time-outs and modem-line requests a device does not support are not fatal.
            port_->clearError();
            return true;
    }
    // Copied before close(), which resets the port's error text.
    error_ = qtErrorText(port_->errorString());
    port_->close();
    return false;
}

std::size_t SerialTransport::bytesAvailable() {
    if (!checkHealthy()) return 0;
    port_->waitForReadyRead(0);
    if (!checkHealthy()) return static_cast<std::size_t>(port_->bytesAvailable());
    return static_cast<std::size_t>(port_->bytesAvailable());
}

std::string SerialTransport::read(std::size_t max) {
    if (!port_) return {};
    // The device is asked only when Qt's own buffer is empty. That poll can find the device gone
    // and close the port, hence the second isOpen() test.
    if (port_->isOpen() && port_->bytesAvailable() == 0) bytesAvailable();
    if (!port_->isOpen()) return {};
    const QByteArray got = port_->read(static_cast<qint64>(max));
    return std::string(got.constData(), static_cast<std::size_t>(got.size()));
}

long SerialTransport::send(std::string_view bytes) {
    if (!checkHealthy()) return -1;
    // The count is what Qt took into its write buffer, not what has left the machine; unsent()
    // reports and pushes the remainder.
    const qint64 n = port_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (n < 0) {
        checkHealthy();
        if (error_.empty()) error_ = qtErrorText(port_->errorString());
        return -1;
    }
    return static_cast<long>(n);
}

std::size_t SerialTransport::unsent() {
    if (!checkHealthy()) return 0;
    if (port_->bytesToWrite() > 0) port_->waitForBytesWritten(0);
    if (!checkHealthy()) return 0;
    return static_cast<std::size_t>(port_->bytesToWrite());
}

void SerialTransport::close() {
    if (port_ && port_->isOpen()) port_->close();
}

void SerialTransport::setDataTerminalReady(bool on) {
    if (!isOpen()) return;
    port_->setDataTerminalReady(on);
    // A refused request leaves an error on the port. Checking at once clears it, or closes the
    // transport if the device is gone.
    checkHealthy();
}

}  // namespace lumi
