#pragma once

// One way out of a dialog. QDialog turns Escape into reject(), which skips
// closeEvent, so a window's close-box handling (its question, its cancel flag,
// its refusal while work runs) would not run for Escape. closeOneWay() makes
// Escape, the close box and the Cancel button run the same handler.

#include <functional>

class QAbstractButton;
class QDialog;

namespace lumi {

// After this call Escape closes `dialog` as its close box does, and
// `cancelButton` (when given) does too. Every close first runs `onClose`,
// the window's Cancel or close-box handling, under the error trap: it
// returns false to keep the window open (a question answered "No", work that
// still runs and cannot stop yet). A close that goes on rejects the dialog.
// Without `onClose` the window just closes, writing and sending nothing.
// The handler is not run for a hidden dialog, nor for the closes that accept().
void closeOneWay(QDialog* dialog, std::function<bool()> onClose = {},
                 QAbstractButton* cancelButton = nullptr);

// Closes `dialog` without running its close handler: for code that has
// already done the handler's work (an OK that ends with close()).
void closeQuietly(QDialog* dialog);

}  // namespace lumi
