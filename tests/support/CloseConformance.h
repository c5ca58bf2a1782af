#pragma once

// The table every dialog joins: Escape, the close box and the Cancel button
// must leave the same result (what the window wrote or sent, whether it is
// still open, the questions it asked). A window without a Cancel button
// compares Escape with its close box.

#include <QDialog>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace lumi::test {

enum class CloseWay { Escape, CloseBox, Cancel };

struct CloseCase {
    std::string name;
    // A fresh window, set up as a user would find it (filled in, work running).
    // Shared, for windows that their wrapper owns.
    std::function<std::shared_ptr<QDialog>()> open;
    // What the window has written or sent so far, as text (files, stores, a
    // test display's log, the flags its caller reads afterwards).
    std::function<std::string(QDialog&)> effects;
    // The Cancel button's object name; empty when the window has none.
    std::string cancel = "cmdCancel";
    // What Cancel (or the close box) must leave, when the case says: usually
    // "nothing written". Empty: any result, as long as every way agrees.
    std::string expected = {};
    // Runs after each way, to leave nothing behind for the next one.
    std::function<void()> cleanUp = {};
    // For a window whose work runs: shows the window, starts the work and
    // calls `closeNow` while it runs (the outcome's "still open" is taken
    // there). Empty: the window is shown and closed at once.
    std::function<void(QDialog&, const std::function<void()>& closeNow)> whileRunning = {};
    // The window's close box does nothing by design: it must leave the window
    // open, asking nothing, with `expected` effects; Escape is held to Cancel.
    bool closeBoxDoesNothing = false;
};

struct CloseOutcome {
    bool stillOpen = false;
    std::string effects;
    std::vector<std::string> questions;  // message boxes, in order
};

// Opens the case's window, shows it, closes it the given way (message boxes
// answered with their default button) and reports what came of it. The close
// box is the window system's close request, as a user's click sends it.
CloseOutcome closeBy(const CloseCase& c, CloseWay way);

// Expects Escape and the close box to give Cancel's outcome (or, without a
// Cancel button, Escape the close box's), and that outcome's effects to be
// the case's `expected` when it names them.
void expectOneWayOut(const CloseCase& c);

inline void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }
inline void PrintTo(CloseWay way, std::ostream* out) {
    *out << (way == CloseWay::Escape     ? "Escape"
             : way == CloseWay::CloseBox ? "CloseBox"
                                         : "Cancel");
}

}  // namespace lumi::test
