#pragma once

// Fuzz targets run with folders of their own: the registry, the program
// folder and the user folders point into one temporary folder, never the
// user's.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace lumi::fuzz {

inline std::filesystem::path setUpFuzzEnvironment() {
    namespace fs = std::filesystem;
    std::string templ = (fs::temp_directory_path() / "lumi-fuzz-XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    const fs::path root = templ;
    for (const char* sub : {"registry", "app", "config", "data", "home", "work"})
        fs::create_directories(root / sub);
    setenv("LUMI_REGISTRY_DIR", (root / "registry").c_str(), 1);
    setenv("LUMI_APP_DIR", (root / "app").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("HOME", (root / "home").c_str(), 1);
    return root / "work";
}

// Stops the run with the reason when a property does not hold.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property does not hold: %s\n", what);
        std::abort();
    }
}

}  // namespace lumi::fuzz
