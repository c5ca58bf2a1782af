/*
 * Gives store tests a clean registry branch, quick password hashing and helpers that write raw
 * values directly. Seeding this way bypasses the user model, so a test can set up stored forms
 * that a normal save might not produce.
 */
#pragma once

#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "pluginhost/users/PasswordHash.h"
#include "pluginhost/users/UserStore.h"

namespace lumi::test {

// A fresh user store and settings for each test, cheap hashes, scripted boxes.
class UserStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex");
        setPasswordHashCost({1, 8192});
    }
    // The hash cost is set through a free function and outlives the fixture, so it is put back for
    // later tests.
    void TearDown() override { setPasswordHashCost(defaultPasswordHashCost()); }

    // The password is stored exactly as given, so callers scramble it first. An empty encType or
    // type leaves that value absent instead of storing an empty text.
    static void addUser(const std::string& name, const std::string& encType, const std::string& pwd,
                        const std::string& type, const std::string& group) {
        WriteUserString(name, "FullName", name + " Full");
        WriteUserBinary(name, "Pwd", pwd);
        if (!encType.empty()) WriteUserString(name, "EncType", encType);
        if (!type.empty()) WriteUserString(name, "Type", type);
        WriteUserString(name, "Group", group);
    }
    static void addGroup(const std::string& name, const std::string& privileges) {
        WriteGroupString(name, "GroupName", name);
        WriteGroupString(name, "Privileges", privileges);
    }
    static void protection(bool on) {
        SetRegValue("LumicueLite", "Password", "MainApp", on ? "1" : "0");
    }

    ScopedScriptedMessageBoxes boxes;
};

}  // namespace lumi::test
