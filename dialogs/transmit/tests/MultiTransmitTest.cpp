// One playfile to three displays (two players and an address nobody listens
// on), the retry countdown on an injected timer, a cancel during the first
// display, sending a row again, and the status window's log saved and printed.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPrinter>
#include <QTimer>

#include "dialogs/transmit/MultiTransmitRun.h"
#include "dialogs/transmit/SingleTransmission.h"
#include "dialogs/transmit/Transmitters.h"
#include "dialogs/transmit/dlgPreview.h"
#include "dialogs/transmit/dlgTransmissionStatus.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/RegAccess.h"
#include "player/tests/PlayerPeers.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;

// Compares whole lines, not parts of them, so trailing blanks in the expected texts count. Each
// comparison adds 0 or 1.
int countLines(const TransmitLog& log, const std::string& text) {
    int n = 0;
    for (const auto& l : log.lines()) n += l.text == text;
    return n;
}

// Keeps the row order, which is the order of the names given to Prepare.
std::vector<std::string> statuses(const MultiTransmitRun& run) {
    std::vector<std::string> out;
    for (const auto& r : run.rows()) out.push_back(r.status);
    return out;
}

// Puts the dead address between two working players, so a test can see that a failure in the
// middle does not keep the last display from being sent.
class ThreeDisplays : public ::testing::Test {
  protected:
    void SetUp() override {
        quickLinkSettings();
        SetRegValue("Lumicue3", "Settings", "ConnectTimeOut", "1000");
        // The retry tests count on these two values: ten retries at most, and thirty ticks from
        // the start of a countdown down to zero.
        SetRegValue("Lumicue3", "MultipleTransmission", "RetryMax", "10");
        SetRegValue("Lumicue3", "MultipleTransmission", "RetryInterval", "30");
        base = makeTempDir("multi");
        one = std::make_unique<player::test::ZqxProcess>(base / "one");
        two = std::make_unique<player::test::ZqxProcess>(base / "two");
        ASSERT_TRUE(one->ready() && two->ready());
        addNetworkDisplay(displays, "North", one->port());
        addNetworkDisplay(displays, "Nobody", deadLoopbackPort());
        addNetworkDisplay(displays, "South", two->port());
        pf = threeFramePlayfile(base / "src");
    }
    void TearDown() override {
        // The players work in subfolders of `base`, so both are ended before the folder is
        // removed.
        one.reset();
        two.reset();
        fs::remove_all(base);
    }

    fs::path base;
    std::unique_ptr<player::test::ZqxProcess> one, two;
    DisplayDatabaseClass displays;
    std::unique_ptr<FrameInfoClass> pf;
    // Moves only when a test calls tick(), so a countdown of thirty seconds takes no real time.
    ManualRetryTimer timer;
};

