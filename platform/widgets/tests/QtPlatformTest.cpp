/*
 * Tests the Qt side of the platform services: message and input boxes, the idle hook, links,
 * window centring and the folder chooser. A modal call blocks its test, so whenModal is armed
 * before the call and answers from inside the dialog's own event loop. The handlers, openers and
 * choosers are process-wide, so the tests that install them put the defaults back, also because
 * many capture local variables.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/MessageBox.h"
#include "platform/Wait.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/QtPlatform.h"
#include "platform/widgets/cHyperLink.h"
#include "platform/widgets/clsSpecialFolder.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;

namespace {

// Runs `action` on the first modal dialog of type T that opens.
template <class T>
void whenModal(std::function<void(T*)> action) {
    // Polls every 5 ms, because the dialog does not exist yet when this is called. The timer has
    // no parent and frees itself once it has found its dialog; if none of type T opens, it goes on
    // polling.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* box = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before the action, which may run an event loop of its own, so that the
            // action runs once. The deletion is deferred because this code runs inside the timer's
            // own signal.
            timer->stop();
            timer->deleteLater();
            action(box);
        }
    });
    timer->start();
}

// `style` is the sum of a button set, an icon and a default-button number; the fields after it are
// what the configured box must show for that sum.
struct BoxCase {
    const char* name;
    int style;
    std::vector<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::Icon icon;
};

// googletest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the struct's bytes.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

using QB = QMessageBox;
const BoxCase kBoxes[] = {
    {"OkOnly", vbOKOnly, {QB::Ok}, QB::Ok, QB::NoIcon},
    {"OkCancelCritical", vbOKCancel + vbCritical, {QB::Ok, QB::Cancel}, QB::Ok, QB::Critical},
    {"AbortRetryIgnoreSecond",
     vbAbortRetryIgnore + vbDefaultButton2,
     {QB::Abort, QB::Retry, QB::Ignore},
     QB::Retry,
     QB::NoIcon},
    {"YesNoCancelThird",
     vbYesNoCancel + vbQuestion + vbDefaultButton3,
     {QB::Yes, QB::No, QB::Cancel},
     QB::Cancel,
     QB::Question},
    {"YesNoSecondExclamation",
     vbYesNo + vbExclamation + vbDefaultButton2,
     {QB::Yes, QB::No},
     QB::No,
     QB::Warning},
    {"RetryCancelInformation",
     vbRetryCancel + vbInformation,
     {QB::Retry, QB::Cancel},
     QB::Retry,
     QB::Information},
    {"ThirdOfTwoIsLast", vbYesNo + vbDefaultButton3, {QB::Yes, QB::No}, QB::No, QB::NoIcon},
};

class MessageBoxMapping : public testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxMapping, ButtonsIconAndDefault) {
    const BoxCase& c = GetParam();
    QMessageBox box;
    // The texts go in as single bytes of Windows-1252 and must come out as Unicode. The byte 80 is
    // the euro sign there but a control character in Latin-1, so the title tells the two encodings
    // apart.
    QtMessageBoxes::configure(box, "Caf\xE9 open?", c.style, "Lumicue \x80");
    EXPECT_EQ(box.text(), QString::fromUtf8("Caf\u00E9 open?"));
    EXPECT_EQ(box.windowTitle(), QString::fromUtf8("Lumicue \u20AC"));
    EXPECT_EQ(box.icon(), c.icon);
    // The buttons are compared as a set of flags, so their order in the table does not matter
    // here.
    QMessageBox::StandardButtons expected;
    for (auto b : c.buttons) expected |= b;
    EXPECT_EQ(box.standardButtons(), expected);
    EXPECT_EQ(box.defaultButton(), box.button(c.defaultButton));
    // The box's default answer agrees with what a program without windows takes.
    EXPECT_EQ(QtMessageBoxes::answerOf(c.defaultButton), defaultMsgBoxAnswer(c.style));
}

// The case name becomes part of the test's name, so it must be unique in the table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Styles, MessageBoxMapping, testing::ValuesIn(kBoxes),
                         [](const auto& info) { return std::string(info.param.name); });

class QtPlatformTest : public testing::Test {
  protected:
    void SetUp() override { installQtPlatform(); }
    void TearDown() override {
        setMessageBoxHandler(nullptr);
        setIdleHook({});
    }
};

TEST_F(QtPlatformTest, MessageBoxShowsAndAnswers) {
    QString text, title;
    // The lambda may capture locals by reference: MsgBox returns only after the click it makes.
    whenModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        title = box->windowTitle();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(MsgBox("Save Changes?", vbYesNoCancel + vbQuestion, "Save Changes Reminder!"), vbNo);
    EXPECT_EQ(text, "Save Changes?");
    EXPECT_EQ(title, "Save Changes Reminder!");

    whenModal<QMessageBox>([](QMessageBox* box) { box->reject(); });  // Escape / closed
    EXPECT_EQ(MsgBox("Retry?", vbRetryCancel), vbCancel);

    // The third of Abort, Retry and Ignore is the default, so clicking whatever button the box
    // calls default must give vbIgnore.
    whenModal<QMessageBox>([](QMessageBox* box) { box->defaultButton()->click(); });
    EXPECT_EQ(MsgBox("Go on?", vbAbortRetryIgnore + vbDefaultButton3), vbIgnore);
}

TEST_F(QtPlatformTest, BoxesAskedOnAnotherThreadShowOnTheWindowThread) {
    whenModal<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->thread(), QApplication::instance()->thread());
        box->button(QMessageBox::Retry)->click();
    });
    // Zero means no answer yet; it cannot be mistaken for a result, as the message-box answers
    // start at 1.
    std::atomic<int> answer{0};
    std::thread worker(
        [&] { answer = MsgBox("Port busy.", vbRetryCancel + vbExclamation, "Transmit"); });
    // The worker is blocked in MsgBox until this thread has shown the box, so this thread has to
    // keep handling events; joining at once would deadlock. EXPECT lets a timeout go on to the
    // join, where ASSERT would return and destroy a joinable thread, which ends the process.
    EXPECT_TRUE(waitUntil([&] { return answer != 0; }, std::chrono::seconds(20),
                          std::chrono::milliseconds(5)));
    worker.join();
    EXPECT_EQ(answer, vbRetry);
}

TEST_F(QtPlatformTest, InputBoxGivesTheTextOrNothing) {
    QString label;
    whenModal<QInputDialog>([&](QInputDialog* d) {
        label = d->labelText();
        EXPECT_EQ(d->textValue(), "Lobby");
        d->setTextValue(QString::fromUtf8("Caf\u00E9"));
        d->accept();
    });
    // The accented letter set as Unicode in the dialog comes back as the single byte E9.
    EXPECT_EQ(InputBox("Display name:", "New Display", "Lobby"), "Caf\xE9");
    EXPECT_EQ(label, "Display name:");
    // Cancelling gives an empty string, not the default text "Lobby".
    whenModal<QInputDialog>([](QInputDialog* d) { d->reject(); });
    EXPECT_EQ(InputBox("Display name:", "New Display", "Lobby"), "");
}

TEST_F(QtPlatformTest, IdleHookRunsPendingEvents) {
    bool ran = false;
    // A zero timer fires only when events are handled, so `ran` turns true only if doEvents
    // reaches Qt through the hook that SetUp installed.
    QTimer::singleShot(0, [&] { ran = true; });
    doEvents();
    EXPECT_TRUE(ran);
}

// `set` applies the state calls to a fresh link, and `show` is the number the opener must then
// receive.
struct LinkCase {
    const char* name;
    std::function<void(cHyperLink&)> set;
    int show;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

// The numbers are combined by OR, so Normal with Minimized gives 1 | 2 = 3, the same as Maximized
// alone.
const LinkCase kLinks[] = {
    {"NoneSet", [](cHyperLink&) {}, 0},
    {"Normal", [](cHyperLink& h) { h.Normal(true); }, 1},
    {"Minimized", [](cHyperLink& h) { h.Minimized(true); }, 2},
    {"Maximized", [](cHyperLink& h) { h.Maximized(true); }, 3},
    {"NormalAndMinimized",
     [](cHyperLink& h) {
         h.Normal(true);
         h.Minimized(true);
     },
     3},
    {"FalseChangesNothing",
     [](cHyperLink& h) {
         h.Normal(false);
         h.Maximized(false);
     },
     0},
    {"SetStaysSet",
     [](cHyperLink& h) {
         h.Minimized(true);
         h.Minimized(false);
     },
     2},
};

class HyperLinkShow : public testing::TestWithParam<LinkCase> {};

TEST_P(HyperLinkShow, OpensWithTheCombinedNumber) {
    std::vector<std::pair<std::string, int>> opened;
    cHyperLink::setOpener([&](const std::string& a, int show) { opened.emplace_back(a, show); });
    cHyperLink link;
    link.URL("www.vornex.com");
    GetParam().set(link);
    link.OpenURL();
    // The same link is used again with a new address: the show number set earlier must survive the
    // change of URL.
    link.URL("support@vornex.com");
    link.Mail();
    // Put back before the test ends, since the opener refers to the local `opened`.
    cHyperLink::setOpener({});
    int show = GetParam().show;
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, int>>{
                          {"www.vornex.com", show}, {"mailto:support@vornex.com", show}}));
}

INSTANTIATE_TEST_SUITE_P(States, HyperLinkShow, testing::ValuesIn(kLinks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HyperLink, FailuresAreSilent) {
    // The exception stands for a desktop without a handler for the address; it must stop inside
    // OpenURL.
    cHyperLink::setOpener([](const std::string&, int) { throw std::runtime_error("no handler"); });
    cHyperLink link;
    link.URL("http://x");
    EXPECT_NO_THROW(link.OpenURL());
    cHyperLink::setOpener({});
}

TEST(CenterForm, EdgeRule) {
    // Half of the space left over: (800 - 200) / 2 = 300, and (800 - 201) / 2 = 299.5 becomes 299.
    // A window larger than its screen gets 0 rather than a negative edge, which would hide its
    // left or top part.
    EXPECT_EQ(centeredEdge(800, 200), 300);
    EXPECT_EQ(centeredEdge(800, 201), 299);  // remainder dropped
    EXPECT_EQ(centeredEdge(800, 800), 0);
    EXPECT_EQ(centeredEdge(800, 1000), 0);
    EXPECT_EQ(centeredEdge(100000, 2), 49999);  // no 16-bit limit
}

TEST(CenterForm, MovesTheWindowOnItsScreen) {
    // The whole screen is the reference, not the area left free by task bars. Its origin is added
    // below because a screen need not start at 0, 0.
    QRect area = QGuiApplication::primaryScreen()->geometry();
    QWidget form;
    form.setGeometry(0, 0, 200, 100);
    CenterForm(form);
    EXPECT_EQ(form.frameGeometry().topLeft(),
              QPoint(area.x() + (area.width() - 200) / 2, area.y() + (area.height() - 100) / 2));
    EXPECT_EQ(form.size(), QSize(200, 100));

    // 50 pixels too wide: the left edge stays at the screen's edge instead of 25 pixels outside
    // it, while the height is still centred as usual.
    QWidget wide;
    wide.setGeometry(0, 0, area.width() + 50, 100);
    CenterForm(wide);
    EXPECT_EQ(wide.frameGeometry().topLeft(),
              QPoint(area.x(), area.y() + (area.height() - 100) / 2));
}

class SpecialFolderTest : public testing::Test {
  protected:
    // The choosers below capture locals of their tests, so none may stay installed after its test.
    void TearDown() override { clsSpecialFolder::setChooser({}); }
};

TEST_F(SpecialFolderTest, PreselectsTheStartFolderAndReturnsTheChoice) {
    auto dir = test::makeTempDir("Shows");
    std::filesystem::create_directories(dir / "Spring");
    std::string caption, start;
    QWidget owner;
    QWidget* seenOwner = nullptr;
    clsSpecialFolder::setChooser([&](QWidget* o, const std::string& c, const std::string& s) {
        seenOwner = o;
        caption = c;
        start = s;
        // The added slash checks that GetDirectory trims the answer before returning it.
        return std::optional<std::string>((dir / "Spring").string() + "/");
    });
    clsSpecialFolder f;
    f.DlgCaption = "Choose Template File Location";
    f.StartPath = (dir / "SPRING").string();  // letter case ignored
    EXPECT_EQ(f.GetDirectory(&owner), (dir / "Spring").string());
    EXPECT_EQ(seenOwner, &owner);
    EXPECT_EQ(caption, "Choose Template File Location");
    EXPECT_EQ(start, (dir / "Spring").string());

    // A missing start folder reaches the chooser as an empty string. The chooser still answers
    // with Spring, so only the recorded start is of interest here.
    f.StartPath = (dir / "Missing").string();
    (void)f.GetDirectory(nullptr);
    EXPECT_EQ(start, "");
}

TEST_F(SpecialFolderTest, CancelAndFailuresGiveEmpty) {
    clsSpecialFolder f;
    // An empty optional is how a chooser reports a cancel.
    clsSpecialFolder::setChooser([](QWidget*, const std::string&, const std::string&) {
        return std::optional<std::string>();
    });
    EXPECT_EQ(f.GetDirectory(nullptr), "");
    clsSpecialFolder::setChooser(
        [](QWidget*, const std::string&, const std::string&) -> std::optional<std::string> {
            // An exception ends in the same empty string as a cancel, so a caller cannot tell the
            // two apart.
            throw std::runtime_error("dialog failed");
        });
    EXPECT_EQ(f.GetDirectory(nullptr), "");
}

TEST_F(SpecialFolderTest, TypedFolderIsMadeOnRequest) {
    auto dir = test::makeTempDir("typed");
    // Two levels are missing, so creating the folder has to make its parent as well.
    auto wanted = dir / "New" / "Deeper";
    clsSpecialFolder::setChooser([&](QWidget*, const std::string&, const std::string&) {
        return std::optional<std::string>(wanted.string());
    });
    clsSpecialFolder f;
    // Answers the question from a script and records each box, so that no window opens and waits
    // for a user.
    ScopedScriptedMessageBoxes boxes;
    boxes->answer(vbNo);
    EXPECT_EQ(f.GetDirectory(nullptr), "");
    EXPECT_FALSE(std::filesystem::exists(wanted));
    boxes->answer(vbYes);
    EXPECT_EQ(f.GetDirectory(nullptr), wanted.string());
    EXPECT_TRUE(std::filesystem::is_directory(wanted));
    // One question for each call: creating the folder succeeds without a further box. ASSERT stops
    // here on another count, because the first entry is read next.
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[0].prompt,
              "The Path You Typed Does Not Exist!\r\nWould you like to create it?");
    EXPECT_EQ(boxes->shown()[0].style, vbYesNo + vbQuestion);
}

}  // namespace
