#include "platform/widgets/HeldClose.h"

namespace lumi {

void HeldClose::close() {
    if (depth_ > 0) {
        held_ = true;
        return;
    }
    held_ = false;
    if (close_) close_();
}

void HeldClose::leave() {
    if (--depth_ > 0 || !held_) return;
    held_ = false;
    // The window may go once control is back in its caller's loop: nothing
    // of this object is touched after the close.
    const std::function<void()> close = close_;
    if (close) close();
}

}  // namespace lumi
