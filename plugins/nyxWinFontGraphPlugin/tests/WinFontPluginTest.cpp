// The Windows-font module through the real plug-in host: StartPlugin's
// message, CreateBMP from a fixture twin without a window, and the frame
// editor road on the real frame editor (done and cancelled).

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include "core/playfile/FrameInfoClass.h"
#include "dialogs/frameeditor/tests/EditorWindowSupport.h"
#include "platform/MessageBox.h"
#include "platform/Rtf.h"
#include "platform/RtfFormats.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxWinFontGraphPlugin/WinFontPage.h"
#include "plugins/nyxWinFontGraphPlugin/dlgWinFontGraphEditor.h"
#include "plugins/nyxWinFontGraphPlugin/nyxWinFontGraph.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;
// Project name and class name joined by a dot, the form in which the registry and the host look a
// class up.
constexpr const char* kProgId = "nyxWinFontGraphPlugin.nyxWinFontGraph";

// White bold 20-point text on the page.
std::string twinOf(const std::string& text) {
    FormattedText f;
    f.rich.text = text;
    // Colours and formats are held per character, so both arrays take the length of the text.
    f.rich.colors.assign(text.size(), 0xFFFFFF);
    f.rich.alignments = {RtfAlign::Left};
    // 40 half-points are 20 points; the same 40 is repeated in each character's format below.
    f.rich.fontSizeHalfPoints = 40;
    f.fonts = {"DejaVu Sans"};
    f.formats.assign(text.size(), RtfCharFormat{0, 40, true, false});
    return writeRtfFormatted(f) + "\r\n";
}

// Takes the same way as the editor, LoadRtf and then RenderPage, on a 160 x 32 page with back
// colour 0 and no background picture.
QImage pageOf(const std::string& text) {
    QTextDocument doc;
    winfont::LoadRtf(doc, twinOf(text));
    return winfont::RenderPage(doc, 160, 32, 0, "");
}

// The box of the dots that are not of `back`; empty when there are none.
QRect litBox(const QImage& img, QRgb back) {
    // A default QRect is null, and uniting it with a dot gives just that dot. Dots at (3, 5) and
    // (10, 7) give left 3, right 10 and width 8.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != back) box |= QRect(x, y, 1, 1);
    return box;
}

// The scripted message boxes record the prompt instead of waiting for a click. The second half
// asks the module's catalogue for entry 0, the only one it holds.
TEST(WinFontPlugin, StartPluginAsksForTheFrameEditor) {
    ScopedScriptedMessageBoxes boxes;
    nyxPluginMaster host;
    host.ExecuteMainStart(kProgId, nullptr);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "Please Access From Frame Editor!");
    auto data = com::CreateObject("nyxWinFontGraphPlugin.PluginData");
    ASSERT_TRUE(data);
    QVariantList zero{0};
    EXPECT_EQ(com::CallByName(data.get(), u"PluginDescriptiveName", zero).value.toString(),
              "Windows Font Graphic Editor");
}

TEST(WinFontPlugin, CreateBmpFromATwinWithoutAWindow) {
    const fs::path dir = makeTempDir("winfont");
    const fs::path bmp = dir / "Sign.BMP";
    // Only the twin exists at the start; the bitmap has to come from the call itself.
    writeBytes(dir / "Sign.rtf", twinOf("[tc]\xB0"));
    auto object = com::CreateObject(kProgId);
    auto* plugin = qobject_cast<winfont::nyxWinFontGraph*>(object.get());
    ASSERT_TRUE(plugin);
    QString folder = QString::fromStdString(dir.string());
    QString file = QString::fromStdString(bmp.string());
    int32_t width = 160, height = 32;
    // Row 0 is empty because CreateBMP skips it. The marker has no closing bracket, yet "[tc]" as
    // a whole gives way to 21.
    QVariant table = QVariantList{QVariantList{}, QVariantList{"", "[tc", "21"}};
    const QString saved = plugin->CreateBMP(folder, file, width, height, table);
    EXPECT_EQ(saved, file);
    const QImage written(file);
    ASSERT_EQ(written.size(), QSize(160, 32));
    // Measured against the font itself, not against another drawing: white
    // letters only, on black, starting at the left and as wide as "21°" in
    // the twin's font (far narrower than "[tc]°" would be).
    QImage device(1, 1, QImage::Format_RGB32);
    // 3780 dots per metre are 96 dots per inch, at which 20 points come to about 26.7 pixels. The
    // metrics need this density, or the widths below wouldn't match the bitmap.
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(20);
    font.setBold(true);
    const QFontMetrics metrics(font, &device);
    const QRect box = litBox(written, qRgb(0, 0, 0));
    ASSERT_FALSE(box.isEmpty());
    // Any grey dot would mean antialiased letters, so each of the 160 x 32 dots has to be pure
    // black or pure white.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_TRUE(written.pixel(x, y) == qRgb(0, 0, 0) ||
                        written.pixel(x, y) == qRgb(255, 255, 255))
                << x << "," << y;
    EXPECT_LE(box.left(), 4);
    // The literal is UTF-8 here, while the twin holds the degree sign as the single byte \xB0.
    const int wide = metrics.boundingRect(QString::fromUtf8("21\u00B0")).width();
    EXPECT_NEAR(box.width(), wide, 3) << "the bitmap shows \"21\xB0\"";
    EXPECT_LT(box.right(), metrics.boundingRect(QString::fromUtf8("[tc]\u00B0")).width() - 8);
    // Letters cut off at the top or bottom would be lower than the font's capitals; one dot is
    // allowed for rounding.
    EXPECT_GE(box.height(), metrics.capHeight() - 1);
    EXPECT_EQ(readBytes(dir / "Sign.rtf"), twinOf("[tc]\xB0")) << "the twin keeps its variables";
    saveScreenshot(written.scaled(640, 128), "winfont-createbmp");
    // A plain string is valid but not a list, so the call has to give up with an empty path.
    QVariant notATable = QString("x");
    EXPECT_TRUE(plugin->CreateBMP(folder, file, width, height, notATable).isEmpty());
}

