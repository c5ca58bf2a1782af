#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/FrameInfoObject.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "platform/Rtf.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "pluginhost/users/PluginPassword.h"
#include "plugins/nyxBadWordCheckerPLG/BadWordWindows.h"
#include "plugins/nyxBadWordCheckerPLG/clsBadWordLibrary.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

using lumi::test::whenShown;

constexpr const char* kProgId = "nyxBadWordCheckerPLG.nyxBadWordChecker";

// Stands in for the transmission control: only ShowTransmission is read.
class FixtureControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ShowTransmission READ ShowTransmission)
  public:
    explicit FixtureControl(bool show) : show_(show) {}
    bool ShowTransmission() const { return show_; }

  private:
    bool show_;
};

// Stands in for the playfile document window: lends its playfile, records
// the rows marked and the refreshes asked for.
class FixtureDocument : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* PlayfileFrameInformation READ PlayfileFrameInformation)
  public:
    explicit FixtureDocument(FrameInfoClass& playfile) : face_(playfile) {}
    QObject* PlayfileFrameInformation() { return &face_; }
    // Keeps one entry per call, duplicates included, so a test can count the changed lines of a
    // frame.
    Q_INVOKABLE void setdirty(int16_t iRow) { dirty.push_back(iRow); }
    Q_INVOKABLE void RefreshMe() { ++refreshed; }
    std::vector<int16_t> dirty;
    int refreshed = 0;

  private:
    FrameInfoObject face_;
};

// Stands in for the frame editor: lends its playfile and records the calls.
class FixtureEditor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* CurrentFrameInformation READ CurrentFrameInformation)
    Q_PROPERTY(bool SuppressSave READ SuppressSave WRITE SuppressSave)
  public:
    explicit FixtureEditor(FrameInfoClass& playfile) : face_(playfile) {}
    QObject* CurrentFrameInformation() { return &face_; }
    bool SuppressSave() const { return suppress_; }
    void SuppressSave(bool on) { suppress_ = on; }
    Q_INVOKABLE void SaveCurrentFrameInfo() { calls.push_back("save"); }
    Q_INVOKABLE void ShowFrame(int16_t frame) {
        // Notes whether SuppressSave was on at the moment of the call; its value after the scan
        // could not show that.
        calls.push_back("show " + std::to_string(frame) + (suppress_ ? " suppressed" : ""));
    }
    std::vector<std::string> calls;

  private:
    FrameInfoObject face_;
    bool suppress_ = false;
};

// Builds a one-paragraph line with a single colour. colors gets one entry per character, so a test
// can check the colours character by character after a scan.
std::string rtf(const std::string& text, RtfColor color) {
    RichText r;
    r.text = text;
    r.colors.assign(text.size(), color);
    r.alignments.push_back(RtfAlign::Left);
    return writeRtf(r);
}

// Frames: 1 text (two lines), 2 command file, 3 blank, 4 graphic and text, 5 text without words.
std::unique_ptr<FrameInfoClass> fixturePlayfile() {
    auto pf = std::make_unique<FrameInfoClass>();
    pf->TotalFrames(5);
    pf->CurrentFrame(1);
    pf->FrameType(2);
    pf->TotalLinesAllowed(2);
    pf->CurrentLineNumber(1);
    pf->CurrentLineText(rtf("Cat scattered cat.", 0x0000FF));
    pf->CurrentLineNumber(2);
    pf->CurrentLineText("plain CAT");
    pf->CurrentFrame(2);
    pf->FrameType(4);
    pf->commandfile("cat.cmd");
    pf->CurrentLineNumber(1);
    pf->CurrentLineText("cat");
    pf->CurrentFrame(4);
    pf->FrameType(3);
    pf->CurrentLineNumber(1);
    pf->CurrentLineText(rtf("a cat", 0x00FF00));
    pf->CurrentFrame(5);
    pf->FrameType(2);
    pf->CurrentLineNumber(1);
    pf->CurrentLineText(rtf("all fine", 0x0000FF));
    // The scan has to restore the current frame, so the fixture stops at 3, which is neither the
    // first nor the last. The change flag is cleared after the setup, so that a later true comes
    // from the scan.
    pf->CurrentFrame(3);
    pf->PlayFileHasChanged(false);
    return pf;
}

// Moves the playfile's current frame and line as a side effect. A test that checks the position
// must set it again after calling this.
std::string line(FrameInfoClass& pf, int16_t frame, int16_t n) {
    pf.CurrentFrame(frame);
    pf.CurrentLineNumber(n);
    return pf.CurrentLineText();
}

