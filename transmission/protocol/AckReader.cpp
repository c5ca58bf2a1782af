/*
 * Scans a reply one byte at a time: the byte after a held DLE either cancels it or completes the
 * pair, and later calls change nothing.
 */
#include "transmission/protocol/AckReader.h"

#include "transmission/protocol/TransHelpers.h"

namespace lumi {

AckReader::Step AckReader::feed(char b) {
    if (done_) return Step::Complete;
    if (++taken_ > maxBytes_) return Step::TooLong;
    if (held_.empty()) {
        if (b == kDLE) held_ = kDLE;
        return Step::More;
    }
    if (b == kDLE) {
        held_.clear();
        return Step::More;
    }
    held_ += b;
    done_ = true;
    return Step::Complete;
}

}  // namespace lumi
