/*
 * Drives a live frame editor through its widgets, its by-name members and its plug-in host, and
 * checks both what it shows and what lands in the playfile. The fixture builds a playfile and a
 * display and lends them to the editor. The playfile has one current frame and line, shared with
 * the editor, so tests select these again before reading. A modal window blocks the call that
 * opens it, so hooks, timers and scripted answers go in first. A derived fixture adds font files
 * on disk; two plain tests cover the colour picker and the scroll editor alone.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "controls/kvPicture/kvDispMovie.h"
#include "controls/kvPicture/kvDispPic.h"
#include "controls/nyxTextEntryControls4/nyxTextEntry.h"
#include "core/FrameInfoObject.h"
#include "dialogs/audio/frmAudio.h"
#include "dialogs/frameeditor/BitmapTools.h"
#include "dialogs/frameeditor/MenuPictures.h"
#include "dialogs/frameeditor/clsFrm_Frame_Editor.h"
#include "dialogs/frameeditor/dlgColorPick.h"
#include "dialogs/frameeditor/dlgScrollEdit.h"
#include "dialogs/frameeditor/frmFrameEditor2.h"
#include "dialogs/frameeditor/tests/EditorWindowSupport.h"
#include "dialogs/frameeditor/tests/FrameEditorTestSupport.h"
#include "dialogs/transmit/dlgPreview.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "platform/com/Dispatch.h"
#include "platform/qt/QtText.h"
#include "pluginhost/nyxPluginMaster.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WhenShown.h"

namespace {

using namespace lumi;
using lumi::com::GetProperty;

// The editor on a playfile of 6 frames (frame 5: "Hello" and "World").
class FrameEditorContent : public ::testing::Test {
  protected:
    void SetUp() override { playfile = makePlayfile(); }
    // Static and separate from SetUp() so that a test can start over with a fresh playfile halfway
    // through, as the custom font test does.
    static std::unique_ptr<FrameInfoClass> makePlayfile() {
        auto p = std::make_unique<FrameInfoClass>();
        p->TotalFrames(6);
        p->CurrentFrame(5);
        p->FrameType(2);
        p->DelayTime(2000);
        // Frame 5 is a text frame (type 2) of two lines shown for 2000 ms. The other frames get no
        // content here, which the preview test relies on for its blank frame.
        p->TotalLinesAllowed(2);
        p->CurrentLineNumber(1);
        p->CurrentLineText(test::redLine("Hello"));
        p->CurrentLineNumber(2);
        p->CurrentLineText(test::redLine("World"));
        return p;
    }
    // The type selects the display family (160 is an RZ4) and `first` the frame the editor starts
    // on. Each call replaces the display, so a test that opens twice rejects the first window
    // before and then works with the new reference.
    frmFrameEditor2& open(int16_t type = 0, int16_t first = 5) {
        display = test::makeDisplay(24, 80, type);
        return test::openEditor(editor, display.get(), playfile.get(), first);
    }
    static void focus(nyxTextEntry* entry) { test::focusLine(entry); }
    // Calls a member through the fixture plug-in and the real plug-in host.
    static QVariant byPlugin(frmFrameEditor2& w, const char* member, QVariantList args) {
        // The call travels through dynamic properties on the window: pluginCall and pluginArgs go
        // in, pluginOk and pluginResult come back. The plug-in is handed the window itself as its
        // target.
        auto* host = w.findChild<nyxPluginMaster*>("nyxPluginMaster");
        w.setProperty("pluginCall", QString(member));
        w.setProperty("pluginArgs", args);
        // Reset before the call, or a true left by an earlier call would hide a member that was
        // not reached this time.
        w.setProperty("pluginOk", false);
        QObject* self = &w;
        host->ExecuteFrameMethod("nyxFramePlugin.nyxFrame", self);
        EXPECT_TRUE(w.property("pluginOk").toBool()) << member;
        return w.property("pluginResult");
    }
    // Clears the stored plug-in list before registering, so entries from earlier runs play no
    // part. ASSERT_TRUE needs a void function and leaves only this helper when it fails; the
    // calling test goes on.
    static void registerPlugin(frmFrameEditor2& w) {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE,
                                                  "Software\\Vornex\\LumicueLite\\Plugins");
        ASSERT_TRUE(
            w.findChild<nyxPluginMaster*>("nyxPluginMaster")->RegisterPlugin(LUMI_FRAME_PLUGIN));
    }
    static void shot(QWidget& w, const char* name) {
        lumi::test::saveScreenshot(w.grab().toImage(), QString::fromLatin1(name));
    }
    // Writes a plain yellow picture and returns its path. The default 40 x 12 has the same
    // proportions as the 80 x 24 display of open(), so scaling to the display width also gives its
    // full height. The format is passed as "BMP", so it does not depend on the extension in
    // `name`.
    std::string picture(const char* name, int w = 40, int h = 12) {
        const auto dir = test::makeTempDir("pic");
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        const QString path = QString::fromStdString((dir / name).string());
        EXPECT_TRUE(image.save(path, "BMP"));
        return path.toStdString();
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // editor goes before the playfile and the display it was given as raw pointers.
    std::unique_ptr<DisplayDatabaseClass> display;
    std::unique_ptr<FrameInfoClass> playfile;
    std::unique_ptr<clsFrm_Frame_Editor> editor;
    ScopedScriptedMessageBoxes boxes;
};

// One long session on a single window: each part starts from the state the part before it left, so
// moving a block can change what the later ones see. The plug-in has to be registered before the
// first byPlugin() call.
TEST_F(FrameEditorContent, PluginMembersByName) {
    auto& w = open();
    registerPlugin(w);
    focus(w.line(1));
    // A scrolling line of 940 characters: 10 more are refused, 9 taken; the result is False.
    playfile->CurrentLineNumber(1);
    playfile->Scrolling(true);
    // The entry's own limits are moved out of the way, the automatic one off and the fixed one at
    // 2000, so that the limit met near 950 characters is the member's own and not the control's.
    w.line(1)->AutoLimitLength(false);
    w.line(1)->MaxLength(2000);
    w.line(1)->Text(std::string(940, 'a'));
    w.line(1)->SelStart(940);
    // 940 + 10 = 950 is refused as a whole, not cut to fit, while 940 + 9 = 949 goes in. Both
    // calls answer False, so the length of the text is the only sign of which one was taken.
    EXPECT_FALSE(byPlugin(w, "AddTextToCurrentLine", {QString(10, 'b')}).toBool());
    EXPECT_EQ(w.line(1)->Text().size(), 940u);
    EXPECT_FALSE(byPlugin(w, "AddTextToCurrentLine", {QString(9, 'b')}).toBool());
    EXPECT_EQ(w.line(1)->Text().size(), 949u);
    // A static line: the width check (80 dots, 6-dot letters).
    playfile->Scrolling(false);
    // The automatic limit comes back on for the static part. "New" needs 3 x 6 = 18 of the 80 dots
    // and goes in; twenty letters need 20 x 6 = 120, so the line keeps "New" and one message box
    // appears.
    w.line(1)->AutoLimitLength(true);
    EXPECT_EQ(byPlugin(w, "SetCurrentLineEqualToText", {QString("New"), false}).toString(), "New");
    EXPECT_EQ(w.line(1)->Text(), "New");
    boxes->clear();
    (void)byPlugin(w, "SetCurrentLineEqualToText", {QString(20, 'W'), false});
    EXPECT_EQ(w.line(1)->Text(), "New");
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Display Line Overflow Error");
    // An empty text is a valid value, not a refusal: the member answers with the empty string.
    EXPECT_EQ(byPlugin(w, "SetCurrentLineEqualToText", {QString(), false}).toString(), "");
    // The delay box only; the playfile changes when the frame is saved.
    (void)byPlugin(w, "SetCurrentFrameDelayTime", {2.345});
    // The box works in seconds with two decimals, the playfile in milliseconds: 2.345 shows as
    // 2.35 while the playfile still says 2000.
    EXPECT_EQ(w.findChild<QComboBox*>("cmbDelayBox")->currentText(), "2.35");
    EXPECT_EQ(playfile->DelayTime(), 2000);
    (void)byPlugin(w, "SetBackGroundColorWindowsFont", {65280});
    EXPECT_EQ(byPlugin(w, "GetBackGroundColorWindowsFont", {}).toInt(), 65280);
    EXPECT_TRUE(byPlugin(w, "IsShowingText", {}).toBool());
    // A picture: the graphic view.
    const std::string pic = picture("logo.bmp");
    (void)byPlugin(w, "SetCurrentFrameGraphic", {QString::fromStdString(pic)});
    // Setting the graphic by name has to move the visible controls too, so the file name, the
    // radio button and IsShowingText are checked together.
    EXPECT_EQ(w.property("GraphicFileName").toString().toStdString(), pic);
    EXPECT_TRUE(w.findChild<QRadioButton*>("optGraphicFile")->isChecked());
    EXPECT_FALSE(byPlugin(w, "IsShowingText", {}).toBool());
    // A template: tab 1 and the warning.
    (void)byPlugin(w, "SetCurrentFrameCommandFile", {QString("C:\\Templates\\a.cmd")});
    EXPECT_EQ(w.findChild<QTabWidget*>("tabOptions")->currentIndex(), 1);
    EXPECT_TRUE(w.findChild<QLabel*>("lblWarning")->isVisible());
    // Two lookups by name, as a script would do them: first the control as an object, then its
    // Text.
    EXPECT_EQ(GetProperty(GetProperty(&w, u"txtCommandFile").value.value<QObject*>(), u"Text")
                  .value.toString(),
              "C:\\Templates\\a.cmd");
    // The playfile and the display record by name.
    QObject* face = GetProperty(&w, u"CurrentFrameInformation").value.value<QObject*>();
    // The wrapper object must lead back to the very playfile the test owns; comparing pointers
    // rules out a copy.
    EXPECT_EQ(FrameInfoObject::playfileOf(face), playfile.get());
    QObject* disp = GetProperty(&w, u"DisplayDataBaseInfo").value.value<QObject*>();
    ASSERT_NE(disp, nullptr);
    EXPECT_EQ(GetProperty(disp, u"DisplayWidth").value.toInt(), 80);
    // reject() also writes the frame, which is why the new type and delay are expected in the
    // playfile after it. The delay saved is the rounded text of the box, 2.35 s = 2350 ms, and not
    // the 2.345 passed in.
    w.reject();
    playfile->CurrentFrame(5);
    EXPECT_EQ(playfile->FrameType(), 4);  // the template wins
    EXPECT_DOUBLE_EQ(playfile->DelayTime(), 2350);
}

TEST_F(FrameEditorContent, SuppressSaveProtocolShowsThePluginsChange) {
    auto& w = open();
    registerPlugin(w);
    // Goes straight to the host and not through byPlugin(), because this run takes no arguments
    // and gives no result to read; pluginOk alone reports success.
    w.setProperty("pluginCall", "#protocol");
    QObject* self = &w;
    w.findChild<nyxPluginMaster*>("nyxPluginMaster")
        ->ExecuteFrameMethod("nyxFramePlugin.nyxFrame", self);
    EXPECT_TRUE(w.property("pluginOk").toBool());
    EXPECT_EQ(w.line(1)->Text(), "Changed");
    EXPECT_EQ(w.line(2)->Text(), "World");
    EXPECT_FALSE(w.property("SuppressSave").toBool());
    // The save on accept() must keep the plug-in's text. An editor still holding the old line
    // would write "Hello" back over it here.
    w.accept();
    playfile->CurrentFrame(5);
    playfile->CurrentLineNumber(1);
    EXPECT_EQ(rtfToPlainText(playfile->CurrentLineText()), "Changed");
}

// Plug-ins reach these variables by their exact names, so renaming one breaks them without any
// compile error. EXPECT in the loop lets a single run report each missing name.
TEST_F(FrameEditorContent, EveryPublicVariableIsReachedByName) {
    auto& w = open();
    for (const char* name : {"GraphicFileName",
                             "TotalCharactersByLine",
                             "TotalLinesAllowed",
                             "DisplayWidth",
                             "DisplayHeight",
                             "CurrentDisplayFontHeight",
                             "CurrentDisplayFontWidth",
                             "CurrentRow",
                             "OldCurrentRow",
                             "TheFrameInfo",
                             "CurrentFrameInformation",
                             "DisplayDataBaseInfo",
                             "clsCustomFonts",
                             "FontAnalyzer",
                             "SuppressSave",
                             "FrameToBeginWith",
                             "DoesDisplaySupportColor",
                             "VertVis",
                             "HorVis",
                             "ControlDown",
                             "ShiftDown",
                             "LastTimeCommand",
                             "LastDateCommand",
                             "LastTempCommand",
                             "CurrChar",
                             "AllowTransfer",
                             "ViewGraphic",
                             "ViewText",
                             "SuppressResize",
                             "m_QuickView",
                             "AllowRefresh",
                             "bRememberPriorLine"}) {
        const QString n = QString::fromLatin1(name);
        EXPECT_TRUE(GetProperty(&w, n).ok()) << name;
    }
    // Starting values a plug-in can read before the user has done anything: 1, 3 and 8 for the
    // three commands, and refreshing allowed.
    EXPECT_EQ(GetProperty(&w, u"LastTimeCommand").value.toInt(), 1);
    EXPECT_EQ(GetProperty(&w, u"LastDateCommand").value.toInt(), 3);
    EXPECT_EQ(GetProperty(&w, u"LastTempCommand").value.toInt(), 8);
    EXPECT_TRUE(GetProperty(&w, u"AllowRefresh").value.toBool());
    // The objects answer by name too.
    auto* fonts = GetProperty(&w, u"clsCustomFonts").value.value<QObject*>();
    ASSERT_NE(fonts, nullptr);
    // Size number 6 is the "16x16 N" font, hence the height of 16 read back from the same object.
    QVariantList std{QVariant(6)};
    EXPECT_TRUE(lumi::com::CallByName(fonts, u"StdFontSize", std).ok());
    EXPECT_EQ(GetProperty(fonts, u"FontHeight").value.toInt(), 16);
    auto* engine = GetProperty(&w, u"FontAnalyzer").value.value<QObject*>();
    ASSERT_NE(engine, nullptr);
    // A font has to be loaded before a width can be measured. The exact width is left open and
    // only has to be above zero, so the test does not depend on the letter shapes.
    QVariantList font{QVariant(0), QVariant(0)};
    EXPECT_TRUE(lumi::com::CallByName(engine, u"LoadFontByNum", font).ok());
    QVariantList text{QVariant(QString("AB"))};
    const auto width = lumi::com::CallByName(engine, u"TextWidth", text);
    ASSERT_TRUE(width.ok());
    EXPECT_GT(width.value.toInt(), 0);
    w.reject();
}

// Walks one window through text, picture, text over picture, movie, text again and template. Every
// mode must undo what the mode before it hid or locked, so the order of the steps is part of the
// test.
TEST_F(FrameEditorContent, ContentModes) {
    auto& w = open();
    auto* holder = w.findChild<QWidget*>("picGraphicHolder");
    EXPECT_TRUE(w.findChild<QWidget*>("picTextHolder")->isVisible());
    EXPECT_TRUE(w.findChild<QToolBar*>("tbCommandToolbar")->isVisible());
    shot(w, "frameeditor-mode-text");
    // Picture.
    w.SetCurrentFrameGraphic(QString::fromStdString(picture("a.bmp")));
    EXPECT_TRUE(holder->isVisible());
    EXPECT_TRUE(w.findChild<kvDispPic*>("nyxDispPic")->isVisible());
    EXPECT_TRUE(w.findChild<QGroupBox*>("fraGraphicOptions")->isVisible());
    EXPECT_FALSE(w.findChild<QAction*>("tbMain_Blink")->isEnabled());
    shot(w, "frameeditor-mode-picture");
    // The View sizes fit the picture again.
    auto* pic = w.findChild<kvDispPic*>("nyxDispPic");
    // The order 3, 1, 2 makes the view both shrink and grow. The picture must follow each time:
    // 240 x 72, then 80 x 24, then 160 x 48, which is the display size times the factor.
    for (int mag : {3, 1, 2}) {
        w.findChild<QAction*>(QString("mnuMag%1").arg(mag))->trigger();
        EXPECT_EQ(pic->Magnification(), mag);
        EXPECT_EQ(pic->size(), QSize(80 * mag, 24 * mag)) << mag;
    }
    // Text over the picture: the paint mode menu is on.
    w.findChild<QRadioButton*>("optStaticText")->click();
    EXPECT_TRUE(w.findChild<QWidget*>("picTextHolder")->isVisible());
    EXPECT_TRUE(w.findChild<QMenu*>("mnuPaintMode")->isEnabled());
    EXPECT_FALSE(w.findChild<QAction*>("tbMain_Overlay")->isEnabled());
    shot(w, "frameeditor-mode-text-over-picture");
    // Movie: locked effects; back to text asks about the AVI.
    const std::string movie = test::makeMovie(4);
    ASSERT_FALSE(movie.empty());
    auto* prefix = w.findChild<QComboBox*>("cmbPrefixBox");
    // A prefix other than 0 is chosen first, or the reset to 0 that the movie forces could not be
    // told from the starting value.
    prefix->setCurrentIndex(2);
    w.SetCurrentFrameGraphic(QString::fromStdString(movie));
    EXPECT_TRUE(w.findChild<kvDispMovie*>("nyxDispMov")->isVisible());
    EXPECT_FALSE(prefix->isEnabled());
    EXPECT_EQ(prefix->currentIndex(), 0);
    // The stored code is checked beside the box, because a disabled box showing entry 0 would not
    // prove that the frame's effect was reset as well.
    EXPECT_EQ(w.state().CurrentPrefixCode(), 0);
    shot(w, "frameeditor-mode-movie");
    boxes->clear();
    // The answer is queued before the click, since the question is asked and answered inside
    // click().
    boxes->answer(vbYes);
    w.findChild<QRadioButton*>("optStaticText")->click();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt,
              "Text will not display with AVI\r\nDo you want to clear the AVI?");
    // Yes drops the file name and unlocks the effects again; leaving either behind would keep a
    // movie on a frame that shows text.
    EXPECT_EQ(w.property("GraphicFileName").toString(), "");
    EXPECT_TRUE(w.findChild<QWidget*>("picTextHolder")->isVisible());
    EXPECT_TRUE(prefix->isEnabled());
    // Template: the warning flashes 3000 ms shown, 500 ms hidden.
    w.SetCurrentFrameCommandFile("t.cmd");
    auto* warning = w.findChild<QLabel*>("lblWarning");
    EXPECT_TRUE(warning->isVisible());
    EXPECT_TRUE(w.flashTimer()->isActive());
    EXPECT_FALSE(w.findChild<QTabWidget*>("tabOptions")->isTabVisible(0));
    shot(w, "frameeditor-mode-template");
    // The tick is called directly, so the test does not wait out the 3000 ms. Each tick flips the
    // label and sets the length of the phase just begun: 500 once hidden, 3000 once shown.
    w.flashTick();
    EXPECT_FALSE(warning->isVisible());
    EXPECT_EQ(w.flashTimer()->interval(), 500);
    w.flashTick();
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(w.flashTimer()->interval(), 3000);
    // Clearing the template must stop the timer, or a later tick would bring the warning back on a
    // frame without a template, and it must return the text tab.
    w.findChild<QPushButton*>("cmdClear")->click();
    EXPECT_FALSE(w.flashTimer()->isActive());
    EXPECT_TRUE(w.findChild<QTabWidget*>("tabOptions")->isTabVisible(0));
    w.reject();
}

TEST_F(FrameEditorContent, MovieIsCroppedOnRz4) {
    // Type 160 is the RZ4 display, where a movie is cropped and stretching is locked.
    auto& w = open(160);
    const std::string movie = test::makeMovie(3);
    ASSERT_FALSE(movie.empty());
    w.SetCurrentFrameGraphic(QString::fromStdString(movie));
    EXPECT_TRUE(w.findChild<QRadioButton*>("optCropGraphic")->isChecked());
    EXPECT_FALSE(w.findChild<QRadioButton*>("optStretchGraphic")->isEnabled());
    // A still picture put in place of the movie must free the stretch choice again, so the lock
    // belongs to the content and not to the display.
    w.SetCurrentFrameGraphic(QString::fromStdString(picture("b.bmp")));
    EXPECT_TRUE(w.findChild<QRadioButton*>("optStretchGraphic")->isEnabled());
    w.reject();
}

TEST_F(FrameEditorContent, BackgroundColourWritesABitmap) {
    const auto home = test::makeTempDir("home");
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    // The bitmap goes into the user's document folder, so the home directory is pointed at a
    // temporary one and the configuration variable removed to keep the lookup inside it.
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    qunsetenv("XDG_CONFIG_HOME");
    // Stands in for the colour dialog, which would block the click. Colours here carry red in the
    // low byte, so 255 is pure red.
    bitmaptools::setColourChooser([](QWidget*) { return std::optional<uint32_t>(255); });
    display = test::makeDisplay(16, 96);
    playfile->DisplayHeight(16);
    playfile->DisplayWidth(96);
    auto& w = open();
    // open() has put an 80 x 24 display in place, so the 96 x 16 expected of the image can only
    // come from these playfile fields.
    playfile->DisplayHeight(16);
    playfile->DisplayWidth(96);
    w.findChild<QPushButton*>("background")->click();
    // The chooser and the environment are put back before the first ASSERT, because a failed
    // ASSERT leaves the test at once and would let both leak into later tests.
    bitmaptools::setColourChooser({});
    qputenv("HOME", oldHome);
    if (!oldConfig.isEmpty()) qputenv("XDG_CONFIG_HOME", oldConfig);
    // The colour number gives the file its name: 255 becomes "255.bmp".
    const auto file = home / "Documents" / "Lumicue Sign PlayFiles" / "255.bmp";
    ASSERT_TRUE(std::filesystem::exists(file));
    const QImage image(QString::fromStdString(file.string()));
    EXPECT_EQ(image.width(), 96);
    EXPECT_EQ(image.height(), 16);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
    // The name must reach the playfile and the window's own variable alike; the window and the
    // playfile would otherwise disagree about the picture of the frame.
    EXPECT_EQ(playfile->PicturefileName(), file.string());
    EXPECT_EQ(w.property("GraphicFileName").toString().toStdString(), file.string());
    w.reject();
}

TEST_F(FrameEditorContent, AudioTabOpensTheAudioEditor) {
    SetRegValue("Lumicue3", "Settings", "AudioEnabled", "True");
    auto& w = open(160);
    // The flag counts while the window is being opened, so it can be turned off straight after;
    // the Audio tab stays and later tests find the setting off.
    SetRegValue("Lumicue3", "Settings", "AudioEnabled", "False");
    auto* tabs = w.findChild<QTabWidget*>("tabOptions");
    EXPECT_TRUE(tabs->isTabVisible(2));
    tabs->setCurrentIndex(2);
    EXPECT_TRUE(w.findChild<QWidget*>("picAudio")->isVisible());
    EXPECT_FALSE(w.findChild<QToolBar*>("tbCommandToolbar")->isVisible());
    shot(w, "frameeditor-mode-audio");
    w.findChild<QLineEdit*>("txtAudioFile")->setText("kept.wav");
    bool seen = false;
    // The click further down blocks inside the modal audio editor, so the code that closes it is
    // queued beforehand and runs from that window's event loop. It waits up to 5 seconds for the
    // window, and `seen` tells whether it ever came.
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor(
            [&] { return qobject_cast<frmAudio*>(QApplication::activeModalWidget()); }, 5000);
        if (auto* audio = qobject_cast<frmAudio*>(QApplication::activeModalWidget())) {
            seen = true;
            audio->close();
        }
    });
    w.findChild<QPushButton*>("cmdEditAudio")->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(w.findChild<QLineEdit*>("txtAudioFile")->text(), "kept.wav");  // cancelled
    w.reject();
}

// Back from a window opened on the Templates or Audio tab (a cancelled file
// dialog, the audio editor) the control the user left keeps the keys; back on
// the text tab line 1 takes them.
TEST_F(FrameEditorContent, BackFromAnotherWindowTheFocusStaysOnTheTabShown) {
    SetRegValue("Lumicue3", "Settings", "AudioEnabled", "True");
    auto& w = open(160);
    SetRegValue("Lumicue3", "Settings", "AudioEnabled", "False");
    auto* tabs = w.findChild<QTabWidget*>("tabOptions");
    QWidget other;
    // Hands activation to a second window and back, waiting for each change. The last
    // processEvents() lets focus changes that were only queued take effect before the test looks.
    auto awayAndBack = [&] {
        other.show();
        QApplication::setActiveWindow(&other);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
        other.hide();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        QApplication::processEvents();
    };
    for (const auto& [tab, control] : {std::pair{1, "cmdLoadCmdFile"}, {2, "cmdEditAudio"}}) {
        tabs->setCurrentIndex(tab);
        auto* button = w.findChild<QPushButton*>(control);
        button->setFocus(Qt::TabFocusReason);
        // Checks the starting point: if the button never took the focus, finding it focused
        // afterwards would say nothing about the return.
        ASSERT_TRUE(button->hasFocus()) << control;
        awayAndBack();
        ASSERT_TRUE(QApplication::focusWidget()) << control;
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), control);
    }
    tabs->setCurrentIndex(0);
    w.findChild<QWidget*>("lstFrameBox")->setFocus(Qt::TabFocusReason);
    awayAndBack();
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("nyxTextEntry1"));
    w.reject();
}

// A child window (the preview, the scroll editor) closes and the window
// manager gives the editor back the keys, the activation or the line's focus
// first: the line and the caret stay where the user left them.
TEST_F(FrameEditorContent, BackFromAChildWindowTheLineAndTheCaretStay) {
    auto& w = open();
    QWidget child;
    child.setObjectName("childStandIn");
    // Stops once the child is hidden and does not reactivate the editor. The caller does that
    // itself, which lets it choose whether focus or activation comes first.
    auto away = [&] {
        child.show();
        QApplication::setActiveWindow(&child);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&child));
        child.hide();
    };
    // Two ways of leaving times two orders of return give four rounds on the same window.
    struct Road {
        const char* name;
        bool focusFirst;
    } roads[] = {{"preview", false}, {"preview", true}, {"scroll", false}, {"scroll", true}};
    for (const Road& r : roads) {
        SCOPED_TRACE(std::string(r.name) + (r.focusFirst ? ", focus first" : ""));
        focus(w.line(2));
        w.line(2)->SelStart(2);
        // The hooks run inside the two calls below, at the point where the real window would be
        // open. The scroll editor is also rejected, so the line's text is not changed by the trip.
        w.previewHook = [&](FrameInfoClass&) { away(); };
        w.scrollEditorHook = [&](dlgScrollEdit& d) {
            away();
            d.reject();
        };
        if (std::string(r.name) == "preview")
            w.QuickPreviewFrame();
        else
            w.EditScrollingMessage();
        if (r.focusFirst) {
            // The line's focus before the window's activation.
            QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
            // Sent by hand to force the less usual order: the line hears of its focus while the
            // window does not yet count as active.
            QApplication::sendEvent(w.line(2), &in);
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(&w, &activate);
        }
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w.line(2));
        EXPECT_EQ(w.line(2)->SelStart(), 2);
        // Typing proves where the caret really is: at position 2 of "World" the new letter gives
        // "Wo" + "W" + "rld". A caret moved to the start or the end would give another word.
        QTest::keyClicks(w.line(2), "W");
        EXPECT_EQ(w.line(2)->Text(), "WoWrld");
        // Puts the text back so that the next round starts from the same word.
        w.line(2)->Text("World");
    }
    // The hooks hold references to locals of this test, so they are taken off before those locals
    // go.
    w.previewHook = nullptr;
    w.scrollEditorHook = nullptr;
    w.reject();
}

// Another program takes the keys and gives them back (no window of the suite
// had them meanwhile): the focus and the caret stay on the line the user left;
// a return from one of the suite's own windows still starts on line 1.
TEST_F(FrameEditorContent, BackFromAnotherProgramTheFocusAndTheCaretStay) {
    auto& w = open();
    focus(w.line(2));
    w.line(2)->SelStart(3);
    // What the window system does when another program is activated and this
    // window again.
    QApplication::setActiveWindow(nullptr);
    // A null focus window means that no window of this application has the keys. That is what sets
    // this case apart from the second half of the test, where a sibling window has them.
    emit qGuiApp->focusWindowChanged(nullptr);
    ASSERT_FALSE(w.isActiveWindow());
    QApplication::setActiveWindow(&w);
    emit qGuiApp->focusWindowChanged(w.windowHandle());
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w.line(2));
    EXPECT_EQ(w.line(2)->SelStart(), 3);
    // The caret at 3 puts the letter between "Wor" and "ld"; the typed key also shows that the
    // line truly receives input.
    QTest::keyClicks(w.line(2), "X");
    EXPECT_EQ(w.line(2)->Text(), "WorXld");
    // One of its own windows, then back: line 1.
    QWidget own;
    own.show();
    QApplication::setActiveWindow(&own);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&own));
    own.hide();
    QApplication::setActiveWindow(&w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.line(1));
    w.reject();
}

// The line commands of the tool bar (Scroll, Blink, Inverse), the frame
// commands and every frame plug-in are reached by keys from menus; the tool
// bars keep their captions.
TEST_F(FrameEditorContent, ToolBarCommandsAndPluginsByKeys) {
    // Registered before the window opens, since the plug-in menu is expected to hold exactly this
    // entry once it is up.
    test::registerLoadedPlugin("nyxFramePlugin.nyxFrame", LUMI_FRAME_PLUGIN);
    auto& w = open();
    focus(w.line(1));
    // Opens a menu with Alt and its letter, waits for the pop-up, presses the entry's letter and
    // waits until the pop-up is gone. Without the second wait the next Alt key could meet a menu
    // still open.
    auto menuKey = [&](Qt::Key title, Qt::Key entry) {
        QTest::keyClick(&w, title, Qt::AltModifier);
        QMenu* menu = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
            5000));
        // EXPECT does not stop the lambda, so a menu that never came must be caught here before
        // its pointer is used.
        if (!menu) return;
        QTest::keyClick(menu, entry);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::activePopupWidget(); }, 5000));
    };
    playfile->CurrentLineNumber(1);
    ASSERT_FALSE(playfile->Blinking());
    menuKey(Qt::Key_T, Qt::Key_B);
    playfile->CurrentLineNumber(1);
    EXPECT_TRUE(playfile->Blinking());
    EXPECT_TRUE(w.findChild<QAction*>("tbMain_Blink")->isChecked());
    menuKey(Qt::Key_T, Qt::Key_I);
    playfile->CurrentLineNumber(1);
    EXPECT_TRUE(playfile->Inverse());
    menuKey(Qt::Key_T, Qt::Key_S);
    playfile->CurrentLineNumber(1);
    EXPECT_TRUE(playfile->Scrolling());
    // The tool bar's buttons show their captions as before.
    auto* bar = w.findChild<QToolBar*>("tbMain");
    // The button on the bar is read and not the action, because the caption the user sees must be
    // the plain "Scroll" without the mark of the menu's access key.
    auto* scroll =
        qobject_cast<QToolButton*>(bar->widgetForAction(w.findChild<QAction*>("tbMain_Scrolling")));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->text(), "Scroll");
    // A frame inserted from the "Frame" menu.
    const int frames = playfile->TotalFrames();
    menuKey(Qt::Key_F, Qt::Key_I);
    EXPECT_EQ(playfile->TotalFrames(), frames + 1);
    // The plug-in from the "Plug-ins" menu, as from its button.
    auto* plugins = w.findChild<QMenu*>("mnuPlugins");
    ASSERT_NE(plugins, nullptr);
    ASSERT_EQ(plugins->actions().size(), 1);
    EXPECT_EQ(plugins->actions()[0]->text(), "&Variable");
    menuKey(Qt::Key_P, Qt::Key_V);
    EXPECT_TRUE(w.property("pluginCalls").toBool());
    const std::vector<std::string> faults = lumi::test::accessKeyFaults(w);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    shot(w, "frameeditor-menus-by-keys");
    w.reject();
    // Takes the registration back, so that later windows open without the plug-in.
    nyxPluginMaster().UnRegisterPlugin("nyxFramePlugin.nyxFrame");
}

TEST_F(FrameEditorContent, EditScrollingMessage) {
    auto& w = open();
    focus(w.line(2));
    // The RTF is kept and not the plain text, so a cancelled edit that changed only colour or font
    // would be noticed as well.
    const std::string before = w.line(2)->TextRTF();
    // First round: text goes in and the dialog is rejected, so nothing may reach the line.
    w.scrollEditorHook = [](dlgScrollEdit& d) {
        d.box()->textCursor().insertText("\tXY");
        d.reject();
    };
    w.EditScrollingMessage();
    EXPECT_EQ(w.line(2)->TextRTF(), before);
    // Second round: the caret is moved to the end before inserting, and OK is clicked. "World" +
    // tab + "XY" arrives as "WorldXY", since the tab is dropped on the way back.
    w.scrollEditorHook = [](dlgScrollEdit& d) {
        QTextCursor c = d.box()->textCursor();
        c.movePosition(QTextCursor::End);
        c.insertText("\tXY");
        d.findChild<QPushButton*>("cmdOK")->click();
    };
    w.EditScrollingMessage();
    EXPECT_EQ(w.line(2)->Text(), "WorldXY");
    w.reject();
}

// Every menu of the window, the line's pop-up and the colour menus included,
// on a plain line and on a scrolling one (which shows "Add Bitmap").
TEST_F(FrameEditorContent, EveryMenuEntryHasItsOwnAccessKey) {
    auto& w = open(160);
    for (int row : {1, 2}) {
        focus(w.line(row));
        // The entry is made visible directly instead of making the line scroll. Row 2 comes last
        // because the entry is not hidden again.
        if (row == 2) w.findChild<QAction*>("mnuAddBitmap")->setVisible(true);
        const std::vector<std::string> faults = lumi::test::accessKeyFaults(w);
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    }
    EXPECT_EQ(w.findChild<QMenu*>("mnuTextProperties")->title(), "&Text Properties");
    EXPECT_EQ(w.findChild<QMenu*>("mnuPopupMenuColor")->title(), "C&olor");
    w.reject();
}

TEST_F(FrameEditorContent, LineMenuFollowsTheScrollingFlag) {
    auto& w = open();
    focus(w.line(2));
    QTest::mouseClick(w.line(2), Qt::RightButton, {}, QPoint(4, 4));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.lineMenu()->isVisible(); }, 2000));
    EXPECT_FALSE(w.findChild<QAction*>("mnuPopupEditScrolling")->isEnabled());
    shot(*w.lineMenu(), "frameeditor-line-menu");
    w.lineMenu()->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.lineMenu()->isVisible(); }, 2000));
    // On a platform with real windows the test ends after the picture of the menu; the flag half
    // runs on the offscreen platform.
    if (QApplication::platformName() != "offscreen") {  // screenshot runs stop here
        w.reject();
        return;
    }
    playfile->CurrentLineNumber(2);
    playfile->Scrolling(true);
    // The row is set by hand and the menu shown by a direct call, so this half tests the flag
    // alone and not the mouse handling. The flag was written to the playfile just above, so the
    // menu must read it when it opens.
    w.state().CurrentRow = 2;
    w.showLineMenu(2, w.line(2)->mapToGlobal(QPoint(4, 4)));
    EXPECT_TRUE(w.findChild<QAction*>("mnuPopupEditScrolling")->isEnabled());
    w.lineMenu()->hide();
    w.reject();
}

TEST_F(FrameEditorContent, RichClipboardKeepsColours) {
    auto& w = open();
    focus(w.line(1));
    w.line(1)->SelStart(0);
    w.line(1)->SelLength(2);
    // Selecting two of the five letters leaves one line with two colours: "He" in 65280 (green)
    // and "llo" in the red of redLine(). One colour throughout would not show whether the copy
    // keeps them per letter.
    w.line(1)->SelColor(65280);  // "He" green
    w.line(1)->SelStart(0);
    w.line(1)->SelLength(5);
    w.findChild<QAction*>("mnuPopupCopy")->trigger();
    // The clipboard has to carry both forms: RTF for the editor's own lines and plain text for
    // other programs.
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat("text/rtf"));
    EXPECT_EQ(QApplication::clipboard()->text(), "Hello");
    focus(w.line(3));
    w.findChild<QAction*>("mnuPopupPaste")->trigger();
    EXPECT_EQ(w.line(3)->Text(), "Hello");
    const RichText pasted = parseRtf(w.line(3)->TextRTF());
    // Guards the indexing below: there must be at least one colour for each of the five letters.
    ASSERT_GE(pasted.colors.size(), 5u);
    EXPECT_EQ(pasted.colors[0], 65280u);
    EXPECT_EQ(pasted.colors[1], 65280u);
    EXPECT_EQ(pasted.colors[2], 255u);
    // Plain text from elsewhere.
    QApplication::clipboard()->setText("ab");
    focus(w.line(2));
    // The caret is put behind the fifth letter of "World", so the plain text is appended:
    // "Worldab".
    w.line(2)->SelStart(5);
    w.findChild<QAction*>("mnuPopupPaste")->trigger();
    EXPECT_EQ(w.line(2)->Text(), "Worldab");
    w.reject();
}

TEST_F(FrameEditorContent, QuickPreviewHandsAOneFramePlayfile) {
    auto& w = open();
    focus(w.line(1));
    FrameInfoClass copy;
    bool called = false;
    w.previewHook = [&](FrameInfoClass& temporary) {
        called = true;
        // The playfile handed over holds the shown frame as its frame 1, although the editor
        // stands on frame 5.
        EXPECT_EQ(temporary.CurrentFrame(), 1);
        EXPECT_EQ(temporary.FrameType(), 2);
        temporary.CurrentLineNumber(1);
        EXPECT_EQ(rtfToPlainText(temporary.CurrentLineText()), "Hello");
    };
    w.QuickPreviewFrame();
    EXPECT_TRUE(called);
    // Without a hook the display emulator opens on the temporary playfile
    // and plays it once.
    std::string file = "Displays.dat";
    ASSERT_TRUE(display->WriteAllDisplaysToDisk(file));
    // With looping off the emulator stops by itself. In a loop playing() would not fall back to
    // false and the wait below would run to its time limit.
    SetRegValue("LumicueLite", "Preview", "Loop", "False");
    SetRegValue("LumicueLite", "Preview", "Speed", "1");
    w.previewHook = nullptr;
    bool sawPlaying = false, played = false;
    // Set up before QuickPreviewFrame(), which does not return until the emulator window is
    // closed.
    test::whenShown("dlgPreview", [&](QWidget* shown) {
        auto* emulator = static_cast<dlgPreview*>(shown);
        // The timer belongs to the emulator and dies with it, so it cannot fire later on the
        // locals it refers to.
        auto* poll = new QTimer(emulator);
        QObject::connect(poll, &QTimer::timeout, emulator, [&, emulator] {
            // Two stages: playing must be seen first, and only then does not playing count as
            // finished. Otherwise the moment before the start would be taken for the end.
            if (emulator->playing()) {
                if (!sawPlaying) shot(*emulator, "frameeditor-quick-preview");
                sawPlaying = true;
            } else if (sawPlaying) {
                played = true;
                emulator->reject();
            }
        });
        poll->start(5);
        // A last resort after 20 seconds, so that a preview that never ends fails the test through
        // `played` instead of hanging it.
        QTimer::singleShot(20000, emulator, [emulator] { emulator->reject(); });
    });
    w.QuickPreviewFrame();
    EXPECT_TRUE(sawPlaying);
    EXPECT_TRUE(played);
    // The preview must leave the editor's own playfile and position alone: still 6 frames, and
    // list row 4, which is frame 5 because rows count from 0.
    EXPECT_EQ(playfile->TotalFrames(), 6);
    EXPECT_EQ(w.findChild<QListWidget*>("lstFrameBox")->currentRow(), 4);
    // A blank frame opens nothing.
    w.findChild<QListWidget*>("lstFrameBox")->setCurrentRow(0);
    called = false;
    w.previewHook = [&](FrameInfoClass&) { called = true; };
    w.QuickPreviewFrame();
    EXPECT_FALSE(called);
    w.reject();
}

// Whether the picture has a pixel of that colour.
bool hasPixel(const QPixmap& picture, const QColor& colour) {
    // A pixmap gives no access to single pixels, so it is turned into an image once. rgb() leaves
    // transparency out of the comparison, and an empty picture gives false.
    const QImage image = picture.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb()) return true;
    return false;
}

TEST_F(FrameEditorContent, ColourAndEditMenuPictures) {
    // 8421504 is 128 x 65536 + 128 x 256 + 128, so each of the three parts is 128. It is stored
    // before the window opens so that the menu pictures can use it.
    SetRegValue("LumicueLite", "Custom", "Color", "8421504");  // grey
    {
        auto& w = open(160);
        focus(w.line(1));
        auto* menu = w.findChild<QMenu*>("mnuTextPropertiesColor");
        const auto actions = menu->actions();
        ASSERT_EQ(actions.size(), 8);
        const char* words[8] = {"&Red",     "&Green", "&Blue",  "&Yellow",
                                "&Magenta", "&Cyan",  "&White", "C&ustom Color"};
        for (int i = 0; i < 8; ++i) {
            auto* a = qobject_cast<PictureMenuAction*>(actions[i]);
            // Proves for all eight entries that the cast works, so the `picture` lambda below can
            // use its result without a check.
            ASSERT_NE(a, nullptr) << i;
            EXPECT_EQ(a->text(), words[i]);
            EXPECT_EQ(a->picture().toImage().pixelColor(0, 0), QColor(Qt::black)) << i;
        }
        const auto picture = [&](int i) {
            return qobject_cast<PictureMenuAction*>(actions[i])->picture();
        };
        // Red and blue are both tested because a swap of the two channels would still pass with
        // green or grey.
        EXPECT_TRUE(hasPixel(picture(0), QColor(255, 0, 0)));
        EXPECT_TRUE(hasPixel(picture(2), QColor(0, 0, 255)));
        EXPECT_TRUE(hasPixel(picture(7), QColor(128, 128, 128)));
        EXPECT_TRUE(actions[7]->isVisible());  // RZ4 and colour
        // The caret line is red: "Red" carries the check mark.
        EXPECT_TRUE(actions[0]->isChecked());
        EXPECT_FALSE(w.findChild<QAction*>("mnuPopupCut")->icon().isNull());
        EXPECT_FALSE(w.findChild<QAction*>("mnuPopupPaste")->icon().isNull());
        w.findChild<QMenu*>("mnuTextProperties")->popup(w.mapToGlobal(QPoint(10, 20)));
        menu->popup(w.mapToGlobal(QPoint(120, 40)));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        shot(*menu, "frameeditor-colour-menu");
        menu->hide();
        w.reject();
    }
    // A custom colour of 0 shows "Custom" in black on white.
    SetRegValue("LumicueLite", "Custom", "Color", "0");
    // A new window is opened for the changed setting. Black letters would vanish on the black
    // ground of the other entries, so this picture must turn its ground white. The pop-up's colour
    // menu is used here, which covers the second place the pictures appear.
    auto& w = open(160);
    const auto actions = w.findChild<QMenu*>("mnuPopupMenuColor")->actions();
    const QPixmap custom = qobject_cast<PictureMenuAction*>(actions[7])->picture();
    EXPECT_EQ(custom.toImage().pixelColor(0, 0), QColor(Qt::white));
    EXPECT_TRUE(hasPixel(custom, QColor(Qt::black)));
    w.reject();
}

// Custom font files in the program folder, written before the editor opens.
class FrameEditorFonts : public FrameEditorContent {
  protected:
    void SetUp() override {
        FrameEditorContent::SetUp();
        // Starts from an empty folder, because a font file left by an earlier run would appear in
        // the font box and in the picker and upset their counts.
        folder = std::filesystem::path(GetAppPath()) / "CustomFonts";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // '~' '`' '_' among its letters: the "SP" special characters.
        std::string sp = test::customFontBytes(5, 7, 62);
        const unsigned char rows[7] = {0x88, 0x50, 0x20, 0x50, 0x88, 0x00, 0xF8};
        // The index steps over 4 + 62 leading bytes to records of 8 bytes, one per letter, whose
        // rows start one byte in. For letter 1, row 0 that is 4 + 62 + 8 + 1 = 75. All 62 letters
        // get the same shape, so text in this font stays visible.
        for (size_t k = 0; k < 62; ++k)
            for (size_t r = 0; r < 7; ++r) sp[4 + 62 + k * 8 + 1 + r] = static_cast<char>(rows[r]);
        test::writeBytes(folder / "SPFONT.CFF", sp);
        // F101 to F116 are sixteen files, exactly as many as a playfile may use.
        for (int i = 1; i <= 16; ++i)
            test::writeBytes(folder / ("F" + std::to_string(100 + i) + ".CFF"),
                             test::customFontBytes(5, 7));
        // The sizes sit on the edge of the 16024 bytes a display can hold: 15000 + 1024 = 16024
        // still fits, 15000 + 1025 = 16025 is one byte too many.
        sized("Big", 15000);
        sized("Fits", 1024);
        sized("Over", 1025);
        // Two fonts get a picture, one custom and one built in; the other font files have none and
        // so must not appear in the picker.
        QImage picture(60, 14, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        EXPECT_TRUE(picture.save(QString::fromStdString((folder / "SPFONT.BMP").string()), "BMP"));
        picture.fill(Qt::darkBlue);
        EXPECT_TRUE(picture.save(QString::fromStdString((folder / "6X8 N.BMP").string()), "BMP"));
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // A 5 x 7 font file padded to `bytes` bytes.
    void sized(const std::string& name, size_t bytes) {
        std::string data = test::customFontBytes(5, 7);
        data.resize(bytes, '\0');
        test::writeBytes(folder / (name + ".CFF"), data);
    }
    // Builds the name as the editor stores it, with a backslash after the folder, to be compared
    // letter by letter. No separator is put after GetAppPath(), so that path has to end with one.
    std::string path(const std::string& label) const {
        return GetAppPath() + "CustomFonts\\" + label + ".CFF";
    }
    frmFrameEditor2& openOn(int16_t height, int16_t type = 0) {
        display = test::makeDisplay(height, 80, type);
        return test::openEditor(editor, display.get(), playfile.get(), 5);
    }
    static QStringList items(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }
    // Picks an entry as a user would. Qt sends activated() for user actions only, not for
    // setCurrentIndex(), so it is emitted by hand. A missing text fails here and does not pass -1
    // on.
    static void choose(QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    std::filesystem::path folder;
};

TEST_F(FrameEditorFonts, FontBoxByTheHeightLeftAndTheLineSelector) {
    auto& w = openOn(16);
    auto* box = w.findChild<QComboBox*>("cmbFontChoice");
    focus(w.line(2));
    // Line 1 in "6x8 N": 9 dots left for line 2.
    EXPECT_EQ(w.state().LineFontNum().at(0), 0);
    const QStringList line2 = items(box);
    EXPECT_EQ(line2.mid(0, 4), (QStringList{"5x8 N", "6x8 N", "6x8 FB", "--------"}));
    EXPECT_FALSE(line2.contains("16x16 N"));
    EXPECT_TRUE(line2.contains("SPFONT"));
    // The separator gives no font, and the selector still returns to free mode.
    choose(box, "--------");
    EXPECT_EQ(w.state().LineFontNum().at(1), 0);
    w.reject();

    auto& tall = openOn(24);
    auto* lines = tall.findChild<QComboBox*>("cmbLine");
    // The entry for three lines is looked up by its leading digit, because its position in the
    // list and the blanks around it may change.
    int three = -1;
    for (int i = 0; i < lines->count(); ++i)
        if (lines->itemText(i).trimmed().startsWith("3")) three = i;
    ASSERT_GE(three, 0);
    lines->setCurrentIndex(three);
    emit lines->activated(three);
    EXPECT_EQ(tall.state().CurrentRow, 1);
    // Stops before at() would be called for a third line that does not exist.
    ASSERT_GE(tall.state().LineFontNum().size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tall.state().LineFontNum().at(i), 0) << i;
    choose(tall.findChild<QComboBox*>("cmbFontChoice"), "6x8 FB");
    EXPECT_EQ(lines->currentIndex(), 0);  // "  (Free Mode)"
    // 5 is the number of "6x8 FB". Changing a single line's font breaks the even layout, so the
    // selector falls back to its first entry.
    EXPECT_EQ(tall.state().LineFontNum().at(0), 5);
    tall.reject();
}

TEST_F(FrameEditorFonts, CustomFontLimitsInTheWindow) {
    // Sixteen files in use on frame 1; "Big" (15000 bytes) on frame 2.
    playfile->CurrentFrame(1);
    playfile->FrameType(2);
    playfile->TotalLinesAllowed(16);
    // Each of the sixteen lines names its own file. Font number 12 stands for a custom font, so
    // the file name has to be set with it.
    for (int i = 1; i <= 16; ++i) {
        playfile->CurrentLineNumber(static_cast<int16_t>(i));
        playfile->CurrentLineText(test::redLine("x"));
        playfile->LineFontSize(12);
        playfile->LineCustomFont(path("F" + std::to_string(100 + i)));
    }
    auto& w = openOn(64);
    auto* box = w.findChild<QComboBox*>("cmbFontChoice");
    focus(w.line(1));
    // "Fits" would be the seventeenth file. The window must refuse it with one message and leave
    // the line's font as it was.
    choose(box, "Fits");
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Custom Font Watch");
    EXPECT_EQ(boxes->shown()[0].prompt,
              "You can only have 16 different custom font files in a playfiles at one time.");
    EXPECT_EQ(w.state().LineFontNum().at(0), 0);  // kept
    // A file already used elsewhere is taken even at the limit.
    choose(box, "F101");
    EXPECT_EQ(w.state().LineFontNum().at(0), 12);
    EXPECT_EQ(w.state().LineCustomFontFile().at(0), path("F101"));
    // Still the one message from before: the boxes are not cleared in this test, so the counts go
    // on through its three windows.
    EXPECT_EQ(boxes->shown().size(), 1u);
    w.reject();

    // Space: the other files hold 15000 bytes.
    playfile = makePlayfile();
    // "Big" is put on frame 1 of the fresh playfile, alone, so the limit on the number of files
    // cannot answer before the limit on space does.
    playfile->CurrentFrame(1);
    playfile->FrameType(2);
    playfile->CurrentLineNumber(1);
    playfile->CurrentLineText(test::redLine("x"));
    playfile->LineFontSize(12);
    playfile->LineCustomFont(path("Big"));
    auto& second = openOn(64);
    box = second.findChild<QComboBox*>("cmbFontChoice");
    focus(second.line(1));
    choose(box, "Over");
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[1].title, "Custom Font Information Center");
    EXPECT_EQ(boxes->shown()[1].prompt,
              "This font file will not fit on the display since you can only have 16024 bytes "
              "and you have have used 15000 bytes of space in fonts already. Please choose "
              "another font or remove the use of other fonts.");
    EXPECT_EQ(second.state().LineFontNum().at(0), 0);
    // Exactly 16024 bytes in total, so the limit itself is still allowed and no third message
    // appears.
    choose(box, "Fits");
    EXPECT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(second.state().LineCustomFontFile().at(0), path("Fits"));
    second.reject();
    // No space test on an RZ4 display.
    auto& rz4 = openOn(64, 160);
    focus(rz4.line(1));
    // The same font that was one byte too large above is taken on this display type, again without
    // a message.
    choose(rz4.findChild<QComboBox*>("cmbFontChoice"), "Over");
    EXPECT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(rz4.state().LineCustomFontFile().at(0), path("Over"));
    rz4.reject();
}

TEST_F(FrameEditorFonts, FontPickerAndSpecialCharacters) {
    auto& w = openOn(24);
    focus(w.line(1));
    auto* fontButton = w.findChild<QToolButton*>("font");
    auto* specialButton = w.findChild<QToolButton*>("special");
    ASSERT_TRUE(fontButton && specialButton);
    EXPECT_TRUE(fontButton->isVisible());
    auto* picker = w.findChild<QListWidget*>("lFontSel");
    QTest::mouseClick(fontButton, Qt::LeftButton);
    EXPECT_TRUE(w.fontPicker()->isVisible());
    EXPECT_EQ(w.fontPicker()->y(), w.findChild<QMenuBar*>()->height() + 32);
    // Pictures for "6x8 N" and "SPFONT" only; the line's font is selected.
    ASSERT_EQ(picker->count(), 2);
    auto* box = w.findChild<QComboBox*>("cmbFontChoice");
    // Each picture carries the position of its font in the font box, so choosing one in the picker
    // can be turned into a choice in the box.
    EXPECT_EQ(picker->item(0)->data(Qt::UserRole).toInt(), box->findText("6x8 N"));
    EXPECT_TRUE(picker->item(0)->isSelected());
    shot(w, "frameeditor-font-picker");
    // Escape closes the panel only; the line has the keys again.
    QTest::keyClick(picker, Qt::Key_Escape);
    EXPECT_FALSE(w.fontPicker()->isVisible());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w.line(1));
    // Opened again because each of the three ways to close it, Escape, a press elsewhere and a
    // choice, needs an open panel.
    QTest::mouseClick(fontButton, Qt::LeftButton);
    EXPECT_TRUE(w.fontPicker()->isVisible());
    // A press on a tool bar closes it.
    QTest::mousePress(w.findChild<QToolBar*>("tbMain"), Qt::LeftButton);
    EXPECT_FALSE(w.fontPicker()->isVisible());
    QTest::mouseClick(fontButton, Qt::LeftButton);
    QListWidgetItem* sp = picker->item(1);
    // The rectangle of an item is given in the coordinates of the list's viewport, so the click
    // has to go there and not to the list itself.
    QTest::mouseClick(picker->viewport(), Qt::LeftButton, {}, picker->visualItemRect(sp).center());
    EXPECT_FALSE(w.fontPicker()->isVisible());
    // A custom font is stored in two parts: number 12 and the file. Either one alone would not
    // name the font.
    EXPECT_EQ(w.state().LineFontNum().at(0), 12);
    EXPECT_EQ(w.state().LineCustomFontFile().at(0), path("SPFONT"));
    EXPECT_EQ(box->currentText(), "SPFONT");

    // "SP" file: the three characters; the chosen one replaces the selection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return specialButton->isVisible(); }, 2000));
    ASSERT_TRUE(specialButton->isEnabled());
    auto* chars = w.findChild<QListWidget*>("lSpecialChar");
    ASSERT_EQ(chars->count(), 3);
    EXPECT_EQ(chars->item(0)->text(), "~");
    EXPECT_EQ(chars->item(1)->text(), "`");
    EXPECT_EQ(chars->item(2)->text(), "_");
    focus(w.line(1));
    w.line(1)->SelStart(1);
    w.line(1)->SelLength(2);  // "el"
    QTest::mouseClick(specialButton, Qt::LeftButton);
    EXPECT_TRUE(w.specialCharPanel()->isVisible());
    shot(w, "frameeditor-special-characters");
    QTest::mouseClick(chars->viewport(), Qt::LeftButton, {},
                      chars->visualItemRect(chars->item(1)).center());
    EXPECT_FALSE(w.specialCharPanel()->isVisible());
    // Two letters from position 1 are replaced by one: "H" + "`" + "lo". If the click on the panel
    // lost the line's selection, "el" would still be there.
    EXPECT_EQ(w.line(1)->Text(), "H`lo");

    // A built-in font without the letter 193 hides and disables the button.
    choose(box, "16x16 N");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !specialButton->isVisible(); }, 2000));
    EXPECT_FALSE(specialButton->isEnabled());
    w.reject();
}

TEST_F(FrameEditorFonts, TheSpecialCharactersAreThoseOfTheCaretLine) {
    playfile->CurrentFrame(5);
    playfile->CurrentLineNumber(1);
    playfile->LineFontSize(12);
    playfile->LineCustomFont(path("SPFONT"));
    playfile->CurrentLineNumber(2);
    playfile->LineFontSize(6);  // "16x16 N": no letter 193
    auto& w = openOn(40);
    auto* specialButton = w.findChild<QToolButton*>("special");
    auto* chars = w.findChild<QListWidget*>("lSpecialChar");
    ASSERT_TRUE(specialButton && chars);
    // Two rounds, so that the list is also seen to come back after the second line has made the
    // button go away.
    for (int round = 0; round < 2; ++round) {
        focus(w.line(1));
        EXPECT_TRUE(QTest::qWaitFor([&] { return specialButton->isVisible(); }, 2000)) << round;
        EXPECT_TRUE(specialButton->isEnabled());
        ASSERT_EQ(chars->count(), 3) << round;
        EXPECT_EQ(chars->item(0)->text(), "~");
        focus(w.line(2));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !specialButton->isVisible(); }, 2000)) << round;
        EXPECT_FALSE(specialButton->isEnabled());
    }
    w.reject();
}

TEST(ColourPicker, MarksAndAnswers) {
    dlgColorPick picker;
    picker.Prepare(65280);
    // Boxes count from 1, so 0 is free to mean that none is marked.
    EXPECT_EQ(picker.chosenIndex(), 3);  // green
    picker.show();
    picker.findChild<QPushButton*>("cmdOK")->click();
    EXPECT_EQ(picker.result(), 65280u);
    dlgColorPick fresh;
    fresh.Prepare(0);  // black marks nothing
    EXPECT_EQ(fresh.chosenIndex(), 0);
    fresh.show();
    fresh.box(6)->click();
    lumi::test::saveScreenshot(fresh.grab().toImage(), "colour-picker");
    fresh.findChild<QPushButton*>("cmdCancel")->click();
    // Cancel answers 0 although box 6 was clicked before, so a caller can tell from 0 that nothing
    // was chosen.
    EXPECT_EQ(fresh.result(), 0u);
    dlgColorPick third;
    third.Prepare(0);
    third.show();
    third.findChild<QPushButton*>("cmdOK")->click();
    // OK with no box marked answers 255, red, and not 0, which would look like Cancel.
    EXPECT_EQ(third.result(), 255u);
}

TEST(ScrollEditor, BlackShowsRedAndOkStripsTabs) {
    RichText rich;
    rich.text = "abc";
    // One colour per letter: black, green, black. The green in the middle shows that only black is
    // replaced.
    rich.colors = {0, 65280, 0};
    rich.alignments = {RtfAlign::Left};
    const std::string rtf = writeRtf(rich);
    clsFrm_Scroll_Editor editor;
    editor.SetText(rtf);
    auto& d = editor.window();
    const RichText shown = d.richText();
    ASSERT_EQ(shown.colors.size(), 3u);
    EXPECT_EQ(shown.colors[0], 255u);
    EXPECT_EQ(shown.colors[1], 65280u);
    EXPECT_EQ(shown.colors[2], 255u);
    d.show();
    lumi::test::saveScreenshot(d.grab().toImage(), "scroll-editor");
    // Return must not add a line, because the text is a single display line.
    QTest::keyClick(d.box(), Qt::Key_Return);
    EXPECT_EQ(d.box()->toPlainText(), "abc");
    d.findChild<QPushButton*>("cmdCancel")->click();
    // Cancel gives back the RTF exactly as it came in, with its black letters, although the box
    // showed them in red.
    EXPECT_EQ(editor.GetText(), rtf);
    editor.SetText(rtf);
    d.show();
    QTextCursor c = d.box()->textCursor();
    c.movePosition(QTextCursor::End);
    d.box()->setTextCursor(c);
    QTest::keyClick(d.box(), Qt::Key_Backspace);
    QTest::keyClick(d.box(), Qt::Key_Backspace);
    EXPECT_EQ(d.box()->toPlainText(), "a");
    // Two deletions took "abc" to "a", and two undo steps must bring it back without going further
    // and emptying the loaded text.
    QTest::keyClick(d.box(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(d.box(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(d.box()->toPlainText(), "abc");
    // A tab may stand in the box while editing; OK takes it out of the text that GetText()
    // returns.
    d.box()->textCursor().insertText("\t");
    d.findChild<QPushButton*>("cmdOK")->click();
    EXPECT_EQ(rtfToPlainText(editor.GetText()), "abc");
}

}  // namespace
