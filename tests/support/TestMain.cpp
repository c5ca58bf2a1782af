// Shared main of every test program: temporary folders first, then the Qt
// application object the tests may need, then the tests.
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

#ifdef LUMI_TEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

int main(int argc, char** argv) {
    lumi::test::setUpTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
#ifdef LUMI_TEST_GUI
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    int rc = RUN_ALL_TESTS();
    lumi::test::tearDownTestEnvironment();
    return rc;
}
