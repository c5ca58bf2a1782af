#pragma once

// What the transmission tests share: link settings for quick tests, a
// playfile of a text, a picture and a sound frame, and display lists that
// reach the PC display player over loopback TCP or a pseudo-terminal.

#include <filesystem>
#include <memory>
#include <string>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"

namespace lumi::test {

// Short reply waits and two sending passes.
void quickLinkSettings();

// Text, picture and sound frames; files in `src`.
std::unique_ptr<FrameInfoClass> threeFramePlayfile(const std::filesystem::path& src);

// A display list holding one display `name` reached over TCP at `port`.
void addNetworkDisplay(DisplayDatabaseClass& list, const std::string& name, int port,
                       const std::string& ids = "1", const std::string& type = "164");
// A display reached directly over the terminal `device`.
void addDirectDisplay(DisplayDatabaseClass& list, const std::string& name,
                      const std::string& device, const std::string& ids = "1",
                      const std::string& type = "164");

// Sends the three-frame playfile (files in `src`) to the current display of
// `list` with a hidden transmission; false with its log in *log on failure.
bool sendThreeFramePlayfile(DisplayDatabaseClass& list, const std::filesystem::path& src,
                            std::string* log = nullptr);

// A loopback TCP port on which nothing listens, kept so for the program's life.
int deadLoopbackPort();

// The names of the files in a folder of the player (BMP, TEXT, ...).
std::vector<std::string> playerFiles(const std::filesystem::path& folder);

}  // namespace lumi::test