// Walks through one failed row: the first pass, a full countdown, the automatic retry, the stop
// button and a single row sent by hand. The log is never cleared in between, so the line counts
// add up over all passes.
TEST_F(ThreeDisplays, SecondFailsAndIsRetriedOnTheThirtyFirstTick) {
    std::vector<std::pair<std::string, int>> asked;
    MultiTransmitRun run(displays, timer, HiddenTransmitter(nullptr),
                         [&](const std::string& name, int flags, FrameInfoClass*) {
                             asked.emplace_back(name, flags);
                             return 6;
                         },
                         {});
    ASSERT_TRUE(run.Prepare("North,Nobody,South", pf.get()));
    EXPECT_FALSE(run.Prepare("North", pf.get())) << "one start per window";
    ASSERT_EQ(asked.size(), 3u);
    // The playfile already has a file name, so the question goes out with flags 7; one named
    // "Document 1" gets 5.
    EXPECT_EQ(asked[0], (std::pair<std::string, int>{"North", 7}));
    EXPECT_EQ(run.rows()[2].type, "RZ-4 - Imagoflare");
    EXPECT_EQ(run.rows()[1].method, "Network Connect");

    run.TransmitToMultipleDisplay();
    EXPECT_EQ(statuses(run), (std::vector<std::string>{"Transmitted", "FAILED", "Transmitted"}));
    EXPECT_EQ(run.rows()[1].icon, "FAILED");
    // A link that did not open is shown, not reported: the failure label is empty.
    EXPECT_EQ(countLines(run.log(), "Transmission to Nobody Failed - "), 1);
    EXPECT_EQ(countLines(run.log(), "2 out of 3 downloads successful"), 1);
    EXPECT_EQ(countLines(run.log(), "Transmission to North Successful"), 1);
    // Numbers the retry that is now pending, not those already done.
    EXPECT_EQ(run.retryNumber(), 1);
    EXPECT_TRUE(run.retryButtonVisible && run.stopButtonVisible && run.retryLabelVisible);
    EXPECT_TRUE(timer.running());

    // The first tick takes the countdown from 30 to 29.
    ASSERT_TRUE(timer.tick());
    EXPECT_EQ(run.retryLabel, "Retry 1 out of 10.  Retrying Failed Connections in 29 sec.");
    // Ticks 2 to 30 take it from 29 to 0. Reaching 0 does not retry yet; that takes one more tick.
    for (int t = 2; t <= 30; ++t) ASSERT_TRUE(timer.tick());
    EXPECT_EQ(run.retryLabel, "Retry 1 out of 10.  Retrying Failed Connections in 0 sec.");
    EXPECT_EQ(countLines(run.log(), "Retrying all failed locations automaticaly"), 0);
    ASSERT_TRUE(timer.tick());  // the 31st
    EXPECT_EQ(countLines(run.log(), "Retrying all failed locations automaticaly"), 1);
    // Only the failed display was attempted again; the others count.
    EXPECT_EQ(countLines(run.log(), "North Transmitted"), 1);
    // The summary still counts all three rows: North and South keep their earlier success although
    // they were not sent again.
    EXPECT_EQ(countLines(run.log(), "2 out of 3 downloads successful"), 2);
    EXPECT_EQ(run.retryNumber(), 2);
    // Nobody failed again, so retry 2 is pending. The label already reads 29 with no further tick,
    // as the tick that ran the retry has also begun the new countdown.
    EXPECT_EQ(run.retryLabel, "Retry 2 out of 10.  Retrying Failed Connections in 29 sec.");

    // Stopping ends only the automatic retries; the retry button stays so the user can start one
    // by hand.
    run.StopRetryButton();
    EXPECT_FALSE(timer.running());
    EXPECT_FALSE(run.retryLabelVisible);
    EXPECT_TRUE(run.retryButtonVisible);
    EXPECT_EQ(countLines(run.log(), "Retrying all failed locations CANCELED by User"), 1);

    // One row again from the popup.
    run.ReTransmitDisplay("South", 2);
    EXPECT_EQ(run.rows()[2].status, "Transmitted");
    EXPECT_TRUE(run.okEnabled);
}

// The cancel is asked for as soon as North's first packet goes out, so it lands in the middle of a
// transmission. The rest of the run is dropped and no retry is scheduled, although no display was
// completed.
TEST_F(ThreeDisplays, CancelDuringTheFirstStopsTheRun) {
    MultiTransmitRun run(displays, timer,
                         HiddenTransmitter(nullptr,
                                           [](SingleTransmission& t) {
                                               // Naming the transmission as context object makes Qt
                                               // drop the connection when it is destroyed, so the
                                               // lambda cannot reach a dead reference.
                                               QObject::connect(&t.control(),
                                                                &nyxDispTrans::PacketSent, &t,
                                                                [&t] { t.RequestCancel(); });
                                           }),
                         [](const std::string&, int, FrameInfoClass*) { return 6; }, {});
    ASSERT_TRUE(run.Prepare("North,Nobody,South", pf.get()));
    run.TransmitToMultipleDisplay();
    EXPECT_EQ(statuses(run),
              (std::vector<std::string>{"Cancelled", "Not Attempted", "Not Attempted"}));
    EXPECT_EQ(countLines(run.log(), "Transmission to North Canceled  "), 1);
    // Only rows that were attempted enter the total: North alone, so 1 and not 3.
    EXPECT_EQ(countLines(run.log(), "0 out of 1 downloads successful"), 1);
    EXPECT_FALSE(timer.running());
}

