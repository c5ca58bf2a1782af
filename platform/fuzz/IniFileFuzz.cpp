// libFuzzer target: any bytes as an ini file. Every byte is kept; a value
// set reads back, survives a write and a new read, and leaves the other
// sections alone.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/IniFile.h"
#include "tests/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    const std::string text(reinterpret_cast<const char*>(data), size);
    IniFile ini;
    ini.loadFromString(text);
    fuzz::require(ini.toString() == text, "an ini file is kept byte for byte");

    const auto sectionsBefore = ini.sections();
    ini.set("Fuzz Section", "FuzzKey", "value 1");
    fuzz::require(ini.get("Fuzz Section", "FuzzKey") == "value 1", "a value set reads back");
    IniFile again;
    again.loadFromString(ini.toString());
    fuzz::require(again.get("fuzz section", "fuzzkey") == "value 1",
                  "a value set survives a write and a read");
    fuzz::require(again.toString() == ini.toString(), "a written ini file reads back the same");
    for (const auto& s : sectionsBefore)
        fuzz::require(again.hasSection(s), "setting a value keeps every section");
    return 0;
}
