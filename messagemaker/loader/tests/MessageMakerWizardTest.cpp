// The message maker wizard over a temporary template tree: listing, the skip
// rule, pages, item editing (a text through the restricted-words module, a
// picture cropped and stretched) and the output.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "controls/nyxTextEntryControls4/nyxTextEntry.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/fonts/classFontMaster.h"
#include "messagemaker/loader/MessageMakerFolders.h"
#include "messagemaker/loader/MessageMakerWizard.h"
#include "messagemaker/loader/dlgMessageM.h"
#include "messagemaker/translator/clsMMFrames.h"
#include "messagemaker/translator/kvMMTranslatorTypes.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/qt/QImageCanvas.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Eventually.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;
using mm::MessageMakerWizard;

// Stands at both ends of a placed item and inside a text's place, so templates built here use it
// instead of a bare number.
const char kMark = 30;

// A placed bitmap item asking for width x height dots.
std::string placed(int width, int height, const std::string& file) {
    // Pads to three digits, 15 becoming 015. Values must lie from 0 to 999, since a fourth digit
    // would make the unsigned count of zeros wrap round.
    auto three = [](int v) {
        std::string s = std::to_string(v);
        return std::string(3 - s.size(), '0') + s;
    };
    // For 32 x 16 the digits run 000000 031 015 032 016: zeros, the last column and row, then the
    // two sizes, with the file name straight after them.
    return std::string{kMark, 'Y'} + "000000" + three(width - 1) + three(height - 1) +
           three(width) + three(height) + file + std::string{kMark, 'Y'};
}

// A 64 x 64 picture of 2 x 4 blocks, each coloured by its block column and row.
QImage blocks() {
    // The column values reach 31 * 8 = 248 and the row values 15 * 16 = 240, so no colour
    // overflows a byte and no two blocks look alike. Halving the width and quartering the height
    // turns each block into one dot.
    QImage img(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) img.setPixel(x, y, qRgb((x / 2) * 8, (y / 4) * 16, 200));
    return img;
}

// Gives each test an empty template tree and one display, Lobby, 160 x 32 of type 32. folder()
// makes a family's template folder and welcome() fills one with a ready template. Tests drive
// either the wizard's logic alone or the whole window.
class Wizard : public ::testing::Test {
  protected:
    void SetUp() override {
        app = fs::path(GetAppPath());
        // Clears templates and output left by an earlier test, which would otherwise turn up in
        // the lists and counts.
        fs::remove_all(app / "Plugins");
        // Puts the wizard back to its first use; tests that need it past that point store False
        // themselves.
        SetRegValue("LumicueLite", "MMakerP", "FirstTime", "True");
        display = std::make_unique<DisplayDatabaseClass>();
        const int16_t n = display->AddNewDisplay("Lobby");
        display->CurrentDisplayNumber(n);
        display->DisplayType("32");  // own family Orbfire, shared Common
        display->DisplayWidth(160);
        display->DisplayHeight(32);
        display->ColorsSupported("False");
    }
    // The size in the path is fixed at 160x32. A test that changes the display's size therefore
    // loads its template by path instead of finding it in the list.
    fs::path folder(const std::string& family) {
        fs::path f = app / "Plugins/MMakerP/Templates" / family / "160x32";
        fs::create_directories(f);
        return f;
    }
    // Welcome.cmd in the own family: a text, then a picture, then a command.
    fs::path welcome() {
        const fs::path f = folder("Orbfire");
        EXPECT_TRUE(blocks().save(QString::fromStdString((f / "logo.bmp").string()), "BMP"));
        // Shares the template's base name and lies beside it; logo.bmp is the separate picture
        // that the template itself refers to.
        QImage pic(160, 32, QImage::Format_RGB32);
        pic.fill(Qt::blue);
        pic.save(QString::fromStdString((f / "Welcome.BMP").string()), "BMP");
        // Makes three frames, of which the wizard counts two as items to edit: the text and the
        // picture, but not the closing command.
        writeBytes(f / "Welcome.cmd",
                   "Hello cat" + placed(32, 16, (f / "logo.bmp").string()) + std::string{'\x0f'});
        return f / "Welcome.cmd";
    }

    fs::path app;
    std::unique_ptr<DisplayDatabaseClass> display;
};

// Covers both ends of the range 16 to 25 and the neighbours 160 and 161, which belong to different
// families. The type is printed on failure, as several rows expect the same name.
TEST(SharedFamily, TableOfTypes) {
    const std::pair<int, const char*> cases[] = {{16, "Zephyrline"},
                                                 {25, "Zephyrline"},
                                                 {32, "Common"},
                                                 {57, "Common"},
                                                 {64, "Deskora"},
                                                 {96, "Other"},
                                                 {104, "One Line Kestrel"},
                                                 {112, "Quorvane"},
                                                 {128, "Gridon"},
                                                 {144, "Tessaline"},
                                                 {160, "Common"},
                                                 {161, "RZ-4 - Glidecast"},
                                                 {200, "Common"}};
    for (const auto& [type, family] : cases) EXPECT_EQ(mm::SharedFamilyOf(type), family) << type;
}

