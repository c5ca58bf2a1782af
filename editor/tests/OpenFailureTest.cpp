// Every road that opens a playfile, with files that cannot be opened: the
// editor lives on, its other documents stay as they were, and the box says
// which file failed and why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/playfile/FrameInfoClass.h"
#include "core/settings/MostRecentlyUsed.h"
#include "dialogs/choosers/dlgNewOpenExisting.h"
#include "editor/EditorServices.h"
#include "editor/frmMain.h"
#include "editor/frmPlayfileDocument.h"
#include "editor/tests/EditorFixtures.h"
#include "platform/RegAccess.h"
#include "platform/widgets/QtPlatform.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"

using namespace lumi;
using namespace lumi::editor;
using fx::FixtureDialogs;
namespace fs = std::filesystem;

namespace {

// The real message box with its own event loop, pressed once it shows; what
// it said is kept.
class PressedBoxes : public MessageBoxHandler {
  public:
    struct Shown {
        std::string prompt, title;
    };
    // Filled before the box opens, so the entries stand in the order the boxes were asked for, and
    // a box still on the screen is already counted.
    std::vector<Shown> shown;
    std::string screenshot;  // the name each box is saved under

    // The call blocks in the real box's event loop, so the timer that presses the button has to be
    // running before it. The timer is local: it stops when the box returns and can't press a later
    // one.
    int msgBox(const std::string& prompt, int style, const std::string& title) override {
        shown.push_back({prompt, title});
        QTimer press;
        press.setInterval(10);
        QObject::connect(&press, &QTimer::timeout, [this] {
            // A tick may come before the box is up, or while some other modal window is in front;
            // the cast then gives null and the next tick, 10 ms later, tries again.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (!screenshot.empty())
                lumi::test::saveScreenshot(*box, QString::fromStdString(screenshot));
            // Pressing the default button gives the box's own default answer, which the closing
            // test counts on; a box without one is just accepted.
            box->defaultButton() ? box->defaultButton()->click() : box->accept();
        });
        press.start();
        return QtMessageBoxes().msgBox(prompt, style, title);
    }
    std::optional<std::string> inputBox(const std::string&, const std::string&,
                                        const std::string& defaultText) override {
        return defaultText;
    }
};

class ScopedBoxes {
  public:
    ScopedBoxes() : boxes(std::make_shared<PressedBoxes>()) {
        // The deleter does nothing because the handler in place is only borrowed: previous_ can
        // hand it back in the destructor but never deletes it.
        previous_ = std::shared_ptr<MessageBoxHandler>(&messageBoxHandler(), [](auto*) {});
        setMessageBoxHandler(boxes);
    }
    ~ScopedBoxes() { setMessageBoxHandler(previous_); }
    std::shared_ptr<PressedBoxes> boxes;

