#pragma once

// Pictures of windows and display surfaces for a person to look at: written
// as "<name>.png" into the folder LUMI_SCREENSHOT_DIR names, and not at all
// when that variable is unset.

#include <QString>

class QImage;
class QWidget;

namespace lumi::test {

// The folder pictures go to, or empty when none is asked for.
QString screenshotFolder();
// Saves the picture; true when it was written (false when no folder is set).
bool saveScreenshot(const QImage& picture, const QString& name);
// Shows the widget if hidden, lets it paint and saves what it shows.
bool saveScreenshot(QWidget& widget, const QString& name);

}  // namespace lumi::test
