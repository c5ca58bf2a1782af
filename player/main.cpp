// ZQX: the PC display player. See player/README.md for the options.

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/widgets/GuardedApplication.h"
#include "player/Player.h"
#include "player/window/PlayerWindow.h"

namespace {

// The one stop flag of the program: the signal handler and the closed window set it, and the
// start-up wait, the main loop, the sound player and player.shouldEnd read it. The handler does
// nothing else, since little more is allowed inside a signal handler.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

void usage(std::FILE* to = stderr) {
    std::fprintf(
        to,
        "usage: ZQX [--folder DIR] [--headless] [--port N] [--bind ADDR] [--serial DEVICE|none]\n"
        "           [--ready-file FILE] [--frame-dump DIR] [--console-window] [--verbose]\n"
        "           [--help]\n");
}

}  // namespace

int main(int argc, char** argv) {
    lumi::player::PlayerOptions o;
    std::string readyFile, dumpFolder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read it as
        // an option. With nothing left it prints the usage and exits with code 2, so callers need
        // no check.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        }
        if (a == "--folder")
            o.folder = value();
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--port") {
            const long p = std::strtol(value().c_str(), nullptr, 10);
            // Checked while still a long: cast to 16 bits first, 65536 would turn into 0 and pass.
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
        else if (a == "--frame-dump")
            dumpFolder = value();
        else if (a == "--console-window")
            o.consoleWindow = true;
        else if (a == "--verbose")
            o.echoLog = true;
        else {
            usage();
            return 2;
        }
    }
    // Copied before QApplication is made, because Qt takes the arguments it knows out of argc and
    // argv.
    for (int i = 0; i < argc; ++i) o.commandLine.emplace_back(argv[i]);
    if (o.folder.empty()) o.folder = std::filesystem::path(lumi::defaultAppFolder()) / "ZQX";

    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    // With SIGPIPE ignored, a write to a connection the other side has closed returns an error
    // instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // The window needs the application object; a headless player has none
    // and draws only into its frames (and the dump).
    std::unique_ptr<QApplication> app;
    if (!o.headless) {
        app = std::make_unique<QApplication>(argc, argv);
        app->setWindowIcon(lumi::suiteIcon());
    }

    // The order of these locals matters: they are destroyed in reverse, so the window goes before
    // the player its callback refers to, and both go before the application object that widgets
    // need.
    lumi::player::Player player(o);
    player.shouldEnd = [] { return g_stop != 0; };
    std::unique_ptr<lumi::player::PlayerWindow> window;
    // The window shows as soon as the player listens, not after the wait for
    // the setup console's blank.
    player.started = [&] {
        if (!app) return;
        const auto& w = player.settings().work;
        window = std::make_unique<lumi::player::PlayerWindow>(
            QStringLiteral("ZQX (%1)").arg(QLatin1String(lumi::player::Player::kVersion)),
            w.DIP_SW3, player.width(), player.height(), w.WindowXPos, w.WindowYPos);
        // The new position goes into the work settings first, then BuildSettingsRecord must run
        // before the save so that the record holds it. Setting g_stop last lets the main loop end
        // in the normal way through player.stop().
        window->closed = [&player](int x, int y) {
            auto& s = player.settings();
            s.work.WindowXPos = static_cast<std::int16_t>(x);
            s.work.WindowYPos = static_cast<std::int16_t>(y);
            s.BuildSettingsRecord();
            (void)s.SaveSettingsNow();
            g_stop = 1;
        };
        window->show();
        // Set only once a window exists, so a headless player gets no pump from here and does not
        // call into Qt.
        player.pump = [] { QApplication::processEvents(); };
        // The second argument lets a stop request or a closed window cut a sound short.
        player.renderer().host().playSound = [](const std::string& path) {
            return lumi::player::PlaySoundFile(path, [] { return g_stop != 0; });
        };
        // Lets the new window handle its first events now, as the main loop that does so later has
        // not begun.
        QApplication::processEvents();
    };
    // The started and shouldEnd callbacks are set before this call, because start-up itself uses
    // started to show the window.
    if (!player.start()) {
        std::fprintf(stderr, "ZQX: cannot use the folder %s\n", o.folder.c_str());
        return 1;
    }

    std::unique_ptr<lumi::player::FrameDump> dump;
    if (!dumpFolder.empty()) dump = std::make_unique<lumi::player::FrameDump>(dumpFolder);
    // Window and dump are captured by reference and tested on each frame, so either may be absent.
    // Both get the same rotation flag, read once per frame.
    player.present = [&](const lumi::player::Frame& f) {
        const bool rotate = player.renderer().rotate180();
        if (window) window->presentFrame(f, rotate);
        if (dump) dump->write(f, player.width(), player.height(), rotate);
    };

    // The ready line names the TCP port: while the port is busy the player
    // plays and serves its serial line, and is ready once it listens.
    while (!g_stop && player.tcpWanted() && player.tcpPort() == 0)
        player.step(std::chrono::milliseconds(100));
    // A stop request also ends the wait above, so the port printed here can be 0.
    char ready[512];
    std::snprintf(ready, sizeof ready, "ZQX ready tcp=%u serial=%s folder=%s\n",
                  static_cast<unsigned>(player.tcpPort()),
                  player.serialOpen() ? player.serialDevice().c_str() : "none",
                  player.folder().c_str());
    // The file is written before the line goes to stdout, so whoever reads that line can already
    // open the file. If it cannot be written, the player is stopped and the exit code is 1.
    if (!readyFile.empty() && !lumi::saveFileAtomically(readyFile, ready)) {
        std::fprintf(stderr, "ZQX: cannot write the ready file %s\n", readyFile.c_str());
        player.stop();
        return 1;
    }
    std::fputs(ready, stdout);
    std::fflush(stdout);

    // A setup console run takes the place of normal play: the start screens and the main loop are
    // skipped, and the exit code is 0.
    if (player.consoleRequested()) {
        player.runSetupConsole();
        player.stop();
        return 0;
    }
    // A window closed during the start-up wait ends the player at once.
    if (app && !g_stop) player.runStartScreens();
    // With a window the step is given 15 ms, so that Qt events are handled often enough for the
    // window to respond; a headless player has no events to serve and is given 100 ms.
    while (!g_stop && !player.exitRequested()) {
        if (app) QApplication::processEvents();
        player.step(std::chrono::milliseconds(app ? 15 : 100));
    }
    player.stop();
    return 0;
}
