#pragma once

// A byte link to a display: bytes in and bytes out, nothing else. Every call
// but waitForInput returns at once; the link layer above does the waiting,
// through the suite's clock. Implementations: serial port, modem line, TCP,
// in-memory pipe.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace lumi {

class Transport {
  public:
    virtual ~Transport() = default;

    // False once closed, or after the peer hung up or the device failed;
    // lastError() then says why (empty after a plain close).
    virtual bool isOpen() const = 0;
    virtual std::string lastError() const = 0;

    // Bytes received and not yet taken. Pulls what the device holds.
    virtual std::size_t bytesAvailable() = 0;
    // Takes up to `max` received bytes; empty when none wait.
    virtual std::string read(std::size_t max) = 0;
    // Bytes already held for reading, without asking the device.
    virtual std::size_t buffered() const { return 0; }
    // Blocks up to `max` (real time) until input arrives or the link fails;
    // True when the transport waited on the device. False: it cannot wait,
    // and the caller sleeps instead.
    virtual bool waitForInput(std::chrono::milliseconds /*max*/) { return false; }

    // Hands bytes to the device. Returns how many it took (0 when it cannot
    // take any now), or -1 when the link failed.
    virtual long send(std::string_view bytes) = 0;
    // Bytes taken by send but not yet on the wire; pushes what it can.
    virtual std::size_t unsent() { return 0; }

    virtual void close() = 0;
};

}  // namespace lumi