TEST_F(Wizard, ListsOwnThenSharedFamilyAndATypeOf16To25Once) {
    writeBytes(folder("Orbfire") / "b.cmd", "x");
    writeBytes(folder("Orbfire") / "A.CMD", "x");
    writeBytes(folder("Orbfire") / "note.txt", "x");
    writeBytes(folder("Common") / "c.cmd", "x");
    MessageMakerWizard w;
    w.SetDispInfo(display.get());
    w.Load();
    ASSERT_EQ(w.state().templates.size(), 3u);
    EXPECT_EQ(fs::path(w.state().templates[0]).filename(), "A.CMD");
    EXPECT_EQ(fs::path(w.state().templates[1]).filename(), "b.cmd");
    EXPECT_EQ(fs::path(w.state().templates[2]).filename(), "c.cmd");
    // The stored path is the display's own folder, while listedFolder holds the shared one, which
    // was gone through last.
    EXPECT_EQ(GetRegValue("LumicueLite", "MMakerP", "TemplatePath", ""),
              mm::TemplateFolder("Orbfire", 160, 32));
    EXPECT_EQ(w.state().listedFolder, mm::TemplateFolder("Common", 160, 32));

    // For type 20 the Zephyrline folder must not be listed a second time as the shared family, so
    // its one file appears once.
    display->DisplayType("20");
    writeBytes(folder("Zephyrline") / "z.cmd", "x");
    MessageMakerWizard z;
    z.SetDispInfo(display.get());
    z.Load();
    ASSERT_EQ(z.state().templates.size(), 1u);
}

// Three wizards in turn: a first use stops at the start page, a later one goes as far as its
// display and file allow, and one without a display gets no further than the display page.
TEST_F(Wizard, SkipRuleFirstUseThenFurthestPage) {
    const fs::path t = welcome();
    {
        MessageMakerWizard w;
        w.SetDispInfo(display.get());
        w.SetCMDFile(t.string());
        // SetUp stored FirstTime as True, so the page stays at the start although display and
        // command file are both known.
        w.Activate();
        EXPECT_EQ(w.state().page, mm::PageStart);
        EXPECT_TRUE(w.state().skipChecked);
        EXPECT_TRUE(w.state().autoName);
    }
    // The inner block has ended the first wizard by now, so the next one starts from what was
    // stored and not from shared state.
    EXPECT_EQ(GetRegValue("LumicueLite", "MMakerP", "SkipFirstFrames", ""), "True");
    MessageMakerWizard w;
    w.SetDispInfo(display.get());
    w.SetCMDFile(t.string());
    w.Activate();
    EXPECT_EQ(w.state().page, mm::PageModify);
    // Started on an existing file, the wizard takes that file as its output, which is how an
    // edited message keeps its path.
    EXPECT_EQ(w.state().outputName, t.string());
    MessageMakerWizard noDisplay;
    noDisplay.Activate();
    EXPECT_EQ(noDisplay.state().page, mm::PageDisplay);
    // A refused request must also leave the page where it was, so both the answer and the page are
    // checked.
    EXPECT_FALSE(noDisplay.RequestPage(mm::PageOptions));
    EXPECT_EQ(noDisplay.state().page, mm::PageDisplay);
}

// Two picture items whose file does not exist. They are enough to work out the preview box, but
// they block the way on to the options page.
TEST_F(Wizard, ItemsTextWidthsAndPreviewBox) {
    display->DisplayWidth(120);
    const fs::path f = folder("Orbfire");
    writeBytes(f / "w.cmd", placed(64, 16, "gone.bmp") + placed(16, 64, "gone.bmp"));
    MessageMakerWizard w;
    w.SetDispInfo(display.get());
    ASSERT_TRUE(w.LoadTemplate((f / "w.cmd").string()));
    EXPECT_EQ(w.state().itemCount, 2);
    w.ShowPage(mm::PageModify);
    EXPECT_EQ(w.state().bitmap.boxWidth, 3500);
    // The box keeps the item's proportions: 64 x 16 dots at a width of 3500 gives 3500 * 16 / 64 =
    // 875.
    EXPECT_EQ(w.state().bitmap.boxHeight, 875);
    EXPECT_FALSE(w.VerifyEditFrames());
    EXPECT_FALSE(w.NextEnabled()) << "a missing picture stops Next";
    EXPECT_FALSE(w.CanEnter(mm::PageOptions));
}

