/*
 * Checks the class registry and module registration together, from writing an entry to creating an
 * object from it. The first tests register made-up paths directly, which shows what is stored
 * without loading any library. The folder test copies a real component module into a temporary
 * directory and goes the whole way: register, create, read a property, unregister.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <filesystem>

#include "platform/RegistryStore.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/ModuleRegistration.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace lumi::com;

TEST(ClassRegistry, ProgIdsResolveWithoutRegardToCase) {
    ASSERT_EQ(registerClass("nyxSample.PluginData", "/opt/x/nyxSample.so", "PluginData"), kComOk);
    // Looked up in a different case than registered, and unregistered below in a third spelling.
    auto e = findClass("NYXSAMPLE.plugindata");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->modulePath, "/opt/x/nyxSample.so");
    EXPECT_EQ(e->className, "PluginData");
    // The entry is also visible in the registry store, as a key named after the ProgID under
    // HKEY_CLASSES_ROOT.
    EXPECT_TRUE(
        lumi::RegistryStore::instance().keyExists(lumi::HKEY_CLASSES_ROOT, "nyxSample.PluginData"));
    ASSERT_EQ(unregisterClass("nyxsample.plugindata"), kComOk);
    EXPECT_FALSE(findClass("nyxSample.PluginData"));
}

TEST(ClassRegistry, UnknownOrBadProgIdsCreateNothing) {
    QString error;
    EXPECT_EQ(CreateObject("nyxNothing.Here", &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    // A backslash separates levels of a registry path, as in the CLSID keys further down, so it
    // cannot be part of a ProgID.
    EXPECT_EQ(registerClass("a\\b", "/x", "b"), kComFail);
    EXPECT_EQ(CreateObject(""), nullptr);
}

TEST(ClassRegistry, AModuleThatIsGoneCreatesNothing) {
    // Registering does not check that the file exists; the missing module shows only when an
    // object is to be created.
    ASSERT_EQ(registerClass("nyxGone.Thing", "/nonexistent/nyxGone.so", "Thing"), kComOk);
    QString error;
    EXPECT_EQ(CreateObject("nyxGone.Thing", &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

TEST(ModuleRegistration, AFileThatIsNoLibraryDoesNotLoad) {
    // The load fails before a worker is started, so the 100 ms wait is never used.
    auto out = runSelfRegistration("/nonexistent/lib.so", false, std::chrono::milliseconds(100));
    EXPECT_EQ(out.result, RegistrationResult::LoadFailed);
}

TEST(ClassRegistry, AClassIdentifierNamesTheClassBesideItsProgId) {
    // The identifier is given without braces and in mixed case. It is found with or without braces
    // in either case, and the store holds it in braces and lower case.
    ASSERT_EQ(registerClass("nyxSample.Control", "/opt/x/nyxSample.so", "Control",
                            "DBAADC8C-5910-4a20-8eee-13c6d5611720"),
              kComOk);
    for (const char* name :
         {"{dbaadc8c-5910-4a20-8eee-13c6d5611720}", "dbaadc8c-5910-4A20-8EEE-13c6d5611720"}) {
        auto e = findClass(name);
        ASSERT_TRUE(e) << name;
        EXPECT_EQ(e->className, "Control");
        EXPECT_EQ(e->modulePath, "/opt/x/nyxSample.so");
    }
    auto& store = lumi::RegistryStore::instance();
    EXPECT_TRUE(
        store.keyExists(lumi::HKEY_CLASSES_ROOT, "CLSID\\{dbaadc8c-5910-4a20-8eee-13c6d5611720}"));
    // Text that is no GUID makes the whole registration fail.
    EXPECT_EQ(registerClass("nyxSample.Bad", "/x", "Bad", "not-a-guid"), kComFail);
    // Only the ProgID is given, yet the entry under CLSID must go as well, or the identifier would
    // still resolve to a class that was removed.
    ASSERT_EQ(unregisterClass("nyxSample.Control"), kComOk);
    EXPECT_FALSE(findClass("{dbaadc8c-5910-4a20-8eee-13c6d5611720}"));
    EXPECT_FALSE(
        store.keyExists(lumi::HKEY_CLASSES_ROOT, "CLSID\\{dbaadc8c-5910-4a20-8eee-13c6d5611720}"));
}

// Every component module of a folder registers in one call; other files and
// libraries there are passed over.
TEST(ModuleRegistration, AFolderRegistersEveryComponentModuleInIt) {
    const QString dir = QString::fromStdString(lumi::test::makeTempDir("modules").string());
    const QString module = dir + QStringLiteral("/nyxComFixture.so");
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMI_COM_FIXTURE), module));
    // A loadable library that is no component module; together with the text file it covers both
    // ways a file is passed over.
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMI_NOT_A_MODULE), dir + QStringLiteral("/other.so")));
    QFile text(dir + QStringLiteral("/readme.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();

    auto all = registerFolder(dir, false, std::chrono::seconds(20));
    // Three files are in the folder, but only the module has a result.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].path, module);
    EXPECT_EQ(all[0].outcome.result, RegistrationResult::Registered)
        << all[0].outcome.error.toStdString();
    // Creating by identifier and reading a property proves that the registration leads to a
    // working object, not just to registry keys.
    auto byId = CreateObject("{0f2c9a4e-6b1d-4c3e-9a57-2d8e1f3b4c5d}");
    ASSERT_TRUE(byId);
    EXPECT_EQ(GetProperty(byId.get(), u"value").value.toInt(), 7);
    // A second class of the same module: one registration call covers both.
    EXPECT_TRUE(CreateObject("nyxComFixture.Plain"));

    // Unregistering reports one outcome per module too. Afterwards neither the ProgID nor the
    // identifier resolves, although byId still holds an object of the class.
    all = registerFolder(dir, true, std::chrono::seconds(20));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_FALSE(findClass("nyxComFixture.Identified"));
    EXPECT_FALSE(findClass("{0f2c9a4e-6b1d-4c3e-9a57-2d8e1f3b4c5d}"));
}

}  // namespace
