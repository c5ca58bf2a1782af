/*
 * Asks for a colour through Qt's dialog, or through a chooser installed in its place. Colours
 * travel as integers with red in the lowest byte.
 */
#include "platform/widgets/ColorDialogs.h"

#include <QColorDialog>
#include <mutex>

namespace lumi {
namespace {

std::mutex g_colorMutex;
ColorChooser g_colorChooser;

}  // namespace

std::optional<std::uint32_t> ShowColorDialog(QWidget* owner, std::uint32_t initial) {
    ColorChooser chooser;
    {
        std::lock_guard l(g_colorMutex);
        // Copied so that the call runs without the lock; a chooser may then call setColorChooser
        // without deadlock.
        chooser = g_colorChooser;
    }
    if (chooser) return chooser(owner, initial);
    const QColor start(static_cast<int>(initial & 0xFF), static_cast<int>((initial >> 8) & 0xFF),
                       static_cast<int>((initial >> 16) & 0xFF));
    const QColor c = QColorDialog::getColor(start, owner);
    // A cancelled dialog returns an invalid colour.
    if (!c.isValid()) return std::nullopt;
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

void setColorChooser(ColorChooser chooser) {
    std::lock_guard l(g_colorMutex);
    g_colorChooser = std::move(chooser);
}

}  // namespace lumi
