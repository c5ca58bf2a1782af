#pragma once

// The watchdog's rules: find the engine program below a folder, and tell
// whether an engine runs.

#include <string>

namespace lumi::watchdog {

struct Found {
    std::string folder;  // the folder that holds the program
    std::string path;    // the program
};

// Searches `folder` (and, with `recurse`, every folder below it, in the order
// the file system gives them) for the engine program, whose name compares
// without regard to case; a later match replaces an earlier one. 0 when this
// folder holds it, 1 otherwise.
int FindEngineProgram(const std::string& folder, bool recurse, Found& found);

// Finds the engine for the watchdog in `programFolder`: below that folder
// (an installed layout keeps both programs together), else in the folder
// above it or one of its sub-folders (the build tree, where each program has
// a folder of its own). 0 when found, 1 otherwise.
int FindEngineNear(const std::string& programFolder, Found& found);

// The engine program's name as started and as compared.
inline constexpr const char* kEngineProgram = "L3_Display_Scheduler";

}  // namespace lumi::watchdog
