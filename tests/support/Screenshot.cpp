/*
 * Writes pictures as PNG files; the widget overload grabs the widget and hands the result to the
 * image overload.
 */
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

namespace lumi::test {

QString screenshotFolder() { return qEnvironmentVariable("LUMI_SCREENSHOT_DIR"); }

bool saveScreenshot(const QImage& picture, const QString& name) {
    const QString folder = screenshotFolder();
    if (folder.isEmpty()) return false;
    QDir().mkpath(folder);
    return picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

bool saveScreenshot(QWidget& widget, const QString& name) {
    // Asked before anything is shown, so a hidden widget stays hidden when no folder is set.
    if (screenshotFolder().isEmpty()) return false;
    if (!widget.isVisible()) widget.show();
    QApplication::processEvents();
    return saveScreenshot(widget.grab().toImage(), name);
}

}  // namespace lumi::test
