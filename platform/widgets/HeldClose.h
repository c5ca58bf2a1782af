#pragma once

// A window whose handlers run nested event loops (a message box, a dialog's
// exec(), a refresh that lets events run) must outlive them: a close done
// meanwhile (a queued close, the close box, another window's handler) would
// delete the window, and all it owns, under the handler still running on it.
// HeldClose counts the handlers running on one window; a close asked for
// while one runs is held, and done once the outermost has returned, in the
// event loop that called that handler.

#include <functional>

namespace lumi {

class HeldClose {
  public:
    // `close` closes the window; it may delete it later (deleteLater, a
    // WA_DeleteOnClose window), never at once.
    explicit HeldClose(std::function<void()> close) : close_(std::move(close)) {}
    HeldClose(const HeldClose&) = delete;
    HeldClose& operator=(const HeldClose&) = delete;

    // One handler running on the window, for the life of the object.
    class Running {
      public:
        explicit Running(HeldClose& held) : held_(held) { ++held_.depth_; }
        ~Running() { held_.leave(); }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

      private:
        HeldClose& held_;
    };

    // A handler runs on the window (a close now would be held).
    bool busy() const { return depth_ > 0; }
    // A close waits for the running handlers.
    bool held() const { return held_; }
    // Closes now when no handler runs, else once the outermost has returned.
    void close();

  private:
    void leave();

    std::function<void()> close_;
    int depth_ = 0;
    bool held_ = false;
};

}  // namespace lumi
