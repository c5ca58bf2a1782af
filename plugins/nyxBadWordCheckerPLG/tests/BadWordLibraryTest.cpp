/*
 * Checks the word list, its file format, its settings and the replacement rule without the plug-in
 * host or any window. The fixture points "DatDir" at a file in a temporary folder, so calls
 * without a file name read and write there. Tests that depend on the destructor's write to
 * "Enabled" close an inner block before looking at the setting. Tables of cases cover parsing and
 * replacement.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "plugins/nyxBadWordCheckerPLG/clsBadWordLibrary.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

// The fallback "<absent>" lets a test tell a missing setting from an empty one.
std::string setting(const char* name) {
    return GetRegValue("Lumicue3", "BadWordPlugin", name, "<absent>");
}

class BadWordLibraryTest : public testing::Test {
  protected:
    BadWordLibraryTest() : folder(test::makeTempDir("badwords")), file(folder / "badwords.dat") {
        SetRegValue("Lumicue3", "BadWordPlugin", "DatDir", file.string());
    }
    void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string read() { return loadFile(file).value_or("<none>"); }

    fs::path folder;
    fs::path file;
};

TEST_F(BadWordLibraryTest, FileIsWrittenByteForByteAndReadBack) {
    {
        // The comma in "darn, it" shows that the quotes protect a separator, and the empty word
        // must leave no line. The expected text has the switch and two words, each ended by CR LF.
        clsBadWordLibrary words;
        words.Enabled(false);
        words.AddWord("darn, it");
        words.AddWord("Heck");
        words.AddWord("");
        ASSERT_TRUE(words.SaveFile());
    }
    EXPECT_EQ(read(), "#FALSE#\r\n\"darn, it\"\r\n\"Heck\"\r\n");
    clsBadWordLibrary back;
    back.ReadFile();
    ASSERT_EQ(back.TotalWords(), 2);
    EXPECT_EQ(back.BadWord(1), "darn, it");
    EXPECT_EQ(back.BadWord(2), "Heck");
}

// In the fourth case the items are #TRUE#, "a, b" and plain: the outer blanks go, and the blank
// line and the empty quotes give nothing. The first item is then skipped as the switch, which
// leaves two words. The last case ends without a closing quote and still yields its word.
TEST_F(BadWordLibraryTest, ReadingTakesItemsAsTheWriterAndHandsWriteThem) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"#FALSE#\r\n", {}},
        {"", {}},
        {"#TRUE#\r\nrats, blast\r\n", {"rats", "blast"}},
        {"#TRUE#\r\n\"a, b\"\r\n  plain  \r\n\r\n\"\"\r\n", {"a, b", "plain"}},
        {"#TRUE#\n\"unix\"\n", {"unix"}},
        {"#TRUE#\r\n\"unclosed", {"unclosed"}},
    };
    for (const Case& c : cases) {
        write(c.text);
        clsBadWordLibrary words;
        words.ReadFile();
        EXPECT_EQ(words.words(), c.words) << c.text;
    }
}

TEST_F(BadWordLibraryTest, EnabledComesFromTheSettingAndIsWrittenOnlyWhenChanged) {
    write("#FALSE#\r\n");
    SetRegValue("Lumicue3", "BadWordPlugin", "Enabled", "true");
    {
        // This object reads "true" as on and never changes it, so its destructor must leave the
        // "False" stored in between.
        clsBadWordLibrary words;
        words.ReadFile();
        EXPECT_TRUE(words.Enabled());  // the file's first item is for the record only
        // Another object switches it off meanwhile; this one, unchanged, keeps out of it.
        SetRegValue("Lumicue3", "BadWordPlugin", "Enabled", "False");
    }
    EXPECT_EQ(setting("Enabled"), "False");
    {
        clsBadWordLibrary words;
        EXPECT_FALSE(words.Enabled());
        // Here the value differs from the one read at construction, so leaving the block writes
        // "TRUE".
        words.Enabled(true);
    }
    EXPECT_EQ(setting("Enabled"), "TRUE");
}

TEST_F(BadWordLibraryTest, AFailedSaveKeepsTheOldPathAndSaysWhy) {
    ScopedScriptedMessageBoxes boxes;
    clsBadWordLibrary words;
    words.AddWord("heck");
    // The folder "missing" does not exist, so the write fails. The list in memory and "DatDir"
    // must both survive, and one message must be shown.
    EXPECT_FALSE(words.SaveFile((folder / "missing" / "list.dat").string()));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_FALSE(boxes->shown()[0].prompt.empty());
    EXPECT_EQ(setting("DatDir"), file.string());
    EXPECT_EQ(words.TotalWords(), 1);

    const fs::path other = folder / "other.dat";
    EXPECT_TRUE(words.SaveFile(other.string()));
    EXPECT_EQ(setting("DatDir"), other.string());
}

TEST_F(BadWordLibraryTest, WordsAreAddedRemovedAndIndexed) {
    clsBadWordLibrary words;
    for (const char* w : {"heck", "Darn", "HECK", "say \"no\"", "heckle", "heck"}) words.AddWord(w);
    EXPECT_EQ(words.TotalWords(), 5);  // the quoted one is refused
    // Five words are held before this. Removing "HECK" takes out heck, HECK and the second heck,
    // but not heckle, because whole entries are compared and not parts of them.
    words.RemoveWord("HECK");
    EXPECT_EQ(words.words(), (std::vector<std::string>{"Darn", "heckle"}));
    EXPECT_THROW(words.BadWord(0), VbError);
    // Two words are left, so 3 is the first index past the end; 0 fails because counting starts at
    // 1.
    EXPECT_THROW(words.BadWord(3), VbError);
    try {
        words.BadWord(3, "x");
        FAIL();
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 1);
    }
    words.BadWord(2, "blast");
    EXPECT_EQ(words.BadWord(2), "blast");
}

// The rows cover word boundaries, an empty text, a word longer than the text, a phrase, "*" taken
// literally and not as a wildcard, list order, accented letters and line ends as boundaries. In "a
// * b ** c" each asterisk is a hit of its own, hence 3 hits with the text unchanged.
TEST_F(BadWordLibraryTest, ReplacementTable) {
    struct Case {
        std::vector<std::string> words;
        const char* text;
        const char* result;
        int hits;
    } cases[] = {
        {{"cat"}, "Cat scattered cat.", "*** scattered ***.", 2},
        {{"cat"}, "", "", 0},
        {{"concatenate"}, "cat", "cat", 0},
        {{"bad word"}, "A Bad Word here, bad words there", "A ******** here, bad words there", 1},
        {{"*"}, "a * b ** c", "a * b ** c", 3},
        {{"x*y"}, "x*y xzy", "*** xzy", 1},
        {{"cat", "the cat"}, "the cat", "the ***", 1},
        {{"caf\xE9"}, "CAF\xC9 caf\xE9s", "**** caf\xE9s", 1},
        {{"ok"}, "ok\r\nOK", "**\r\n**", 2},
    };
    for (const Case& c : cases) {
        clsBadWordLibrary words;
        for (const std::string& w : c.words) words.AddWord(w);
        RichText buffer;
        buffer.text = c.text;
        int idles = 0;
        EXPECT_EQ(ReplaceRestrictedWords(buffer, words, [&] { ++idles; }), c.hits) << c.text;
        EXPECT_EQ(buffer.text, c.result);
        // An empty text returns before the loop over the words, so idle does not run. Otherwise it
        // runs once per listed word, even for one longer than the text.
        if (buffer.text.size() > 0) {
            EXPECT_EQ(idles, static_cast<int>(c.words.size()));
        }
    }
}

TEST_F(BadWordLibraryTest, ReplacedCharactersKeepTheirColours) {
    clsBadWordLibrary words;
    words.AddWord("cat");
    RichText buffer;
    buffer.text = "a cat";
    // The three letters of "cat" have different colours, so a replacement that spread one colour
    // over the hit would be noticed.
    buffer.colors = {1, 1, 0x0000FF, 0x00FF00, 0xFF0000};
    EXPECT_EQ(ReplaceRestrictedWords(buffer, words), 1);
    EXPECT_EQ(buffer.text, "a ***");
    EXPECT_EQ(buffer.colors, (std::vector<RtfColor>{1, 1, 0x0000FF, 0x00FF00, 0xFF0000}));
}

}  // namespace
