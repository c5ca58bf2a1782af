/*
 * Reads the link's settings from the registry-style store, plus one value from an ini file, and
 * falls back to defaults for numbers that cannot be used. LinkSettings::read() gathers them into
 * one object, validate() checks its ranges, and writeControlStartValues() puts four of them back
 * into the store. The free functions at the end turn a stored port or speed text into what a
 * serial or network link needs.
 */
#include "transmission/link/LinkSettings.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "platform/IniFile.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {

std::string linkSetting(const std::string& name, const std::string& defaultText) {
    return GetRegValue("Lumicue3", "Settings", name, defaultText);
}

// The fallback also serves as the default text, so an absent setting parses back to it. Text that
// is no number, or lies outside 32 bits, gives the fallback too. Halves round away from zero:
// "2.5" gives 3.
long linkSettingNumber(const std::string& name, long fallback) {
    const std::string text = trim(linkSetting(name, std::to_string(fallback)));
    const auto v = parseNumber(text);
    if (!v || !std::isfinite(*v) || *v < -2147483648.0 || *v > 2147483647.0) return fallback;
    return static_cast<long>(std::llround(*v));
}

namespace {

// The settings ini's whole-number value as the settings class reads it: a
// number that rounds into 16 bits, else the default.
std::int32_t iniWholeNumber(const IniFile& ini, const char* key, std::int32_t fallback) {
    std::string text = ini.getString("LumicueLite", key, std::to_string(fallback));
    if (text.size() > 254) text.resize(254);
    const auto n = parseNumber(text);
    if (!n) return fallback;
    const double r = roundHalfEven(*n);
    // The range is tested after rounding: 32767.4 becomes 32767 and is kept, while 32767.5 becomes
    // 32768 and gives the fallback.
    if (!std::isfinite(r) || r < -32768.0 || r > 32767.0) return fallback;
    return static_cast<std::int32_t>(r);
}

}  // namespace

LinkSettings LinkSettings::read() {
    LinkSettings s;
    s.transmitRetry = linkSettingNumber("TransmitRetry", s.transmitRetry);
    s.messageResponseTime = linkSettingNumber("MessageResponseTime", s.messageResponseTime);
    s.responseLongestWait = linkSettingNumber("ResponseLongestWait", s.responseLongestWait);
    s.sendBufferedAck = iequals(trim(linkSetting("SendBufferedAck", "False")), "True");
    s.connectTimeOut = linkSettingNumber("ConnectTimeOut", s.connectTimeOut);
    // Asking with an empty default tells a stored value from an absent one, which the number alone
    // cannot show.
    s.connectTimeOutStored = !linkSetting("ConnectTimeOut", "").empty();
    s.networkRetryInterval = linkSettingNumber("NetworkRetryInterval", s.networkRetryInterval);
    s.debugLog = linkSetting("DebugLog", s.debugLog);
    s.debugMode = linkSetting("DebugMode", s.debugMode);
    IniFile ini(GetAppPath() + "LumicueLite.ini");
    std::string error;
    if (ini.load(&error))
        s.broadcastTRDelay = iniWholeNumber(ini, "BroadcastTRDelay", s.broadcastTRDelay);
    return s;
}

void LinkSettings::writeControlStartValues() const {
    // A timeout that was not stored is written as 5000, whatever connectTimeOut holds. From then
    // on read() finds it stored.
    const long connect = connectTimeOutStored ? connectTimeOut : 5000;
    for (auto [name, value] :
         {std::pair{"MessageResponseTime", messageResponseTime},
          std::pair{"NetworkRetryInterval", networkRetryInterval},
          std::pair{"ConnectTimeOut", connect}, std::pair{"TransmitRetry", transmitRetry}})
        SetRegValue("Lumicue3", "Settings", name, std::to_string(value));
}

// Stops at the first value out of range and names it in why, which may be null.
bool LinkSettings::validate(std::string* why) const {
    const std::pair<const char*, long> counts[] = {{"TransmitRetry", transmitRetry},
                                                   {"MessageResponseTime", messageResponseTime},
                                                   {"ResponseLongestWait", responseLongestWait},
                                                   {"ConnectTimeOut", connectTimeOut},
                                                   {"NetworkRetryInterval", networkRetryInterval},
                                                   {"BroadcastTRDelay", broadcastTRDelay}};
    for (const auto& [name, value] : counts) {
        const bool inRange = std::string_view(name) == "BroadcastTRDelay"
                                 ? value >= 0 && value <= 32767
                                 : value >= 0;
        if (!inRange) {
            if (why) *why = std::string(name) + " out of range: " + std::to_string(value);
            return false;
        }
    }
    return true;
}

// Both "2" and "COM2" look up the setting "SerialDevice2", with /dev/ttyS1 as default because
// those devices count from 0. Text containing a slash is returned as a device path.
std::string serialDeviceForPort(const std::string& commPort) {
    std::string port = trim(commPort);
    if (port.find('/') != std::string::npos) return port;
    // A Windows port name ("COM2") stored by older setups names port 2.
    if (port.size() > 3 && iequals(port.substr(0, 3), "COM")) port = port.substr(3);
    const auto n = parseNumber(port);
    // Fractions, numbers outside 1 to 255 and text that is no number give an empty result, which
    // callers must expect.
    if (!n || *n < 1 || *n > 255 || *n != std::floor(*n)) return "";
    const int number = static_cast<int>(*n);
    return linkSetting("SerialDevice" + std::to_string(number),
                       "/dev/ttyS" + std::to_string(number - 1));
}

int networkPortOf(const std::string& commPort) {
    const double v = Val(commPort);
    // Values up to 10 or above 65535 give 3001; fractions are cut off, so "4000.9" gives 4000.
    return (v > 10 && v <= 65535) ? static_cast<int>(v) : 3001;
}

// No parity, eight data bits and one stop bit; "115200" becomes "115200,N,8,1".
std::string serialSettingsText(const std::string& baudRate) { return baudRate + ",N,8,1"; }

}  // namespace lumi
