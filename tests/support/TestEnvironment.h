#pragma once

#include <filesystem>
#include <string>

namespace lumi::test {

// The temporary root made for this test process. Below it: config/, data/,
// registry/, runtime/ and app/ (the program folder, also stored as AppPath
// once the registry layer is asked for it).
const std::filesystem::path& testRoot();

// A fresh, empty folder below the test root, removed with the root.
std::filesystem::path makeTempDir(const std::string& hint = "tmp");

// Reads and writes whole files as bytes.
std::string readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const std::string& bytes);

// The checkout's root folder (for fixtures shipped with the sources).
std::filesystem::path sourceDir();

// Sets up the temporary folders and the environment variables that point the
// suite at them. Called by the shared test main before any test runs.
void setUpTestEnvironment();
void tearDownTestEnvironment();

}  // namespace lumi::test
