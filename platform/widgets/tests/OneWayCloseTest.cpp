/*
 * Checks that Escape, the close box and the Cancel button all reach the one handler given to
 * closeOneWay, whose return value decides whether the window closes. Probe counts the handler's
 * runs, and the shared close helpers open and close it in each way. The other tests cover the
 * closes that skip the handler and a window that has none.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/widgets/OneWayClose.h"
#include "tests/support/CloseConformance.h"

namespace lumi {
namespace {

// A window whose Cancel writes a flag and that refuses to close while "busy".
struct Probe : QDialog {
    explicit Probe(bool busy) : busy(busy) {
        auto* layout = new QVBoxLayout(this);
        auto* text = new QLineEdit(this);
        text->setObjectName(QStringLiteral("txtName"));
        layout->addWidget(text);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("cmdCancel"));
        layout->addWidget(cancel);
        closeOneWay(
            this,
            [this] {
                // Counted before the answer, so that a refused close shows up in the count too.
                ++cancels;
                return !this->busy;
            },
            cancel);
        text->setFocus();
    }
    bool busy;
    int cancels = 0;
};

// The cast holds because this function is paired only with a factory that makes Probe windows.
std::string probeEffects(QDialog& d) {
    auto& probe = static_cast<Probe&>(d);
    return "cancels=" + std::to_string(probe.cancels) + " result=" + std::to_string(probe.result());
}

TEST(OneWayClose, EscapeTheCloseBoxAndCancelRunTheOneHandler) {
    for (bool busy : {false, true}) {
        test::CloseCase c{busy ? "busy" : "idle", [busy] { return std::make_unique<Probe>(busy); },
                          probeEffects};
        for (auto way :
             {test::CloseWay::Escape, test::CloseWay::CloseBox, test::CloseWay::Cancel}) {
            // The count is 1 for each way, not 1, 2, 3, because each run is judged on a window of
            // its own. A busy window has run its handler as well but stays open.
            const test::CloseOutcome o = test::closeBy(c, way);
            EXPECT_EQ(o.stillOpen, busy);
            EXPECT_EQ(o.effects, "cancels=1 result=0");
        }
        test::expectOneWayOut(c);
    }
}

TEST(OneWayClose, AcceptAndQuietClosesSkipTheHandler) {
    Probe accepted(false);
    accepted.show();
    accepted.accept();
    EXPECT_EQ(accepted.cancels, 0);
    EXPECT_EQ(accepted.result(), QDialog::Accepted);

    Probe quiet(false);
    quiet.show();
    closeQuietly(&quiet);
    EXPECT_FALSE(quiet.isVisible());
    EXPECT_EQ(quiet.cancels, 0);

    // The same window is shown again: a quiet close skips the handler for that one close only, and
    // an ordinary close() afterwards runs it.
    quiet.show();
    quiet.close();
    EXPECT_EQ(quiet.cancels, 1);
}

TEST(OneWayClose, WithoutAHandlerEscapeJustRejects) {
    test::CloseCase c{"plain",
                      [] {
                          auto w = std::make_unique<QDialog>();
                          closeOneWay(w.get());
                          return w;
                      },
                      [](QDialog& w) { return std::to_string(w.result()); }, ""};
    EXPECT_FALSE(test::closeBy(c, test::CloseWay::Escape).stillOpen);
    test::expectOneWayOut(c);
}

}  // namespace
}  // namespace lumi
