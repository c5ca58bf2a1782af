/*
 * Moves control settings between a property bag and the types the controls use, and applies fonts
 * and colours to widgets. Each read takes the default to use when the key holds nothing usable,
 * and each write hands the default to the bag together with the value, so both sides must be given
 * the same default.
 */
#include "controls/nyxInternetSuite/BagValues.h"

#include <QApplication>
#include <QWidget>

#include "controls/nyxInternetSuite/OleColor.h"
#include "platform/qt/QtText.h"

namespace lumi {

namespace {
// Keeps the bit pattern, not the number: 0x80000005 is stored as -2147483643, and readColor casts
// it back to the same colour.
Variant colorVariant(uint32_t c) { return Variant(static_cast<int>(static_cast<int32_t>(c))); }
}  // namespace

uint32_t readColor(const PropertyBag& bag, const std::string& key, uint32_t def) {
    try {
        return static_cast<uint32_t>(bag.ReadProperty(key, colorVariant(def)).toInt32());
    } catch (const std::exception&) {
        return def;
    }
}

void writeColor(PropertyBag& bag, const std::string& key, uint32_t value, uint32_t def) {
    bag.WriteProperty(key, colorVariant(value), colorVariant(def));
}

QFont readFont(const PropertyBag& bag, const std::string& key, const QFont& def) {
    const std::string defText = fromQString(def.toString());
    // Parsing goes into a separate font, so a text that cannot be parsed leaves the default
    // intact.
    QFont f;
    if (f.fromString(toQString(bag.ReadProperty(key, defText).toString()))) return f;
    return def;
}

void writeFont(PropertyBag& bag, const std::string& key, const QFont& value, const QFont& def) {
    bag.WriteProperty(key, fromQString(value.toString()), fromQString(def.toString()));
}

QFont ambientFont(const QWidget* control) {
    // A control without a parent, or a null one, gets the application font.
    if (control && control->parentWidget()) return control->parentWidget()->font();
    return QApplication::font();
}

void paintField(QWidget* w, uint32_t back, uint32_t fore) {
    QPalette pal = w->palette();
    const QColor b = oleColorToQColor(back), f = oleColorToQColor(fore);
    for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button}) pal.setColor(role, b);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        pal.setColor(role, f);
    w->setPalette(pal);
    // Without this a plain widget, such as a panel, would not fill itself with the new background.
    w->setAutoFillBackground(true);
}

}  // namespace lumi

namespace lumi {

bool readBool(const PropertyBag& bag, const std::string& key, bool def) {
    try {
        return bag.ReadProperty(key, def).toBool();
    } catch (const std::exception&) {
        return def;
    }
}

int16_t readInt16(const PropertyBag& bag, const std::string& key, int16_t def) {
    try {
        return bag.ReadProperty(key, Variant(static_cast<int>(def))).toInt16();
    } catch (const std::exception&) {
        return def;
    }
}

std::string readString(const PropertyBag& bag, const std::string& key, const std::string& def) {
    return bag.ReadProperty(key, def).toString();
}

}  // namespace lumi
