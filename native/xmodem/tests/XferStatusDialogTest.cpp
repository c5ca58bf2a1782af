// The status window of the XMODEM sender, headless.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "native/xmodem/CXferWizardCtrl.h"
#include "native/xmodem/XferStatusDialog.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

// Looks the label up by its object name. A missing label gives a marker text instead of a null
// dereference, so the comparison that fails shows it.
QString text(QWidget& w, const char* name) {
    auto* l = w.findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<missing>");
}

// The status window of the running transfer once it is shown (null when it
// is not shown within the wait).
QDialog* shownStatusWindow() {
    // Polls the top-level windows by object name, since the test holds no pointer to the dialog.
    // The result of the wait is dropped because found says the same: it stays null when time runs
    // out.
    QDialog* found = nullptr;
    (void)test::eventually([&found] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("XferStatusDialog") && w->isVisible())
                found = qobject_cast<QDialog*>(w);
        return found != nullptr;
    });
    return found;
}

TEST(XferStatusDialog, ShowsTheTransferFigures) {
    XferStatusDialog d;
    XferStatusSnapshot s;
    s.fileName = "FIRMWARE.BIN";
    s.blocksSent = 12;
    s.blocksInFile = 40;
    s.mode = 3;
    s.attempts = 2;
    s.totalRetries = 5;
    // 12288 bytes in 4 seconds give 3072 a second; the 28672 bytes left then take 9.33 seconds,
    // shown as 9. Two attempts count as one retry, and the 5 total retries must not appear in
    // lblRetries.
    s.bytesSent = 12288;
    s.fileLength = 40960;
    s.elapsedSeconds = 4;
    s.byteDelay = 1;
    d.show(s);
    EXPECT_EQ(d.windowTitle(), "Status for Transfer");
    EXPECT_EQ(text(d, "lblFileName"), "FIRMWARE.BIN");
    EXPECT_EQ(text(d, "lblPacket"), "12");
    EXPECT_EQ(text(d, "lblPacketOf"), "40");
    EXPECT_EQ(text(d, "lblErrorChecking"), "XModem 1-K");
    EXPECT_EQ(text(d, "lblRetries"), "1");
    EXPECT_EQ(text(d, "lblAvgBps"), "3072");
    EXPECT_EQ(text(d, "lblRemaining"), "9");
    if (!test::screenshotFolder().isEmpty()) {
        // The qualified call is needed: show(const XferStatusSnapshot&) hides the inherited show()
        // without arguments.
        d.QDialog::show();
        test::saveScreenshot(d, "xfer-status");
    }
}

// The user stops the transfer while the second packet waits: with Cancel,
// Escape or the close box, each cancels and the window stays until it ends.
class XferStatusDialogStopped : public testing::TestWithParam<test::CloseWay> {};

TEST_P(XferStatusDialogStopped, RunsTheTransferInsideTheWindowAndCancels) {
    installXferWizardDialogs();
    const auto path = test::makeTempDir("xferdialog") / "lumi-xfer-dialog.bin";
    // 3000 bytes fill three blocks of 1024, so a stop at the second leaves one unsent.
    std::ofstream(path, std::ios::binary) << std::string(3000, 'x');
    CXferWizardCtrl x;
    int packets = 0;
    bool started = false;
    bool stopped = false;
    bool hiddenWhileRunning = false;
    std::string input;
    x.GetData = [&](std::string& data, std::int16_t amount) {
        QApplication::processEvents();
        // A request for 0 bytes takes nothing from the queue and does not use up the C that starts
        // the transfer.
        if (amount == 0) {
            data.clear();
            return;
        }
        if (!started) {
            started = true;
            data = "C";
            return;
        }
        data = input.substr(0, 1);
        if (!input.empty()) input.erase(0, 1);
    };
    x.SendData = [&](std::string& data) {
        // The counter moves only for data that starts with 0x02, so an EOT or CAN is not counted,
        // and the equality opens this branch once.
        if (data[0] == 0x02 && ++packets == 2) {
            // The second packet waits: stop it from the window once it is up.
            QDialog* dialog = shownStatusWindow();
            if (dialog) {
                stopped = true;
                switch (GetParam()) {
                    case test::CloseWay::Cancel:
                        dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
                        break;
                    case test::CloseWay::Escape:
                        QTest::keyClick(dialog, Qt::Key_Escape);
                        break;
                    case test::CloseWay::CloseBox:
                        dialog->close();
                        break;
                }
                hiddenWhileRunning = !dialog->isVisible();
            }
        }
        input += "\x06";
    };
    EXPECT_FALSE(x.TransferFileByXModem(path.string(), 3));
    EXPECT_TRUE(stopped) << "the status window was never shown during the transfer";
    // The second packet's ACK is queued too, yet one sector counts: the cancel wins over the
    // answer. The last error stays 0, so the false return alone reports the stop.
    EXPECT_EQ(x.GetTotalSectorsSent(), 1);
    EXPECT_EQ(x.GetLastError(), 0);
    EXPECT_FALSE(hiddenWhileRunning);

    // The same sender must work again after a cancel. It gets a fresh C, leftover answers are
    // dropped, and the counter starts at 10, so three packets take it to 13 and never to 2.
    x.StatusDisplayMethod(0);
    started = false;
    packets = 10;
    input.clear();
    EXPECT_TRUE(x.TransferFileByXModem(path.string(), 3));
    setXferWizardUi(nullptr);
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Ways, XferStatusDialogStopped,
                         testing::Values(test::CloseWay::Cancel, test::CloseWay::Escape,
                                         test::CloseWay::CloseBox),
                         [](const auto& info) {
                             return std::string(info.param == test::CloseWay::Cancel ? "Cancel"
                                                : info.param == test::CloseWay::Escape
                                                    ? "Escape"
                                                    : "CloseBox");
                         });

}  // namespace
}  // namespace lumi
