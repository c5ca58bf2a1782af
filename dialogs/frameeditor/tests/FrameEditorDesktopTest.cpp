// The frame editor on a desktop with a window manager (Xvfb, openbox), keys
// typed through XTest into the focused window: a child of this program runs
// the editor on that desktop while a thread of it types and looks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "controls/nyxTextEntryControls4/nyxTextEntry.h"
#include "dialogs/frameeditor/clsFrm_Frame_Editor.h"
#include "dialogs/frameeditor/frmFrameEditor2.h"
#include "dialogs/frameeditor/tests/EditorWindowSupport.h"
#include "dialogs/frameeditor/tests/FrameEditorTestSupport.h"
#include "dialogs/transmit/dlgPreview.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "tests/support/Eventually.h"
#include "tests/support/XDesktop.h"

namespace lumi {
namespace {

using namespace std::chrono_literals;

// An X tool on this desktop (DISPLAY is the child's own); its output.
std::string x(const std::string& args) {
    // Standard error is discarded and the exit status dropped, so a failed tool or a failed popen
    // looks like empty output. Trailing newlines and blanks are stripped below, which lets a
    // returned window id be pasted into the next command.
    std::string out;
    if (FILE* p = ::popen(("xdotool " + args + " 2>/dev/null").c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// Returns no verdict on whether the keys arrived, so callers wait with until() for their effect
// before typing more.
void key(const std::string& keys) { (void)x("key --clearmodifiers " + keys); }

// Runs `f` on the window thread (also while a modal window runs there).
template <typename F>
auto onGui(F f) {
    // The result is created first and filled by the queued call, so `f` must return a
    // default-constructible value, not void. The calling thread blocks until the window thread has
    // run `f`; called from the window thread itself, this would deadlock.
    std::invoke_result_t<F> result{};
    QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection, &result);
    return result;
}

// Polls every 50 ms for at most a minute, since key presses and focus changes reach the editor
// asynchronously.
bool until(const std::function<bool()>& f) { return test::eventually(f, 60s, 50ms); }

void saveDesktop(const char* name) {
    const char* dir = std::getenv("LUMI_SCREENSHOT_DIR");
    if (!dir || !*dir) return;
    QProcess::execute("import", {"-window", "root", QString("%1/%2.png").arg(dir, name)});
}

// Another program's window, until its input closes.
TEST(FrameEditorOnADesktop, DISABLED_AnotherProgram) {
    // The window title is what the driver's search pattern matches exactly, so the two must change
    // together.
    QLineEdit w;
    w.setWindowTitle("Another program");
    w.resize(300, 60);
    w.move(700, 600);
    w.show();
    std::atomic<bool> closed{false};
    // The blocking read sits on its own thread so that the window thread keeps handling events.
    // The bytes read are ignored; end of input, which comes when the parent closes its write
    // channel, sets the flag.
    std::thread reader([&] {
        char c;
        while (std::fread(&c, 1, 1, stdin) == 1) {
        }
        closed = true;
    });
    while (!closed) QTest::qWait(50);
    reader.join();
}

// The main thread owns the editor and spins its event loop while the driver thread types and
// polls. The driver reaches widgets and playfile only through onGui, because they belong to the
// main thread.
TEST(FrameEditorOnADesktop, DISABLED_Child) {
    // The typed keys travel through the X server, so on another Qt platform the driver would only
    // run into its timeouts.
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ScopedScriptedMessageBoxes boxes;
    auto display = test::makeDisplay(24, 80);
    std::string file = "Displays.dat";
    ASSERT_TRUE(display->WriteAllDisplaysToDisk(file));
    SetRegValue("LumicueLite", "Preview", "Loop", "False");
    SetRegValue("LumicueLite", "Preview", "Speed", "1");
    FrameInfoClass playfile;
    playfile.TotalFrames(2);
    playfile.CurrentFrame(1);
    playfile.FrameType(2);
    playfile.TotalLinesAllowed(2);
    playfile.CurrentLineNumber(1);
    playfile.CurrentLineText(test::redLine("Hello"));
    playfile.CurrentLineNumber(2);
    playfile.CurrentLineText(test::redLine("World"));
    std::unique_ptr<clsFrm_Frame_Editor> editor;
    frmFrameEditor2& w = test::openEditor(editor, display.get(), &playfile, 1);

    // The check for no modal widget matters after the preview: the line counts as focused only
    // once the dialog is really gone.
    const auto focusOn = [&](int line) {
        return onGui([&] {
            return w.isActiveWindow() && QApplication::activeModalWidget() == nullptr &&
                   QApplication::focusWidget() == w.line(line);
        });
    };
    const auto caret = [&] { return onGui([&] { return int(w.line(2)->SelStart()); }); };
    const auto text = [&] { return onGui([&] { return w.line(2)->Text(); }); };
    std::atomic<bool> done{false};
    std::thread driver([&] {
        // A failing ASSERT returns from the innermost function only. This inner lambda confines
        // that return, so `done` is still set afterwards and the main thread's wait loop ends.
        [&] {
            ASSERT_TRUE(until([&] { return focusOn(1); })) << "the first showing: line 1";
            key("Down");
            ASSERT_TRUE(until([&] { return focusOn(2); }));
            // End puts the caret after "World" at 5, and three steps left bring it to 2, between
            // "Wo" and "rld".
            key("End Left Left Left");
            ASSERT_TRUE(until([&] { return caret() == 2; }));

            // "Quick Preview Frame" by its key, the preview closed by Escape.
            key("alt+q");
            // The preview runs modally inside the editor's event loop, and onGui still gets
            // through because that nested loop delivers queued calls.
            ASSERT_TRUE(until([&] {
                return onGui([] {
                    auto* p = qobject_cast<dlgPreview*>(QApplication::activeModalWidget());
                    return p && p->isActiveWindow();
                });
            })) << "the preview";
            saveDesktop("frameeditor-desktop-preview");
            key("Escape");
            ASSERT_TRUE(until([&] { return focusOn(2); })) << "back from the preview";
            // Typing at caret 2 gives "Wo" + "W" + "rld" and moves the caret to 3. Had the preview
            // lost the caret or selected the line, the text would differ.
            key("W");
            ASSERT_TRUE(until([&] { return text().size() == 6; }));
            EXPECT_EQ(text(), "WoWrld");

            // Another program takes the keys, then this window again.
            QProcess other;
            // Starts this same test binary again as a separate process, which inherits the DISPLAY
            // of this desktop.
            other.start("/proc/self/exe",
                        {"--gtest_filter=FrameEditorOnADesktop.DISABLED_AnotherProgram",
                         "--gtest_also_run_disabled_tests"});
            ASSERT_TRUE(other.waitForStarted());
            std::string otherId;
            ASSERT_TRUE(until([&] {
                return !(otherId = x("search --onlyvisible --name '^Another program$'")).empty();
            }));
            const std::string editorId = x("search --onlyvisible --name '^Frame Editor$'");
            ASSERT_FALSE(editorId.empty());
            // The activation is requested again on each poll. A null focus window means that no
            // window of this process has the keyboard focus.
            ASSERT_TRUE(until([&] {
                (void)x("windowactivate --sync " + otherId);
                return onGui([] { return QGuiApplication::focusWindow() == nullptr; });
            })) << "the other program active";
            saveDesktop("frameeditor-desktop-other-program");
            ASSERT_TRUE(until([&] {
                (void)x("windowactivate --sync " + editorId);
                return onGui([&] { return w.isActiveWindow(); });
            })) << "the editor active again";
            ASSERT_TRUE(until([&] { return focusOn(2); })) << "back from the other program";
            // Still 3, where typing "W" left it, so the trip to the other program neither reset
            // the caret nor selected the text.
            EXPECT_EQ(caret(), 3);
            key("X");
            ASSERT_TRUE(until([&] { return text().size() == 7; }));
            EXPECT_EQ(text(), "WoWXrld");
            onGui([&] {
                playfile.CurrentLineNumber(1);
                return 0;
            });
            EXPECT_EQ(onGui([&] { return w.line(1)->Text(); }), "Hello");
            saveDesktop("frameeditor-desktop-back");

            // The tool bar's line commands and the frame commands by keys.
            const auto popup = [] {
                return onGui([] { return QApplication::activePopupWidget() != nullptr; });
            };
            const auto blinking = [&] {
                return onGui([&] {
                    playfile.CurrentLineNumber(2);
                    return playfile.Blinking();
                });
            };
            ASSERT_FALSE(blinking());
            key("alt+t");
            ASSERT_TRUE(until(popup)) << "the Text Properties menu";
            saveDesktop("frameeditor-desktop-text-properties");
            key("b");
            ASSERT_TRUE(until(blinking)) << "Blink from the menu";
            ASSERT_TRUE(until([&] { return !popup() && focusOn(2); }));
            // Taken before the menu opens, so that the insertion shows as exactly one more frame.
            const int frames = onGui([&] { return int(playfile.TotalFrames()); });
            key("alt+f");
            ASSERT_TRUE(until(popup)) << "the Frame menu";
            key("i");
            ASSERT_TRUE(until([&] {
                return onGui([&] { return int(playfile.TotalFrames()); }) == frames + 1;
            })) << "Insert Frame from the menu";
            // Closing the channel gives the other program end of input, on which it leaves its
            // loop; it is killed only if it has not finished after 30 seconds.
            other.closeWriteChannel();
            if (!other.waitForFinished(30000)) other.kill();
        }();
        done = true;
    });
    while (!done) QTest::qWait(20);
    // Joined before the editor is rejected, so no queued call can still refer to the window.
    driver.join();
    w.reject();
}

// Starts the disabled child test in a new process, because the display has to be in the
// environment before its QApplication connects. Without a usable desktop the test is skipped, not
// failed.
TEST(FrameEditorOnADesktop, ThePreviewAndAnotherProgramLeaveTheLineAndTheCaretMenusTakeKeys) {
    test::XDesktop desk;
    if (!desk.skipReason().empty()) GTEST_SKIP() << desk.skipReason();
    QProcess child;
    child.setProcessEnvironment(desk.environment());
    // Forwarded output makes the child's own assertion messages appear in this test's log.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start("/proc/self/exe", {"--gtest_filter=FrameEditorOnADesktop.DISABLED_Child",
                                   "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(300000));
    // A crash shows in the exit status, a failed assertion in the child in the exit code, so both
    // are checked.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

}  // namespace
}  // namespace lumi
