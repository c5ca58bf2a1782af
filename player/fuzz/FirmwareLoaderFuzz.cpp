// libFuzzer target: any bytes on the link to the firmware loader, then the
// signed-upgrade check of the program file it stored. The program file is
// closed once the loader is gone, reboot frame or not, and an upgrade file
// without a valid signature never verifies.

#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "player/FirmwareLoader.h"
#include "tests/support/FuzzEnvironment.h"

namespace {

int openDescriptors() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    using namespace lumi::player;
    static const std::filesystem::path work = fuzz::setUpFuzzEnvironment();
    const std::filesystem::path file = work / "ZQX.new";
    std::string in(reinterpret_cast<const char*>(data), size);
    const int before = openDescriptors();
    {
        LinkIo io;
        io.hasByte = [&] { return !in.empty(); };
        io.read = [&](std::size_t count, int) {
            std::string taken = in.substr(0, count);
            in.erase(0, taken.size());
            return taken;
        };
        io.dropWaiting = [&] { in.clear(); };
        io.write = [](std::string_view) {};
        DownloadManager dm(io, file);
        dm.StartDownloadManager("fuzz");
        for (std::size_t guard = 0; !in.empty() && guard <= size; ++guard) dm.DownloadManagerStep();
    }
    fuzz::require(openDescriptors() == before, "the loader leaves no descriptor open");
    const std::string key(32, '\x5A');
    fuzz::require(!VerifyUpgradeFile(file, key), "no program verifies without the secret key");
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return 0;
}
