/*
 * Plays both ends of a link in memory: send() passes the bytes it takes to the peer and queues the
 * answer before it returns, so a reply can be read at once.
 */
#include "transmission/link/PipeTransport.h"

#include <algorithm>

namespace lumi {

std::string PipeTransport::read(std::size_t max) {
    const std::size_t n = std::min(max, input_.size());
    std::string out(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(n));
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

long PipeTransport::send(std::string_view bytes) {
    if (!open_) return -1;
    if (sent_.size() >= failAfter_) {
        open_ = false;
        error_ = "write failed";
        return -1;
    }
    // With failAfter_ at 5, a send of 8 bytes takes 5 and succeeds; the next send closes the link
    // and returns -1. In one-byte mode the peer is called for each byte.
    std::size_t n = std::min(bytes.size(), failAfter_ - sent_.size());
    if (oneByte_) n = std::min<std::size_t>(n, 1);
    const std::string_view taken = bytes.substr(0, n);
    sent_ += taken;
    sendSizes_.push_back(n);
    if (peer_ && n > 0) deliver(peer_(taken));
    return static_cast<long>(n);
}

}  // namespace lumi
