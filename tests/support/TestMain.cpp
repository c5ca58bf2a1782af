// Shared main of every test program: temporary folders first, then the Qt
// application object the tests may need, then the tests.
#include <gtest/gtest.h>

#include "tests/support/FreshRegistry.h"
#include "tests/support/TestEnvironment.h"

#if defined(LUMI_TEST_GUARDED)
#include "platform/widgets/GuardedApplication.h"
#elif defined(LUMI_TEST_GUI)
#include <QApplication>
#else
#include <QCoreApplication>
#endif

namespace {

// Every suite starts from the registry the program began with, and every test
// from the registry as its suite's set-up left it, so that no test depends on
// what another left behind or on the order they run in.
class FreshRegistry : public ::testing::EmptyTestEventListener {
    void OnTestSuiteStart(const ::testing::TestSuite&) override {
        lumi::test::resetRegistryToStart();
        first_ = true;
    }
    void OnTestStart(const ::testing::TestInfo&) override {
        if (first_)
            lumi::test::keepRegistryAsSuiteStart();
        else
            lumi::test::resetRegistryToSuiteStart();
        first_ = false;
    }
    bool first_ = true;
};

}  // namespace

int main(int argc, char** argv) {
    lumi::test::setUpTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRegistry);
#if defined(LUMI_TEST_GUARDED)
    // The programs' own application object: a handler that throws is reported.
    lumi::GuardedApplication app(argc, argv);
#elif defined(LUMI_TEST_GUI)
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    int rc = RUN_ALL_TESTS();
    lumi::test::tearDownTestEnvironment();
    return rc;
}
