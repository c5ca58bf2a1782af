// The update delay dialog: displays from the chooser, a delay per display.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "platform/widgets/WindowKit.h"
#include "plugins/nyxVariablePlugin/dlgUpdateDelay.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WhenShown.h"

using namespace lumi;

namespace {

// Qt emits activated for a choice made by the user, not for setCurrentIndex, so the helper emits
// it by hand after moving the index. The text has to match an entry exactly, trailing blank
// included. A failed ASSERT_GE leaves this helper but not the calling handler.
void choose(QComboBox* box, const char* text) {
    const int i = box->findText(QString::fromLatin1(text));
    ASSERT_GE(i, 0) << text;
    box->setCurrentIndex(i);
    emit box->activated(i);
}

TEST(UpdateDelay, UntouchedRowsAreNowAndSetForAllSetsEveryRow) {
    dlgUpdateDelay first(nullptr, [] { return std::string("Lobby,Gate,Yard"); });
    test::whenShown("dlgUpdateDelay", [&](QWidget* w) {
        auto* list = findNamed<QTreeWidget>(w, "lstvDisplayStatus");
        // The handler polls for the three rows before it clicks, so the list may be filled after
        // the window is shown.
        ASSERT_TRUE(test::eventually([&] { return list->topLevelItemCount() == 3; }));
        findNamed<QPushButton>(w, "cmdStartUpdate")->click();
    });
    first.exec();
    EXPECT_FALSE(first.bCancel);
    EXPECT_EQ(first.strDisplays, "Lobby,Gate,Yard");
    EXPECT_EQ(first.strDelays, "0,0,0");

    dlgUpdateDelay second(nullptr, [] { return std::string("Lobby,Gate,Yard"); });
    QStringList updates;
    test::whenShown("dlgUpdateDelay", [&](QWidget* w) {
        auto* list = findNamed<QTreeWidget>(w, "lstvDisplayStatus");
        ASSERT_TRUE(test::eventually([&] { return list->topLevelItemCount() == 3; }));
        // The order matters: the delay for all goes first and row 1 is changed afterwards,
        // otherwise the common value would replace the single one. The result in minutes is 60 for
        // the outer rows and 120 for the middle one.
        choose(findNamed<QComboBox>(w, "cbDelayAll"), "in 1 h.");
        list->setCurrentItem(list->topLevelItem(1));
        choose(findNamed<QComboBox>(w, "cbDelay"), "in 2 h. ");
        for (int r = 0; r < 3; ++r) updates << list->topLevelItem(r)->text(1);
        test::saveScreenshot(*w, QStringLiteral("dlgUpdateDelay"));
        findNamed<QPushButton>(w, "cmdStartUpdate")->click();
    });
    second.exec();
    EXPECT_EQ(updates, (QStringList{"in 1 h.", "in 2 h. ", "in 1 h."}));
    EXPECT_EQ(second.strDelays, "60,120,60");
}

TEST(UpdateDelay, NoDisplaysChosenAndCancel) {
    dlgUpdateDelay none(nullptr, [] { return std::string(); });
    test::whenShown("dlgUpdateDelay", [&](QWidget* w) {
        // The click is posted to the event loop, so it runs after this handler has returned. With
        // w as the context object, the timer is dropped if the window goes first.
        QTimer::singleShot(0, w, [w] { findNamed<QPushButton>(w, "cmdCancel")->click(); });
    });
    none.exec();
    EXPECT_TRUE(none.bCancel);
    EXPECT_EQ(none.strDisplays, "");
    EXPECT_EQ(findNamed<QTreeWidget>(&none, "lstvDisplayStatus")->topLevelItemCount(), 0);
    EXPECT_EQ(DelayChoices().size(), 21u);
    // The number beside each text is in minutes: 36 hours times 60 gives 2160.
    EXPECT_EQ(DelayChoices().back(), (std::pair<std::string, int>{"in 36 h.", 2160}));
}

}  // namespace