class BadWordPluginTest : public testing::Test {
  protected:
    BadWordPluginTest()
        : folder(test::makeTempDir("badwordplugin")), list(folder / "badwords.dat") {
        SetRegValue("Lumicue3", "BadWordPlugin", "DatDir", list.string());
        setWords({"cat"}, true);
        // An earlier test of this process may have listed the module already.
        host.UnRegisterPlugin(kProgId);
        EXPECT_TRUE(host.RegisterPlugin(LUMI_BADWORD_MODULE));
    }
    // Writes the switch twice: into the file, where the reader ignores it, and into the setting,
    // which decides whether the scan runs.
    void setWords(const std::vector<std::string>& words, bool enabled) {
        std::ofstream(list, std::ios::binary) << badWordFileText(words, enabled);
        SetRegValue("Lumicue3", "BadWordPlugin", "Enabled", enabled ? "TRUE" : "False");
    }
    // Sends text through the host and returns the first parameter as the plug-in left it. The
    // second parameter and the status must come back unchanged in every case.
    QString clean(const std::string& text, const std::string& method = "CleanCMD") {
        std::string m = method, p1 = text, p2 = "second";
        bool status = true;
        host.ExecutePlugInMethod(kProgId, m, p1, p2, status);
        EXPECT_EQ(p2, "second");
        EXPECT_TRUE(status);
        return QString::fromStdString(p1);
    }
    fs::path folder;
    fs::path list;
    nyxPluginMaster host;
};

// The "cleancmd" row shows that the method name respects letter case though the words do not. The
// "*" row scans and replaces, but the result looks the same as the input.
TEST_F(BadWordPluginTest, CleanCmdThroughTheHost) {
    struct Case {
        std::vector<std::string> words;
        bool enabled;
        const char* method;
        const char* text;
        const char* result;
    } cases[] = {
        {{"cat"}, true, "CleanCMD", "Cat scattered cat.", "*** scattered ***."},
        {{"cat"}, false, "CleanCMD", "Cat scattered cat.", "Cat scattered cat."},
        {{"cat"}, true, "cleancmd", "Cat scattered cat.", "Cat scattered cat."},
        {{"cat"}, true, "CleanCMD", "", ""},
        {{"*"}, true, "CleanCMD", "five * stars", "five * stars"},
        {{"BAD WORD", "heck"}, true, "CleanCMD", "a bad word, heck!", "a ********, ****!"},
    };
    for (const Case& c : cases) {
        setWords(c.words, c.enabled);
        EXPECT_EQ(clean(c.text, c.method), QString::fromLatin1(c.result)) << c.text;
    }
}

TEST_F(BadWordPluginTest, SilentPreTransmitKeepsColoursAndLeavesOtherFramesAlone) {
    auto pf = fixturePlayfile();
    const std::string commandLine = line(*pf, 2, 1);
    const std::string fineLine = line(*pf, 5, 1);
    // The two line() calls above moved the current frame, so it is set back to 3 before the scan.
    pf->CurrentFrame(3);
    FixtureControl control(false);
    FrameInfoObject face(*pf);
    // The host takes these pointers by reference, so they need variables of their own; the check
    // below makes sure the playfile pointer comes back unchanged.
    QObject* nyx = &control;
    QObject* file = &face;
    host.ExecutePreTransmitMethod(kProgId, nyx, file);
    EXPECT_EQ(file, &face);
    EXPECT_EQ(pf->CurrentFrame(), 3);  // the scan puts back the frame it found
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(),
                             QApplication::topLevelWidgets().end(),
                             [](QWidget* w) { return w->isVisible(); }));

    const RichText first = parseRtf(line(*pf, 1, 1));
    EXPECT_EQ(first.text, "*** scattered ***.");
    EXPECT_EQ(first.colors, std::vector<RtfColor>(first.text.size(), 0x0000FF));
    // A line stored as plain text stays plain: the comparison is with the raw line and not with
    // parsed RTF.
    EXPECT_EQ(line(*pf, 1, 2), "plain ***");
    EXPECT_EQ(parseRtf(line(*pf, 4, 1)).text, "a ***");
    EXPECT_EQ(line(*pf, 2, 1), commandLine);
    EXPECT_EQ(line(*pf, 5, 1), fineLine);  // not rewritten: no word in it
    EXPECT_TRUE(pf->PlayFileHasChanged());

    // Switched off: nothing changes.
    setWords({"scattered"}, false);
    auto untouched = fixturePlayfile();
    FrameInfoObject face2(*untouched);
    QObject* file2 = &face2;
    host.ExecutePreTransmitMethod(kProgId, nyx, file2);
    EXPECT_EQ(parseRtf(line(*untouched, 1, 1)).text, "Cat scattered cat.");
    EXPECT_FALSE(untouched->PlayFileHasChanged());
}