// Two texts, each with its own place, on a display 120 dots wide. The digits are read in threes,
// with Left first and Right third.
TEST_F(Wizard, TextEntryWidthFromThePlace) {
    display->DisplayWidth(120);
    const fs::path f = folder("Orbfire");
    // Put in front of both texts, so the file splits into two items, AB and CD, and not one run of
    // text.
    const std::string place{'\x15', kMark, 'w'};
    writeBytes(f / "p.cmd", place + "001001000008AB" + place + "010001050008CD");
    MessageMakerWizard w;
    w.SetDispInfo(display.get());
    ASSERT_TRUE(w.LoadTemplate((f / "p.cmd").string()));
    ASSERT_EQ(w.state().itemCount, 2);
    w.ShowPage(mm::PageModify);
    ASSERT_EQ(w.state().itemKind, 1);
    // With a Right of 0 the width is taken from the display: 120 - 1 + 1 = 120.
    EXPECT_EQ(w.state().text.displayWidth, 120);  // Left 1, Right 0
    // Moves to the second item while the page stays PageModify; pages change once the items are
    // used up.
    w.Next();
    // Here the place sets the width and the display does not: 50 - 10 + 2 = 42.
    EXPECT_EQ(w.state().text.displayWidth, 42);  // Left 10, Right 50
    EXPECT_EQ(w.state().text.text, "CD");
}

// Follows one template from loading to the written file. The text passes the restricted-words
// module, the picture is checked in both display methods, and Finish writes the template back to
// its own path with a new bitmap beside it.
TEST_F(Wizard, TextThroughRestrictedWordsAndPictureCropAndStretch) {
    const fs::path words = makeTempDir("words") / "badwords.dat";
    writeBytes(words, "#TRUE#\r\n\"cat\"\r\n");
    // The words file and the switch are stored before the window exists, so they are in place when
    // the text is committed.
    SetRegValue("Lumicue3", "BadWordPlugin", "DatDir", words.string());
    SetRegValue("Lumicue3", "BadWordPlugin", "Enabled", "TRUE");
    const fs::path t = welcome();
    dlgMessageM window;
    MessageMakerWizard& w = window.logic();
    window.SetDispInfo(display.get());
    window.SetCMDFile(t.string());
    // The window is not shown in this test, so the logic is loaded by hand.
    w.Load();
    ASSERT_EQ(w.state().itemCount, 2);
    w.ShowPage(mm::PageModify);
    ASSERT_EQ(w.state().itemKind, 1);
    EXPECT_EQ(w.state().text.text, "Hello cat");
    EXPECT_EQ(w.state().text.displayWidth, 161);  // no position: width - left + 1
    w.TextEdited("Hi cat");
    w.Next();  // commits through "CleanCMD"
    // Frames are numbered from 1, and the first is the text; the edited text is looked up in the
    // frame because the commit stores it there.
    const auto text = w.frames().GetFrame(1)->TextInfo();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetText(), "Hi ***");
    ASSERT_EQ(w.state().itemKind, 2);
    // The wanted size comes from the item, the other from logo.bmp, which blocks() makes 64 x 64.
    EXPECT_EQ(w.state().bitmap.sizeLabel, "This picture should be: 32Wx16H. Yours is: 64Wx64H");

    // The support bitmaps: stretched and cropped.
    const QImage src = blocks();
    const QImage stretched = mm::SupportBitmap(src, 32, 16, MM_BMP_DispMethod::Stretch);
    const QImage cropped = mm::SupportBitmap(src, 32, 16, MM_BMP_DispMethod::Crop);
    ASSERT_EQ(stretched.size(), QSize(32, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            // Stretching takes 64 x 64 to 32 x 16, so dot (x, y) must carry the exact colour of
            // block (x, y), with no blending at the edges.
            ASSERT_EQ(stretched.pixel(x, y), qRgb(x * 8, y * 16, 200)) << x << "," << y;
            // Cropping keeps the scale and takes the upper left 32 x 16 dots of the source
            // unchanged.
            ASSERT_EQ(cropped.pixel(x, y), src.pixel(x, y)) << x << "," << y;
        }

    // Cleared text is stored as one blank and the item stays editable.
    w.Back();
    w.TextEdited("");
    w.Commit();
    EXPECT_EQ(w.frames().GetFrame(1)->TextInfo()->GetText(), " ");
    EXPECT_EQ(w.state().itemCount, 2);

    // Finish rewrites the template in place with its support bitmap beside it.
    w.ShowPage(mm::PageModify);
    // From the text to the picture, where the method has to be chosen before the next step leaves
    // the items.
    w.Next();
    // False selects stretching; the pixel test on the written file below depends on it.
    w.CropChosen(false);
    w.Next();
    EXPECT_EQ(w.state().page, mm::PageOptions);
    ASSERT_TRUE(w.Finish());
    EXPECT_EQ(w.sOutputName(), t.string());
    const fs::path support = t.parent_path() / "Welcome-SupportBMP1.BMP";
    QImage written(QString::fromStdString(support.string()));
    ASSERT_EQ(written.size(), QSize(32, 16));
    // Block (5, 3) has the colour 5 * 8 = 40 and 3 * 16 = 48. A cropped picture would show 16 and
    // 0 at this dot, so the value proves that the file was stretched.
    EXPECT_EQ(written.pixel(5, 3), qRgb(40, 48, 200));
    clsMMFrames back;
    ASSERT_TRUE(back.LoadFromFile(t.string()));
    // Text, picture and command are all still there after the rewrite; the picture now names the
    // support bitmap instead of logo.bmp.
    ASSERT_EQ(back.TotalFrames(), 3);
    EXPECT_EQ(fs::path(back.GetFrame(2)->BitmapInfo()->BitmapFile()).filename(),
              "Welcome-SupportBMP1.BMP");
    // Spelt with a small extension, unlike the file made by welcome(), so where names are
    // case-sensitive this one has to come from Finish.
    EXPECT_TRUE(fs::exists(t.parent_path() / "Welcome.bmp"));
}

