// libFuzzer target for the command-string parser.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "messagemaker/translator/tests/CommandStringExercise.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Settings are read from a registry of this run's own, never the user's.
    std::string dir = (std::filesystem::temp_directory_path() / "lumi-fuzz-XXXXXX").string();
    if (mkdtemp(dir.data())) setenv("LUMI_REGISTRY_DIR", dir.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string problem = lumi::test::exerciseCommandString(
        std::string_view(reinterpret_cast<const char*>(data), size));
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
