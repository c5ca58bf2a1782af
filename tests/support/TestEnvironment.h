#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
// Turns `rgb` (pictures of w x h pixels, 3 bytes each, red first, rows top
// first) into a lossless AVI movie of 10 frames per second with ffmpeg;
// false when ffmpeg failed.
[[nodiscard]] bool writeRawMovie(const std::filesystem::path& movie, const std::string& rgb, int w,
                                 int h);

// The checkout's root folder (for fixtures shipped with the sources).
std::filesystem::path sourceDir();

// Unsets the named environment variables and sets them back as they were
// when it goes out of scope.
class ScopedUnsetEnvironment {
  public:
    explicit ScopedUnsetEnvironment(std::initializer_list<const char*> names);
    ~ScopedUnsetEnvironment();
    ScopedUnsetEnvironment(const ScopedUnsetEnvironment&) = delete;
    ScopedUnsetEnvironment& operator=(const ScopedUnsetEnvironment&) = delete;

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Sets up the temporary folders and the environment variables that point the
// suite at them. Called by the shared test main before any test runs.
void setUpTestEnvironment();
void tearDownTestEnvironment();

}  // namespace lumi::test
