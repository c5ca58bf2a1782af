#pragma once

// Acting on a modal window from a test: the action runs once on the
// top-level window of that name as soon as it is visible.

#include <QTimer>
#include <functional>

class QWidget;

namespace lumi::test {

// The watch polls every 10 ms until the window shows; it deletes itself
// after the action. Delete the returned timer to stop watching for a window
// that may never show.
QTimer* whenShown(const char* objectName, std::function<void(QWidget*)> action);

}  // namespace lumi::test