// Checks the name made from the template, its family, its size and the time, and then two output
// names that do not work: one that cannot be written and one that is not a template name.
TEST_F(Wizard, MadeUpNameAtAFixedClockAndAFailedWrite) {
    const fs::path t = welcome();
    std::tm when{};
    when.tm_year = 2004 - 1900;
    // Months count from 0 in std::tm, so 1 is February and the date in the name reads 02-03-2004.
    when.tm_mon = 1;
    when.tm_mday = 3;
    when.tm_hour = 14;
    when.tm_min = 5;
    when.tm_sec = 9;
    // Leaves it to mktime to decide on daylight saving, so 14:05:09 stays the local time whatever
    // the time zone.
    when.tm_isdst = -1;
    ManualClock fixed(std::chrono::system_clock::from_time_t(std::mktime(&when)));
    setClock(&fixed);
    MessageMakerWizard w;
    w.SetDispInfo(display.get());
    ASSERT_TRUE(w.ChooseTemplate(t.string()));
    const std::string name = w.MadeUpOutputName();
    // Ends the fixed time as soon as the name is made and before the local clock object goes away.
    setClock(nullptr);
    EXPECT_EQ(name, (app / "Plugins/MMakerP/Output").string() +
                        "/WelcomeOrbfire160x32-02-03-2004 02-05-09 PM.cmd");
    // SetUp removed the whole Plugins folder, so the output folder was made along the way.
    EXPECT_TRUE(fs::is_directory(app / "Plugins/MMakerP/Output"));

    ScopedScriptedMessageBoxes boxes;
    // A folder cannot be created under /proc, so the write fails even for a privileged user.
    // Finish must then report it and leave the output name empty, which callers read as nothing
    // written.
    w.SaveAsChosen("/proc/no-such-folder/out.cmd");
    EXPECT_FALSE(w.Finish());
    EXPECT_TRUE(w.sOutputName().empty());
    ASSERT_FALSE(boxes->shown().empty());
    w.SaveAsChosen("out.txt");
    EXPECT_EQ(boxes->shown().back().prompt, "Not a valid Template file Name!");
}

// A template that is huge, a device, a pipe or damaged: "Bad Template" with
// the reason, at once and in little memory, and the previous choice stays.
TEST_F(Wizard, HostileTemplatesAreRefusedWithTheReason) {
    const fs::path t = welcome();
    auto cases = hostileFiles(folder("Orbfire"), ".cmd");
    // Joins two separate literals around the mark, so the text behind it is not taken into the
    // hexadecimal escape.
    writeBytes(folder("Orbfire") / "damaged.cmd", "AB\x0f" + std::string{kMark} + "X0089E9CD");
    cases.push_back({"damaged", folder("Orbfire") / "damaged.cmd", "Bad Template\n\nOverflow"});
    for (const auto& c : cases) {
        // The lambda returns the message shown, to be compared with the expected reason. It
        // returns a plain word for other outcomes because a gtest ASSERT cannot be used in a
        // function that returns a value.
        expectRefusedInBounds(c, 4 << 20, [&] {
            ScopedScriptedMessageBoxes boxes;
            MessageMakerWizard w;
            w.SetDispInfo(display.get());
            // A good template goes in first; without it there would be no earlier choice whose
            // survival could be tested.
            if (!w.ChooseTemplate(t.string())) return std::string("the good template failed");
            if (w.ChooseTemplate(c.file.string()) || boxes->shown().empty())
                return std::string("taken");
            if (w.state().templatePath != t.string()) return std::string("choice lost");
            const std::string shown = boxes->shown().back().prompt;
            // A search from the end limited to position 0 matches just at the start, so this asks
            // whether the prompt begins with these words.
            return shown.rfind("Bad Template", 0) == 0 ? shown : std::string();
        });
    }
}

// A file of 40000 bytes is over the limit of 32767 named in the message. The earlier template has
// to stay whole, both its path and its two items.
TEST_F(Wizard, BadTemplateKeepsThePreviousChoice) {
    const fs::path t = welcome();
    writeBytes(folder("Orbfire") / "big.cmd", std::string(40000, 'a'));
    ScopedScriptedMessageBoxes boxes;
    MessageMakerWizard w;
    w.SetDispInfo(display.get());
    ASSERT_TRUE(w.ChooseTemplate(t.string()));
    EXPECT_FALSE(w.ChooseTemplate((folder("Orbfire") / "big.cmd").string()));
    EXPECT_EQ(boxes->shown().back().prompt.rfind("Bad Template\n\n", 0), 0U);
    EXPECT_NE(boxes->shown().back().prompt.find("40000 bytes, at most 32767"), std::string::npos);
    EXPECT_EQ(w.state().templatePath, t.string());
    EXPECT_EQ(w.state().itemCount, 2);
    MessageMakerWizard none;
    // An empty path on a wizard with nothing chosen stands for a double click that hit no
    // template.
    none.TemplateDoubleClick("");
    EXPECT_EQ(boxes->shown().back().prompt, "You must choose a template first!");
    EXPECT_EQ(boxes->shown().back().title, "No Template Chosen");
}

