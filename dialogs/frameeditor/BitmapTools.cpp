/*
 * Turns a chosen colour into a one-colour BMP on disk, and recognises such a bitmap later by its
 * folder and extension. Colours travel as plain numbers with red in the low byte and become a
 * QColor just before the image is filled. Cancelling and failing are reported through nullopt or
 * an empty string, so callers must test what they get back.
 */
#include "dialogs/frameeditor/BitmapTools.h"

#include <QDir>
#include <QImage>
#include <QStandardPaths>

#include "dialogs/frameeditor/DisplayColour.h"
#include "dialogs/frameeditor/dlgColorPick.h"
#include "platform/Paths.h"
#include "platform/qt/QtText.h"

namespace lumi::bitmaptools {

namespace {

std::function<std::optional<uint32_t>(QWidget*)>& chooser() {
    static std::function<std::optional<uint32_t>(QWidget*)> c;
    return c;
}

}  // namespace

void setColourChooser(std::function<std::optional<uint32_t>(QWidget*)> c) {
    chooser() = std::move(c);
}

std::optional<uint32_t> ChooseBackgroundColor(QWidget* owner) {
    if (chooser()) return chooser()(owner);
    dlgColorPick picker(owner);
    picker.Prepare(0);
    if (picker.exec() != QDialog::Accepted) return std::nullopt;
    return picker.result();
}

std::string GetSpecialFolderPath(int folder) {
    if (folder != 5) return {};
    return fromQString(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

std::string WriteBackgroundBitmap(uint32_t colour, int height, int width, const std::string& path) {
    if (height <= 0 || width <= 0 || path.empty()) return {};
    const QString file = toQString(path);
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) return {};
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(displayQColor(colour));
    if (!image.save(file, "BMP")) return {};
    return path;
}

int CheckPictureFile(const std::string& path) {
    if (path.empty()) return 0;
    const QFileInfo info(toQString(toLocalPath(path)));
    // The file is not opened and need not exist: a path ending in "Lumicue Sign PlayFiles/a.BMP"
    // gives 0, the same file in another folder gives 1.
    const bool ours = info.dir().dirName() == kBackgroundFolder &&
                      info.suffix().compare("bmp", Qt::CaseInsensitive) == 0;
    return ours ? 0 : 1;
}

}  // namespace lumi::bitmaptools
