#include "transmission/link/LinkSettings.h"

#include <cmath>

#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {

std::string linkSetting(const std::string& name, const std::string& defaultText) {
    return GetRegValue("Lumicue3", "Settings", name, defaultText);
}

long linkSettingNumber(const std::string& name, long fallback) {
    const std::string text = trim(linkSetting(name, std::to_string(fallback)));
    const auto v = parseNumber(text);
    if (!v || !std::isfinite(*v) || *v < -2147483648.0 || *v > 2147483647.0) return fallback;
    return static_cast<long>(std::llround(*v));
}

std::string serialDeviceForPort(const std::string& commPort) {
    const std::string port = trim(commPort);
    if (port.find('/') != std::string::npos) return port;
    const auto n = parseNumber(port);
    if (!n || *n < 1 || *n > 255 || *n != std::floor(*n)) return "";
    const int number = static_cast<int>(*n);
    return linkSetting("SerialDevice" + std::to_string(number), "/dev/ttyS" + std::to_string(number - 1));
}

int networkPortOf(const std::string& commPort) {
    const double v = Val(commPort);
    return (v > 10 && v <= 65535) ? static_cast<int>(v) : 3001;
}

std::string serialSettingsText(const std::string& baudRate) { return baudRate + ",N,8,1"; }

}  // namespace lumi