// Another display with as many templates: the list shows the new display's.
TEST_F(Wizard, TheTemplateListFollowsTheChosenDisplay) {
    writeBytes(folder("Orbfire") / "Lobby.cmd", "x");
    const int16_t hall = display->AddNewDisplay("Hall");
    display->CurrentDisplayNumber(hall);
    display->DisplayType("32");
    display->DisplayWidth(96);
    display->DisplayHeight(16);
    display->ColorsSupported("False");
    const fs::path small = app / "Plugins/MMakerP/Templates/Orbfire/96x16";
    writeBytes(small / "Hall.cmd", "x");
    // Adding Hall made it the current display, so Lobby is selected again before the window is
    // given the list.
    display->CurrentDisplayNumber(display->FindDisplayByName("Lobby"));
    SetRegValue("LumicueLite", "MMakerP", "FirstTime", "False");
    SetRegValue("LumicueLite", "MMakerP", "SkipFirstFrames", "False");
    dlgMessageM window;
    window.SetDispInfo(display.get());
    window.show();
    window.requestPage(mm::PageTemplate);
    auto* list = findNamed<QListWidget>(&window, "lstTemplates");
    // Both displays have exactly one template, so a list that refreshed only on a change of count
    // would go on showing the old file.
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(fs::path(list->item(0)->data(Qt::UserRole).toString().toStdString()).filename(),
              "Lobby.cmd");
    window.logic().DisplayChosen("Hall");
    // The list is filled when the page is entered, so the page is asked for again after the
    // display changes.
    window.requestPage(mm::PageTemplate);
    ASSERT_EQ(list->count(), 1);
    const fs::path listed(list->item(0)->data(Qt::UserRole).toString().toStdString());
    EXPECT_EQ(listed.filename(), "Hall.cmd");
    // Compares the files themselves, because two spellings of a path can lead to the same one.
    EXPECT_TRUE(fs::equivalent(listed, small / "Hall.cmd"));
    // Captioned by its file name, its path the tooltip.
    EXPECT_EQ(list->item(0)->text(), "Hall.cmd");
    EXPECT_EQ(list->item(0)->toolTip(), list->item(0)->data(Qt::UserRole).toString());
}

// With no template found the page says where templates are looked for; the
// note goes once one is found.
TEST_F(Wizard, NoTemplatesSaysWhereTheyAreLookedFor) {
    SetRegValue("LumicueLite", "MMakerP", "FirstTime", "False");
    SetRegValue("LumicueLite", "MMakerP", "SkipFirstFrames", "False");
    dlgMessageM window;
    window.SetDispInfo(display.get());
    // The window has to be on screen, since isVisible() is false for a label in a hidden window.
    window.show();
    window.requestPage(mm::PageTemplate);
    auto* note = findNamed<QLabel>(&window, "lblNoTemplates");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text().toStdString(),
              "No templates (*.cmd) were found for this display. They are looked for in:\n" +
                  mm::TemplateFolder("Orbfire", 160, 32) + "\n" +
                  mm::TemplateFolder("Common", 160, 32));
    saveScreenshot(window, "dlgMessageM-no-templates");
    writeBytes(folder("Common") / "Sale.cmd", "x");
    // Choosing the same display again makes the wizard look for templates once more and find the
    // new one.
    window.logic().DisplayChosen("Lobby");
    window.requestPage(mm::PageTemplate);
    EXPECT_FALSE(note->isVisible());
    EXPECT_EQ(findNamed<QListWidget>(&window, "lstTemplates")->count(), 1);
}

// The item the keys make current chooses, as a click does; the focus stays
// in the list for the next key.
TEST_F(Wizard, TheTemplateListChoosesByKeys) {
    writeBytes(folder("Orbfire") / "Alpha.cmd", "First");
    writeBytes(folder("Orbfire") / "Beta.cmd", "Second");
    SetRegValue("LumicueLite", "MMakerP", "FirstTime", "False");
    SetRegValue("LumicueLite", "MMakerP", "SkipFirstFrames", "False");
    ScopedScriptedMessageBoxes boxes;
    dlgMessageM window;
    window.SetDispInfo(display.get());
    window.show();
    QApplication::setActiveWindow(&window);
    // Key focus belongs to the active window, so hasFocus() below would fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.requestPage(mm::PageTemplate);
    auto* list = findNamed<QListWidget>(&window, "lstTemplates");
    ASSERT_EQ(list->count(), 2);
    list->setFocus(Qt::TabFocusReason);
    // Down, up and down again covers both directions and ends on a changed item each time.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Down}) {
        QTest::keyClick(list, key);
        ASSERT_TRUE(list->currentItem());
        EXPECT_EQ(window.logic().state().templatePath,
                  fromQString(list->currentItem()->data(Qt::UserRole).toString()));
        EXPECT_TRUE(findNamed<QPushButton>(&window, "cmdNext")->isEnabled());
        EXPECT_TRUE(list->hasFocus());
    }
    // Both files are sound templates, so moving between them must raise no message.
    EXPECT_TRUE(boxes->shown().empty());
}

