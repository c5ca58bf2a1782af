// Both panel windows against a peer that never answers: every command ends
// with its failure text and the window keeps handling events meanwhile.

#include <gtest/gtest.h>

#include <QTimer>

#include "platform/qt/QtPlatform.h"
#include "tools/LinkTester/frmDisplayTester.h"
#include "tools/LinkTester/frmTest2.h"
#include "tools/LinkTester/tests/ButtonTables.h"
#include "tools/LinkTester/tests/PanelFixture.h"

namespace lumi::linktester {
namespace {

class SilentPeerPanels : public ::testing::Test {
  protected:
    void SetUp() override {
        installQtPlatform();
        test::linkTimings(150, 0);
        ASSERT_GT(peer.port(), 0);
        QObject::connect(&ticker, &QTimer::timeout, [this] { ++ticks; });
        ticker.start(10);
    }

    // Runs the button in the window; true when events were handled meanwhile.
    bool responsiveDuring(PanelWindow& w, const std::string& button) {
        const int before = ticks;
        w.run(button);
        return ticks > before;
    }

    void sweep(PanelWindow& w, const std::vector<test::CommandTexts>& commands,
               const std::vector<test::ReadTexts>& reads) {
        w.logic().setConnectionSource([this] { return test::loopback(peer.port()); });
        w.show();
        w.run("cmdOpenConnection");
        test::fillEverything(w.model());
        // The logic reads the model directly; run() would copy the widgets over it.
        for (const auto& c : commands) {
            SCOPED_TRACE(c.button);
            w.logic().press(c.button);
            EXPECT_EQ(w.model().caption["lblStatus"], c.failure);
        }
        for (const auto& r : reads) {
            SCOPED_TRACE(r.button);
            w.logic().press(r.button);
            EXPECT_EQ(w.model().caption["lblStatus"], r.done);
        }
    }

    test::SilentPeer peer;
    QTimer ticker;
    int ticks = 0;
};

TEST_F(SilentPeerPanels, PanelOneShowsFailureTexts) {
    frmDisplayTester w;
    sweep(w, test::kPanel1Commands, test::kPanel1Reads);
    EXPECT_EQ(w.model().caption["lblSignTypeTYPE"], "Sign Type: 0");
    EXPECT_EQ(w.model().caption["lblTime"], "0:0:0 AM");
    EXPECT_EQ(w.model().caption["lblDisplayVersion"], "Version: 0");
    w.run("cmdGetDisplayStats");
    EXPECT_TRUE(w.model().statRows.empty());
    EXPECT_TRUE(responsiveDuring(w, "cmdClearDisplay"));
    EXPECT_EQ(w.model().caption["lblStatus"], "Display NOT Cleared!");
    w.close();
}

TEST_F(SilentPeerPanels, PanelTwoShowsFailureTexts) {
    frmTest2 w;
    sweep(w, test::kPanel2Commands, test::kPanel2Reads);
    EXPECT_EQ(w.model().caption["lblVarReadtextvar"], " Text: ");
    EXPECT_EQ(w.model().lines["lstDirInfo"], std::vector<std::string>{"0"});
    EXPECT_TRUE(responsiveDuring(w, "cmdPlayClear"));
    EXPECT_EQ(w.model().caption["lblStatus"], " Playorder NOT Cleared");
    w.close();
}

}  // namespace
}  // namespace lumi::linktester
