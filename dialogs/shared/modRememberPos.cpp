/*
 * Saves a window's place as four texts in the user's registry and applies them again on restore.
 * The objectName is the key, so windows with equal names share one place. Restoring takes one of
 * two ways: a window inside a parent is fitted to the parent's size, a top-level one to the screen
 * with its frame. The size is settled before the position, because centring and fitting depend on
 * it.
 */
#include "dialogs/shared/modRememberPos.h"

#include <QMargins>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <string>

#include "platform/Numbers.h"
#include "platform/RegistryRoutines.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"

namespace lumi {
namespace {

// The runtime's per-user settings (GetSetting / SaveSetting).
constexpr const char* kUserSettings = "Software\\VB and VBA Program Settings\\Lumicue3";
constexpr const char* kSection = "RememberMe";

RegistryRoutines section() {
    RegistryRoutines reg;
    reg.hKey(HKEY_CURRENT_USER);
    reg.KeyRoot(std::string(kUserSettings) + "\\" + kSection);
    return reg;
}

// Each value falls back on its own: a missing text, one that is no number or one outside -32768 to
// 32767 gives current. The range test comes first so that toInt16 gets a number that fits.
int readPlace(const std::string& key, int current) {
    Variant v = section().GetRegistryValue(key, Variant());
    if (v.isEmpty()) return current;
    auto n = parseNumber(v.toString());
    if (!n || *n < std::numeric_limits<int16_t>::min() || *n > std::numeric_limits<int16_t>::max())
        return current;
    return toInt16(*n);
}

void writePlace(const std::string& key, int value) {
    RegistryRoutines reg;
    reg.hKey(HKEY_CURRENT_USER);
    reg.KeyRoot(kUserSettings);
    // The value needs its section key, so an empty result from CreateKey ends the write.
    if (reg.CreateKey(kSection).empty()) return;
    (void)section().SetRegistryValue(key, std::to_string(value), REG_SZ);
}

// setFixedSize makes minimum and maximum equal; such a form keeps its own size.
bool isSizable(const QWidget& form) { return form.minimumSize() != form.maximumSize(); }

bool isStored(const std::string& key) {
    return !section().GetRegistryValue(key, Variant()).isEmpty();
}

// A window inside another (a document in the main window's work area): its
// place is in the area's coordinates and the window is kept wholly inside it.
void restoreInsideArea(QWidget& form, const QWidget& area) {
    const std::string name = fromQString(form.objectName());
    const QSize room = area.size();
    int width = form.width();
    int height = form.height();
    if (isSizable(form)) {
        width = readPlace(name + "_LocWidth", width);
        height = readPlace(name + "_LocHeight", height);
    }
    // An area not laid out yet has no size to keep inside.
    const bool laidOut = area.isVisible() && !room.isEmpty();
    if (laidOut) {
        width = std::min(width, room.width());
        height = std::min(height, room.height());
    }
    // The form's minimum size wins, even over a smaller area.
    form.resize(std::max(width, form.minimumWidth()), std::max(height, form.minimumHeight()));
    // One stored coordinate is enough; the other then keeps the form's current value.
    const bool stored = isStored(name + "_LocLeft") || isStored(name + "_LocTop");
    const int left =
        stored ? readPlace(name + "_LocLeft", form.x()) : centeredEdge(room.width(), form.width());
    const int top =
        stored ? readPlace(name + "_LocTop", form.y()) : centeredEdge(room.height(), form.height());
    if (!laidOut) {
        form.move(std::max(left, 0), std::max(top, 0));
        return;
    }
    // The inner max keeps the upper bound at 0 or more, as std::clamp needs bounds in order. In an
    // area 420 wide, a window 300 wide stored at 900 lands at 120.
    form.move(std::clamp(left, 0, std::max(0, room.width() - form.width())),
              std::clamp(top, 0, std::max(0, room.height() - form.height())));
}

}  // namespace

void RestoreFormPosition(QWidget& form) {
    if (form.isMinimized()) return;
    if (!form.isWindow() && form.parentWidget()) {
        restoreInsideArea(form, *form.parentWidget());
        return;
    }
    const std::string name = fromQString(form.objectName());
    int width = form.width();
    int height = form.height();
    if (isSizable(form)) {
        width = readPlace(name + "_LocWidth", width);
        height = readPlace(name + "_LocHeight", height);
    }
    form.resize(width, height);
    // A window without a place of its own opens centred on its owner.
    if (!isStored(name + "_LocLeft") && !isStored(name + "_LocTop")) {
        CenterOnOwner(form);
        return;
    }
    const int left = readPlace(name + "_LocLeft", form.x());
    const int top = readPlace(name + "_LocTop", form.y());
    const QMargins frame = frameMargins(form);
    // The stored corner is that of the frame, as x() and y() give it for a window; adding the left
    // and top margins gives the rectangle of the content.
    form.move(insideScreen(QRect(left + frame.left(), top + frame.top(), width, height), frame));
}

void SaveFormPosition(QWidget& form) {
    if (form.isMinimized()) return;
    const std::string name = fromQString(form.objectName());
    writePlace(name + "_LocLeft", form.x());
    writePlace(name + "_LocTop", form.y());
    // Fixed-size forms store their size too, but restoring does not read it.
    writePlace(name + "_LocWidth", form.width());
    writePlace(name + "_LocHeight", form.height());
}

}  // namespace lumi