// Reaching the list by Tab chooses nothing (a damaged first template says
// nothing); a key on an item chooses it: an arrow, Space or Enter.
TEST_F(Wizard, ArrivingInTheTemplateListChoosesNothing) {
    // Sorts first and is too large to load, so choosing it by mere arrival would show a message
    // box at once.
    writeBytes(folder("Orbfire") / "Aaa.cmd", std::string(40000, 'a'));  // "Bad Template"
    writeBytes(folder("Orbfire") / "Beta.cmd", "Second");
    SetRegValue("LumicueLite", "MMakerP", "FirstTime", "False");
    SetRegValue("LumicueLite", "MMakerP", "SkipFirstFrames", "False");
    // Each key gets a fresh window, so a choice made with one cannot help the next.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        ScopedScriptedMessageBoxes boxes;
        dlgMessageM window;
        window.SetDispInfo(display.get());
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.requestPage(mm::PageTemplate);
        auto* list = findNamed<QListWidget>(&window, "lstTemplates");
        ASSERT_EQ(list->count(), 2);
        // Shift+Tab from the page's first button, as a user goes.
        findNamed<QPushButton>(&window, "cmdChangeDirectory")->setFocus(Qt::OtherFocusReason);
        // Twelve steps at most, so the loop ends with a failed check below and does not hang if
        // the list cannot be reached.
        for (int i = 0; i < 12 && !list->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(list->hasFocus());
        // Lets work queued by the focus change run, so that a late choice would be seen by the
        // checks that follow.
        QApplication::processEvents();
        EXPECT_TRUE(boxes->shown().empty());
        EXPECT_TRUE(window.logic().state().templatePath.empty());
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_FALSE(findNamed<QPushButton>(&window, "cmdNext")->isEnabled());
        ASSERT_EQ(list->item(0)->text(), "Aaa.cmd");
        QTest::keyClick(list, key);
        ASSERT_TRUE(list->currentItem());
        // Down leaves the damaged first item for Beta without a message, so Up is needed to come
        // back to it. Space and Enter act on the first item directly.
        if (key == Qt::Key_Down) {
            EXPECT_EQ(fs::path(window.logic().state().templatePath).filename(), "Beta.cmd");
            EXPECT_TRUE(boxes->shown().empty());
            QTest::keyClick(list, Qt::Key_Up);
        }
        // The damaged one, chosen by a key on it, says so.
        ASSERT_FALSE(boxes->shown().empty());
        EXPECT_EQ(boxes->shown().back().prompt.rfind("Bad Template\n\n", 0), 0U);
    }
}

