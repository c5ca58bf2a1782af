#pragma once

// The one place where the system's Windows-1252 bytes meet Qt's Unicode text.

#include <QString>
#include <string>
#include <string_view>

namespace lumi {

QString toQString(std::string_view cp1252);
// Characters Windows-1252 cannot hold become `replacement`.
std::string fromQString(const QString& text, char replacement = '?');

}  // namespace lumi
