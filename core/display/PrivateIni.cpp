/*
 * Looks up ini values through a section and file name kept per thread, so registering on one
 * thread leaves the others unregistered.
 */
#include "core/display/PrivateIni.h"

#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace lumi {
namespace {

struct Registration {
    std::string section;
    std::string file;
    bool registered = false;
};

Registration& registration() {
    thread_local Registration r;
    return r;
}

}  // namespace

void PrivIniRegister(const std::string& section, const std::string& fileName) {
    auto& r = registration();
    r.section = trim(section);
    r.file = trim(fileName);
    // Set even when both texts are empty, so PrivGetString checks only that a registration took
    // place.
    r.registered = true;
}

std::string PrivGetString(const std::string& key, const std::string& defaultValue) {
    const auto& r = registration();
    if (!r.registered) {
        ShowIniNotRegistered();
        return {};
    }
    // When findFile locates nothing, the path made by toLocalPath is used instead.
    std::string file = findFile(r.file).value_or(toLocalPath(r.file)).string();
    return GetPrivateProfileString(r.section, key, defaultValue, file);
}

void ShowIniNotRegistered() {
    MsgBox("[Section] and FileName Not Registered in Private.Ini!", vbCritical, "IniFile Logic Error");
}

void PrivIniReset() { registration() = Registration{}; }

}  // namespace lumi