// Supplies a two-frame playfile, a 160 x 32 display and an empty temporary folder, and opens the
// real frame editor on them.
class WinFontFrameEditor : public ::testing::Test {
  protected:
    void SetUp() override {
        display = makeDisplay(32, 160, 32, "True");
        playfile.TotalFrames(2);
        playfile.CurrentFrame(1);
        // The starting colour is 0, so the tests can tell a colour that was handed back from one
        // that was left alone.
        playfile.WinBackColor(0);
        dir = makeTempDir("winfontframe");
    }
    frmFrameEditor2& open() {
        frmFrameEditor2& w = openEditor(editor, display.get(), &playfile, 1);
        // The plug-in asks the editor for its last directory, so this sends generated bitmaps and
        // twins to the temporary folder.
        w.state().settings().LastPlayfilePath(dir.string());
        return w;
    }
    // Members are destroyed in reverse order, so the editor goes before the playfile and display
    // whose pointers it was given.
    std::unique_ptr<DisplayDatabaseClass> display;
    FrameInfoClass playfile;
    std::unique_ptr<clsFrm_Frame_Editor> editor;
    nyxPluginMaster host;
    fs::path dir;
};

TEST_F(WinFontFrameEditor, DoneGivesTheFrameItsGraphicAndColour) {
    frmFrameEditor2& w = open();
    bool shown = false;
    // Has to be registered before ExecuteFrameMethod, which blocks in the modal window until this
    // callback clicks Done.
    whenShown("dlgWinFontGraphEditor", [&](QWidget* window) {
        shown = true;
        auto* editorWindow = static_cast<winfont::dlgWinFontGraphEditor*>(window);
        EXPECT_FALSE(editorWindow->menu("mnuEdit")->menuAction()->isVisible());
        editorWindow->BackColor(0x800000);
        QTest::keyClicks(editorWindow->textBox(), "Hi");
        saveScreenshot(*window, "winfont-editor");
        QTest::mouseClick(findNamed<QPushButton>(window, "cmdDone"), Qt::LeftButton);
    });
    QObject* self = &w;
    host.ExecuteFrameMethod(kProgId, self);
    // Guards against a window that never appeared, in which case the checks inside the callback
    // would have been skipped silently.
    EXPECT_TRUE(shown);
    const QString graphic = w.property("GraphicFileName").toString();
    ASSERT_FALSE(graphic.isEmpty());
    EXPECT_TRUE(fs::exists(fromQString(graphic)));
    EXPECT_EQ(fs::path(fromQString(graphic)).parent_path(), dir);
    EXPECT_TRUE(fs::exists(winfont::TwinOf(fromQString(graphic))));
    EXPECT_EQ(w.GetBackGroundColorWindowsFont(), 0x800000);
    // The bitmap: the display's size, the back colour (0x800000 is dark blue)
    // around the typed letters, and the twin holding what was typed.
    const QImage bitmap(graphic);
    ASSERT_EQ(bitmap.size(), QSize(160, 32));
    // The bottom right corner lies far from the short left-aligned text, so it shows the pure back
    // colour.
    EXPECT_EQ(bitmap.pixel(159, 31), qRgb(0, 0, 0x80));
    const QRect letters = litBox(bitmap, qRgb(0, 0, 0x80));
    ASSERT_FALSE(letters.isEmpty()) << "the letters of \"Hi\" are drawn";
    // "Hi" at the left must end within the first half of the 160 dots.
    EXPECT_LT(letters.right(), 80);
    EXPECT_EQ(rtfToPlainText(readBytes(winfont::TwinOf(fromQString(graphic)))), "Hi");
    editor->window().close();
}