  private:
    std::shared_ptr<MessageBoxHandler> previous_;
};

// Root reads every file: for the unreadable file the process gives up, on
// its own thread, the rights that let it pass over a file's permissions,
// for as long as the object lives.
class WithoutOverridingPermissions {
  public:
    // Without root there is nothing to give up, and dropped_ stays false. The header's pid is left
    // at zero, which means the calling thread. If either system call fails, the rights stay as
    // they were.
    WithoutOverridingPermissions() {
        if (::geteuid() != 0) return;
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        // Version 3 of the interface splits the capability bits over two 32-bit words, hence
        // arrays of two. Both capabilities cleared here have numbers below 32, so only word 0
        // changes.
        __user_cap_data_struct less[2] = {saved_[0], saved_[1]};
        // Only the effective set shrinks. The permitted set keeps both rights, and that is what
        // allows the destructor to raise them again.
        less[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = ::syscall(SYS_capset, &header_, less) == 0;
    }
    ~WithoutOverridingPermissions() {
        // Puts back the whole saved set, and only when the constructor really lowered it.
        if (dropped_) (void)::syscall(SYS_capset, &header_, saved_);
    }
    // A copy would restore the rights when it died, while the first object still counts on their
    // being gone.
    WithoutOverridingPermissions(const WithoutOverridingPermissions&) = delete;
    WithoutOverridingPermissions& operator=(const WithoutOverridingPermissions&) = delete;

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

// A new opener needs a name in openerName, a case in openNow and an entry in the list of values at
// the end, or it isn't run.
enum class Opener { StartArgument, SecondStart, FileOpen, NewMessageExisting, Recent, Drop };
enum class Kind { Missing, Empty, Damaged, OtherKind, Folder, Unreadable, Valid };

// The names become part of the test names, where GoogleTest takes only letters, digits and
// underscores, so they must stay plain and distinct. They also go into the screenshot names.
const char* openerName(Opener o) {
    switch (o) {
        case Opener::StartArgument:
            return "StartArgument";
        case Opener::SecondStart:
            return "SecondStart";
        case Opener::FileOpen:
            return "FileOpen";
        case Opener::NewMessageExisting:
            return "NewMessageExisting";
        case Opener::Recent:
            return "Recent";
        case Opener::Drop:
            return "Drop";
    }
    return "?";
}

// Besides the test name this gives the file its stem: Kind::Empty is made as "Empty.LQ3".
const char* kindName(Kind k) {
    switch (k) {
        case Kind::Missing:
            return "Missing";
        case Kind::Empty:
            return "Empty";
        case Kind::Damaged:
            return "Damaged";
        case Kind::OtherKind:
            return "OtherKind";
        case Kind::Folder:
            return "Folder";
        case Kind::Unreadable:
            return "Unreadable";
        case Kind::Valid:
            return "Valid";
    }
    return "?";
}

// What the box says of each kind of failure.
const char* reasonOf(Kind k) {
    // Empty, Damaged and OtherKind share the default text, since all three can be read but don't
    // hold a playfile. Valid would land there too, but the test returns before it asks for a
    // reason.
    switch (k) {
        case Kind::Missing:
            return "does not exist";
        case Kind::Folder:
            return "is a folder";
        case Kind::Unreadable:
            return "cannot be read";
        default:
            return "is not a playfile or is damaged";
    }
}

// Owner given to the unreadable file when the tests run as root. It must differ from root's own
// id, or the owner's read permission would still let the process in. chown takes a bare number, so
// no such account has to exist.
constexpr uid_t kOtherUser = 4401;

// The scripted dialogs, but the real new/open playfile dialog when asked.
struct TableDialogs : FixtureDialogs {
    // Off by default; the Recent opener turns it on, because the scripted answer would skip the
    // recent list it wants to go through.
    bool realPlayfileChooser = false;
    PlayfileChooserResult NewOpenPFile(bool justNew, bool justOpen, bool check) override {
        if (!realPlayfileChooser) return FixtureDialogs::NewOpenPFile(justNew, justOpen, check);
        return EditorDialogs().NewOpenPFile(justNew, justOpen, check);
    }
};

// Once the new/open dialog shows: its Recent page, the first entry, OK; again
// until the dialog has gone.
void chooseFirstRecent() {
    // Has to be called before the dialog is opened, since opening blocks; the ticks then arrive in
    // the dialog's own event loop. The timer has no parent and frees itself once the dialog has
    // gone.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // Tells "not shown yet" from "already gone": both look like no dialog, but the timer may stop
    // only in the second case.
    auto seen = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, seen] {
        auto* d = qobject_cast<dlgNewOpenExisting*>(QApplication::activeModalWidget());
        if (!d) {
            if (*seen) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        *seen = true;
        d->findChild<QTabWidget*>(QStringLiteral("tabNewExistingRecent"))->setCurrentIndex(2);
        auto* recent = d->findChild<QTreeWidget*>(QStringLiteral("lstvRecent"));
        // The list may still be empty at this tick; the next one looks again.
        if (recent->topLevelItemCount() == 0) return;
        recent->setCurrentItem(recent->topLevelItem(0));
        recent->topLevelItem(0)->setSelected(true);
        d->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
    });
    timer->start();
}

using Case = std::tuple<Opener, Kind>;

class OpenFailureTest : public fx::EditorTest, public ::testing::WithParamInterface<Case> {
  protected:
    // The registry value and the display list are written before the main window is made and
    // InitSettings runs. The chooser is scripted first as well, so that choosing "Lobby" needs no
    // user.
    void SetUp() override {
        EditorTest::SetUp();
        SetRegValue("Lumicue3", "Options", "Show Tips at Startup", "0");
        writeDisplays({"Lobby"});
        dialogs.chooser = [] { return FixtureDialogs::chose("Lobby"); };
        main = std::make_unique<frmMain>(dialogs);
        main->setDocumentFactory([m = main.get()] { return new frmPlayfileDocument(*m); });
        main->logic().InitSettings();
        main->resize(900, 600);
        chooseLobby(main->logic());
        dir = lumi::test::makeTempDir("openfailure");
    }
    void TearDown() override {
        main.reset();
        EditorTest::TearDown();
    }

