#pragma once

// Windows that name no default button.

class QWidget;

namespace lumi {

// Enter presses only the button that has the focus, never one that Qt would
// make the default by its place in the tab order. Call once the window's
// buttons are made.
void noDefaultButton(QWidget* window);

}  // namespace lumi
