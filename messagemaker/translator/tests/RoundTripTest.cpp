// Generated command strings parse and write back unchanged.

#include <gtest/gtest.h>

#include <random>

#include "messagemaker/translator/clsMMFrames.h"
#include "messagemaker/translator/tests/CommandStringExercise.h"

namespace lumi {
namespace {

// Tells which one of the three frame flags a sample must raise.
enum class Kind { Command, Text, Bitmap };

// The name becomes part of a test name, so it must be unique and made of letters and digits.
struct Piece {
    std::string name;
    std::string bytes;
    Kind kind;
};

// Builds the string by length, so code 0 gives one zero byte and not an empty string. It also
// keeps a code apart from digits that follow it.
std::string c(int code) { return std::string(1, static_cast<char>(code)); }

// One sample of every command of the tables, and the other items.
std::vector<Piece> catalogue() {
    std::vector<Piece> p;
    // Codes that are a whole command by themselves. Others, such as 1, 4 and 8, come further down
    // with the bytes they need.
    for (int code : {0, 2, 3, 5, 6, 7, 9, 10, 11, 13, 15, 17, 18, 20, 21, 22, 23, 25, 26, 29, 31})
        p.push_back({"code" + std::to_string(code), c(code), Kind::Command});
    p.push_back({"border", c(1) + "3", Kind::Command});
    for (int d = 1; d <= 9; ++d)
        p.push_back({"date" + std::to_string(d), c(4) + std::to_string(d), Kind::Command});
    // The same code 8 leads two commands, told apart by what follows: a list with commas or a
    // single digit.
    p.push_back({"tabs", c(8) + "1,4,8,9", Kind::Command});
    p.push_back({"tabSelector", c(8) + "2", Kind::Command});
    // The data contains 0x1e, which elsewhere starts a new code. Here it has to be taken as data,
    // or the sample would fall apart into several items.
    p.push_back({"fontLoad",
                 c(12) + "5" + c(8) + c(16) +
                     "ab\x1e"
                     "de",
                 Kind::Command});
    p.push_back({"position", c(19) + "0312", Kind::Command});
    p.push_back({"background", c(24) + c(18), Kind::Command});
    // The colour may itself take two bytes, so the command is three bytes long.
    p.push_back({"backgroundTwoChar", c(24) + c(30) + c(14), Kind::Command});
    // Four background codes around one final colour still count as a single command.
    std::string nested = c(24) + c(24) + c(24) + c(24) + c(30) + c(10);
    p.push_back({"nestedColours", nested, Kind::Command});
    // Font 3 is left out because a file name follows it, as in the next sample.
    for (char f : std::string("012456789"))
        p.push_back({std::string("font") + f, c(28) + f, Kind::Command});
    p.push_back({"customFont", c(28) + "3F16X16.CFF", Kind::Command});
    for (int k : {1, 2, 3, 6, 7, 8, 9, 10, 11, 14, 15, 17, 20})
        p.push_back({"sub" + std::to_string(k), c(30) + c(k), Kind::Command});
    for (char v = 'A'; v <= 'T'; ++v)
        p.push_back({std::string("var") + v, c(30) + v, Kind::Command});
    const std::vector<std::pair<std::string, std::string>> withParams = {
        {"delay", c(4) + "1500"},   {"loop", c(5) + "010"},
        {"countdown", c(13) + "4"}, {"rotate", c(19) + "213"},
        {"inverse", c(21) + "0"},   {"entry", c(22) + "07"},
        {"exit", c(23) + "11"},     {"rotWindow", c(24) + "100081602"},
        {"bright", c(25) + "SS"},   {"scrollClear", "01"},
        {"repeat", "103"},          {"speed", "32"},
        {"counter", "U12"},         {"cellVar", "V004"},
        {"scrollVars", "W1"},       {"absolute", "X008016"},
        {"testPattern", "a2"},      {"textWindow", "w000000080016"},
    };
    for (auto& [n, b] : withParams) p.push_back({n, c(30) + b, Kind::Command});

    // Starts at 32 because control codes would split the text into items. The counter is an int,
    // since a char could not reach 256 and the loop would not end.
    std::string special;
    for (int ch = 32; ch < 256; ++ch) special += static_cast<char>(ch);
    p.push_back({"plainText", "HELLO, \"world\" \\ 100%", Kind::Text});
    p.push_back({"allPrintable", special, Kind::Text});
    // Bytes above 127 must come back as they are, without any conversion between character sets.
    p.push_back({"scrollText", c(27) + "010216Caf\xe9 \x80\xff" + c(27), Kind::Text});
    // Inside paged text 13 and 0x1b are part of the text; the item ends at 0x1e 0x12. The trailer
    // below does the same with 0x0f, which is the Center command when it stands alone.
    p.push_back(
        {"pagedText", c(30) + c(18) + "0050PAGE" + c(13) + "TWO\x1b" + c(30) + c(18), Kind::Text});
    p.push_back({"trailer", c(30) + "2TRAIL\x0f" + c(30) + "2", Kind::Text});
    p.push_back({"placedBitmap", c(30) + "Y000000000000064032C:\\Pics\\A b.BMP" + c(30) + "Y",
                 Kind::Bitmap});
    p.push_back(
        {"scrollBitmap", c(30) + "9120/home/u/pictures/\xe9t\xe9.bmp" + c(30) + "9", Kind::Bitmap});
    return p;
}

class EachPiece : public ::testing::TestWithParam<Piece> {};

// Each sample is parsed alone, so a second frame would mean that the parser split it. Exactly one
// flag may be raised, and the bytes are compared both for the frame and for the whole list.
TEST_P(EachPiece, IsOneItemAndComesBack) {
    const Piece& piece = GetParam();
    clsMMFrames f;
    ASSERT_TRUE(f.ParseString(piece.bytes)) << f.LastError();
    ASSERT_EQ(f.TotalFrames(), 1);
    auto frame = f.GetFrame(1);
    EXPECT_EQ(frame->IsCommand(), piece.kind == Kind::Command);
    EXPECT_EQ(frame->IsText(), piece.kind == Kind::Text);
    EXPECT_EQ(frame->IsBitmap(), piece.kind == Kind::Bitmap);
    EXPECT_FALSE(frame->GetDisplayableDescription().empty());
    EXPECT_EQ(frame->GetCommandBytes(), piece.bytes);
    EXPECT_EQ(f.WriteToString(), piece.bytes);
}

// The samples are built when the tests are registered, and the lambda names each test after its
// sample.
INSTANTIATE_TEST_SUITE_P(RoundTrip, EachPiece, ::testing::ValuesIn(catalogue()),
                         [](const auto& info) { return info.param.name; });

TEST(RoundTrip, NestedColoursDescribeEveryLevel) {
    clsMMFrames f;
    // Two background codes around yellow: the description repeats the prefix once for each level
    // and ends with the innermost colour.
    ASSERT_TRUE(f.ParseString(c(24) + c(24) + c(30) + c(10)));
    ASSERT_EQ(f.TotalFrames(), 1);
    EXPECT_EQ(f.GetFrame(1)->GetDisplayableDescription(),
              "Set background color: Set background color: Change Color to Yellow");
}

TEST(RoundTrip, RandomSequencesOfItems) {
    auto pieces = catalogue();
    std::mt19937 rng(20261216);
    for (int round = 0; round < 400; ++round) {
        std::string s;
        size_t count = 1 + rng() % 30;
        // Pieces are joined without separators, so a text may run on from its neighbour. That is
        // why the whole string is compared and the items are not counted.
        for (size_t i = 0; i < count; ++i) s += pieces[rng() % pieces.size()].bytes;
        // The longest sample is the 224 bytes of allPrintable, so 30 pieces come to 6720 at most;
        // the limit matters once much longer samples are added.
        if (s.size() > 32767) continue;
        clsMMFrames f;
        ASSERT_TRUE(f.ParseString(s)) << f.LastError();
        ASSERT_EQ(f.WriteToString(), s) << "round " << round;
        EXPECT_EQ(test::exerciseCommandString(s), "") << "round " << round;
    }
}

TEST(RoundTrip, EditedItemsAreWrittenAsEdited) {
    clsMMFrames f;
    ASSERT_TRUE(
        f.ParseString(c(28) + "0" + "OLD" + c(30) + "Y001002003004005006A.BMP" + c(30) + "Y"));
    // GetFrame hands out the items the list itself writes, so edits made here reach WriteToString
    // without being stored back.
    f.GetFrame(2)->TextInfo()->SetText("NEW");
    f.GetFrame(3)->BitmapInfo()->BitmapFile("B.BMP");
    auto cmd = f.GetFrame(1)->CmdInfo();
    cmd->CommandParams(1, "4");
    // The new parameter changes the written bytes by itself; the refresh is needed for the
    // description.
    cmd->RefreshInfo();
    EXPECT_EQ(cmd->CommandDescription(), "Select Font: 24x24 variable");
    EXPECT_EQ(f.WriteToString(),
              c(28) + "4" + "NEW" + c(30) + "Y001002003004005006B.BMP" + c(30) + "Y");
    EXPECT_TRUE(f.DoesNeedBigFonts());
}

}  // namespace
}  // namespace lumi