    // Writes two frames but fills only the first; its text tells the files apart later, and its
    // delay of 1500 is what an unsaved change is compared with.
    std::string playfile(const std::string& name, const char* text) {
        FrameInfoClass pf;
        pf.TotalFrames(2);
        pf.CurrentFrame(1);
        pf.FrameType(2);
        pf.DelayTime(1500);
        pf.CurrentLineNumber(1);
        pf.CurrentLineText(text);
        const std::string path = (dir / name).string();
        EXPECT_TRUE(pf.WritePlayfileToDisk(path));
        return path;
    }

    // The file of that kind, made.
    std::string make(Kind k) {
        // The extension is the playfile one for every kind, so only the content, the type or the
        // permissions of the path can make the opening fail.
        const fs::path p = dir / (std::string(kindName(k)) + ".LQ3");
        switch (k) {
            case Kind::Missing:
                // Nothing is created; the path alone is returned.
                break;
            case Kind::Empty:
                // Opening the stream already creates the file with zero bytes.
                std::ofstream(p, std::ios::binary).flush();
                break;
            case Kind::Damaged: {
                // A real playfile cut in the middle: of 301 bytes the first 150 are kept, so the
                // beginning is genuine and the end is missing.
                const std::string bytes = lumi::test::readBytes(playfile("whole.LQ3", "Cut"));
                std::ofstream(p, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
                break;
            }
            case Kind::OtherKind: {
                // A sound PNG picture under a playfile's name. The format is passed explicitly
                // because the extension doesn't tell Qt which one to write.
                QImage picture(16, 8, QImage::Format_RGB32);
                picture.fill(Qt::red);
                EXPECT_TRUE(picture.save(QString::fromStdString(p.string()), "PNG"));
                break;
            }
            case Kind::Folder:
                fs::create_directory(p);
                break;
            case Kind::Unreadable:
                (void)playfile(p.filename().string(), "Locked");
                // Root gets a file that belongs to another user and is open to its owner only;
                // this denies reading once the overriding rights are dropped. Any other user can't
                // give files away, so the file simply loses all its permissions, which shuts out
                // its owner too.
                fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
                if (::geteuid() == 0)
                    EXPECT_EQ(::chown(p.c_str(), kOtherUser, kOtherUser), 0);
                else
                    fs::permissions(p, fs::perms::none);
                break;
            case Kind::Valid:
                (void)playfile(p.filename().string(), "Fine");
                break;
        }
        return p.string();
    }

    // As the program does it: from the event loop, in a handler of its own.
    void open(Opener o, const std::string& other, const std::string& path) {
        // Boxes and dialogs run nested loops inside openNow, so quit is reached only after the
        // opener has fully returned, and the caller goes on with the outcome settled.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            openNow(o, other, path);
            loop.quit();
        });
        loop.exec();
    }
    void openNow(Opener o, const std::string& other, const std::string& path) {
        switch (o) {
            case Opener::StartArgument:
                // This road brings its own good file: `other` comes first and the file under test
                // second, which is why the test doesn't open `other` beforehand here.
                main->logic().LoadKrep({other, path});
                break;
            case Opener::SecondStart:
                main->logic().OpenFromAnotherStart({path});
                break;
            case Opener::FileOpen:
                dialogs.playfile = {false, false, path};
                main->action("mnuFileOpen")->trigger();
                break;
            case Opener::NewMessageExisting:
                dialogs.playfile = {false, false, path};
                main->action("mnuFileNew")->trigger();
                break;
            case Opener::Recent: {
                MostRecentlyUsed mru;
                // With the list emptied first, the path is the one entry and so the first, which
                // is the one chooseFirstRecent picks.
                mru.PurgeMRUList();
                mru.AddFileToMostRecentlyUsedList(path);
                dialogs.realPlayfileChooser = true;
                // Armed before the trigger, which doesn't return until the dialog is closed.
                chooseFirstRecent();
                main->action("mnuFileOpen")->trigger();
                break;
            }
            case Opener::Drop: {
                QMimeData data;
                data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
                QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton,
                                Qt::NoModifier);
                // (Sent through the application, a drop that no drag began is not delivered.)
                static_cast<QObject*>(main.get())->event(&drop);
                break;
            }
        }
    }

