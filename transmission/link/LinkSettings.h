#pragma once

// The machine-wide settings of the display links: text values of "Lumicue3",
// section "Settings", read at the moment of use with a default.

#include <string>

namespace lumi {

std::string linkSetting(const std::string& name, const std::string& defaultText);

// A setting read as a whole number of milliseconds (or a count); `fallback`
// when the text holds no number.
long linkSettingNumber(const std::string& name, long fallback);

// The serial device of a `CommPort`: a text holding '/' is a device path and
// is used as it is; a port number n maps to the setting "SerialDevice<n>",
// by default "/dev/ttyS<n-1>". Empty when the text names no port.
std::string serialDeviceForPort(const std::string& commPort);

// The TCP port of a network link's `CommPort`: its number when above 10
// (and a valid port), else 3001.
int networkPortOf(const std::string& commPort);

// The line settings of a direct link: `BaudRate` + ",N,8,1".
std::string serialSettingsText(const std::string& baudRate);

}  // namespace lumi
