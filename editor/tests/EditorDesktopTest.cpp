// The editor as a user starts it on a desktop with a window manager.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/RegAccess.h"
#include "platform/widgets/GuardedApplication.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XDesktop.h"

namespace {

using namespace std::chrono_literals;

// The start's questions (the display, a new playfile) take their default
// answers until the editor's main window is its only one; that window, or ""
// when it never came.
QString mainWindowAfterTheStartQuestions(const lumi::test::XDesktop& desk, qint64 pid) {
    QString main;
    const bool alone = lumi::test::eventually(
        [&] {
            main.clear();
            const QStringList shown = desk.windowsOf(pid);
            for (const QString& w : shown)
                if (desk.tool("xdotool", {"getwindowname", w}).startsWith("LumiCue")) main = w;
            if (!main.isEmpty() && shown.size() == 1) return true;
            for (const QString& w : shown)
                if (w != main) (void)desk.keys(w, {"Return"});
            return false;
        },
        120s, 500ms);
    return alone ? main : QString();
}

// Started, closed with the window manager's close key, started again: the
// main window opens where it was and its stored place stays the same.
TEST(EditorOnADesktop, TheMainWindowOpensWhereItClosed) {
    lumi::test::XDesktop desk;
    if (!desk.skipReason().empty()) GTEST_SKIP() << desk.skipReason();
    lumi::SetRegValue("Lumicue3", "Options", "Show Tips at Startup", "0");
    {
        lumi::DisplayDatabaseClass db;
        const int16_t i = db.AddNewDisplay("Lobby");
        ASSERT_GT(i, 0);
        db.CurrentDisplayNumber(i);
        db.DisplayWidth(80);
        db.DisplayType("12");
        ASSERT_TRUE(db.WriteAllDisplaysToDisk());
    }
    const auto runtime = lumi::test::makeTempDir("runtime");
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    QProcessEnvironment env = desk.environment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    std::vector<std::string> stored;
    std::vector<QString> shown;
    for (int start = 0; start < 3; ++start) {
        QProcess editor;
        editor.setProcessEnvironment(env);
        editor.setProcessChannelMode(QProcess::ForwardedChannels);
        editor.start(QString::fromLatin1(LUMI_EDITOR_PROGRAM), {});
        ASSERT_TRUE(editor.waitForStarted());
        const QString main = mainWindowAfterTheStartQuestions(desk, editor.processId());
        ASSERT_FALSE(main.isEmpty());
        // The window manager has placed it once the frame is there.
        ASSERT_TRUE(lumi::test::eventually(
            [&] {
                return !desk.tool("xprop", {"-id", main, "_NET_FRAME_EXTENTS"})
                            .contains("not found");
            },
            60s, 50ms));
        shown.push_back(desk.framePlace(main));
        ASSERT_TRUE(desk.keys(main, {"alt+F4"}));
        ASSERT_TRUE(editor.waitForFinished(120000));
        stored.push_back(lumi::GetRegValue("Lumicue3", "Settings", "MainLeft", "") + "," +
                         lumi::GetRegValue("Lumicue3", "Settings", "MainTop", ""));
    }
    EXPECT_EQ(stored[1], stored[0]);
    EXPECT_EQ(stored[2], stored[1]);
    EXPECT_EQ(shown[2], shown[1]);
}

// A later start hands its playfiles (a name relative to its own folder) to
// the running editor, which opens them and comes to the front; a later start
// without arguments brings the running window up. Each later start ends at
// once.
TEST(EditorOnADesktop, ASecondStartHandsItsPlayfilesToTheRunningEditor) {
    lumi::test::XDesktop desk;
    if (!desk.skipReason().empty()) GTEST_SKIP() << desk.skipReason();
    lumi::SetRegValue("Lumicue3", "Options", "Show Tips at Startup", "0");
    {
        lumi::DisplayDatabaseClass db;
        const int16_t i = db.AddNewDisplay("Lobby");
        ASSERT_GT(i, 0);
        db.CurrentDisplayNumber(i);
        db.DisplayWidth(80);
        db.DisplayType("12");
        ASSERT_TRUE(db.WriteAllDisplaysToDisk());
    }
    const auto folder = lumi::test::makeTempDir("secondstart");
    {
        lumi::FrameInfoClass pf;
        pf.CurrentFrame(1);
        pf.FrameType(2);
        pf.CurrentLineNumber(1);
        pf.CurrentLineText("Road");
        ASSERT_TRUE(pf.WritePlayfileToDisk((folder / "road.LQ3").string()));
    }
    const auto runtime = lumi::test::makeTempDir("runtime");
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    QProcessEnvironment env = desk.environment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    const std::string report = (folder / "focus.txt").string();
    QProcessEnvironment first = env;
    first.insert("LUMI_FOCUS_REPORT", QString::fromStdString(report));
    QProcess editor;
    editor.setProcessEnvironment(first);
    editor.setProcessChannelMode(QProcess::ForwardedChannels);
    editor.start(QString::fromLatin1(LUMI_EDITOR_PROGRAM), {});
    ASSERT_TRUE(editor.waitForStarted());
    const QString main = mainWindowAfterTheStartQuestions(desk, editor.processId());
    ASSERT_FALSE(main.isEmpty());
    const auto hidden = [&] {
        return desk.tool("xprop", {"-id", main, "_NET_WM_STATE"}).contains("HIDDEN");
    };
    const auto later = [&](const QStringList& args) {
        QProcess second;
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(QString::fromStdString(folder.string()));
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QString::fromLatin1(LUMI_EDITOR_PROGRAM), args);
        return second.waitForStarted() && second.waitForFinished(60000) &&
               second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
    };
    for (const QStringList& args : {QStringList{"road.LQ3"}, QStringList{}}) {
        // A busy window manager can pass over a request that comes while it
        // is still taking the window on: ask again until it is done.
        const auto minimized = [&] {
            if (hidden()) return true;
            (void)desk.tool("xdotool", {"windowminimize", main});
            return lumi::test::eventually(hidden, 3s, 50ms);
        };
        ASSERT_TRUE(lumi::test::eventually(minimized, 120s, 50ms));
        EXPECT_TRUE(later(args)) << args.join(' ').toStdString();
        EXPECT_TRUE(lumi::test::eventually([&] { return !hidden(); }, 60s, 50ms))
            << "still minimised after " << args.join(' ').toStdString();
    }
    // The playfile opened in the running editor, named as a whole path: the
    // Window menu's last entry (the documents in the order they opened).
    // Each key waits for what the one before it opened (a key sent before the
    // menu is up goes elsewhere); the menu is opened again until it lists the
    // playfile, which the running editor opens in its own time.
    const std::string whole = (folder / "road.LQ3").string();
    const auto lastLine = [&] {
        const std::string lines = lumi::test::readBytes(report);
        const auto at = lines.rfind("window=");
        return at == std::string::npos ? std::string() : lines.substr(at);
    };
    const bool listed = lumi::test::eventually(
        [&] {
            if (!desk.keys(main, {"alt+w"})) return false;
            if (lumi::test::eventually(
                    [&] { return lastLine().find("popup=mnuWindow") != std::string::npos; }, 20s,
                    100ms) &&
                desk.keys({}, {"Up"}) &&
                lumi::test::eventually(
                    [&] {
                        const std::string line = lastLine();
                        return line.find("popup=mnuWindow") != std::string::npos &&
                               line.find("item=- ") == std::string::npos &&
                               line.find("item=New_Window ") == std::string::npos;
                    },
                    20s, 100ms) &&
                lastLine().find(whole) != std::string::npos)
                return true;
            (void)desk.keys({}, {"Escape", "Escape"});
            return false;
        },
        90s, 500ms);
    EXPECT_TRUE(listed) << lumi::test::readBytes(report);
    ASSERT_TRUE(desk.keys({}, {"Escape", "Escape"}));
    EXPECT_EQ(desk.windowsOf(editor.processId()).size(), 1);
    if (const char* dir = std::getenv("LUMI_SCREENSHOT_DIR"); dir && *dir) {
        QProcess shot;
        shot.setProcessEnvironment(env);
        shot.start("import", {"-window", "root", QString("%1/editor-second-start.png").arg(dir)});
        shot.waitForFinished(60000);
    }
    ASSERT_TRUE(desk.keys(main, {"alt+F4"}));
    if (!editor.waitForFinished(60000)) {
        for (const QString& w : desk.windowsOf(editor.processId())) (void)desk.keys(w, {"n"});
        EXPECT_TRUE(editor.waitForFinished(60000));
    }
}