    TableDialogs dialogs;
    std::unique_ptr<frmMain> main;
    fs::path dir;
};

// Runs once for each pair of opener and kind. A good document is open, with an unsaved change
// except on the StartArgument road; then the file under test is opened, and the documents and the
// boxes are compared with what that pair should give.
TEST_P(OpenFailureTest, TheEditorLivesAndTheBoxNamesTheFile) {
    const auto [opener, kind] = GetParam();
    ScopedBoxes boxes;
    boxes.boxes->screenshot =
        std::string("file-error-") + openerName(opener) + "-" + kindName(kind);
    main->show();
    const std::string other = playfile("other.LQ3", "Kept");
    const std::string path = make(kind);
    if (kind == Kind::Unreadable) {
        const WithoutOverridingPermissions rights;
        // Proves the setup first: if the file could be read after all, the case would test
        // nothing. The leading colons pick the system call over the fixture's own open.
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_LT(fd, 0) << "the unreadable file reads";
        ASSERT_EQ(errno, EACCES);
    }
    if (opener != Opener::StartArgument) main->logic().OpenPlayfileByName(other);
    {
        // Lowered for every kind, not just the unreadable one, and given back at the end of this
        // block, before the checks.
        const WithoutOverridingPermissions rights;
        QPointer<QWidget> kept;
        if (opener == Opener::StartArgument) {
            open(opener, other, path);
        } else {
            ASSERT_EQ(main->documents().size(), 1u);
            auto* first = dynamic_cast<frmPlayfileDocument*>(main->documents()[0]);
            kept = first;
            first->PlayfileFrameInformation().CurrentFrame(1);
            // The file on disk says 1500, so a document that was reloaded or replaced would show
            // up below by its delay.
            first->PlayfileFrameInformation().DelayTime(4000);  // an unsaved change
            first->bChanged(true);
            open(opener, other, path);
        }
    }
    // The windows the failed open closed go, and events still arrive.
    for (int i = 0; i < 5; ++i) {
        // deleteLater is normally carried out by a running event loop, and none runs at this
        // level, so the deletions are sent by hand. Several rounds are made because handling one
        // event can post others.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    bool later = false;
    // A zero timer fires only if events are still being handled, so this fails when the editor is
    // stuck.
    QTimer::singleShot(0, [&later] { later = true; });
    ASSERT_TRUE(lumi::test::eventually([&] { return later; }));
    EXPECT_TRUE(main->isVisible());

    std::vector<std::string> names;
    for (IPlayfileDocument* d : main->documents()) names.push_back(d->CurrentFileName());
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], other);
    IPlayfileDocument& first = *main->documents()[0];
    first.PlayfileFrameInformation().CurrentFrame(1);
    EXPECT_EQ(first.PlayfileFrameInformation().CurrentLineText(), "Kept");
    if (opener != Opener::StartArgument) {
        EXPECT_EQ(first.PlayfileFrameInformation().DelayTime(), 4000);
        EXPECT_TRUE(first.bChanged());
    }

    // Other boxes may have been shown as well; only those with the error title count.
    std::vector<PressedBoxes::Shown> errors;
    for (const auto& b : boxes.boxes->shown)
        if (b.title == "File Error!") errors.push_back(b);
    // Dropped names that are no files are passed over without a word.
    const bool passedOver =
        opener == Opener::Drop && (kind == Kind::Missing || kind == Kind::Folder);
    if (kind == Kind::Valid || passedOver) {
        // The message is evaluated only when the check fails, that is when errors isn't empty, so
        // front() has something to return.
        EXPECT_TRUE(errors.empty()) << errors.front().prompt;
        EXPECT_EQ(names.size(), kind == Kind::Valid ? 2u : 1u);
        if (kind == Kind::Valid && names.size() == 2) {
            EXPECT_EQ(names[1], path);
        }
        return;
    }
    EXPECT_EQ(names.size(), 1u);
    // Must stop the test on failure, because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    const std::string& text = errors[0].prompt;
    // rfind from position 0 can match only at the very start, so the result 0 means the prompt
    // begins with this sentence.
    EXPECT_EQ(text.rfind("Invalid file or corrupt file!", 0), 0u) << text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_NE(text.find(reasonOf(kind)), std::string::npos) << text;
    EXPECT_EQ(text.find(other), std::string::npos) << "names the other file: " << text;
}