// By keys alone: Down in the template list chooses (the current template
// shows, Next is enabled), the text page takes the typing over its whole
// text, and Next, Back and Finish have access keys.
TEST_F(Wizard, TemplateAndTextByKeys) {
    writeBytes(folder("Orbfire") / "Alpha.cmd", "First");
    writeBytes(folder("Orbfire") / "Beta.cmd", "Second");
    SetRegValue("LumicueLite", "MMakerP", "FirstTime", "False");
    SetRegValue("LumicueLite", "MMakerP", "SkipFirstFrames", "False");
    ScopedScriptedMessageBoxes boxes;
    dlgMessageM window;
    window.SetDispInfo(display.get());
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Gives a dash when nothing has the focus, so the comparisons need no null check.
    auto focus = [] {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName() : QStringLiteral("-");
    };
    // Where the keys go: the focused control, else the window.
    auto target = [&]() -> QWidget* {
        QWidget* f = QApplication::focusWidget();
        return f ? f : &window;
    };
    auto* next = findNamed<QPushButton>(&window, "cmdNext");
    // Focus may arrive some time after the window becomes active, so it is polled for up to ten
    // seconds.
    EXPECT_TRUE(test::eventually([&] { return focus() == QStringLiteral("cmdNext"); },
                                 std::chrono::seconds(10)));
    QTest::keyClick(target(), Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(
        test::eventually([&] { return window.logic().state().page == int(mm::PageDisplay); },
                         std::chrono::seconds(10)));
    QTest::keyClick(target(), Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(
        test::eventually([&] { return window.logic().state().page == int(mm::PageTemplate); },
                         std::chrono::seconds(10)));
    // On the template page the way on is shut until a template is chosen.
    EXPECT_FALSE(next->isEnabled());
    auto* list = findNamed<QListWidget>(&window, "lstTemplates");
    ASSERT_EQ(list->count(), 2);
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_TRUE(list->currentItem());
    const std::string first = fromQString(list->currentItem()->data(Qt::UserRole).toString());
    EXPECT_EQ(window.logic().state().templatePath, first);
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(focus(), QStringLiteral("lstTemplates"));  // Down again goes on in the list
    // The first Down may land on either of the two rows, so the key is picked to reach the other
    // one.
    QTest::keyClick(list, list->currentRow() == 0 ? Qt::Key_Down : Qt::Key_Up);
    const std::string second = fromQString(list->currentItem()->data(Qt::UserRole).toString());
    EXPECT_NE(second, first);
    EXPECT_EQ(window.logic().state().templatePath, second);
    QTest::keyClick(list, Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(test::eventually([&] { return window.logic().state().page == int(mm::PageModify); },
                                 std::chrono::seconds(10)));
    ASSERT_EQ(window.logic().state().itemKind, 1);
    auto* entry = findNamed<nyxTextEntry>(&window, "nyxTextEntry1");
    EXPECT_TRUE(test::eventually([&] { return focus() == QStringLiteral("nyxTextEntry1"); },
                                 std::chrono::seconds(10)));
    QTest::keyClicks(target(), "Sale");
    // The old text is gone and not just added to, which shows that it was selected when the entry
    // took the focus.
    EXPECT_EQ(entry->Text(), "Sale");
    const auto faults = accessKeyClashes(window);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    // Qt marks the access key of a button with an ampersand in its caption.
    for (const char* b : {"cmdNext", "cmdBack", "cmdFinish"})
        EXPECT_TRUE(findNamed<QPushButton>(&window, b)->text().contains('&')) << b;
}

// A double click below the last template, with none chosen, says so.
TEST_F(Wizard, DoubleClickOffTheListItemsAsksForATemplate) {
    writeBytes(folder("Orbfire") / "Only.cmd", "x");
    SetRegValue("LumicueLite", "MMakerP", "FirstTime", "False");
    SetRegValue("LumicueLite", "MMakerP", "SkipFirstFrames", "False");
    ScopedScriptedMessageBoxes boxes;
    dlgMessageM window;
    window.SetDispInfo(display.get());
    window.show();
    window.requestPage(mm::PageTemplate);
    auto* list = findNamed<QListWidget>(&window, "lstTemplates");
    ASSERT_EQ(list->count(), 1);
    // Three dots above the lower edge of the list, far below its single item; the next line makes
    // sure that nothing lies there.
    const QPoint empty(list->viewport()->width() / 2, list->viewport()->height() - 3);
    ASSERT_EQ(list->itemAt(empty), nullptr);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, empty);
    ASSERT_FALSE(boxes->shown().empty());
    EXPECT_EQ(boxes->shown().back().prompt, "You must choose a template first!");
    EXPECT_EQ(boxes->shown().back().title, "No Template Chosen");
    // The page stays the same, since a double click moves on only with a template chosen.
    EXPECT_EQ(window.logic().state().page, mm::PageTemplate);
}

// A 24 x 32 font is drawn twice its size on the 64 x 64 picture, whole:
// each dot of the letter drawn plainly becomes a 2 x 2 square.
TEST(SpecialChars, TallLettersAreDrawnWholeAtTheirMagnification) {
    // Font 10 is the tall one wanted here; its height is asserted because the sizes below rest on
    // 32 dots.
    classFontMaster font;
    font.LoadFontByNum(10);
    ASSERT_EQ(font.FontHeight(), 32);
    std::vector<int> codes;  // the first letters the font has
    // Codes without a letter have no width and are passed over; six letters are enough.
    for (int code = 33; code < 256 && codes.size() < 6; ++code)
        if (font.LetterWidth(std::string(1, static_cast<char>(code))) > 0) codes.push_back(code);
    ASSERT_FALSE(codes.empty());
    int deepest = -1;
    for (const int code : codes) {
        QImage plain(32, 32, QImage::Format_RGB32);
        plain.fill(Qt::white);
        QImageCanvas canvas(plain, 0xFFFFFF);
        ASSERT_GT(font.DrawLetter(std::string(1, static_cast<char>(code)), canvas, 0, 0), 0);
        const QImage picture = mm::SpecialCharPicture(font, code);
        ASSERT_EQ(picture.size(), QSize(64, 64));
        if (code == codes.front()) saveScreenshot(picture, "mm-special-character");
        int lowest = -1;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                // Dot (x, y) of the picture comes from (x / 2, y / 2) of the plain letter, so (63,
                // 63) answers to (31, 31).
                const bool lit = plain.pixel(x / 2, y / 2) != qRgb(255, 255, 255);
                if (lit) lowest = y;
                ASSERT_EQ(picture.pixel(x, y) != qRgb(255, 255, 255), lit)
                    << code << " at " << x << "," << y;
            }
        }
        deepest = std::max(deepest, lowest);
    }
    // If the letters stayed in the upper half, a picture cut off at row 32 would pass the
    // comparison above, so at least one has to go deeper.
    EXPECT_GE(deepest, 32) << "letters reach the lower half of the picture";
    // Drawing enlarged must leave the font itself at its own height for whoever uses it next.
    EXPECT_EQ(font.FontHeight(), 32);
}

