#include "dialogs/shared/modRememberPos.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <string>

#include "platform/Numbers.h"
#include "platform/RegistryRoutines.h"
#include "platform/qt/QtText.h"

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
    if (reg.CreateKey(kSection).empty()) return;
    (void)section().SetRegistryValue(key, std::to_string(value), REG_SZ);
}

bool isSizable(const QWidget& form) { return form.minimumSize() != form.maximumSize(); }

// A place whose top strip (where the title bar is) lies on no present screen
// moves onto the screen nearest to it, kept whole where it fits.
QPoint onPresentScreen(const QRect& place) {
    const QRect top(place.topLeft(), QSize(place.width(), std::min(place.height(), 24)));
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* nearest = nullptr;
    long best = std::numeric_limits<long>::max();
    for (QScreen* s : screens) {
        const QRect area = s->availableGeometry();
        if (area.intersects(top)) return place.topLeft();
        const QPoint d = area.center() - place.center();
        const long distance = static_cast<long>(d.x()) * d.x() + static_cast<long>(d.y()) * d.y();
        if (distance < best) best = distance, nearest = s;
    }
    if (!nearest) return place.topLeft();
    const QRect area = nearest->availableGeometry();
    const int left = std::clamp(place.left(), area.left(),
                                std::max(area.left(), area.right() + 1 - place.width()));
    const int topY = std::clamp(place.top(), area.top(),
                                std::max(area.top(), area.bottom() + 1 - place.height()));
    return {left, topY};
}

}  // namespace

void RestoreFormPosition(QWidget& form) {
    if (form.isMinimized()) return;
    const std::string name = fromQString(form.objectName());
    const int left = readPlace(name + "_LocLeft", form.x());
    const int top = readPlace(name + "_LocTop", form.y());
    int width = form.width();
    int height = form.height();
    if (isSizable(form)) {
        width = readPlace(name + "_LocWidth", width);
        height = readPlace(name + "_LocHeight", height);
    }
    form.resize(width, height);
    form.move(onPresentScreen(QRect(left, top, width, height)));
}

void SaveFormPosition(QWidget& form) {
    if (form.isMinimized()) return;
    const std::string name = fromQString(form.objectName());
    writePlace(name + "_LocLeft", form.x());
    writePlace(name + "_LocTop", form.y());
    writePlace(name + "_LocWidth", form.width());
    writePlace(name + "_LocHeight", form.height());
}

}  // namespace lumi
