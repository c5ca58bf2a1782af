#include "tests/support/XDesktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/support/Eventually.h"

namespace lumi::test {

namespace {

using namespace std::chrono_literals;

bool haveProgram(const char* name) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (::access((std::string(dir) + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

// The process that holds the lock of display `n` (0 when none does).
long lockHolder(int n) {
    std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
    long pid = 0;
    return lock >> pid ? pid : 0;
}

}  // namespace

XDesktop::XDesktop(bool windowManager) {
    for (const char* p : {"Xvfb", "xprop", "xdotool"})
        if (!haveProgram(p)) {
            reason_ = std::string("no ") + p + " on this machine";
            return;
        }
    if (windowManager && !haveProgram("openbox")) {
        reason_ = "no openbox on this machine";
        return;
    }
    // A free display number: another test may take the same one at once, so
    // the server's own lock decides and a refused number is passed by.
    int n = 200 + static_cast<int>(::getpid() % 600);
    for (int tries = 0; tries < 40 && display_.isEmpty(); ++tries, ++n) {
        if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
        const QString d = QString(":%1").arg(n);
        server_.setProgram("Xvfb");
        // No reset when the last client leaves: a reset drops the connections
        // that arrive meanwhile.
        server_.setArguments({d, "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x1024x24"});
        // Its output is not read: a pipe that fills would stop the server.
        server_.setStandardOutputFile(QProcess::nullDevice());
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start();
        if (!server_.waitForStarted(10000)) continue;
        display_ = d;
        // Up once this server holds the display's lock (another test's server
        // may answer on the same number meanwhile) and answers.
        const bool up = eventually(
            [&] {
                if (server_.state() == QProcess::NotRunning) return true;
                if (lockHolder(n) != static_cast<long>(server_.processId())) return false;
                bool ok = false;
                tool("xprop", {"-root", "-len", "1"}, &ok);
                return ok;
            },
            60s, 50ms);
        if (!up || server_.state() == QProcess::NotRunning) {
            server_.kill();
            server_.waitForFinished(5000);
            display_.clear();
        }
    }
    if (display_.isEmpty()) {
        reason_ = "no X server could be started";
        return;
    }
    if (!windowManager) return;
    manager_.setProgram("openbox");
    manager_.setArguments({"--sm-disable"});
    manager_.setProcessEnvironment(environment());
    manager_.setStandardOutputFile(QProcess::nullDevice());
    manager_.setStandardErrorFile(QProcess::nullDevice());
    manager_.start();
    const bool announced = eventually(
        [&] {
            return manager_.state() == QProcess::NotRunning ||
                   tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
        },
        120s, 50ms);
    if (!announced || manager_.state() == QProcess::NotRunning) {
        reason_ = "the window manager did not start";
        return;
    }
    // The manager names itself early in its start-up; a window mapped before
    // that start-up is done is never managed (it stays unmapped, unframed,
    // without the keyboard), and under load that start-up takes seconds. A
    // window of the desktop's own is shown until the manager frames one and
    // gives it the keyboard; one passed over is replaced by a new one.
    if (!waitUntilManaging())
        ADD_FAILURE() << "the window manager never framed and focused a window";
}

bool XDesktop::waitUntilManaging() {
    if (!haveProgram("xmessage")) return true;
    const auto until = std::chrono::steady_clock::now() + 180s;
    auto patience = 2s;
    for (int attempt = 0; std::chrono::steady_clock::now() < until; ++attempt, patience *= 2) {
        QProcess probe;
        probe.setProcessEnvironment(environment());
        probe.setStandardOutputFile(QProcess::nullDevice());
        probe.setStandardErrorFile(QProcess::nullDevice());
        const QString name = QString("lumi-desktop-probe-%1-%2").arg(::getpid()).arg(attempt);
        probe.start("xmessage", {"-name", name, "-title", name, "probe"});
        QString id;
        const auto probeFramed = [&] {
            if (id.isEmpty()) {
                const QStringList found = windowsNamed(name);
                if (found.isEmpty()) return false;
                id = found.front();
            }
            return framed(id);
        };
        const bool shown = probe.waitForStarted(60000) && eventually(probeFramed, patience, 50ms);
        const bool focused = shown && activate(id);
        probe.kill();
        probe.waitForFinished(10000);
        if (focused) return true;
        if (manager_.state() == QProcess::NotRunning) return false;
    }
    return false;
}

XDesktop::~XDesktop() {
    for (QProcess* p : {&manager_, &server_})
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(10000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
}

QProcessEnvironment XDesktop::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

QString XDesktop::tool(const QString& program, const QStringList& args, bool* ok) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    p.setProcessEnvironment(env);
    p.start(program, args);
    const bool done = p.waitForFinished(60000);
    if (ok) *ok = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QStringList XDesktop::windowsNamed(const QString& title) const {
    return tool("xdotool", {"search", "--onlyvisible", "--name", title})
        .split('\n', Qt::SkipEmptyParts);
}

QStringList XDesktop::windowsOf(qint64 pid) const {
    return tool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)})
        .split('\n', Qt::SkipEmptyParts);
}

QString XDesktop::framePlace(const QString& window) const {
    const QString text = tool("xdotool", {"getwindowgeometry", window});
    const int at = text.indexOf("Position: ");
    if (at < 0) return {};
    return text.mid(at + 10).section(' ', 0, 0);
}

bool XDesktop::framed(const QString& window) const {
    return tool("xprop", {"-id", window, "_NET_FRAME_EXTENTS"}).contains("=");
}

QString XDesktop::focusedWindow() const {
    bool ok = false;
    const QString id = tool("xdotool", {"getwindowfocus"}, &ok).trimmed();
    return ok ? id : QString();
}

bool XDesktop::activate(const QString& window) const {
    // Asked again now and then: under load an activation can come late or be
    // passed over while the window manager is busy with another window.
    // A window that has gone (a box answered meanwhile) ends the wait: at once
    // when destroyed or a popup, after a few asks when it stays hidden.
    auto asked = std::chrono::steady_clock::now() - 1h;
    bool gone = false;
    int hidden = 0;
    const bool focused = eventually(
        [&] {
            if (focusedWindow() == window) return true;
            if (std::chrono::steady_clock::now() - asked > 3s) {
                bool ok = true;
                tool("xdotool", {"getwindowname", window}, &ok);
                const QString info = tool("xwininfo", {"-id", window});
                if (!info.contains("IsViewable")) ++hidden;
                // A popup the window manager never manages never takes the keys.
                if (!ok || hidden > 3 || info.contains("Override Redirect State: yes")) {
                    gone = true;
                    return true;
                }
                tool("xdotool", {"windowactivate", window});
                asked = std::chrono::steady_clock::now();
            }
            return false;
        },
        120s, 50ms);
    return focused && !gone;
}

bool XDesktop::keys(const QString& window, const QStringList& keys) const {
    // Keys typed before the window has the keyboard would reach another one.
    if (!window.isEmpty() && !activate(window)) return false;
    bool ok = true;
    tool("xdotool", QStringList{"key", "--delay", "100"} + keys, &ok);
    return ok;
}

}  // namespace lumi::test
