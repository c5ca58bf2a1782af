#pragma once

// The one place where the system's Windows-1252 bytes meet Qt's Unicode text.

#include <QMetaType>
#include <QString>
#include <string>
#include <string_view>

namespace lumi {

QString toQString(std::string_view cp1252);
// Characters Windows-1252 cannot hold become `replacement`.
std::string fromQString(const QString& text, char replacement = '?');

// Lets std::string members cross Qt's meta-object layer (properties, invokable
// methods, signals called by name): a QVariant holding one converts to and
// from QString through the two functions above. Registered when this library
// loads; calling it again does nothing.
void registerTextMetaType();

}  // namespace lumi

Q_DECLARE_METATYPE(std::string)
