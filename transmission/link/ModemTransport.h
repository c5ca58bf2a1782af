#pragma once

// A dialled modem line: a serial port on which a Hayes-compatible modem is
// told to dial with AT commands. Once the modem reports CONNECT the line
// carries the display's bytes like a direct line; closing drops DTR, which
// hangs the modem up.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "transmission/link/SerialTransport.h"

namespace lumi {

class ModemTransport : public Transport {
  public:
    struct DialResult {
        std::unique_ptr<ModemTransport> line;  // null when the dial failed
        // The modem's last word: "CONNECT ...", "BUSY", "NO CARRIER", "NO DIALTONE",
        // "NO ANSWER", "ERROR", "No response from modem", "Canceled", or why the
        // port could not be opened.
        std::string status;
    };

    // Opens `device`, checks that a modem answers "AT" and dials `number`
    // (characters that are not dial characters are dropped, so the number
    // cannot carry other commands). Waits up to `timeout` for the answer on
    // the suite's clock; `canceled` is asked between polls.
    static DialResult dial(const std::string& device, int baud, const std::string& number,
                           std::chrono::milliseconds timeout,
                           const std::function<bool()>& canceled);

    // The number as it goes into the dial command.
    static std::string dialString(const std::string& number);

    bool isOpen() const override { return line_ && line_->isOpen(); }
    std::string lastError() const override { return line_ ? line_->lastError() : std::string(); }
    std::size_t bytesAvailable() override;
    std::string read(std::size_t max) override;
    long send(std::string_view bytes) override { return line_->send(bytes); }
    std::size_t unsent() override { return line_->unsent(); }
    void close() override;

  private:
    explicit ModemTransport(std::unique_ptr<SerialTransport> line, std::string early)
        : line_(std::move(line)), early_(std::move(early)) {}

    std::unique_ptr<SerialTransport> line_;
    std::string early_;  // bytes that came right behind the CONNECT line
};

}  // namespace lumi