// Cancel, Escape and the close box, each after some typing.
class WinFontFrameEditorLeft : public WinFontFrameEditor,
                               public ::testing::WithParamInterface<CloseWay> {};

// Makes the same changes as the Done test, a new colour and "Hi", so only the way of leaving can
// account for the different outcome.
TEST_P(WinFontFrameEditorLeft, ChangesNothing) {
    frmFrameEditor2& w = open();
    const CloseWay way = GetParam();
    whenShown("dlgWinFontGraphEditor", [way](QWidget* window) {
        auto* editorWindow = static_cast<winfont::dlgWinFontGraphEditor*>(window);
        editorWindow->BackColor(0x800000);
        QTest::keyClicks(editorWindow->textBox(), "Hi");
        switch (way) {
            case CloseWay::Cancel:
                QTest::mouseClick(findNamed<QPushButton>(window, "cmdCancel"), Qt::LeftButton);
                break;
            case CloseWay::Escape:
                // Sent to the text box, where the focus is while typing, so it also checks that
                // Escape gets from there to the dialog.
                QTest::keyClick(editorWindow->textBox(), Qt::Key_Escape);
                break;
            case CloseWay::CloseBox:
                window->close();
                break;
        }
    });
    QObject* self = &w;
    host.ExecuteFrameMethod(kProgId, self);
    EXPECT_TRUE(w.property("GraphicFileName").toString().isEmpty());
    EXPECT_EQ(w.GetBackGroundColorWindowsFont(), 0);
    // An empty folder proves that neither a bitmap nor a twin was written.
    EXPECT_TRUE(fs::is_empty(dir));
    editor->window().close();
}

INSTANTIATE_TEST_SUITE_P(Ways, WinFontFrameEditorLeft,
                         ::testing::Values(CloseWay::Cancel, CloseWay::Escape, CloseWay::CloseBox),
                         [](const auto& info) {
                             // Gives each case a readable name in the test list; such names may
                             // hold only letters, digits and underscores.
                             return std::string(info.param == CloseWay::Cancel   ? "Cancel"
                                                : info.param == CloseWay::Escape ? "Escape"
                                                                                 : "CloseBox");
                         });

// Compares the outcome of each way out with that of the named cancel button. For the editor the
// outcome is its cancelled() flag; the preview has no state to compare, so its outcome is a
// constant.
TEST(WinFontWindows, EscapeAndTheCloseBoxDoWhatCancelDoes) {
    expectOneWayOut(
        {"dlgWinFontGraphEditor", [] { return std::make_unique<winfont::dlgWinFontGraphEditor>(); },
         [](QDialog& w) {
             return std::string(static_cast<winfont::dlgWinFontGraphEditor&>(w).cancelled()
                                    ? "cancelled"
                                    : "done");
         },
         "cmdCancel", "cancelled"});
    // The bitmap preview: Ignore, Escape and the close box only hide it.
    expectOneWayOut({"dlgBitmapPreview",
                     [] { return std::make_unique<winfont::dlgBitmapPreview>(); },
                     [](QDialog&) { return std::string("nothing"); }, "cmdIgnore", "nothing"});
}

// Any clashes are printed with the failure, so the entries concerned can be read from the test
// output.
TEST(WinFontWindows, EveryMenuEntryHasItsOwnAccessKey) {
    winfont::dlgWinFontGraphEditor w;
    const auto faults = lumi::test::accessKeyFaults(w);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(WinFontWindows, PreviewScreenshot) {
    winfont::dlgBitmapPreview preview;
    // ShowTextOnBitmap blocks, so the screenshot is queued beforehand and runs once the event loop
    // in exec() starts. hide() then ends that loop; without it the test would hang.
    QTimer::singleShot(0, &preview, [&] {
        saveScreenshot(preview, "winfont-preview");
        preview.hide();
    });
    preview.ShowTextOnBitmap(pageOf("12:30"), false);
    // `bSave` was false, so the button must no longer show the "Save" it was constructed with.
    EXPECT_EQ(findNamed<QPushButton>(&preview, "cmdClose")->text(), "Close Preview");
}

}  // namespace
}  // namespace lumi::test
