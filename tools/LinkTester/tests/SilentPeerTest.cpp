// Both panel windows against a peer that never answers: every command ends
// with its failure text and the window keeps handling events meanwhile.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "platform/widgets/QtPlatform.h"
#include "tests/support/TestEnvironment.h"
#include "tools/LinkTester/frmDisplayTester.h"
#include "tools/LinkTester/frmTest2.h"
#include "tools/LinkTester/tests/ButtonTables.h"
#include "tools/LinkTester/tests/PanelFixture.h"

namespace lumi::linktester {
namespace {

// The event counter rises only while this thread handles events, which makes it the proof that a
// command waiting on the peer has not frozen the window.
class SilentPeerPanels : public ::testing::Test {
  protected:
    void SetUp() override {
        installQtPlatform();
        test::linkTimings(150, 0);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // listening peer.
        ASSERT_GT(peer.port(), 0);
        QObject::connect(&ticker, &QTimer::timeout, [this] { ++ticks; });
        ticker.start(10);
    }

    // Picks the first entry of every list and types valid masked entries,
    // through the widgets.
    static void fillWidgets(PanelWindow& w) {
        // Empty lists are passed over, as they have no first entry to pick, and so are boxes
        // without an object name.
        for (auto* c : w.findChildren<QComboBox*>())
            if (!c->objectName().isEmpty() && c->count() > 0) c->setCurrentIndex(0);
        for (auto* e : w.findChildren<QLineEdit*>()) {
            const QString n = e->objectName();
            if (n == "mskTime") e->setText("134530");
            if (n == "mskDate") e->setText("3051026");
            if (n.startsWith("mskBrightnessSched")) e->setText("0630");
            if (n == "txtPlayOrder(1)") e->setText("A.BMP");
        }
    }

    // Clicks every button of the tables; each ends with its failure (or
    // read) text while the window kept handling events.
    void sweep(PanelWindow& w, const std::vector<test::CommandTexts>& commands,
               const std::vector<test::ReadTexts>& reads) {
        // The source is set before the open command runs, and the port is read when the source is
        // called.
        w.logic().setConnectionSource([this] { return test::loopback(peer.port()); });
        w.show();
        w.run("cmdOpenConnection");
        fillWidgets(w);
        auto* status = w.findChild<QLabel*>("lblStatus");
        for (const auto& c : commands) {
            SCOPED_TRACE(c.button);
            auto* b = w.findChild<QPushButton*>(c.button);
            // ASSERT returns from this helper only; the calling test goes on with its own checks.
            ASSERT_NE(b, nullptr);
            // click() returns after the button's handler has finished. Had the handler blocked the
            // thread, the 10 ms timer could not have fired and the count would still equal this
            // value.
            const int before = ticks;
            b->click();
            EXPECT_GT(ticks, before);
            EXPECT_EQ(status->text().toStdString(), c.failure);
        }
        // Reads are held to their closing text alone; the counter is not compared here.
        for (const auto& r : reads) {
            SCOPED_TRACE(r.button);
            w.findChild<QPushButton*>(r.button)->click();
            EXPECT_EQ(status->text().toStdString(), r.done);
        }
    }

    test::SilentPeer peer;
    QTimer ticker;
    int ticks = 0;
};

TEST_F(SilentPeerPanels, PanelOneShowsFailureTexts) {
    frmDisplayTester w;
    const auto picture = lumi::test::makeTempDir("pic") / "LOGO.BMP";
    lumi::test::writeBytes(picture, "BM" + std::string(60, '\0'));
    // Set before the sweep, whose filling step has no rule for this entry and so leaves the path
    // in place.
    w.findChild<QLineEdit*>("txtGraphicFileName")
        ->setText(QString::fromStdString(picture.string()));
    sweep(w, test::kPanel1Commands, test::kPanel1Reads);
    // No reply has filled anything, so the captions show zeros, with a zero hour written as 12 AM.
    EXPECT_EQ(w.model().caption["lblSignTypeTYPE"], "Sign Type: 0");
    EXPECT_EQ(w.model().caption["lblTime"], "12:0:0 AM");
    EXPECT_EQ(w.model().caption["lblDisplayVersion"], "Version: 0");
    w.run("cmdGetDisplayStats");
    EXPECT_TRUE(w.model().statRows.empty());
    w.close();
}

TEST_F(SilentPeerPanels, PanelTwoShowsFailureTexts) {
    frmTest2 w;
    sweep(w, test::kPanel2Commands, test::kPanel2Reads);
    EXPECT_EQ(w.model().caption["lblVarReadtextvar"], " Text: ");
    // The list holds one line, "0", rather than being empty.
    EXPECT_EQ(w.model().lines["lstDirInfo"], std::vector<std::string>{"0"});
    w.close();
}

}  // namespace
}  // namespace lumi::linktester
