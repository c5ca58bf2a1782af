#pragma once

// A serial line through Qt SerialPort: 8 data bits, no parity, 1 stop bit, no
// flow control. Works on real ports and on pseudo-terminals. Used on the
// thread that opened it.

#include <memory>
#include <string>

#include "transmission/link/Transport.h"

class QSerialPort;

namespace lumi {

class SerialTransport : public Transport {
  public:
    // Opens `device` (a path such as /dev/ttyS0 or a pseudo-terminal) at
    // `baud`. Null when it cannot be opened; *error then says why.
    static std::unique_ptr<SerialTransport> open(const std::string& device, int baud,
                                                 std::string* error);
    ~SerialTransport() override;

    bool isOpen() const override;
    std::string lastError() const override { return error_; }
    std::size_t bytesAvailable() override;
    std::string read(std::size_t max) override;
    long send(std::string_view bytes) override;
    std::size_t unsent() override;
    void close() override;

    // Modem control: drops or raises DTR (a modem hangs up when it drops).
    void setDataTerminalReady(bool on);

  private:
    explicit SerialTransport(std::unique_ptr<QSerialPort> port);
    bool checkHealthy();

    std::unique_ptr<QSerialPort> port_;
    std::string error_;
};

}  // namespace lumi
