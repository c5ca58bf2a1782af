#pragma once

// Saved colours and fonts of the entry controls in a property bag: colours
// as 32-bit integers (00BBGGRR, system colours with the high bit), fonts as
// QFont::toString() texts.

#include <QFont>
#include <cstdint>
#include <string>

#include "platform/PropertyBag.h"

namespace lumi {

uint32_t readColor(const PropertyBag& bag, const std::string& key, uint32_t def);
void writeColor(PropertyBag& bag, const std::string& key, uint32_t value, uint32_t def);
QFont readFont(const PropertyBag& bag, const std::string& key, const QFont& def);
void writeFont(PropertyBag& bag, const std::string& key, const QFont& value, const QFont& def);

// The font a newly placed control takes: its container's.
QFont ambientFont(const QWidget* control);

// A property let of a control: stores the value, tells the container which
// property changed and reapplies the look (when `apply` is given).
template <class Control, class T>
void letProperty(Control* control, T& member, const T& value, const char* name,
                 void (Control::*apply)() = nullptr) {
    member = value;
    emit control->PropertyChanged(name);
    if (apply) (control->*apply)();
}

// Applies a background and a text colour to a field (or a panel).
void paintField(QWidget* w, uint32_t back, uint32_t fore);

}  // namespace lumi

namespace lumi {

// Reads that fall back to the default when a stored value has the wrong kind.
bool readBool(const PropertyBag& bag, const std::string& key, bool def);
int16_t readInt16(const PropertyBag& bag, const std::string& key, int16_t def);
std::string readString(const PropertyBag& bag, const std::string& key, const std::string& def);

}  // namespace lumi
