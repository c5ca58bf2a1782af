// libFuzzer target: well-framed random commands through the command executor
// (a player on a manual clock). Input: records of CMD, FNC, length, data.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "player/fuzz/ExecutorDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi::player;
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zqx_exec_fuzz_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    ExecutorDriver drv(folder);
    std::size_t i = 0;
    std::uint16_t tn = 1;
    while (i + 3 <= size) {
        const std::uint8_t cmd = data[i] % 12, fnc = data[i + 1];
        const std::size_t len = std::min<std::size_t>(data[i + 2], size - i - 3);
        drv.queue(cmd, fnc, std::string(reinterpret_cast<const char*>(data + i + 3), len), tn++);
        i += 3 + len;
    }
    drv.run(2000);
    return 0;
}