TEST_F(BadWordPluginTest, ShownScanReportsTheCountAndClosesItself) {
    auto pf = fixturePlayfile();
    FixtureControl control(true);
    FrameInfoObject face(*pf);
    QObject* nyx = &control;
    QObject* file = &face;
    QString report;
    QTimer probe;
    // The host call blocks in the window's own event loop, where this timer still fires. It looks
    // for the visible window every 20 ms and keeps the final text, which is gone once the window
    // has closed.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "dlgBadWordStripper" && w->isVisible()) {
                const QString text = findNamed<QLabel>(w, "lblInformation")->text();
                if (text.startsWith("Scan Complete")) {
                    if (report.isEmpty()) test::saveScreenshot(*w, "dlgBadWordStripper");
                    report = text;
                }
            }
        }
    });
    probe.start(20);
    host.ExecutePreTransmitMethod(kProgId, nyx, file);  // returns once the window closed itself
    EXPECT_EQ(report, QStringLiteral("Scan Complete. Total words restricted: 4"));
    EXPECT_EQ(parseRtf(line(*pf, 1, 1)).text, "*** scattered ***.");
}

TEST_F(BadWordPluginTest, ProcessPlayfileWindowScansTheDocumentEvenWhenSwitchedOff) {
    setWords({"cat"}, false);
    auto pf = fixturePlayfile();
    FixtureDocument document(*pf);
    // Has to be arranged before ExecuteMainStart, which does not return until the window is
    // closed.
    whenShown("dlgPluginAccess", [](QWidget* w) {
        test::saveScreenshot(*w, "dlgPluginAccess");
        findNamed<QPushButton>(w, "cmdScan")->click();
    });
    host.ExecuteMainStart(kProgId, &document);
    // One entry per changed line, not per word: frame 1 appears twice for its two lines although
    // it had three hits, and frame 4 once. Frames without a change are not marked.
    EXPECT_EQ(document.dirty, (std::vector<int16_t>{1, 1, 4}));
    EXPECT_EQ(document.refreshed, 1);
    EXPECT_EQ(parseRtf(line(*pf, 4, 1)).text, "a ***");

    // The document is forgotten when the call returns: a later pre-transmit marks nothing.
    setWords({"scattered"}, true);
    auto other = fixturePlayfile();
    FrameInfoObject face(*other);
    FixtureControl control(false);
    QObject* nyx = &control;
    QObject* file = &face;
    host.ExecutePreTransmitMethod(kProgId, nyx, file);
    EXPECT_EQ(parseRtf(line(*other, 1, 1)).text, "Cat ********* cat.");
    EXPECT_EQ(document.dirty.size(), 3u);

    // No document: nothing happens.
    host.ExecuteMainStart(kProgId, nullptr);
}

// The word windows: Escape and the close box leave what Cancel (or Done)
// leaves: the word list file, the quick words, the login.
TEST_F(BadWordPluginTest, EscapeAndTheCloseBoxDoWhatCancelDoes) {
    const auto file = [this](QDialog&) { return "file=" + loadFile(list).value_or(""); };
    // Each entry names a window, how to build it with some unsaved input, how to describe the
    // state it leaves, and the button that the other ways out must match.
    const std::vector<test::CloseCase> windows{
        {"dlgBadWordInterface",
         [this] {
             setWords({"zebra"}, true);
             auto w = std::make_unique<badword::dlgBadWordInterface>();
             // The added word is not in the file yet, so the file's text shows whether a way out
             // saved the list as cmdDone does.
             w->AddWordToList("yak");
             return std::unique_ptr<QDialog>(std::move(w));
         },
         file, "cmdDone"},
        {"dlgQuickEdit",
         [] {
             auto w = std::make_unique<badword::dlgQuickEdit>();
             findNamed<QTextEdit>(w.get(), "rtxtBadWords")->setPlainText("gnu");
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog& w) {
             return "cancelled=" +
                    std::to_string(static_cast<badword::dlgQuickEdit&>(w).bCancelled);
         },
         "cmdCancel", "cancelled=1"},
        {"frmLogin", [] { return std::unique_ptr<QDialog>(new badword::frmLogin); },
         [](QDialog& w) {
             return "login=" + std::to_string(static_cast<badword::frmLogin&>(w).LoginSucceeded);
         },
         "cmdCancel", "login=0"},
    };
    for (const test::CloseCase& c : windows) test::expectOneWayOut(c);
}