TEST_F(Wizard, InsertSpecialCharReplacesTheSelection) {
    // Start counts from 0. A start past the end, 9 in "ab", falls back to the end, and a length of
    // 99 takes just what is left. The first wanted text is split in two because a following e
    // would be read as part of the hexadecimal escape.
    const struct {
        const char* name;
        const char* text;
        int start, length;
        const char* want;
    } cases[] = {{"caret", "Cafe", 3, 0,
                  "Caf\xE9"
                  "e"},
                 {"selection", "Cafe", 3, 1, "Caf\xE9"},
                 {"past the end", "ab", 9, 4, "ab\xE9"},
                 {"longer than the text", "abc", 1, 99, "a\xE9"}};
    for (const auto& c : cases) {
        MessageMakerWizard w;
        w.TextEdited(c.text);
        w.InsertSpecialChar(0xE9, c.start, c.length);
        EXPECT_EQ(w.entryText(), c.want) << c.name;
        EXPECT_TRUE(w.state().edited) << c.name;
    }
}

// Goes through the pages in order and saves a picture of each. With skipping off the window begins
// at the start page although a command file is given.
TEST_F(Wizard, WindowPagesScreenshots) {
    const fs::path t = welcome();
    SetRegValue("LumicueLite", "MMakerP", "FirstTime", "False");
    SetRegValue("LumicueLite", "MMakerP", "SkipFirstFrames", "False");
    dlgMessageM window;
    window.SetDispInfo(display.get());
    window.SetCMDFile(t.string());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.logic().state().page, mm::PageStart);
    saveScreenshot(window, "mm-page1-start");
    auto* next = findNamed<QPushButton>(&window, "cmdNext");
    window.requestPage(mm::PageDisplay);
    saveScreenshot(window, "mm-page2-display");
    window.requestPage(mm::PageTemplate);
    saveScreenshot(window, "mm-page3-template");
    window.requestPage(mm::PageModify);
    saveScreenshot(window, "mm-page4-text");
    bool overview = false;
    // Set up before the click, because the overview may hold the click until it is closed.
    whenShown("dlgTemplateOverview", [&](QWidget* w) {
        overview = true;
        saveScreenshot(*w, "mm-template-overview");
        w->close();
    });
    QTest::mouseClick(findNamed<QPushButton>(&window, "cmdDetails"), Qt::LeftButton);
    EXPECT_TRUE(overview);
    // From the text, three steps of Next lead to the picture, the options and the last page.
    for (const char* n : {"mm-page4-bitmap", "mm-page5-options", "mm-page6-finish"}) {
        QTest::mouseClick(next, Qt::LeftButton);
        saveScreenshot(window, n);
    }
    EXPECT_EQ(window.logic().state().page, mm::PageDone);
    QTest::mouseClick(findNamed<QPushButton>(&window, "cmdFinish"), Qt::LeftButton);
    // The window was opened on this file, so finishing writes to the same path.
    EXPECT_EQ(window.sOutputName(), t.string());
}

// Left on the template page with a template listed: nothing is written.
TEST_F(Wizard, EscapeAndTheCloseBoxDoWhatCancelDoes) {
    (void)welcome();
    SetRegValue("LumicueLite", "MMakerP", "FirstTime", "False");
    SetRegValue("LumicueLite", "MMakerP", "SkipFirstFrames", "False");
    DisplayDatabaseClass* displays = display.get();
    // Builds a new window for each way of leaving, then compares what the window reports. An empty
    // output name is the result StartPlugin takes as cancelled.
    expectOneWayOut(
        {"dlgMessageM",
         [displays] {
             auto w = std::make_shared<dlgMessageM>();
             w->SetDispInfo(displays);
             w->show();
             w->requestPage(mm::PageTemplate);
             return w;
         },
         [](QDialog& w) { return "output '" + static_cast<dlgMessageM&>(w).sOutputName() + "'"; },
         "cmdCancel", "output ''"});
    // The commands overview has nothing to write: every way just closes it.
    expectOneWayOut({"dlgTemplateOverview",
                     [] {
                         return std::make_shared<dlgTemplateOverview>(
                             QStringList{QStringLiteral("Text: Hello")});
                     },
                     [](QDialog&) { return std::string("nothing"); }, "cmdClose"});
    // The borderless picture: Escape closes it as a close request does.
    expectOneWayOut({"dlgShowTemplatePicture",
                     [] {
                         QPixmap picture(50, 30);
                         picture.fill(Qt::blue);
                         return std::make_shared<dlgShowTemplatePicture>(picture);
                     },
                     [](QDialog&) { return std::string("nothing"); }, ""});
}

}  // namespace
}  // namespace lumi::test
