// Installs the plug-in modules of a folder for this user: each module's
// classes registered as lumiregsvr registers them, and the plug-ins of each
// plug-in library entered in the installed plug-in list that the Plug-in
// Manager shows. Running it again changes nothing.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/com/ModuleRegistration.h"
#include "pluginhost/PluginList.h"

namespace {

constexpr const char* kUsage =
    "usage: lumiplugins FOLDER...\n"
    "Registers every component module of each folder for this user and lists the\n"
    "plug-ins of each plug-in library in the Plug-in Manager. A module that breaks\n"
    "the module rules is reported and left out; the exit status is then 1.\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Plug-in classes are created once to be listed; none shows a window.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        const auto modules = lumi::InstallPluginFolder(argv[i]);
        if (modules.empty()) {
            std::fprintf(stderr, "%s: no component module\n", argv[i]);
            ++failed;
        }
        for (const auto& m : modules) {
            if (!m.registered) {
                std::fprintf(stderr, "%s: not registered: %s\n", m.path.c_str(), m.error.c_str());
                ++failed;
                continue;
            }
            std::string listed;
            for (const auto& id : m.plugins) listed += (listed.empty() ? "" : ", ") + id;
            std::printf("%s: registered%s%s\n", m.path.c_str(), listed.empty() ? "" : "; plug-ins ",
                        listed.c_str());
        }
    }
    (void)lumi::com::waitForPendingRegistrations(std::chrono::seconds(1));
    return failed ? 1 : 0;
}
