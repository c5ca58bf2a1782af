#pragma once

// An in-memory transport. What the host sends goes to a peer callback that
// answers synchronously; its answer becomes input. Switches inject faults: a
// send that fails after N bytes, a send that takes one byte at a time, a link
// that drops.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "transmission/link/Transport.h"

namespace lumi {

class PipeTransport : public Transport {
  public:
    using Peer = std::function<std::string(std::string_view sent)>;

    explicit PipeTransport(Peer peer = {}) : peer_(std::move(peer)) {}

    bool isOpen() const override { return open_; }
    std::string lastError() const override { return error_; }
    std::size_t bytesAvailable() override { return input_.size(); }
    std::string read(std::size_t max) override;
    long send(std::string_view bytes) override;
    void close() override { open_ = false; }

    // Test controls.
    void deliver(std::string_view bytes) {
        input_.insert(input_.end(), bytes.begin(), bytes.end());
    }
    void drop(const std::string& why = "peer closed") {
        open_ = false;
        error_ = why;
    }
    void failAfter(std::size_t bytes) { failAfter_ = bytes; }
    void oneByteAtATime(bool on) { oneByte_ = on; }
    const std::vector<std::size_t>& sendSizes() const { return sendSizes_; }
    const std::string& sent() const { return sent_; }

  private:
    Peer peer_;
    std::deque<char> input_;
    std::string sent_;
    std::vector<std::size_t> sendSizes_;
    std::string error_;
    std::size_t failAfter_ = static_cast<std::size_t>(-1);
    bool oneByte_ = false;
    bool open_ = true;
};

}  // namespace lumi