TEST_F(BadWordPluginTest, EveryMenuEntryHasItsOwnAccessKey) {
    ScopedScriptedMessageBoxes boxes;
    // The answer is set before the word list window is built, so its consent question cannot hold
    // up the test.
    boxes->answer(vbYes);
    badword::dlgPluginAccess access;
    badword::dlgBadWordInterface panel;
    for (const QWidget* w : {static_cast<QWidget*>(&access), static_cast<QWidget*>(&panel)}) {
        const auto faults = lumi::test::accessKeyFaults(*w);
        EXPECT_TRUE(faults.empty())
            << w->objectName().toStdString() << ": " << ::testing::PrintToString(faults);
    }
}

TEST_F(BadWordPluginTest, WordListWindowAsksConsentAndAlwaysSaves) {
    setWords({"zebra", "apple"}, true);
    {
        ScopedScriptedMessageBoxes boxes;
        boxes->answer(vbNo);
        badword::dlgBadWordInterface panel;
        EXPECT_FALSE(panel.exec() == QDialog::Accepted);
        ASSERT_FALSE(boxes->shown().empty());
        EXPECT_EQ(boxes->shown()[0].title, "Bad Word Dictionary Warning");
    }
    // Refusing consent leaves the same words in the same order, zebra before apple.
    EXPECT_EQ(loadFile(list).value_or(""), "#TRUE#\r\n\"zebra\"\r\n\"apple\"\r\n");

    ScopedScriptedMessageBoxes boxes;
    boxes->answer(vbYes);
    badword::dlgBadWordInterface panel;
    auto* words = findNamed<QListWidget>(&panel, "lstRestrictedWords");
    ASSERT_EQ(words->count(), 2);
    EXPECT_EQ(words->item(0)->text(), QStringLiteral("apple"));  // shown sorted
    auto* force = findNamed<QCheckBox>(&panel, "chkForceCheck");
    EXPECT_TRUE(force->isChecked());

    // Quick add: three lines, one empty.
    whenShown("dlgQuickEdit", [](QWidget* w) {
        findNamed<QTextEdit>(w, "rtxtBadWords")->setPlainText("mango\n\nkiwi");
        test::saveScreenshot(*w, "dlgQuickEdit");
        findNamed<QPushButton>(w, "cmdAdd")->click();
    });
    // show() is used here and not exec(), so the test keeps control and can press the buttons
    // itself.
    panel.show();
    test::saveScreenshot(panel, "dlgBadWordInterface");
    for (QAction* a : panel.findChildren<QAction*>()) {
        if (a->objectName() == "mnuQuickAdd") a->trigger();
    }
    // Of the three lines typed, the empty one is not counted, so 2 words join the 2 already
    // listed.
    EXPECT_EQ(boxes->shown().back().prompt, "Total words added: 2");
    EXPECT_EQ(words->count(), 4);

    // Remove asks, then drops every copy.
    boxes->answer(vbYes);
    // Row 0 is "apple" because the list is shown sorted, although "zebra" comes first in the file.
    words->setCurrentRow(0);  // "apple"
    findNamed<QPushButton>(&panel, "cmdRemove")->click();
    EXPECT_EQ(boxes->shown().back().prompt, "Are you sure you want to remove the word: apple");
    EXPECT_EQ(words->count(), 3);

    force->click();  // off
    findNamed<QPushButton>(&panel, "cmdDone")->click();
    // The file keeps the order in which words were added, not the sorted order on screen: zebra
    // from the start, then mango and kiwi. The first line is #FALSE# because the check box was
    // switched off before cmdDone.
    EXPECT_EQ(loadFile(list).value_or(""), "#FALSE#\r\n\"zebra\"\r\n\"mango\"\r\n\"kiwi\"\r\n");
}

