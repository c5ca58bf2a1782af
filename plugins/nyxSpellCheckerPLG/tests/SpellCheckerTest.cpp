/*
 * Tests the spell check from the word filters up to the plug-in running in its host. The lower
 * tests use the settings, the dictionary and the text model directly, with temporary folders and
 * scripted message boxes in place of a user. The window tests drive real dialogs by object name,
 * through callbacks that run once a window is shown, since a modal window blocks the test that
 * opened it. Many tests share one small playfile whose text lies in frame 2, so a change in any
 * other frame stands out.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "core/FrameInfoObject.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/MessageBox.h"
#include "platform/RegistryRoutines.h"
#include "platform/Rtf.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/frametext/FrameTextModel.h"
#include "plugins/nyxSpellCheckerPLG/SpellChecker.h"
#include "plugins/nyxSpellCheckerPLG/SpellWindows.h"
#include "plugins/shared/tests/FixtureHosts.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TeamFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

using namespace lumi;
using lumi::test::FixtureDocument;
using lumi::test::FixtureEditor;
using lumi::test::whenShown;
namespace fs = std::filesystem;

namespace {

constexpr const char* kProgId = "nyxSpellCheckerPlg.nyxSpellChecker";
// Red sits in the lowest byte of a colour value.
constexpr RtfColor kRed = 0x0000FF;
constexpr RtfColor kGreen = 0x00FF00;

// "The qick fox": the first word red, the rest green.
std::string colouredLine(const std::string& text) {
    RichText r;
    r.text = text;
    // Each character gets its own colour. In "The qick brown fox" the space is at 3, so characters
    // 0 to 2 are red and the rest, the space included, are green. A text without a space would be
    // all red.
    const size_t space = text.find(' ');
    for (size_t i = 0; i < text.size(); ++i) r.colors.push_back(i < space ? kRed : kGreen);
    r.alignments = {RtfAlign::Left};
    return writeRtf(r);
}

// Three frames, of which only the second is given text: two lines, one with the misspelt "qick"
// and one with the all-uppercase "VORNEX". A line is written to the frame and line number selected
// just before it, so the order of these calls matters.
std::unique_ptr<FrameInfoClass> fixturePlayfile() {
    auto pf = std::make_unique<FrameInfoClass>();
    pf->TotalFrames(3);
    pf->CurrentFrame(2);
    pf->FrameType(2);
    pf->TotalLinesAllowed(2);
    pf->CurrentLineNumber(1);
    pf->CurrentLineText(colouredLine("The qick brown fox"));
    pf->CurrentLineNumber(2);
    pf->CurrentLineText(colouredLine("jumps over VORNEX"));
    pf->CurrentFrame(1);
    // Cleared last, so that a flag found set later comes from the code under test and not from
    // this setup.
    pf->PlayFileHasChanged(false);
    return pf;
}

// Moves the playfile's current frame and line, so it is meant for use after the run being tested.
RichText lineOf(FrameInfoClass& pf, int16_t frame, int16_t line) {
    pf.CurrentFrame(frame);
    pf.CurrentLineNumber(line);
    return parseRtf(pf.CurrentLineText());
}

// Each row names a word, the three options and the expected result. A word is paired with an
// option that skips it and with one that does not. "Lumicue" shows that a leading capital is
// neither mixed nor all uppercase, "R2D2" that digits do not keep a word from counting as all
// uppercase, and "iPhone" that one capital after a lowercase letter is enough.
TEST(SpellChecker, WordFiltersAsATable) {
    struct Case {
        const char* word;
        bool numbers, upper, mixed;
        bool skipped;
    } cases[] = {
        {"GammaRay6", true, false, false, true}, {"GammaRay6", false, false, false, false},
        {"VORNEX", false, true, false, true},    {"VORNEX", false, false, true, false},
        {"LumiCue", false, false, true, true},   {"LumiCue", false, true, false, false},
        {"Lumicue", true, true, true, false},    {"A", false, true, false, true},
        {"R2D2", false, true, false, true},      {"iPhone", false, false, true, true},
    };
    for (const Case& c : cases) {
        clsSpellChkSettings s;
        s.bIgnoreNumbers = c.numbers;
        s.bIgnoreUpperCase = c.upper;
        s.bIgnoreMixedCase = c.mixed;
        EXPECT_EQ(IsWordSkipped(c.word, s), c.skipped) << c.word;
    }
}

TEST(SpellChecker, OptionsArePerUserAndNumbersAreAlwaysIgnored) {
    clsSpellChkSettings saved;
    saved.bIgnoreNumbers = false;
    saved.bIgnoreMixedCase = true;
    saved.bIgnoreUpperCase = false;
    saved.SaveSettings();
    RegistryRoutines r;
    // Reads the stored values straight from the registry, under the key Visual Basic uses for
    // program settings, so the test also pins the place and the text form "True" or "False".
    r.hKey(HKEY_CURRENT_USER);
    r.KeyRoot("Software\\VB and VBA Program Settings\\Lumicue3\\SpellChecker");
    EXPECT_EQ(r.GetRegistryValue("IgnoreNumbers", Variant(std::string())).toString(), "False");
    EXPECT_EQ(r.GetRegistryValue("IgnoreMixedCase", Variant(std::string())).toString(), "True");
    clsSpellChkSettings read;
    read.GetSettings();
    // Saved as off but read back as on: GetSettings() sets this option whatever was stored, while
    // the other two come back as saved.
    EXPECT_TRUE(read.bIgnoreNumbers);
    EXPECT_TRUE(read.bIgnoreMixedCase);
    EXPECT_FALSE(read.bIgnoreUpperCase);
}

TEST(SpellChecker, SystemDictionaryOwnDictionaryAndCustomWords) {
    const fs::path folder = test::makeTempDir("spelldict");
    test::writeBytes(folder / "LQ3Custom.DCT", "Lumicue\r\n");
    {
        // Only the folder is given and it holds no main dictionary, so the system's en_US files
        // are used and must be installed for this test.
        SpellDictionary d(folder.string());
        ASSERT_TRUE(d.ok());
        EXPECT_TRUE(d.Check("hello"));
        EXPECT_FALSE(d.Check("qick"));
        EXPECT_TRUE(d.Check("Lumicue"));
        const auto s = d.Suggest("qick");
        EXPECT_NE(std::find(s.begin(), s.end(), "quick"), s.end());
        EXPECT_FALSE(d.Check("Vornex"));
        // Add() has to work at once in this object as well as in the file; the file is compared
        // after the block.
        EXPECT_TRUE(d.Add("Vornex"));
        EXPECT_TRUE(d.Check("Vornex"));
    }
    // The new word follows the old one, with the same line ending, and nothing else in the file
    // has changed.
    EXPECT_EQ(test::readBytes(folder / "LQ3Custom.DCT"), "Lumicue\r\nVornex\r\n");
    // A dictionary of the program's own replaces the system's.
    test::writeBytes(folder / "LQ3Dictionary.DCT", "2\nzorp\nblip\n");
    // The first line of such a word list is the number of words, here 2. Now "hello" is unknown
    // because the system's list is no longer read, while "Vornex" is still known from the custom
    // file written above.
    SpellDictionary own(folder.string());
    EXPECT_TRUE(own.Check("zorp"));
    EXPECT_FALSE(own.Check("hello"));
    EXPECT_TRUE(own.Check("Vornex"));
    EXPECT_EQ(own.mainPath(), (folder / "LQ3Dictionary.DCT").string());
}

// A word added while the disk fills up is reported, and the custom words stay
// whole; two users adding words to a team's list at once lose none.
TEST(SpellChecker, AddedWordsAreWrittenWholeAndNoneIsLost) {
    const fs::path folder = test::makeTempDir("spellfull");
    test::writeBytes(folder / "LQ3Custom.DCT", "Lumicue\r\n");
    // The file holds 9 bytes and the new line needs 16 more, so the resulting 25 cannot fit under
    // a limit of 16. The work is done in a process of its own, which can report only by its exit
    // code: 0 means that Add() returned false, as it should.
    const pid_t full = test::startWithFileSizeLimit(16, [&] {
        SpellDictionary d(folder.string());
        return d.Add("Vornexdisplays") ? 1 : 0;
    });
    EXPECT_EQ(test::exitCodeOf(full), 0) << "a word that could not be written was reported added";
    EXPECT_EQ(test::readBytes(folder / "LQ3Custom.DCT"), "Lumicue\r\n");

    // Starting processes under two other user ids is possible for root only, so the test stops
    // here for anyone else.
    ASSERT_EQ(::geteuid(), 0u) << "two users need root";
    test::TeamFolder team;
    const fs::path words = team.team() / "LQ3Custom.DCT";
    test::writeBytes(words, "Lumicue\r\n");
    // The list belongs to one user and to the team's group, and mode 0660 lets the other user
    // write through the group.
    test::TeamFolder::give(words, test::kAnna.uid, test::kTeamGroup);
    ::chmod(words.c_str(), 0660);
    constexpr int kWords = 40;
    std::vector<pid_t> adders;
    for (const test::TeamUser& u : {test::kAnna, test::kBert}) {
        // Each user has a folder of their own in which the custom file is a link to the one shared
        // list, so two separate dictionaries write to the same file.
        test::TeamFolder::link(u, words, team.home(u) / "LQ3Custom.DCT");
        adders.push_back(test::startAsUser(u, [&, u] {
            SpellDictionary d(team.home(u).string());
            for (int i = 0; i < kWords; ++i)
                if (!d.Add("word" + std::to_string(u.uid) + "x" + std::to_string(i))) return 1;
            return 0;
        }));
    }
    // Both processes are waited for before the list is read. Exit code 0 means that each of the 40
    // calls reported success.
    for (pid_t pid : adders) EXPECT_EQ(test::exitCodeOf(pid), 0);
    const std::string all = test::readBytes(words);
    // User id and index make each word unique. The line ending is part of the search, so that a
    // word ending in "x1" is not found inside one ending in "x10".
    for (const test::TeamUser& u : {test::kAnna, test::kBert})
        for (int i = 0; i < kWords; ++i)
            EXPECT_NE(all.find("word" + std::to_string(u.uid) + "x" + std::to_string(i) + "\r\n"),
                      std::string::npos)
                << u.uid << " " << i;
    EXPECT_EQ(all.rfind("Lumicue\r\n", 0), 0u);
    // Saving must write through the link. Were the link replaced by a plain file, this user's
    // later words would no longer reach the team.
    EXPECT_TRUE(fs::is_symlink(team.home(test::kBert) / "LQ3Custom.DCT"));
}

TEST(SpellChecker, CorrectsAWordInsideAColouredLineFrameByFrame) {
    const fs::path folder = test::makeTempDir("spellrun");
    auto pf = fixturePlayfile();
    std::vector<int16_t> dirty;
    FrameTextModel frames(*pf, [&](int16_t f) { dirty.push_back(f); });
    frames.Load();
    SpellDictionary dictionary(folder.string());
    clsSpellChkSettings settings;
    settings.GetSettings();
    // Keeps "VORNEX" in the second line from being asked about, which leaves "qick" as the only
    // question.
    settings.bIgnoreUpperCase = true;
    std::vector<std::string> asked;
    ScopedScriptedMessageBoxes boxes;
    SpellCheckPlayfile(
        frames, dictionary, settings,
        [&](const std::string& word, const std::vector<std::string>& suggestions) {
            asked.push_back(word);
            EXPECT_FALSE(suggestions.empty());
            return SpellAnswer{SpellAnswer::Change, "quick"};
        },
        "nyxSpellCheckerPLG");
    EXPECT_EQ(asked, std::vector<std::string>{"qick"});
    ASSERT_EQ(boxes->shown().size(), 1U);
    EXPECT_EQ(boxes->shown()[0].prompt, "Spell Check Complete");
    EXPECT_EQ(boxes->shown()[0].style, vbOKOnly);
    // Only the frame that was changed is reported, and once; the two frames without a correction
    // are not.
    EXPECT_EQ(dirty, std::vector<int16_t>{2});
    const RichText line = lineOf(*pf, 2, 1);
    EXPECT_EQ(line.text, "The quick brown fox");
    // The corrected line has 19 characters, one more than before. The inserted letter has to be
    // green like its word, and the red must still end after the third character.
    std::vector<RtfColor> colours(19, kGreen);
    std::fill(colours.begin(), colours.begin() + 3, kRed);
    EXPECT_EQ(line.colors, colours);
    EXPECT_EQ(lineOf(*pf, 2, 2).text, "jumps over VORNEX");
}

// No dictionary anywhere: nothing is passed silently, the user learns where
// the dictionaries were looked for.
TEST(SpellChecker, WithoutADictionaryTheSearchedPlacesAreNamed) {
    const fs::path folder = test::makeTempDir("spellnone");
    const fs::path system = folder / "missing" / "en_US.dic";
    auto pf = fixturePlayfile();
    FrameTextModel frames(*pf);
    frames.Load();
    // Both system paths point into a folder that does not exist, so the result does not depend on
    // what is installed on the machine.
    SpellDictionary dictionary(folder.string(), system.string(),
                               (folder / "missing" / "en_US.aff").string());
    EXPECT_FALSE(dictionary.ok());
    bool asked = false;
    ScopedScriptedMessageBoxes boxes;
    SpellCheckPlayfile(
        frames, dictionary, clsSpellChkSettings{},
        [&](const std::string&, const std::vector<std::string>&) {
            asked = true;
            return SpellAnswer{};
        },
        "nyxSpellCheckerPLG");
    EXPECT_FALSE(asked);
    ASSERT_EQ(boxes->shown().size(), 1U);
    const std::string said = boxes->shown()[0].prompt;
    // A search from position 0 that returns 0 means that the text begins with these words. The two
    // searches after it look for the full paths of the program's own list and the system's list.
    EXPECT_EQ(said.rfind("No spelling dictionary was found", 0), 0u) << said;
    EXPECT_NE(said.find((folder / "LQ3Dictionary.DCT").string()), std::string::npos) << said;
    EXPECT_NE(said.find(system.string()), std::string::npos) << said;
    EXPECT_EQ(boxes->shown()[0].style, vbOKOnly | vbExclamation);
}

// A word list without affixes gets its affix file in a new folder that only
// this user can open, one per dictionary, gone with it.
TEST(SpellChecker, TheMadeAffixFileIsPrivate) {
    const fs::path folder = test::makeTempDir("spellaffix");
    test::writeBytes(folder / "LQ3Dictionary.DCT", "1\nzorp\n");
    fs::path first, second;
    {
        SpellDictionary a(folder.string());
        // Two dictionaries over the same folder are alive together, so a shared folder for the
        // affix files would show up here.
        SpellDictionary b(folder.string());
        ASSERT_TRUE(a.ok());
        EXPECT_TRUE(a.Check("zorp"));
        first = a.affixPath();
        second = b.affixPath();
        ASSERT_FALSE(first.empty());
        EXPECT_NE(first.parent_path(), second.parent_path());
        for (const fs::path& affix : {first, second}) {
            EXPECT_NE(affix.parent_path(), fs::temp_directory_path());
            // Asks about the path itself without following a link, so a link to a folder would not
            // pass as a folder. The permissions must be exactly those of the owner, with none for
            // group or others.
            const fs::file_status st = fs::symlink_status(affix.parent_path());
            EXPECT_EQ(st.type(), fs::file_type::directory);
            EXPECT_EQ(st.permissions(), fs::perms::owner_all) << affix;
            EXPECT_EQ(test::readBytes(affix), "SET UTF-8\n");
        }
    }
    // Both dictionaries ended with the block above, and each must have taken its whole folder
    // along, not just the file.
    EXPECT_FALSE(fs::exists(first.parent_path()));
    EXPECT_FALSE(fs::exists(second.parent_path()));
}

class SpellPluginTest : public testing::Test {
  protected:
    // An earlier registration is removed first, so that each test loads the module through a fresh
    // one.
    SpellPluginTest() {
        host.UnRegisterPlugin(kProgId);
        EXPECT_TRUE(host.RegisterPlugin(LUMI_SPELLING_MODULE));
    }
    nyxPluginMaster host;
};

TEST_F(SpellPluginTest, CheckDialogThroughTheHostAndExitSavesTheShownFrame) {
    auto pf = fixturePlayfile();
    pf->CurrentFrame(2);
    FixtureDocument document(*pf);
    ScopedScriptedMessageBoxes boxes;
    std::vector<QString> words;
    // The watch for a question after the last one must not outlive the test.
    QPointer<QTimer> nextQuestion;
    // Set up before the host is called, because ExecuteMainStart() returns only after the window
    // has closed. All the clicking therefore happens in here.
    whenShown("dlgPluginAccess", [&](QWidget* w) {
        test::saveScreenshot(*w, "dlgSpellChecker");
        // Each unknown word: the first "Change" takes the suggestion, then "Ignore".
        std::function<void()> answer = [&] {
            nextQuestion = whenShown("dlgSpellCheck", [&](QWidget* ask) {
                words.push_back(findNamed<QLineEdit>(ask, "txtWord")->text());
                if (words.size() == 1) {
                    test::saveScreenshot(*ask, "dlgSpellCheck");
                    // The replacement is typed in, so the result does not hang on which suggestion
                    // the dictionary puts first.
                    findNamed<QLineEdit>(ask, "txtChangeTo")->setText(QStringLiteral("quick"));
                    findNamed<QPushButton>(ask, "cmdChange")->click();
                } else {
                    findNamed<QPushButton>(ask, "cmdIgnore")->click();
                }
                answer();
            });
        };
        answer();
        // The questions are modal and run inside this call, so the check is over when it returns.
        findNamed<QAction>(w, "mnuToolsBeginSpellCheck")->trigger();
        // An edit typed after the check is kept by "&Exit And Save".
        auto* box = findNamed<QTextEdit>(w, "txtLineText");
        // The cursor goes to the start, so that the typed text has a known place in the frame
        // shown.
        QTextCursor c = box->textCursor();
        c.movePosition(QTextCursor::Start);
        box->setTextCursor(c);
        QTest::keyClicks(box, "A ");
        findNamed<QAction>(w, "mnuExit")->trigger();
    });
    host.ExecuteMainStart(kProgId, &document);
    delete nextQuestion.data();
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.front(), QStringLiteral("qick"));
    ASSERT_EQ(boxes->shown().size(), 1U);
    EXPECT_EQ(boxes->shown()[0].prompt, "Spell Check Complete");
    EXPECT_EQ(document.refreshed, 1);
    EXPECT_EQ(lineOf(*pf, 2, 1).text, "The quick brown fox");
    // The check ended on frame 3; the typed "A " went into its first line.
    EXPECT_EQ(lineOf(*pf, 3, 1).text, "A ");
    EXPECT_TRUE(pf->PlayFileHasChanged());
}

// The pointers are passed by reference and could be exchanged by the plug-in, so the test checks
// that the file pointer is still the same, along with the text and the changed flag.
TEST_F(SpellPluginTest, PreTransmitDoesNothing) {
    auto pf = fixturePlayfile();
    const std::string before = pf->CurrentLineText();
    FrameInfoObject face(*pf);
    QObject* nyx = nullptr;
    QObject* file = &face;
    host.ExecutePreTransmitMethod(kProgId, nyx, file);
    EXPECT_EQ(file, &face);
    EXPECT_EQ(pf->CurrentLineText(), before);
    EXPECT_FALSE(pf->PlayFileHasChanged());
}

// The spell checker's windows: Escape and the close box leave what Cancel
// leaves (the options as they were, the Cancel answer for the word).
TEST(SpellWindows, EveryMenuEntryHasItsOwnAccessKey) {
    auto pf = fixturePlayfile();
    spelling::dlgPluginAccess w(*pf, nullptr);
    const auto faults = lumi::test::accessKeyFaults(w);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(SpellWindows, EscapeAndTheCloseBoxDoWhatCancelDoes) {
    auto settings = std::make_shared<clsSpellChkSettings>();
    const std::vector<lumi::test::CloseCase> windows{
        {"dlgOptions",
         [settings] {
             *settings = clsSpellChkSettings();
             // Builds a fresh dialog over reset settings and ticks a box without pressing OK. If
             // any way out stored the boxes, the settings would read "upper=1" instead of the
             // expected "upper=0".
             auto w = std::make_unique<spelling::dlgOptions>(settings.get());
             findNamed<QCheckBox>(w.get(), "chkIgnoreUpperCase")->setChecked(true);
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [settings](QDialog&) { return "upper=" + std::to_string(settings->bIgnoreUpperCase); },
         "CancelButton", "upper=0"},
        {"dlgSpellCheck",
         [] {
             auto w = std::make_unique<spelling::dlgSpellCheck>(
                 "Helo", std::vector<std::string>{"Hello", "Help"}, [] {});
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog& w) {
             const auto& d = static_cast<spelling::dlgSpellCheck&>(w);
             // The Cancel button accepts the dialog with a Cancel answer, while Escape and the
             // close box reject it with the answer untouched. Both count as cancelled, just as in
             // the window that asks the question.
             const bool cancelled =
                 d.result() != QDialog::Accepted || d.answer.action == SpellAnswer::Cancel;
             return std::string(cancelled ? "cancel" : "answered");
         },
         "cmdCancel", "cancel"},
    };
    for (const lumi::test::CloseCase& c : windows) lumi::test::expectOneWayOut(c);
}

}  // namespace
