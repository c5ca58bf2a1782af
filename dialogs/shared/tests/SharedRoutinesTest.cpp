/*
 * Tests the shift, the wait, the settings section, the window places and the file chooser's filter
 * texts. The wait runs on a substitute clock, with a hook that counts the idle calls. The place
 * tests save from one widget and restore into another, linked only by an equal objectName. Where
 * an expected place depends on the screen or the work area, it is worked out from the size found
 * at run time.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>
#include <functional>
#include <memory>

#include "dialogs/shared/BitRoutines.h"
#include "dialogs/shared/modDelay.h"
#include "dialogs/shared/modRegAccess.h"
#include "dialogs/shared/modRememberPos.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/RegAccess.h"
#include "platform/Wait.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/FileDialogs.h"
#include "tests/support/Screenshot.h"

namespace lumi {
namespace {

// The runtime's overflow error, number 6.
template <class F>
void expectOverflow(F&& body) {
    // A body that returns normally is recorded as a failure; an exception of another type is not
    // caught here.
    try {
        body();
        ADD_FAILURE() << "no overflow";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 6);
    }
}

struct ShiftCase {
    int32_t value;
    uint8_t count;
    int32_t result;
};

class ShiftRightTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftRightTest, DividesTowardZero) {
    EXPECT_EQ(ShiftRight(GetParam().value, GetParam().count), GetParam().result);
}

// 28 / 4 and 224 / 32 both give 7. An arithmetic shift would turn -5 into -3 and -1 into -1, where
// division gives -2 and 0. Count 30 is the highest allowed and leaves 1 of the largest int32_t.
INSTANTIATE_TEST_SUITE_P(Values, ShiftRightTest,
                         ::testing::Values(ShiftCase{28, 2, 7}, ShiftCase{224, 5, 7},
                                           ShiftCase{-5, 1, -2}, ShiftCase{-1, 1, 0},
                                           ShiftCase{12345, 0, 12345}, ShiftCase{0x7FFFFFFF, 30, 1},
                                           ShiftCase{0xE0 & 0xE0, 5, 7}));

// 31 is the first refused count; the second call pairs a far larger one with a negative value.
TEST(ShiftRight, CountsOf31AndAboveOverflow) {
    expectOverflow([] { ShiftRight(1, 31); });
    expectOverflow([] { ShiftRight(-8, 200); });
}

class WaitSecondsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setClock(&clock);
        setIdleHook([this] { ++idles; });
    }
    // Hook and clock outlive the test unless they are cleared: the hook captures this and the
    // clock is a member, so both would point to a destroyed fixture.
    void TearDown() override {
        setIdleHook(nullptr);
        setClock(nullptr);
    }
    ManualClock clock;
    int idles = 0;
};

TEST_F(WaitSecondsTest, NothingOrLessReturnsAtOnce) {
    WaitSeconds(0);
    WaitSeconds(-3);
    // No idle call shows that the wait was not entered.
    EXPECT_EQ(idles, 0);
}

TEST_F(WaitSecondsTest, KeepsWindowsAliveForTheWholeWait) {
    const auto start = clock.steadyNow();
    WaitSeconds(5);
    // The clock must have moved by the whole wait, and more than one idle call shows that it was
    // split into polls.
    EXPECT_GE(clock.steadyNow() - start, std::chrono::seconds(5));
    EXPECT_GT(idles, 1);
}

TEST_F(WaitSecondsTest, TooManySecondsOverflow) {
    // 2147484 seconds are 2147484000 ms, just above the limit of 2147483647. The error comes
    // before the wait, so the hook is not called.
    expectOverflow([] { WaitSeconds(2147484); });
    EXPECT_EQ(idles, 0);
}

TEST(RegAccess, ListAndDeleteSettings) {
    EXPECT_TRUE(EnumSettings("Lumicue3", "NoSuchSection").empty());
    // Written with SetRegValue and read with EnumSettings, so both must arrive at the same
    // registry path.
    SetRegValue("Lumicue3", "MultipleLocationName", "North", "1,2");
    SetRegValue("Lumicue3", "MultipleLocationName", "South", "3");
    auto items = EnumSettings("Lumicue3", "MultipleLocationName");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].first, "North");
    EXPECT_EQ(items[0].second.toString(), "1,2");
    EXPECT_EQ(items[1].first, "South");
    DeleteSetting("Lumicue3", "MultipleLocationName", "North");
    // A missing value and a missing section must both pass without an error and leave South alone.
    DeleteSetting("Lumicue3", "MultipleLocationName", "Nobody");
    DeleteSetting("Lumicue3", "NoSuchSection", "North");
    items = EnumSettings("Lumicue3", "MultipleLocationName");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].first, "South");
}

TEST(RememberPos, WithoutAStoredPlaceTheFormOpensCentredOnItsOwner) {
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(area.left() + 100, area.top() + 120, 600, 400);
    owner.show();
    QDialog form(&owner);
    // No other test here saves under this name, so neither a left nor a top value is found.
    form.setObjectName("frmNeverStored");
    // The form starts near the screen's corner, so it fails the check below if it is not moved.
    form.setGeometry(area.left() + 2, area.top() + 3, 300, 200);
    RestoreFormPosition(form);
    // pos() is the corner of the frame but size() leaves the frame out, so the margins are added
    // to get the outer rectangle.
    const QRect outer = QRect(form.pos(), form.size().grownBy(frameMargins(form)));
    // The small tolerance absorbs the halves lost when whole-pixel centres are taken.
    EXPECT_LE((outer.center() - owner.frameGeometry().center()).manhattanLength(), 2)
        << outer.x() << "," << outer.y();
    EXPECT_EQ(form.size(), QSize(300, 200));
}

// A document's window inside the main window's work area: placed in the
// area's coordinates and kept wholly inside it, whatever was stored.
struct AreaCase {
    const char* name;
    bool stored;
    // Read only when stored is true.
    QRect storedPlace;
    // The expected place from the work area's size.
    std::function<QRect(const QSize&)> expected;
};
void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

class RememberPlaceInArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(RememberPlaceInArea, ASubWindowStaysInsideItsWorkArea) {
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The name is the registry key, so one name per case keeps the cases from reading each other's
    // places.
    const QString name = QString("frmArea_") + GetParam().name;
    if (GetParam().stored) {
        // A plain top-level widget serves to write the numbers; the restore then reads them as
        // coordinates of the work area.
        QWidget stored;
        stored.setObjectName(name);
        stored.setGeometry(GetParam().storedPlace);
        SaveFormPosition(stored);
    }
    // A work area smaller than the screen, away from the screen's corner.
    QMdiArea area;
    area.setGeometry(screen.left() + 150, screen.top() + 120, 420, 320);
    area.show();
    auto* sub = area.addSubWindow(new QWidget);
    // The name goes on the sub-window and not on the widget inside it, because the sub-window is
    // what is restored.
    sub->setObjectName(name);
    sub->resize(300, 200);
    sub->show();
    RestoreFormPosition(*sub);
    // The viewport is the sub-window's parent and so the area it is fitted to; the area's own
    // frame is not part of it.
    const QSize room = area.viewport()->size();
    EXPECT_EQ(sub->geometry(), GetParam().expected(room))
        << sub->x() << "," << sub->y() << " " << sub->width() << "x" << sub->height();
    EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(sub->geometry()));
    lumi::test::saveScreenshot(area, QString("document-in-work-area-") + GetParam().name);
}

// The place 900, 700 comes back to the last spot where the right and bottom edges still fit. The
// window of 1200 x 900 shrinks to the area, which leaves 0, 0 as its only place.
INSTANTIATE_TEST_SUITE_P(
    Places, RememberPlaceInArea,
    ::testing::Values(AreaCase{"neverStoredIsCentred",
                               false,
                               {},
                               [](const QSize& r) {
                                   // The size of 300 x 200 set in the test remains, and half of
                                   // the spare room goes to each side.
                                   return QRect((r.width() - 300) / 2, (r.height() - 200) / 2, 300,
                                                200);
                               }},
                      AreaCase{"insideStaysWhereItWas", true, QRect(20, 30, 200, 150),
                               [](const QSize&) { return QRect(20, 30, 200, 150); }},
                      AreaCase{"pastTheRightAndBottomComesIn", true, QRect(900, 700, 300, 200),
                               [](const QSize& r) {
                                   return QRect(r.width() - 300, r.height() - 200, 300, 200);
                               }},
                      AreaCase{"aboveAndLeftComesIn", true, QRect(-250, -40, 300, 200),
                               [](const QSize&) { return QRect(0, 0, 300, 200); }},
                      AreaCase{"largerThanTheAreaIsMadeToFit", true, QRect(40, 40, 1200, 900),
                               [](const QSize& r) { return QRect(QPoint(0, 0), r); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlaceCase {
    const char* name;
    // Selects setFixedSize, which makes minimum and maximum size equal and so keeps the stored
    // size from being read.
    bool fixedSize;
    QSize restoredSize;  // of a form 150 x 90 after a form 320 x 240 was stored
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class RememberPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(RememberPlace, OnlySizableFormsTakeTheirSizeBack) {
    const QString name = QString("dlg_") + GetParam().name;
    // Both forms get the same name, so the second one finds what the first one saved.
    auto make = [&](QSize size) {
        auto form = std::make_unique<QDialog>();
        form->setObjectName(name);
        if (GetParam().fixedSize)
            form->setFixedSize(size);
        else
            form->resize(size);
        return form;
    };
    auto stored = make(QSize(320, 240));
    stored->move(10, 20);
    SaveFormPosition(*stored);
    auto again = make(QSize(150, 90));
    RestoreFormPosition(*again);
    // The position comes back in both cases; only the size depends on whether the form can be
    // resized.
    EXPECT_EQ(again->pos(), QPoint(10, 20));
    EXPECT_EQ(again->size(), GetParam().restoredSize);
}

// The sizable form grows from 150 x 90 to the stored 320 x 240, while the fixed one stays as it
// was made.
INSTANTIATE_TEST_SUITE_P(Forms, RememberPlace,
                         ::testing::Values(PlaceCase{"sizable", false, QSize(320, 240)},
                                           PlaceCase{"fixed", true, QSize(150, 90)}),
                         [](const auto& info) { return std::string(info.param.name); });

// A place stored while another screen was there, against the screen of the
// test (the offscreen platform's one screen): `stored` and `expected` are
// worked out from that screen's area and, for `expected`, the size of the
// frame around a form of 300 x 200.
struct ScreenCase {
    const char* name;
    std::function<QPoint(const QRect&)> stored;
    std::function<QPoint(const QRect&, const QSize&)> expected;
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class RememberPlaceOnScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(RememberPlaceOnScreen, AStoredPlaceComesBackInsideTheScreen) {
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A screen with less room than this could not hold the form of 300 x 200 with its frame, and
    // the expected places would make no sense.
    ASSERT_GE(area.width(), 400);
    ASSERT_GE(area.height(), 300);
    const QString name = QString("dlgScreen_") + GetParam().name;
    QDialog stored;
    stored.setObjectName(name);
    stored.resize(300, 200);
    // move sets the corner of the frame, the same one that x() and y() give when the place is
    // saved.
    stored.move(GetParam().stored(area));
    SaveFormPosition(stored);
    QDialog again;
    again.setObjectName(name);
    again.resize(300, 200);
    RestoreFormPosition(again);
    // The frame, title bar included, lies inside the area.
    const QSize outer = again.size().grownBy(frameMargins(again));
    EXPECT_EQ(again.pos(), GetParam().expected(area, outer));
    EXPECT_EQ(again.size(), QSize(300, 200));
}

INSTANTIATE_TEST_SUITE_P(
    Places, RememberPlaceOnScreen,
    ::testing::Values(
        ScreenCase{"onTheScreen", [](const QRect& a) { return a.topLeft() + QPoint(10, 20); },
                   [](const QRect& a, const QSize&) { return a.topLeft() + QPoint(10, 20); }},
        // Half off the right edge: moved in whole.
        ScreenCase{"partlyOff", [](const QRect& a) { return QPoint(a.right() - 100, a.top()); },
                   [](const QRect& a, const QSize& o) {
                       // QRect::right() is left + width - 1, so 1 is added to get the edge itself.
                       // In an area 800 wide starting at 0, an outer width of 300 gives 799 + 1 -
                       // 300 = 500.
                       return QPoint(a.right() + 1 - o.width(), a.top());
                   }},
        // The title bar above the screen's top (a place of 0,0 taken as the
        // inner area's).
        ScreenCase{"titleBarAbove", [](const QRect& a) { return a.topLeft() + QPoint(40, -20); },
                   [](const QRect& a, const QSize&) { return a.topLeft() + QPoint(40, 0); }},
        // A second screen to the right that was unplugged.
        ScreenCase{"rightOfTheScreen",
                   [](const QRect& a) { return QPoint(a.right() + 400, a.top() + 30); },
                   [](const QRect& a, const QSize& o) {
                       // Only the horizontal place is off the screen; the 30 below the top already
                       // fits and must be kept.
                       return QPoint(a.right() + 1 - o.width(), a.top() + 30);
                   }},
        ScreenCase{"leftAndAbove", [](const QRect& a) { return a.topLeft() - QPoint(2000, 900); },
                   [](const QRect& a, const QSize&) { return a.topLeft(); }},
        ScreenCase{"farBelow", [](const QRect& a) { return QPoint(a.left() + 5, 30000); },
                   [](const QRect& a, const QSize& o) {
                       // 30000 is below 32767, so it is accepted as a stored value and it is the
                       // fitting to the screen that brings it back. bottom() needs the added 1
                       // just as right() does.
                       return QPoint(a.left() + 5, a.bottom() + 1 - o.height());
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// The input alternates descriptions and patterns, separated by "|"; Qt wants the patterns in
// brackets and ";;" between filters. Each pattern comes out in both letter cases, the given one
// first.
TEST(FileDialogs, FiltersInQtForm) {
    // A description that names its patterns shows the list once.
    EXPECT_EQ(qtFileFilter("WAV Files (*.wav)|*.wav|"), "WAV Files (*.wav *.WAV)");
    // The blank before the second description is dropped, and the pattern list it already carries
    // is not repeated.
    EXPECT_EQ(qtFileFilter("All Supported Files|*.WAV| Audio Files (*.WAV)|*.WAV"),
              "All Supported Files (*.WAV *.wav);;Audio Files (*.WAV *.wav)");
    EXPECT_EQ(qtFileFilter("LumiCue Files (*.LQ3)|*.LQ3"), "LumiCue Files (*.LQ3 *.lq3)");
    // Brackets that hold no pattern belong to the description and stay.
    EXPECT_EQ(qtFileFilter("Pictures (256 colours)|*.bmp"), "Pictures (256 colours) (*.bmp *.BMP)");
}

}  // namespace
}  // namespace lumi
