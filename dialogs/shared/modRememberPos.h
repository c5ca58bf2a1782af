#pragma once

// Window places remembered per user: application "Lumicue3", section
// "RememberMe", keys objectName + "_LocLeft", "_LocTop", "_LocWidth",
// "_LocHeight", values the numbers' texts in pixels.

class QWidget;

namespace lumi {

// Moves the form to its stored place. A minimised form stays; a form without
// a stored place opens centred on its owner; an unusable value keeps the
// form's current one; only a resizable form takes the stored width and
// height. The place is kept inside the nearest screen's available area (a
// screen that was unplugged, a title bar above the screen's top). A window
// inside another (a document's sub-window) is placed in its area's
// coordinates, centred there without a stored place, and kept wholly inside
// it, made smaller where the area is smaller.
void RestoreFormPosition(QWidget& form);

// Stores the form's place unless it is minimised.
void SaveFormPosition(QWidget& form);

}  // namespace lumi
