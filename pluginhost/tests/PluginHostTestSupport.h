/*
 * Gives the plug-in host tests a common fixture that starts each test from an empty registry.
 * SetUp clears the settings and class keys and sets a password hash cost and registration wait for
 * the test; TearDown sets both again for whatever runs next. Message boxes are scripted for the
 * life of the fixture, so tests read the prompts instead of waiting for a user.
 */
#pragma once

#include <gtest/gtest.h>

#include <QPluginLoader>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/MessageBox.h"
#include "platform/RegistryStore.h"
#include "platform/com/ModuleRegistration.h"
#include "pluginhost/PluginList.h"
#include "pluginhost/users/PasswordHash.h"
#include "tests/support/Screenshot.h"

namespace lumi::test {

// The path of a fixture plug-in library.
inline std::string fixture(const std::string& name) {
    return std::string(LUMI_PLUGIN_FIXTURES) + "/" + name + ".so";
}

// A fresh installed list, class registry and settings for every test.
class PluginHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& store = RegistryStore::instance();
        (void)store.deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex");
        std::vector<std::string> classes;
        (void)store.subkeys(HKEY_CLASSES_ROOT, "", classes);
        // The names are collected before the first deletion, so the list does not change while it
        // is walked.
        for (const auto& c : classes) (void)store.deleteKey(HKEY_CLASSES_ROOT, c);
        setPasswordHashCost({1, 8192});
        setRegistrationWait(std::chrono::seconds(20));
    }
    void TearDown() override {
        setPasswordHashCost(defaultPasswordHashCost());
        setRegistrationWait(std::chrono::seconds(10));
    }

    static std::string listValue(const std::string& name) {
        RegValue v;
        // Any failed read gives "<missing>", which keeps an absent value apart from one that is
        // present but empty.
        if (RegistryStore::instance().getValue(
                HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite\\Plugins", name, v) != kRegOk)
            return "<missing>";
        std::string s = v.data;
        // Stored text may carry a terminating null; it is cut there so that comparisons see the
        // text alone.
        if (auto z = s.find('\0'); z != std::string::npos) s.resize(z);
        return s;
    }

    std::vector<std::string> prompts() {
        std::vector<std::string> out;
        for (const auto& s : boxes->shown()) out.push_back(s.prompt);
        return out;
    }

    ScopedScriptedMessageBoxes boxes;
};

// Saves a picture of the widget when LUMI_SCREENSHOT_DIR is set.
inline void screenshot(QWidget& w, const char* name) {
    (void)saveScreenshot(w.grab().toImage(), QString::fromLatin1(name));
}

}  // namespace lumi::test
