/*
 * Tests the port tester, its window and the plug-in that starts it, mostly against a PtyPeer on
 * the far end of the port. The peer's callback gets the bytes sent and returns the answer, so a
 * test chooses an echo, silence or a stray byte there. While the tester waits, the idle hook runs;
 * ScopedIdle uses it to handle window events and, in the timed tests, to move a manual clock. The
 * time limit is then reached in 10 ms steps of that clock, without waiting in real time.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Wait.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/KVPCommsTest/frmSerialControl.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WhenShown.h"
#include "transmission/link/tests/LinkPeers.h"

using namespace lumi;

namespace {

// The test pattern as the port tester's description gives it.
const std::string kPattern =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZzyxwvutsrwponmlkjihgfedcba12345678900987654321";
// Thirty equals signs, the rule above and below the success report.
const std::string kRule(30, '=');

// The idle hook for a test: window events, then `step`.
class ScopedIdle {
  public:
    explicit ScopedIdle(std::function<void()> step) {
        setIdleHook([step = std::move(step)] {
            QCoreApplication::processEvents();
            step();
        });
    }
    // The steps capture locals of the test by reference, so the hook has to go before those locals
    // do. It is set to empty, not back to an earlier hook, so two of these should not be nested.
    ~ScopedIdle() { setIdleHook({}); }
};

// Form_Load selects the first port, here the only one, so the caller can run CmdTest_Click at
// once.
std::unique_ptr<SerialPortTester> testerOn(const std::string& device) {
    auto tester =
        std::make_unique<SerialPortTester>(makeQtSerialPortIo(), std::vector<std::string>{device});
    tester->Form_Load();
    return tester;
}

TEST(SerialPortTester, OpensWithTheFirstPortEveryListedNameAndTheFirstRate) {
    SerialPortTester tester(makeQtSerialPortIo(), {"ttyS0", "ttyUSB0", "ttyACM12"});
    tester.Form_Load();
    const auto& s = tester.state();
    EXPECT_EQ(s.ports, (std::vector<std::string>{"ttyS0", "ttyUSB0", "ttyACM12"}));
    EXPECT_EQ(s.port, 0);
    EXPECT_EQ(s.rates,
              (std::vector<std::string>{"115200", "57600", "19200", "9600", "4800", "2400"}));
    EXPECT_EQ(s.rate, 0);
    EXPECT_EQ(s.comSet, "115200,n,8,1");
    EXPECT_EQ(s.report, "");
    // Index 3 counts from 0 in the list above: 115200, 57600, 19200, 9600. Only the rate in the
    // settings text changes; "n,8,1" stays.
    tester.cmbBaudRate_Click(3);
    EXPECT_EQ(tester.state().comSet, "9600,n,8,1");
}

// The bytes that reach the plug at the port's far end are the pattern.
TEST(SerialPortTester, PatternIsTheSeventyTwoCharacters) {
    // The peer's callback and the test body both use `arrived`, so each takes this lock. The body
    // takes it only after CmdTest_Click has returned; holding it during the run would block the
    // callback and with it the echo.
    std::mutex m;
    std::string arrived;
    test::PtyPeer peer([&](std::string_view in) {
        std::lock_guard lock(m);
        arrived += in;
        return std::string(in);
    });
    ScopedIdle idle([] {});
    auto tester = testerOn(peer.devicePath());
    tester->CmdTest_Click();
    std::lock_guard lock(m);
    EXPECT_EQ(arrived.size(), 72u);
    EXPECT_EQ(arrived, kPattern);
    EXPECT_EQ(tester->state().colour, SerialPortTester::Colour::Green);
}

TEST(SerialPortTester, WithoutPortsTheTestAsksForOne) {
    ScopedScriptedMessageBoxes boxes;
    SerialPortTester tester(makeQtSerialPortIo(), {});
    tester.Form_Load();
    tester.CmdTest_Click();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "You have not selected a valid com port");
    // The report is still empty, so the test stopped before the "Testing Port" text was written.
    EXPECT_EQ(tester.state().report, "");
}

TEST(SerialPortTester, AnEchoingPeerPasses) {
    test::PtyPeer peer([](std::string_view in) { return std::string(in); });
    ScopedIdle idle([] {});
    auto tester = testerOn(peer.devicePath());
    tester->CmdTest_Click();
    const auto& s = tester->state();
    EXPECT_EQ(s.colour, SerialPortTester::Colour::Green);
    EXPECT_EQ(s.report, kRule +
                            "\r\nThe test was Successful! All characters sent were received in "
                            "the correct order!\r\n" +
                            kRule);
    // The button has to be usable again after a run, and the window may close only while this is
    // true.
    EXPECT_TRUE(s.testEnabled);
}

// Half a second into a whole second, so the limit falls 2.5 s after the
// pattern is written.
struct ManualRun {
    ManualRun() { manual.advance(std::chrono::milliseconds(500)); }
    // `manual` stands before `scoped` because members are built in the order they are declared and
    // `scoped` takes a reference to it. The constructor's body runs after both, so the half second
    // is added with the clock already in place.
    ManualClock manual;
    test::ScopedClock scoped{manual};
};

TEST(SerialPortTester, SilenceFailsAtTheLimitWithTheDotsWrittenMeanwhile) {
    test::PtyPeer peer([](std::string_view) { return std::string(); });
    ManualRun run;
    const auto t0 = run.manual.steadyNow();
    // Each idle pass moves the clock by 10 ms, so the number of passes, not the speed of the
    // machine, decides how long the test seems to last.
    ScopedIdle idle([&] { run.manual.advance(std::chrono::milliseconds(10)); });
    auto tester = testerOn(peer.devicePath());
    std::string lastRunning;
    // The final report replaces the running text, so the last yellow report is copied here to
    // check its dots after the run.
    tester->CmdTest_Click([&] {
        if (tester->state().colour == SerialPortTester::Colour::Yellow)
            lastRunning = tester->state().report;
    });
    const auto elapsed = run.manual.steadyNow() - t0;
    // The expected 2.5 s lies in the middle of these bounds, which leaves half a second of clock
    // time on either side.
    EXPECT_GE(elapsed, std::chrono::seconds(2));
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    EXPECT_EQ(tester->state().colour, SerialPortTester::Colour::Red);
    EXPECT_EQ(tester->state().report,
              "======= FAILED =======\r\n The port is not working correctly!\r\n"
              "======================");
    // 250 passes of 10 ms: ten dots behind the running text.
    EXPECT_EQ(lastRunning, "Testing Port \r\n" + std::string(10, '.'));
}

TEST(SerialPortTester, AnEchoWithOneStrayByteFailsAtTheLimit) {
    std::atomic<size_t> echoed{0};
    test::PtyPeer peer([&](std::string_view in) {
        // The pattern may arrive in pieces, and only the first finds `echoed` at 0. Pieces of 40
        // and 32 bytes would come back as "X" plus 40 and then 32, so the tester receives 73 bytes
        // with a single stray one in front. Adding in.size() and not out.size() keeps the stray
        // byte out of the count.
        std::string out = echoed == 0 ? "X" + std::string(in) : std::string(in);
        echoed += in.size();
        return out;
    });
    ManualRun run;
    // The clock moves only once the whole echo is back, so the failure is
    // the stray byte's.
    ScopedIdle idle([&] {
        if (echoed >= kPattern.size())
            run.manual.advance(std::chrono::milliseconds(10));
        else
            std::this_thread::yield();
    });
    auto tester = testerOn(peer.devicePath());
    tester->CmdTest_Click();
    // The whole pattern is there, but behind the stray byte. Containing the pattern is therefore
    // not enough for a pass; the received text has to match it.
    EXPECT_EQ(tester->state().received, "X" + kPattern);
    EXPECT_EQ(tester->state().colour, SerialPortTester::Colour::Red);
    EXPECT_NE(tester->state().report.find("======= FAILED ======="), std::string::npos);
}

TEST(SerialPortTester, APortThatCannotOpenGivesTheErrorText) {
    auto tester = testerOn("/nonexistent/ttyNone");
    tester->CmdTest_Click();
    const std::string& r = tester->state().report;
    EXPECT_EQ(tester->state().colour, SerialPortTester::Colour::Red);
    // The wording of the error in the middle can differ between systems, so only the fixed start
    // and end are compared. A failed match prints the whole report.
    EXPECT_EQ(r.rfind("Testing Port \r\n=======ERROR==========\r\n", 0), 0u) << r;
    // The last 24 characters are the line break, which takes 2, and a rule of 22 equals signs.
    EXPECT_EQ(r.substr(r.size() - 24), "\r\n======================");
    EXPECT_TRUE(tester->state().testEnabled);
}

TEST(SerialPortTesterWindow, TestPortInTheWindowShowsTheGreenReport) {
    test::PtyPeer peer([](std::string_view in) { return std::string(in); });
    ScopedIdle idle([] {});
    // The tester is handed over without Form_Load, because the window's constructor calls it.
    frmSerialControl window(std::make_unique<SerialPortTester>(
        makeQtSerialPortIo(), std::vector<std::string>{peer.devicePath()}));
    window.show();
    auto* rate = findNamed<QComboBox>(&window, "cmbBaudRate");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->currentText(), "115200");
    EXPECT_EQ(findNamed<QLineEdit>(&window, "txtComSet")->text(), "115200,n,8,1");
    // The click runs the whole port test before it returns, with the idle hook serving the peer's
    // wait, so the report can be read on the next line.
    QTest::mouseClick(findNamed<QPushButton>(&window, "CmdTest"), Qt::LeftButton);
    const QString report = findNamed<QPlainTextEdit>(&window, "txtRec")->toPlainText();
    EXPECT_TRUE(report.contains(QStringLiteral("The test was Successful!")))
        << report.toStdString();
    (void)test::saveScreenshot(window, QStringLiteral("frmSerialControl"));
}

// Escape and the close box take one way: the idle window closes; while the
// port test runs (a peer that never answers) the window stays until the
// test has ended.
TEST(SerialPortTesterWindow, ClosingTakesOneWay) {
    test::PtyPeer peer([](std::string_view) { return std::string(); });
    ScopedIdle idle([] {});
    const std::string device = peer.devicePath();
    // Each call builds a new window with a new tester, so one way of closing leaves no state
    // behind for the next. The device name is captured by copy; the peer itself has to outlive all
    // the windows.
    const auto open = [device] {
        return std::unique_ptr<QDialog>(new frmSerialControl(std::make_unique<SerialPortTester>(
            makeQtSerialPortIo(), std::vector<std::string>{device})));
    };
    // Sums up a window in two words: whether the button is enabled and whether there is a report.
    // A new window gives "ready untested", and one whose test has ended gives "ready tested".
    const auto effects = [](QDialog& w) {
        const auto& s = static_cast<frmSerialControl&>(w).tester().state();
        return std::string(s.testEnabled ? "ready" : "testing") +
               (s.report.empty() ? " untested" : " tested");
    };
    const lumi::test::CloseCase idleWindow{"frmSerialControl", open, effects, "", "ready untested"};
    lumi::test::expectOneWayOut(idleWindow);
    lumi::test::CloseCase testing{"frmSerialControlWhileTesting", open, effects, "",
                                  "ready tested"};
    // The click at the end does not return until the port test is over, so the attempt to close
    // has to come from inside the run. The timer does that: it fires when the idle hook processes
    // events.
    testing.whileRunning = [](QDialog& w, const std::function<void()>& closeNow) {
        auto& window = static_cast<frmSerialControl&>(w);
        w.show();
        auto* poll = new QTimer(&w);
        QObject::connect(poll, &QTimer::timeout, [&window, poll, closeNow] {
            // While the button is still enabled the port test has not begun, so the timer waits.
            // Once it has, the timer stops first, so that closeNow is called only once.
            if (window.tester().state().testEnabled) return;
            poll->stop();
            closeNow();
        });
        poll->start(5);
        findNamed<QPushButton>(&w, "CmdTest")->click();
    };
    EXPECT_TRUE(lumi::test::closeBy(testing, lumi::test::CloseWay::Escape).stillOpen);
    lumi::test::expectOneWayOut(testing);
}

TEST(SerialPortTesterModule, TheHostStartsTheTesterByItsProgId) {
    nyxPluginMaster host;
    ASSERT_TRUE(host.RegisterPlugin(LUMI_COMMSTEST_MODULE));
    bool shown = false;
    // The watcher is set up first because the window appears during ExecuteMainStart. It notes
    // whether the title matches and closes the window, so nobody has to.
    auto* watch = test::whenShown("frmSerialControl", [&](QWidget* w) {
        shown = w->windowTitle() == QStringLiteral("Serial Port Test Interface");
        w->close();
    });
    host.ExecuteMainStart("KVPCommsTestPlg.KVPCommsTest");
    // The watcher's callback refers to the local `shown`, so it is removed before the test ends.
    delete watch;
    EXPECT_TRUE(shown);
}

}  // namespace
