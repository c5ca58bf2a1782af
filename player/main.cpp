// ZQX: the PC display player. See player/README.md for the options.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "player/Player.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

void usage() {
    std::fprintf(
        stderr,
        "usage: ZQX [--folder DIR] [--headless] [--port N] [--bind ADDR] [--serial DEVICE|none]\n"
        "           [--ready-file FILE] [--verbose]\n");
}

}  // namespace

int main(int argc, char** argv) {
    lumi::player::PlayerOptions o;
    std::string readyFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--folder")
            o.folder = value();
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--port") {
            const long p = std::strtol(value().c_str(), nullptr, 10);
            if (p < 0 || p > 65535) {
                usage();
                return 2;
            }
            o.tcpPort = static_cast<std::uint16_t>(p);
        } else if (a == "--bind")
            o.bindAddress = value();
        else if (a == "--serial")
            o.serialDevice = value();
        else if (a == "--ready-file")
            readyFile = value();
        else if (a == "--verbose")
            o.echoLog = true;
        else {
            usage();
            return 2;
        }
    }
    if (o.folder.empty()) o.folder = std::filesystem::path(lumi::defaultAppFolder()) / "ZQX";

    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGPIPE, SIG_IGN);

    lumi::player::Player player(o);
    if (!player.start()) {
        std::fprintf(stderr, "ZQX: cannot use the folder %s\n", o.folder.c_str());
        return 1;
    }
    char ready[512];
    std::snprintf(ready, sizeof ready, "ZQX ready tcp=%u serial=%s folder=%s\n",
                  static_cast<unsigned>(player.tcpPort()),
                  player.serialOpen() ? player.serialDevice().c_str() : "none",
                  player.folder().c_str());
    if (!readyFile.empty()) (void)lumi::saveFileAtomically(readyFile, ready);
    std::fputs(ready, stdout);
    std::fflush(stdout);

    while (!g_stop) player.step(std::chrono::milliseconds(100));
    player.stop();
    return 0;
}
