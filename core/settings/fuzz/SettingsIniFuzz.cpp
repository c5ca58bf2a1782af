// libFuzzer target: any bytes as "LumicueLite.ini". The settings read from
// it save, and the saved file reads back and saves to the same bytes.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "core/settings/SettingsInfoClass.h"
#include "tests/support/FuzzEnvironment.h"

namespace {
std::string bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lumi::fuzz::setUpFuzzEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    const std::string file = SettingsInfoClass::SettingsFilePath();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    SettingsInfoClass first;
    first.GetSettingsFromDisk();
    fuzz::require(first.SaveSettingsToDisk(), "settings that read can be saved");
    const std::string once = bytesOf(file);
    SettingsInfoClass second;
    second.GetSettingsFromDisk();
    fuzz::require(second.SaveSettingsToDisk(), "saved settings save again");
    fuzz::require(bytesOf(file) == once, "saved settings read back to the same file");
    return 0;
}