// Playfiles that cannot be opened, named at the start and by later starts:
// each gives its "File Error!" box, and after OK the editor runs on with its
// main window and takes the next start's playfile.
TEST(EditorOnADesktop, PlayfilesThatCannotBeOpenedLeaveTheEditorRunning) {
    lumi::test::XDesktop desk;
    if (!desk.skipReason().empty()) GTEST_SKIP() << desk.skipReason();
    lumi::SetRegValue("Lumicue3", "Options", "Show Tips at Startup", "0");
    {
        lumi::DisplayDatabaseClass db;
        const int16_t i = db.AddNewDisplay("Lobby");
        ASSERT_GT(i, 0);
        db.CurrentDisplayNumber(i);
        db.DisplayWidth(80);
        db.DisplayType("12");
        ASSERT_TRUE(db.WriteAllDisplaysToDisk());
    }
    const auto folder = lumi::test::makeTempDir("badopen");
    lumi::test::writeBytes(folder / "damaged.LQ3", "12\r\n\"half");
    std::filesystem::create_directory(folder / "folder.LQ3");
    {
        lumi::FrameInfoClass pf;
        pf.CurrentFrame(1);
        pf.FrameType(2);
        pf.CurrentLineNumber(1);
        pf.CurrentLineText("Road");
        ASSERT_TRUE(pf.WritePlayfileToDisk((folder / "road.LQ3").string()));
    }
    const auto runtime = lumi::test::makeTempDir("runtime");
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    QProcessEnvironment env = desk.environment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    QProcess editor;
    editor.setProcessEnvironment(env);
    editor.setWorkingDirectory(QString::fromStdString(folder.string()));
    editor.setProcessChannelMode(QProcess::ForwardedChannels);
    // The start's own question answered first: its box, then the display.
    editor.start(QString::fromLatin1(LUMI_EDITOR_PROGRAM), {"damaged.LQ3"});
    ASSERT_TRUE(editor.waitForStarted());
    // Each box counts once, however many times its key is typed before it
    // goes; one that went and came back under the same id counts again.
    int boxes = 0;
    QStringList open;
    const auto boxesShown = [&] {
        QStringList mine;
        const QStringList shown = desk.windowsOf(editor.processId());
        for (const QString& w : desk.windowsNamed("File Error!"))
            if (shown.contains(w)) mine << w;
        return mine;
    };
    const auto pressBoxes = [&] {
        const QStringList now = boxesShown();
        for (const QString& w : now)
            if (!open.contains(w)) ++boxes;
        open = now;
        for (const QString& w : now) (void)desk.keys(w, {"Return"});
    };
    QString main;
    ASSERT_TRUE(lumi::test::eventually(
        [&] {
            pressBoxes();
            main.clear();
            const QStringList shown = desk.windowsOf(editor.processId());
            for (const QString& w : shown)
                if (desk.tool("xdotool", {"getwindowname", w}).startsWith("LumiCue")) main = w;
            if (boxes > 0 && !main.isEmpty() && shown.size() == 1) return true;
            // A box that came since is left to be counted on the next round.
            const QStringList boxNow = boxesShown();
            for (const QString& w : shown)
                if (w != main && !boxNow.contains(w) &&
                    desk.tool("xdotool", {"getwindowname", w}).trimmed() != "File Error!")
                    (void)desk.keys(w, {"Return"});
            return editor.state() != QProcess::Running;
        },
        120s, 500ms))
        << "boxes pressed: " << boxes << "; windows: " << [&] {
               QString seen;
               for (const QString& w : desk.windowsOf(editor.processId()))
                   seen += w + " \"" + desk.tool("xdotool", {"getwindowname", w}).trimmed() + "\" ";
               return seen.toStdString();
           }();
    ASSERT_EQ(editor.state(), QProcess::Running) << "the editor ended after the first box";
    ASSERT_FALSE(main.isEmpty());
    EXPECT_EQ(boxes, 1);
    // Later starts: a folder, a name that is not there, then a playfile.
    const auto later = [&](const QStringList& args) {
        QProcess second;
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(QString::fromStdString(folder.string()));
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QString::fromLatin1(LUMI_EDITOR_PROGRAM), args);
        return second.waitForStarted() && second.waitForFinished(60000) &&
               second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
    };
    for (const char* bad : {"folder.LQ3", "gone.LQ3"}) {
        const int before = boxes;
        ASSERT_TRUE(later({bad})) << bad;
        EXPECT_TRUE(lumi::test::eventually(
            [&] {
                pressBoxes();
                return boxes > before || editor.state() != QProcess::Running;
            },
            60s, 200ms))
            << "no box for " << bad;
        // A key typed while the box was still being mapped is typed again.
        ASSERT_TRUE(lumi::test::eventually(
            [&] {
                pressBoxes();
                return editor.state() != QProcess::Running || boxesShown().isEmpty();
            },
            60s, 200ms))
            << "the box for " << bad << " stayed";
        EXPECT_EQ(boxes, before + 1) << bad;
        ASSERT_EQ(editor.state(), QProcess::Running)
            << "the editor ended after the box for " << bad;
    }
    ASSERT_TRUE(later({"road.LQ3"}));
    // The document opens maximized: the main window's caption names it.
    QString caption;
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            caption = desk.tool("xdotool", {"getwindowname", main});
            return caption.contains("road.LQ3") || editor.state() != QProcess::Running;
        },
        60s, 200ms))
        << caption.toStdString();
    ASSERT_EQ(editor.state(), QProcess::Running);
    EXPECT_TRUE(caption.contains("road.LQ3")) << caption.toStdString();
    if (const char* dir = std::getenv("LUMI_SCREENSHOT_DIR"); dir && *dir) {
        QProcess shot;
        shot.setProcessEnvironment(env);
        shot.start("import", {"-window", "root", QString("%1/editor-bad-playfiles.png").arg(dir)});
        shot.waitForFinished(60000);
    }
    // A close key the window manager passes over while it raises the window
    // is typed again.
    EXPECT_TRUE(lumi::test::eventually(
        [&] {
            (void)desk.keys(main, {"alt+F4"});
            return editor.waitForFinished(3000);
        },
        120s, 100ms));
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 0);
}

}  // namespace

namespace {

// Document windows and dialogs carry the suite's icon, not Qt's or none.
TEST(EditorIcon, DocumentsAndWindowsCarryTheSuitesIcon) {
    const QImage want = lumi::suiteIcon().pixmap(16, 16).toImage();
    ASSERT_FALSE(want.isNull());
    QMdiArea area;
    QMdiSubWindow* sub = area.addSubWindow(new QWidget);
    sub->setWindowTitle("Document 1");
    area.resize(320, 200);
    area.show();
    sub->show();
    EXPECT_EQ(sub->windowIcon().pixmap(16, 16).toImage(), want);
    QDialog dialog;
    EXPECT_EQ(dialog.windowIcon().pixmap(16, 16).toImage(), want);
    lumi::test::saveScreenshot(area, "editor-document-icon");
}

}  // namespace
