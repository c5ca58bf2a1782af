#pragma once

// Window places remembered per user: application "Lumicue3", section
// "RememberMe", keys objectName + "_LocLeft", "_LocTop", "_LocWidth",
// "_LocHeight", values the numbers' texts in pixels.

class QWidget;

namespace lumi {

// Moves the form to its stored place. A minimised form stays; a missing or
// unusable value keeps the form's current one; only a resizable form takes
// the stored width and height. A place on no present screen (one that was
// unplugged) is moved onto the nearest screen.
void RestoreFormPosition(QWidget& form);

// Stores the form's place unless it is minimised.
void SaveFormPosition(QWidget& form);

}  // namespace lumi
