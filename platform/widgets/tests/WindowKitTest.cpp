/*
 * Exercises the focus report line, the handler wrapper, widget naming and the disabling of part of
 * a window on real Qt widgets. Focus and activation come from the window system some time after
 * they are asked for, so the tests that need them poll with eventually before they go on. The
 * handler tests read the last error report, which is shared state outside the test, and look in it
 * for the handler name and error they passed in.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QWidget>
#include <stdexcept>

#include "platform/Error.h"
#include "platform/widgets/FocusReport.h"
#include "platform/widgets/WindowKit.h"
#include "tests/support/Eventually.h"

namespace lumi {
namespace {

// Two windows of one name (two message boxes) are told apart by the focus
// report: the focused control's window id is the active window's, not the other's.
TEST(FocusReport, WindowsOfOneNameAreToldApartByTheirIds) {
    QDialog first, second;
    for (QDialog* d : {&first, &second}) {
        // Dialogs and buttons get the same object names on purpose, so the window ids are what
        // tells them apart in the report.
        d->setObjectName("QMessageBox");
        auto* ok = new QPushButton("OK", d);
        ok->setObjectName("OK");
        d->show();
    }
    QApplication::setActiveWindow(&second);
    // The search starts at second, so it finds that dialog's button although the other dialog has
    // one of the same name.
    second.findChild<QPushButton*>("OK")->setFocus();
    ASSERT_TRUE(lumi::test::eventually([&] { return second.isActiveWindow(); }));
    const QString line = focusReportLine();
    // Anchored at the end of the line, so the three ids must be its last fields, in this order.
    // \S+ also accepts the "-" that stands for no popup.
    const QRegularExpression ids(R"( wid=(\S+) ownerid=(\S+) popupid=(\S+)$)");
    const auto m = ids.match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    EXPECT_TRUE(line.startsWith("window=QMessageBox focus=OK ")) << line.toStdString();
    EXPECT_EQ(m.captured(1), QString::number(second.effectiveWinId()));
    EXPECT_EQ(m.captured(2), m.captured(1));
    EXPECT_NE(m.captured(2), QString::number(first.effectiveWinId()));
    EXPECT_EQ(m.captured(3), "-");
}

TEST(WindowKit, AHandlerThatThrowsIsReportedAndTheWindowStillRefreshes) {
    int refreshed = 0;
    // The throw has to end inside runHandler; if it escaped, the test would fail before reaching
    // the counter. One refresh is still due, so refreshed goes from 0 to 1.
    runHandler(
        "frmTest.cmdGo_Click", [] { throw std::runtime_error("disk gone"); }, [&] { ++refreshed; });
    EXPECT_EQ(refreshed, 1);
    EXPECT_NE(ErrorReport::lastReport().find("frmTest.cmdGo_Click"), std::string::npos);
    EXPECT_NE(ErrorReport::lastReport().find("disk gone"), std::string::npos);

    // A handler that returns normally is followed by exactly one refresh too, taking the count
    // from 1 to 2.
    runHandler(
        "frmTest.cmdGo_Click", [] {}, [&] { ++refreshed; });
    EXPECT_EQ(refreshed, 2);
}

TEST(WindowKit, ARefreshThatThrowsDoesNotLeaveTheHandlerEither) {
    bool ran = false;
    // Here the handler succeeds and the refresh throws. The report carries the handler's name,
    // followed by the number given to VbError.
    runHandler(
        "frmTest.Form_Load", [&] { ran = true; }, [] { throw VbError(53); });
    EXPECT_TRUE(ran);
    EXPECT_NE(ErrorReport::lastReport().find("frmTest.Form_Load: 53"), std::string::npos);
}

TEST(WindowKit, WidgetsAreFoundByTheNameTheyWereGiven) {
    QWidget window;
    QLabel* label = named(new QLabel(&window), "lblStatus");
    EXPECT_EQ(label->objectName(), QStringLiteral("lblStatus"));
    EXPECT_EQ(findNamed<QLabel>(&window, "lblStatus"), label);
    // A lookup by base class finds the label as well, since a QLabel is a QWidget.
    EXPECT_EQ(findNamed<QWidget>(&window, "lblStatus"), label);
    EXPECT_EQ(findNamed<QLabel>(&window, "lblOther"), nullptr);
    // A null window is a permitted argument and yields null.
    EXPECT_EQ(findNamed<QLabel>(nullptr, "lblStatus"), nullptr);
}

TEST(WindowKit, ControlsWithoutACaptionAreNamedForAssistiveTools) {
    QWidget window;
    EXPECT_EQ(named(new QLineEdit(&window), "txtName")->accessibleName(), "txtName");
    EXPECT_EQ(named(new QComboBox(&window), "cmbDelay")->accessibleName(), "cmbDelay");
    EXPECT_EQ(named(new QListWidget(&window), "lstItems")->accessibleName(), "lstItems");
    // A caption names its control already.
    EXPECT_EQ(named(new QPushButton("OK", &window), "cmdOK")->accessibleName(), "");
    EXPECT_EQ(named(new QLabel("Name:", &window), "lblName")->accessibleName(), "");
}

// A part of a window disabled for a moment of work (and a dialog it owns, which
// Qt disables with it) takes keys again where it did once enabled.
TEST(WindowKit, AWidgetDisabledForWorkGivesTheFocusBackToItsControlAndItsDialogs) {
    QWidget window;
    auto* part = new QWidget(&window);
    auto* grid = new QLineEdit(part);
    auto* other = new QLineEdit(&window);
    (void)other;
    window.show();
    window.activateWindow();
    grid->setFocus();
    // The focus must really be on grid before the part is disabled, or there would be nothing to
    // give back.
    ASSERT_TRUE(test::eventually([&] { return QApplication::focusWidget() == grid; }));
    setEnabledKeepingFocus(*part, false);
    EXPECT_NE(QApplication::focusWidget(), grid);
    setEnabledKeepingFocus(*part, true);
    EXPECT_EQ(QApplication::focusWidget(), grid);

    // Its parent is part, not window, so disabling part reaches it. Being declared after window,
    // it is destroyed first and leaves part's children before window deletes them.
    QDialog dialog(part);
    auto* first = new QLineEdit(&dialog);
    // The second field is focused, so a focus that merely fell to the dialog's first field would
    // not pass.
    auto* name = new QLineEdit(&dialog);
    (void)first;
    dialog.show();
    dialog.activateWindow();
    name->setFocus();
    ASSERT_TRUE(test::eventually([&] { return QApplication::focusWidget() == name; }));
    setEnabledKeepingFocus(*part, false);
    EXPECT_FALSE(dialog.isEnabled());
    setEnabledKeepingFocus(*part, true);
    // The first check reads the control the dialog remembers, the second the control that takes
    // keys now; both must be name.
    EXPECT_EQ(dialog.focusWidget(), name);
    EXPECT_EQ(QApplication::focusWidget(), name);
}

}  // namespace
}  // namespace lumi
