#pragma once

// A private X server (Xvfb) with a window manager without a system tray
// (openbox), for tests of programs as a user meets them on a desktop. Ended
// when the object goes.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <string>

namespace lumi::test {

class XDesktop {
  public:
    explicit XDesktop(bool windowManager = true);
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    // Why the desktop could not be made ("" once it runs).
    const std::string& skipReason() const { return reason_; }
    // ":<n>"
    QString display() const { return display_; }
    // The test's environment with DISPLAY set to this desktop and the Qt
    // platform set to X.
    QProcessEnvironment environment() const;
    // Runs an X tool (xdotool, xprop...) on this desktop; its standard output,
    // or nullopt-like "" with `ok` false when it failed.
    QString tool(const QString& program, const QStringList& args, bool* ok = nullptr) const;
    // The ids of the visible windows whose title holds `title`.
    QStringList windowsNamed(const QString& title) const;
    // The ids of the visible windows of process `pid`.
    QStringList windowsOf(qint64 pid) const;
    // The place of a window's frame on the screen (x, y), from the window
    // manager's view ("" when unknown).
    QString framePlace(const QString& window) const;
    // Whether the window manager has framed `window`.
    bool framed(const QString& window) const;
    // The id of the window that has the keyboard ("" when none has).
    QString focusedWindow() const;
    // Activates `window` until it has the keyboard; false when it never gets it.
    bool activate(const QString& window) const;
    // Types keys through XTest into the focused window once `window` ("" for
    // the focused one) has the keyboard, as a user does; false when it never
    // gets it or a key could not be typed.
    bool keys(const QString& window, const QStringList& keys) const;

  private:
    // True once the window manager frames and focuses a newly shown window.
    bool waitUntilManaging();

    QProcess server_;
    QProcess manager_;
    QString display_;
    std::string reason_;
};

}  // namespace lumi::test
