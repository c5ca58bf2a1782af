/*
 * Moves the engine's settings between dm.ini and an EngineSettings struct. Both the reading and
 * the saving function register the file and section first, because PrivPutString writes to
 * whatever registration is in force. Text that cannot be understood gives the key's default
 * instead of an error. Saving rewrites the file once per key, so a failure partway leaves the
 * earlier keys written.
 */
#include "scheduling/engine/EngineSettings.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "platform/IniFile.h"
#include "platform/Numbers.h"
#include "platform/PrivateIni.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi::engine {

namespace {

constexpr const char* kSection = "DisplayManager";

// Accepts True and False as well as the numeric forms -1, 1 and 0. Other text, such as "yes" or an
// empty value, gives the default.
bool readBool(const char* key, bool def) {
    const std::string v = trim(PrivGetString(key, def ? "True" : "False"));
    if (iequals(v, "True") || v == "-1" || v == "1") return true;
    if (iequals(v, "False") || v == "0") return false;
    return def;
}

// The leading number of the value with a '.' decimal point, whatever the
// process's locale; the default when the value starts with none.
double readNumber(const char* key, double def) {
    const std::string v = trim(PrivGetString(key, formatNumber(def)));
    const char* b = v.data();
    const char* e = b + v.size();
    // from_chars accepts no leading plus sign, so it is stepped over. "+7.5" reads as 7.5, "12
    // sec" as 12, and "abc" gives the default.
    if (b < e && *b == '+') ++b;
    double d = 0;
    const auto [end, ec] = std::from_chars(b, e, d);
    return (ec != std::errc() || end == b) ? def : d;
}

std::string boolText(bool b) { return b ? "True" : "False"; }

}  // namespace

std::string engineIniFile() { return GetAppPath() + "dm.ini"; }

EngineSettings ReadEngineSettings() {
    EngineSettings s;
    PrivIniRegister(kSection, engineIniFile());
    // The cast drops the fraction: "2.9" in the file becomes 2.
    s.TransInterval = static_cast<std::int32_t>(readNumber("TransInterval", 10));
    s.EventTimer = readBool("EventTimer", false);
    s.StartMinimized = readBool("StartMinimized", true);
    s.DMName = PrivGetString("DMName", "Lumicue3 Display Scheduler");
    s.XmitRetry = std::max(1.0, readNumber("XmitRetry", 5));
    s.SystemTray = readBool("SystemTray", true);
    s.SilentMode = readBool("SilentMode", false);
    s.LogEventEnabled = readBool("LogEventEnabled", false);
    s.LogSize = readNumber("LogSize", 1024);
    s.CreateDailyReport = readBool("CreateDailyReport", true);
    s.DisplayOnByDefault = readBool("DisplayOnByDefault", false);
    s.CombineStartOption = static_cast<std::int16_t>(readNumber("CombineStartOption", 0));
    s.CombineDistribution = static_cast<std::int16_t>(readNumber("CombineDistribution", 0));
    return s;
}

void SaveEngineSettings(const EngineSettings& s) {
    PrivIniRegister(kSection, engineIniFile());
    (void)PrivPutString("TransInterval", std::to_string(s.TransInterval));
    (void)PrivPutString("AdminPath", s.AdminPath);
    (void)PrivPutString("EventTimer", boolText(s.EventTimer));
    (void)PrivPutString("StartMinimized", boolText(s.StartMinimized));
    (void)PrivPutString("DMName", s.DMName);
    (void)PrivPutString("LogEventEnabled", boolText(s.LogEventEnabled));
    (void)PrivPutString("XmitRetry", formatNumber(s.XmitRetry));
    (void)PrivPutString("CreateDailyReport", boolText(s.CreateDailyReport));
    (void)PrivPutString("SystemTray", boolText(s.SystemTray));
    (void)PrivPutString("CombineStartOption", std::to_string(s.CombineStartOption));
    (void)PrivPutString("CombineDistribution", std::to_string(s.CombineDistribution));
}

int PrivPutString(const std::string& key, const std::string& value) {
    const auto reg = privIniRegistration();
    if (!reg) {
        ShowIniNotRegistered();
        return 0;
    }
    // The whole file is loaded before one key is set, so that save() writes the other keys and
    // sections back with it.
    IniFile ini(reg->file);
    (void)ini.load();  // a missing file starts empty
    ini.set(reg->section, key, value);
    return ini.save() ? 1 : 0;
}

}  // namespace lumi::engine