// After failed opens of every kind the editor still closes, asking only the
// document that is open.
class OpenFailureClose : public OpenFailureTest {};

// Takes no parameter: the helpers it borrows from the fixture never ask for one, and its own class
// name keeps this plain test apart from the parameterized suite.
TEST_F(OpenFailureClose, TheEditorClosesAfterFailedOpens) {
    ScopedBoxes boxes;
    main->show();
    const std::string other = playfile("other.LQ3", "Kept");
    main->logic().OpenPlayfileByName(other);
    for (Kind k : {Kind::Missing, Kind::Empty, Kind::Damaged, Kind::OtherKind, Kind::Folder,
                   Kind::Unreadable}) {
        // Made while the process still has its full rights; they are dropped for the opening alone
        // and return at the end of each pass.
        const std::string path = make(k);
        const WithoutOverridingPermissions rights;
        open(Opener::SecondStart, other, path);
    }
    ASSERT_EQ(main->documents().size(), 1u);
    EXPECT_EQ(main->documents()[0]->CurrentFileName(), other);
    main->documents()[0]->bChanged(true);
    // Index of the first box still to come, so the errors of the failed opens aren't counted as
    // reminders.
    size_t asked = boxes.boxes->shown.size();
    EXPECT_TRUE(main->close());  // the reminder's default answer saves
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(main->documents().empty());
    std::vector<std::string> titles;
    for (; asked < boxes.boxes->shown.size(); ++asked)
        titles.push_back(boxes.boxes->shown[asked].title);
    EXPECT_EQ(titles.size(), 1u) << "one reminder, for the one open document";
}

// Six openers times seven kinds give 42 tests.
INSTANTIATE_TEST_SUITE_P(
    EveryOpener, OpenFailureTest,
    ::testing::Combine(::testing::Values(Opener::StartArgument, Opener::SecondStart,
                                         Opener::FileOpen, Opener::NewMessageExisting,
                                         Opener::Recent, Opener::Drop),
                       ::testing::Values(Kind::Missing, Kind::Empty, Kind::Damaged, Kind::OtherKind,
                                         Kind::Folder, Kind::Unreadable, Kind::Valid)),
    [](const ::testing::TestParamInfo<Case>& info) {
        // Gives names such as "Recent_Damaged", so a failing pair can be run by itself.
        return std::string(openerName(std::get<0>(info.param))) + "_" +
               kindName(std::get<1>(info.param));
    });

}  // namespace
