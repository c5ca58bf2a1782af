/*
 * Runs the shared record cases: built bytes are compared as hex for readable failures, and failing
 * calls must throw a VbError with the expected number.
 */
#include "platform/Error.h"
#include "transmission/protocol/tests/WireTestBytes.h"

namespace lumi::test {

TEST_P(RecordBuild, GoldenBytes) { EXPECT_EQ(hex(GetParam().build()), hex(GetParam().expected)); }

TEST_P(RecordBuildFails, RaisesError) {
    try {
        GetParam().run();
        FAIL() << "no error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), GetParam().error);
    }
}

}  // namespace lumi::test