TEST_F(BadWordPluginTest, PasswordPromptChecksTheSectionsPassword) {
    ScopedScriptedMessageBoxes boxes;
    badword::frmLogin login;
    auto* password = findNamed<QLineEdit>(&login, "txtPassword");
    login.show();
    test::saveScreenshot(login, "frmLogin");
    password->setText("wrong");
    findNamed<QPushButton>(&login, "cmdOK")->click();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "Invalid Password, try again!");
    EXPECT_FALSE(login.LoginSucceeded);
    // A refused entry stays in the field fully selected, so typing again replaces it.
    EXPECT_EQ(password->selectedText(), QStringLiteral("wrong"));
    password->setText("KLIMFOTY");  // the default, letter case ignored
    findNamed<QPushButton>(&login, "cmdOK")->click();
    EXPECT_TRUE(login.LoginSucceeded);

    // Once a password is stored for the section, the default must stop working. The second window
    // therefore tries the default first, then the stored one in different letter case.
    ASSERT_TRUE(SavePassword("secret", badword::kPasswordSection));
    badword::frmLogin again;
    findNamed<QLineEdit>(&again, "txtPassword")->setText("klimfoty");
    findNamed<QPushButton>(&again, "cmdOK")->click();
    EXPECT_FALSE(again.LoginSucceeded);
    findNamed<QLineEdit>(&again, "txtPassword")->setText("Secret");
    findNamed<QPushButton>(&again, "cmdOK")->click();
    EXPECT_TRUE(again.LoginSucceeded);
}

// A damaged settings store lets nobody in, not even with the default password
// the administrator replaced, and says so.
TEST_F(BadWordPluginTest, PasswordPromptFailsClosedOnADamagedStore) {
    // The password is stored before the damage, so the default is already out of use. If the
    // damaged store were treated as an empty one, the default would be accepted again, which the
    // loop below rules out.
    ASSERT_TRUE(SavePassword("secret", badword::kPasswordSection));
    const std::filesystem::path store = RegistryStore::instance().folder() / "HKLM.reg";
    const std::string whole = test::readBytes(store);
    // Cuts the store to its first 12 characters; the full content is kept in whole so it can be
    // put back.
    test::writeBytes(store, whole.substr(0, 12));
    ScopedScriptedMessageBoxes boxes;
    badword::frmLogin login;
    login.show();
    for (const char* typed : {"klimfoty", "secret"}) {
        findNamed<QLineEdit>(&login, "txtPassword")->setText(QString::fromLatin1(typed));
        findNamed<QPushButton>(&login, "cmdOK")->click();
        EXPECT_FALSE(login.LoginSucceeded) << typed;
        ASSERT_FALSE(boxes->shown().empty());
        EXPECT_NE(boxes->shown().back().prompt.find("damaged"), std::string::npos)
            << boxes->shown().back().prompt;
    }
    EXPECT_TRUE(login.isVisible());
    // The field still holds "secret" from the last round, so the same click succeeds once the
    // store is readable. This shows that the window does not hold on to the earlier failure, and
    // it leaves the store intact for later tests.
    test::writeBytes(store, whole);
    findNamed<QPushButton>(&login, "cmdOK")->click();
    EXPECT_TRUE(login.LoginSucceeded);
}

TEST_F(BadWordPluginTest, QuickAddCancelButtonTeasesWhilePressed) {
    badword::dlgQuickEdit quick;
    quick.show();
    auto* cancel = findNamed<QPushButton>(&quick, "cmdCancel");
    // A move event carries NoButton as its cause and the held left button in the buttons argument.
    // That combination stands for dragging over the button while it is pressed.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), cancel->mapToGlobal(QPointF(5, 5)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cancel, &move);
    EXPECT_EQ(cancel->text(), QStringLiteral("Fogetta About It"));
    // The changed caption must not change what the button does: a click still cancels.
    cancel->click();
    EXPECT_TRUE(quick.bCancelled);
}

TEST_F(BadWordPluginTest, FrameEditorScanReloadsTheFrameWithoutSavingOverIt) {
    auto pf = fixturePlayfile();
    pf->CurrentFrame(4);
    FixtureEditor editor(*pf);
    auto plugin = com::CreateObject(QString::fromLatin1(kProgId));
    ASSERT_TRUE(plugin);
    // The object is created by its program id and called by name, so the argument travels as a
    // QObject pointer inside a QVariant, as it would from a caller that does not know the class.
    QVariantList args{QVariant::fromValue<QObject*>(&editor)};
    ASSERT_TRUE(com::CallByName(plugin.get(), u"StartFrameFeature", args).ok());
    // The order matters: the editor saves before the scan, and frame 4 is shown again with saving
    // suppressed. Afterwards SuppressSave is back at false, the value it had before the call.
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"save", "show 4 suppressed"}));
    EXPECT_FALSE(editor.SuppressSave());
    EXPECT_EQ(parseRtf(line(*pf, 4, 1)).text, "a ***");
}

}  // namespace

#include "BadWordPluginTest.moc"