TEST_F(ThreeDisplays, StatusWindowSavesAndPrintsItsLog) {
    std::string file = "Displays.dat";
    // The window is not handed a display list and reads the one on disk, so the three records must
    // be written before it is prepared.
    ASSERT_TRUE(displays.WriteAllDisplaysToDisk(file));
    SetRegValue("Lumicue3", "MultipleTransmission", "RetryMax", "0");
    dlgTransmissionStatus w(nullptr, HiddenTransmitter(nullptr), &timer);
    // Names and playfile are plain members that Prepare reads, so both have to be set first.
    w.sDisplayString = "North,Nobody,South";
    w.sPlayfile = pf.get();
    // Without a scheduler database the confirmation answers 6 for each display and no modal dialog
    // holds up the test.
    SetRegValue("LumicueLite", "Database", "AdminLocation", "");
    ASSERT_TRUE(w.Prepare());
    w.run().TransmitToMultipleDisplay();
    EXPECT_FALSE(w.run().retryButtonVisible) << "RetryMax 0 schedules nothing";
    const fs::path rtf = base / "multi.log";
    ASSERT_TRUE(w.SaveLogTo(rtf.string()));
    const std::string saved = readBytes(rtf);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The log is saved as RTF although the name ends in .log.
    EXPECT_EQ(saved.rfind("{\\rtf", 0), 0u);
    EXPECT_NE(saved.find("2 out of 3 downloads successful"), std::string::npos);
    QPrinter printer(QPrinter::HighResolution);
    // Printing to a PDF file needs no printer, and the "%PDF" mark at its start can be checked.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const fs::path pdf = base / "log.pdf";
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    w.PrintLog(printer);
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(readBytes(pdf).rfind("%PDF", 0), 0u);
    if (!screenshotFolder().isEmpty()) {
        w.show();
        saveScreenshot(w.grab().toImage(), QStringLiteral("status-window"));
        w.ShowLog(true);
        saveScreenshot(w.grab().toImage(), QStringLiteral("status-window-log"));
    }
}

// The status window has no Cancel: Escape and the close box close it once
// the run has ended, and both leave it open while a run goes on.
TEST_F(ThreeDisplays, StatusWindowClosingTakesOneWay) {
    std::string file = "Displays.dat";
    ASSERT_TRUE(displays.WriteAllDisplaysToDisk(file));
    SetRegValue("Lumicue3", "MultipleTransmission", "RetryMax", "0");
    SetRegValue("LumicueLite", "Database", "AdminLocation", "");
    // As the transmission window over it does, each display's sending lets
    // window events through.
    const TransmitOneDisplay hidden = HiddenTransmitter(nullptr);
    // The run blocks its caller, so without this the polling timer and a close request would not
    // be served until the run was over.
    const TransmitOneDisplay letsEventsThrough =
        [hidden](const classCONNECTION_METHOD& conn, DisplayDatabaseClass& disp,
                 FrameInfoClass*& playfile, bool dontRunPlugin, int mode, bool show) {
            QCoreApplication::processEvents();
            return hidden(conn, disp, playfile, dontRunPlugin, mode, show);
        };
    // Builds a fresh, prepared window for each way of closing, since a window allows only one
    // start.
    const auto open = [this, letsEventsThrough]() -> std::unique_ptr<QDialog> {
        auto w = std::make_unique<dlgTransmissionStatus>(nullptr, letsEventsThrough, &timer);
        w->sDisplayString = "North,Nobody,South";
        w->sPlayfile = pf.get();
        EXPECT_TRUE(w->Prepare());
        return w;
    };
    // Joins the row states into one text, so that each way of closing can be held against the same
    // expected result. The cast is valid because `open` creates no other type.
    const auto effects = [](QDialog& w) {
        std::string text;
        for (const std::string& s : statuses(static_cast<dlgTransmissionStatus&>(w).run()))
            text += s + ";";
        return text;
    };
    const CloseCase ended{"dlgTransmissionStatus", open, effects, "",
                          "Transmitted;FAILED;Transmitted;"};
    expectOneWayOut(ended);
    CloseCase running{"dlgTransmissionStatusWhileRunning", open, effects, "",
                      "Transmitted;FAILED;Transmitted;"};
    // Closes the window in the middle of a run: a timer polls until the run is under way, requests
    // the close once, and the function returns only when the run has ended.
    running.whileRunning = [](QDialog& d, const std::function<void()>& closeNow) {
        auto& w = static_cast<dlgTransmissionStatus&>(d);
        auto* poll = new QTimer(&w);
        QObject::connect(poll, &QTimer::timeout, [&w, poll, closeNow] {
            if (!w.run().running()) return;
            // Stopped before the close request, so events handled during that call cannot fire the
            // timer and ask a second time.
            poll->stop();
            closeNow();
        });
        poll->start(2);
        w.show();
        EXPECT_TRUE(eventually(
            [&] {
                QCoreApplication::processEvents();
                // Both conditions are needed: running() is also false before the run starts, and
                // only the stopped timer shows that the close was requested.
                return !poll->isActive() && !w.run().running();
            },
            std::chrono::minutes(2)));
    };
    // Checked by itself because the row states alone would not show that Escape left the window
    // open.
    EXPECT_TRUE(closeBy(running, CloseWay::Escape).stillOpen);
    expectOneWayOut(running);
}

