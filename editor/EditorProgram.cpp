/*
 * Runs one start of the editor from its arguments to the exit code. runEditor fills a
 * StartupServices with callbacks that share its local variables, and RunStartup decides which of
 * them run; the message loop follows only when start-up succeeds. A start that finds another copy
 * running passes its arguments over a local socket and ends. The running copy queues them and
 * opens them from a timer, outside the socket callback.
 */
#include "editor/EditorProgram.h"

#include <QApplication>
#include <QBitmap>
#include <QEventLoop>
#include <QSplashScreen>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>

#include "editor/EditorIcons.h"
#include "editor/EditorServices.h"
#include "editor/StartupSequence.h"
#include "editor/frmMain.h"
#include "editor/frmPlayfileDocument.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/clsDynamicLabeling.h"
#include "platform/starts/OtherStarts.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/WindowKit.h"

namespace lumi::editor {
namespace {

// Both copies derive the socket from the lock file's folder, so they meet without further
// agreement: a lock at /tmp/u/x.lock gives /tmp/u/Lumicue_4.open.
std::string otherStartsSocket(const std::string& lockPath) {
    return (std::filesystem::path(lockPath).parent_path() / "Lumicue_4.open").string();
}

// A name relative to this start's folder is made whole for the running copy,
// whose folder may be another.
std::vector<std::string> wholeNames(const std::vector<std::string>& arguments) {
    // Started in /home/u, "shows/a.lq3" is handed over as "/home/u/shows/a.lq3". An empty argument
    // stays empty, and a name that cannot be made absolute goes over unchanged.
    std::vector<std::string> names;
    for (const auto& a : arguments) {
        std::error_code ec;
        const std::filesystem::path p(a);
        const auto whole = p.is_relative() && !a.empty() ? std::filesystem::absolute(p, ec) : p;
        names.push_back(ec ? a : whole.string());
    }
    return names;
}

}  // namespace

int runEditor(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    (void)installResources(GetAppPath());

    SingleInstance instance;
    // Declared before main, so on every return path the dialogs outlive the window that was given
    // a reference to them.
    EditorDialogs dialogs;
    std::unique_ptr<QSplashScreen> splash;
    std::unique_ptr<frmMain> main;
    bool ended = false;

    // Later starts hand their arguments over; they are served once the main
    // window runs and no modal dialog is open.
    std::deque<std::vector<std::string>> handedOver;
    QTimer serveOthers;
    serveOthers.setInterval(200);
    QObject::connect(&serveOthers, &QTimer::timeout, [&] {
        // Returning here leaves the timer running, so the queue is tried again 200 ms later.
        if (!main || ended || QApplication::activeModalWidget()) return;
        // Stopped before the loop because opening a playfile can bring up a dialog with its own
        // event loop. A start that arrives meanwhile sees an inactive timer and starts it again.
        serveOthers.stop();
        while (!handedOver.empty()) {
            // Taken out of the queue before it is served, so a nested tick cannot open the same
            // playfiles twice.
            const std::vector<std::string> arguments = std::move(handedOver.front());
            handedOver.pop_front();
            runHandler("frmMain.OtherStart",
                       [&] { main->logic().OpenFromAnotherStart(arguments); });
        }
        if (main->isMinimized()) main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
        main->show();
        main->raise();
        main->activateWindow();
    });
    // Only queues and answers, so the other start gets its reply without waiting for any dialog
    // here.
    OtherStarts others([&](const std::vector<std::string>& arguments) {
        handedOver.push_back(arguments);
        if (!serveOthers.isActive()) serveOthers.start();
        return std::string("taken");
    });

    StartupServices s;
    s.onlyCopy = [&] {
        // The socket is opened only by the copy that holds the lock.
        if (!instance.acquire()) return false;
        (void)others.listen(otherStartsSocket(instance.lockPath()));
        return true;
    };
    s.showSplash = [&] {
        const QPixmap picture = splashPicture(clsDynamicLabeling().CompanyName());
        splash = std::make_unique<QSplashScreen>(picture, Qt::WindowStaysOnTopHint);
        splash->setObjectName(QStringLiteral("frmSplash"));
        splash->setMask(picture.createMaskFromColor(QColor(0xff, 0x00, 0xff)));
        CenterForm(*splash);
        splash->show();
        QApplication::processEvents();
    };
    s.wait = [](std::chrono::milliseconds ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        // Painting and timers go on during the wait, while clicks and keys are held back until it
        // ends.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    };
    s.loadMainWindow = [&] {
        main = std::make_unique<frmMain>(dialogs);
        // Captures the plain pointer, since the unique_ptr itself belongs to runEditor; the
        // settings are then read before Form_Load runs.
        main->setDocumentFactory([m = main.get()] { return new frmPlayfileDocument(*m); });
        main->logic().InitSettings();
        main->Form_Load();
    };
    s.initSettings = [] {};  // with the main window's logic, which owns the settings
    s.closeSplash = [&] { splash.reset(); };
    s.login = [] { return StartupLogin(); };
    s.closeMainWindow = [&] {
        main.reset();
        // Keeps the timer from serving further starts and makes runEditor return without entering
        // the message loop.
        ended = true;
    };
    s.loadKrep = [&] { main->logic().LoadKrep(arguments); };

    const StartupOutcome outcome = RunStartup(s);
    if (outcome == StartupOutcome::AlreadyRunning) {
        // The running copy opens the playfiles and comes to the front.
        if (!handToRunningCopy(otherStartsSocket(instance.lockPath()), wholeNames(arguments)))
            std::fputs("Lumicue_4: already running, and it did not answer.\n", stderr);
        return 0;
    }
    if (outcome == StartupOutcome::LoginFailed || ended) return 0;
    const int code = QApplication::exec();
    // The window goes before EndOfRun, while the QApplication still exists.
    main.reset();
    EndOfRun();
    return code;
}

}  // namespace lumi::editor
