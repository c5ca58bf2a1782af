#pragma once

// The registry store's files between tests, for the shared test main: each
// suite starts from the store the program began with, and each test of a
// suite from the store as the suite's own set-up left it.

namespace lumi::test {

void resetRegistryToStart();
void keepRegistryAsSuiteStart();
void resetRegistryToSuiteStart();

}  // namespace lumi::test
