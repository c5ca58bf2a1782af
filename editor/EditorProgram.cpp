#include "editor/EditorProgram.h"

#include <QApplication>
#include <QBitmap>
#include <QEventLoop>
#include <QSplashScreen>
#include <QTimer>
#include <memory>

#include "editor/EditorIcons.h"
#include "editor/EditorServices.h"
#include "editor/StartupSequence.h"
#include "editor/frmMain.h"
#include "editor/frmPlayfileDocument.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/clsDynamicLabeling.h"
#include "platform/widgets/CenterForm.h"

namespace lumi::editor {

int runEditor(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    (void)installResources(GetAppPath());

    SingleInstance instance;
    EditorDialogs dialogs;
    std::unique_ptr<QSplashScreen> splash;
    std::unique_ptr<frmMain> main;
    bool ended = false;

    StartupServices s;
    s.onlyCopy = [&] { return instance.acquire(); };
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
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    };
    s.loadMainWindow = [&] {
        main = std::make_unique<frmMain>(dialogs);
        main->setDocumentFactory([m = main.get()] { return new frmPlayfileDocument(*m); });
        main->logic().InitSettings();
        main->Form_Load();
    };
    s.initSettings = [] {};  // with the main window's logic, which owns the settings
    s.closeSplash = [&] { splash.reset(); };
    s.login = [] { return StartupLogin(); };
    s.closeMainWindow = [&] {
        main.reset();
        ended = true;
    };
    s.loadKrep = [&] { main->logic().LoadKrep(arguments); };

    const StartupOutcome outcome = RunStartup(s);
    if (outcome == StartupOutcome::AlreadyRunning) return 0;
    if (outcome == StartupOutcome::LoginFailed || ended) return 0;
    const int code = QApplication::exec();
    main.reset();
    EndOfRun();
    return code;
}

}  // namespace lumi::editor
