#include <gtest/gtest.h>

#include "platform/RegistryStore.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ModuleRegistration.h"

namespace {

using namespace lumi::com;

TEST(ClassRegistry, ProgIdsResolveWithoutRegardToCase) {
    ASSERT_EQ(registerClass("nyxSample.PluginData", "/opt/x/nyxSample.so", "PluginData"), kComOk);
    auto e = findClass("NYXSAMPLE.plugindata");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->modulePath, "/opt/x/nyxSample.so");
    EXPECT_EQ(e->className, "PluginData");
    EXPECT_TRUE(
        lumi::RegistryStore::instance().keyExists(lumi::HKEY_CLASSES_ROOT, "nyxSample.PluginData"));
    ASSERT_EQ(unregisterClass("nyxsample.plugindata"), kComOk);
    EXPECT_FALSE(findClass("nyxSample.PluginData"));
}

TEST(ClassRegistry, UnknownOrBadProgIdsCreateNothing) {
    QString error;
    EXPECT_EQ(CreateObject("nyxNothing.Here", &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(registerClass("a\\b", "/x", "b"), kComFail);
    EXPECT_EQ(CreateObject(""), nullptr);
}

TEST(ClassRegistry, AModuleThatIsGoneCreatesNothing) {
    ASSERT_EQ(registerClass("nyxGone.Thing", "/nonexistent/nyxGone.so", "Thing"), kComOk);
    QString error;
    EXPECT_EQ(CreateObject("nyxGone.Thing", &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

TEST(ModuleRegistration, AFileThatIsNoLibraryDoesNotLoad) {
    auto out = runSelfRegistration("/nonexistent/lib.so", false, std::chrono::milliseconds(100));
    EXPECT_EQ(out.result, RegistrationResult::LoadFailed);
}

}  // namespace
