#include "scheduling/watchdog/Watchdog.h"

#include <filesystem>

#include "platform/Text.h"

namespace lumi::watchdog {

namespace fs = std::filesystem;

int FindEngineProgram(const std::string& folder, bool recurse, Found& found) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        std::error_code ec2;
        if (e.is_directory(ec2) && !e.is_symlink(ec2)) {
            if (recurse) (void)FindEngineProgram(e.path().string(), true, found);
            continue;
        }
        if (!e.is_regular_file(ec2)) continue;
        if (iequals(e.path().filename().string().substr(0, 259), kEngineProgram)) {
            found.folder = folder;
            found.path = (fs::path(folder) / kEngineProgram).string();
            return 0;
        }
    }
    return 1;
}

}  // namespace lumi::watchdog
