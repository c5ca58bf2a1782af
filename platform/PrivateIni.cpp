/*
 * Keeps one section and file name for the whole process and reads keys through them.
 * PrivIniRegister stores the names as given, apart from blanks; the file is looked up afresh by
 * privIniRegistration on each read, so a file that appears later is found. The mutex guards the
 * four globals below.
 */
#include "platform/PrivateIni.h"

#include <mutex>

#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {

namespace {

std::mutex g_mutex;
// Kept apart from the names, so registering empty text still counts as a registration.
bool g_registered = false;
std::string g_section;
std::string g_file;

// The registered name as a file of this system.
std::string resolve(const std::string& name) {
    // Converted first so that a single test for '/' sees both separators. "show.ini" goes to the
    // program folder; "Data\show.ini" has a folder and is left relative to the current one.
    std::string local = toLocalPath(name);
    if (local.find('/') == std::string::npos) local = joinPath(GetAppPath(), local);
    if (auto found = findFile(local)) return found->string();
    return local;
}

}  // namespace

void PrivIniRegister(const std::string& sSectionName, const std::string& sIniFileName) {
    std::lock_guard l(g_mutex);
    g_section = trim(sSectionName);
    g_file = trim(sIniFileName);
    g_registered = true;
}

std::optional<PrivIniRegistration> privIniRegistration() {
    std::string section, file;
    {
        // The names are copied under the lock and resolved after it is released, so file searches
        // do not hold up other threads.
        std::lock_guard l(g_mutex);
        if (!g_registered) return std::nullopt;
        section = g_section;
        file = g_file;
    }
    return PrivIniRegistration{section, resolve(file)};
}

void ShowIniNotRegistered() {
    MsgBox("[Section] and FileName Not Registered in Private.Ini!", vbCritical,
           "IniFile Logic Error");
}

std::string PrivGetString(const std::string& sKeyName, const std::string& sDefault) {
    auto reg = privIniRegistration();
    if (!reg) {
        ShowIniNotRegistered();
        return {};
    }
    return GetPrivateProfileString(reg->section, sKeyName, sDefault, reg->file, 254);
}

}  // namespace lumi
