// libFuzzer target: any bytes as the playfile pack and go measures and copies
// with the files it names. A measure or a refusal, and a copy into the
// destination folder only; never a crash.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/MessageBox.h"
#include "plugins/nyxPackAndGo/PackAndGo.h"
#include "tests/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    static const std::filesystem::path work = [] {
        const auto w = fuzz::setUpFuzzEnvironment();
        setMessageBoxHandler(std::make_shared<ScriptedMessageBoxes>());
        return w;
    }();
    const std::filesystem::path file = work / "fuzz.lq3";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzz::require(packgo::ComputeSpaceNeeded(file.string()) >= 0, "space needed is never negative");
    std::error_code ec;
    std::filesystem::remove_all(work / "dest", ec);
    std::filesystem::create_directories(work / "dest", ec);
    packgo::PlayfileCopier copier(file.string(), (work / "dest").string());
    (void)copier.Run();
    return 0;
}