// The transmission windows' menus, pop-ups too: every title and entry has an
// access key of its own in its menu.
TEST_F(ThreeDisplays, TransmissionWindowsMenusHaveAccessKeys) {
    dlgTransmissionStatus status(nullptr, HiddenTransmitter(nullptr), &timer);
    // Comparing with an empty list, not just testing for emptiness, makes a failure print the
    // entries at fault.
    EXPECT_EQ(lumi::test::accessKeyFaults(status), std::vector<std::string>{});
    dlgPreview emulator;
    EXPECT_EQ(lumi::test::accessKeyFaults(emulator), std::vector<std::string>{});
}

// Two rows that cannot be sent: a name not in the list and a record without a usable connection.
// Prepare still accepts them; the run marks each FAILED with its own error text and never calls
// the transmitter.
TEST(MultiTransmit, UnknownNameAndNoConnectionMethodFailTheirRowsUnsent) {
    DisplayDatabaseClass displays;
    addNetworkDisplay(displays, "Odd", 1);
    // Applies to the record just added, which is the current one; 0 is no valid method.
    displays.ConnectionMethod(0);
    ManualRetryTimer timer;
    int sent = 0;
    MultiTransmitRun run(
        displays, timer,
        [&](const classCONNECTION_METHOD&, DisplayDatabaseClass&, FrameInfoClass*&, bool, int,
            bool) {
            ++sent;
            return SingleOutcome{};
        },
        [](const std::string&, int, FrameInfoClass*) { return 6; }, {});
    FrameInfoClass pf;
    ASSERT_TRUE(run.Prepare("Ghost,Odd", &pf));
    run.TransmitToMultipleDisplay();
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(statuses(run), (std::vector<std::string>{"FAILED", "FAILED"}));
    EXPECT_EQ(run.rows()[0].error, "Display \"Ghost\" is not in the display list");
    EXPECT_EQ(run.rows()[1].error, "Display \"Odd\" has no valid connection method");
}

// Covers each answer: A gives 7 and the scheduler accepts, B gives 7 and it declines, C gives 2, D
// gives 0. A is scheduled, B and C are skipped, and D alone is sent.
TEST(MultiTransmit, ConfirmationAnswersAndANegativeRetryInterval) {
    DisplayDatabaseClass displays;
    for (const char* n : {"A", "B", "C", "D"}) addNetworkDisplay(displays, n, 1);
    SetRegValue("Lumicue3", "MultipleTransmission", "RetryInterval", "-5");
    SetRegValue("Lumicue3", "MultipleTransmission", "RetryMax", "10");
    ManualRetryTimer timer;
    std::vector<std::string> sent;
    MultiTransmitRun run(
        displays, timer,
        [&](const classCONNECTION_METHOD&, DisplayDatabaseClass& d, FrameInfoClass*&, bool, int,
            bool) {
            sent.push_back(d.DisplayName());
            SingleOutcome o;
            // D has to fail, because a retry countdown is set up only when a row has failed.
            o.failureText = "Unable to Open Connection!";
            return o;
        },
        [](const std::string& name, int flags, FrameInfoClass*) {
            EXPECT_EQ(flags, 5) << "a playfile named Document 1";
            return name == "A" ? 7 : name == "B" ? 7 : name == "C" ? 2 : 0;
        },
        [](const std::string& name, FrameInfoClass*) -> std::optional<bool> {
            return name == "A";
        });
    FrameInfoClass pf;
    pf.CurrentFileName("Document 1");
    ASSERT_TRUE(run.Prepare("A,B,C,D", &pf));
    EXPECT_EQ(statuses(run), (std::vector<std::string>{"Scheduled by User", "Skipped by User",
                                                       "Skipped by User", "Not Attempted"}));
    run.TransmitToMultipleDisplay();
    EXPECT_EQ(sent, (std::vector<std::string>{"D"}));
    // Scheduled and skipped rows stay out of the total, which leaves D as the single attempt.
    EXPECT_EQ(countLines(run.log(), "0 out of 1 downloads successful"), 1);
    EXPECT_EQ(countLines(run.log(), "A Scheduled by User"), 1);
    // Read before any tick, so it is the full starting value.
    EXPECT_EQ(run.countdown(), 30) << "a negative interval counts as 30";
}

}  // namespace
}  // namespace lumi::test
