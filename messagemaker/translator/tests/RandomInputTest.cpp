// Thousands of random and mutated command strings: the model never crashes,
// never reads outside its input and gives every string back.

#include <gtest/gtest.h>

#include <random>

#include "messagemaker/translator/clsMMFrames.h"
#include "messagemaker/translator/tests/CommandStringExercise.h"
#include "platform/RegAccess.h"

namespace lumi {
namespace {

// Bytes that matter to the parser, drawn more often than the rest.
const std::string kInteresting =
    std::string("\x1b\x1e\x1c\x18\x0c\x08\x0e\x10\x12\x0f\x15\x16,29YXwCFF0123456789Support", 36);

// Gives 0 to maxLength bytes. A third on average come from the interesting set, a third are
// control codes below 32 and a third are any byte, zero included. The generator is passed by
// reference so that each call continues the sequence instead of repeating it.
std::string randomString(std::mt19937& rng, size_t maxLength) {
    std::string s(rng() % (maxLength + 1), '\0');
    for (char& ch : s) {
        switch (rng() % 3) {
            case 0:
                ch = kInteresting[rng() % kInteresting.size()];
                break;
            case 1:
                ch = static_cast<char>(rng() % 32);
                break;
            default:
                ch = static_cast<char>(rng() % 256);
                break;
        }
    }
    return s;
}

// Small damage of a valid string: flip, drop, insert, cut or repeat bytes.
std::string mutate(std::string s, std::mt19937& rng) {
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        // An empty string has no position to draw, and a remainder by zero is undefined. Earlier
        // edits may have emptied it.
        size_t at = s.empty() ? 0 : rng() % s.size();
        switch (rng() % 5) {
            case 0:
                if (!s.empty()) s[at] = static_cast<char>(rng() % 256);
                break;
            case 1:
                // Up to four bytes go; erase stops by itself at the end of the string.
                if (!s.empty()) s.erase(at, 1 + rng() % 4);
                break;
            case 2:
                // Works on an empty string too, so one that was cut to nothing can grow again.
                s.insert(at, 1, kInteresting[rng() % kInteresting.size()]);
                break;
            case 3:
                // Keeps the bytes before the position, so position 0 empties the string.
                s.resize(at);
                break;
            default:
                // Doubles a run of up to 16 bytes in place, which can repeat an opening code or a
                // digit field.
                if (!s.empty()) s.insert(at, s.substr(at, 1 + rng() % 16));
                break;
        }
    }
    return s;
}

// Valid strings to be damaged, covering fonts, text, bitmaps, colours, tabs and placed text. The
// literals are split after a hex escape wherever the next character could be read as one more hex
// digit.
const std::vector<std::string> kSeeds = {
    "\x1c"
    "1\x1b"
    "010203HELLO\x1b",
    "\x1e\x12"
    "0050PAGE\rTWO\x1e\x12",
    "\x1e"
    "2TRAIL\x1e"
    "2",
    "\x1e"
    "Y001002003004005006C:\\A.BMP\x1e"
    "Y",
    "\x1e"
    "9120B.BMP\x1e"
    "9",
    "\x18\x18\x18\x1e\x09"
    "AB",
    "\x1c"
    "3F24X1632.CFFtext",
    "\x0c"
    "3ABxyz\x08"
    "A,B,C\r",
    "\x0f\x1e"
    "X008016AB\x15\x1e"
    "w001002003004CD",
    "\x1e\x15"
    "0\x1e\x16"
    "05\x1e\x17"
    "11\x1e\x18"
    "1020304050\x1e"
    "a",
};

TEST(RandomInput, RandomStrings) {
    // The fixed seed gives the same strings on each run, so the input number in a failure is
    // enough to find the string again.
    std::mt19937 rng(7);
    for (int i = 0; i < 4000; ++i) {
        // One string in fifty may reach 2000 bytes, which makes 80 of the 4000; the others stay
        // within 64 so that the run is quick.
        std::string s = randomString(rng, i % 50 == 0 ? 2000 : 64);
        // An empty result means that nothing went wrong; otherwise the text is the complaint.
        ASSERT_EQ(test::exerciseCommandString(s), "") << "input " << i;
    }
}

TEST(RandomInput, MutatedCommandStrings) {
    std::mt19937 rng(11);
    for (int i = 0; i < 4000; ++i) {
        std::string s = kSeeds[rng() % kSeeds.size()];
        // Two seeds in a row, so that damage at the end of one item can run on into the next.
        s += kSeeds[rng() % kSeeds.size()];
        s = mutate(std::move(s), rng);
        ASSERT_EQ(test::exerciseCommandString(s), "") << "input " << i;
    }
}

TEST(RandomInput, HostileShapes) {
    // Long runs of one code, up to 32767 bytes. 0x18 takes a colour that may itself start with
    // 0x18, so the first string nests as deeply as its length allows; the fourth ends such a nest
    // on an unfinished two-byte code.
    std::vector<std::string> inputs = {
        std::string(32767, '\x18'),
        std::string(32767, '\x1e'),
        std::string(32767, '\x1b'),
        std::string(32766, '\x18') + "\x1e",
        "\x1c"
        "3" +
            std::string(32000, 'C'),
        std::string(16000, '\x08') + std::string(16000, ','),
        std::string("\x1e"),
        std::string("\x1b"),
        std::string(1, '\0'),
    };
    for (const auto& s : inputs) EXPECT_EQ(test::exerciseCommandString(s), "") << s.size();
}

TEST(RandomInput, RestrictedScrollingWritesEverything) {
    SetRegValue("LumicueLite", "Restriction", "Scrolling", "1");
    SetRegValue("LumicueLite", "Restriction", "Is Delay Fixed", "1");
    // A finite number far beyond any integer type, so the delay has to be limited before it is
    // converted.
    SetRegValue("LumicueLite", "Restriction", "Fixed Delay", "1e300");
    std::mt19937 rng(13);
    for (int i = 0; i < 500; ++i) {
        std::string s = mutate(kSeeds[rng() % kSeeds.size()] + kSeeds[0], rng);
        clsMMFrames f;
        // Damage may leave a string that does not parse; there is nothing to write then.
        if (!f.ParseString(s)) continue;
        (void)f.WriteToString();
        // Frames count from 1. The strings are two short seeds with a few edits, so the count
        // stays far below the end of int16_t.
        for (int16_t n = 1; n <= f.TotalFrames(); ++n) {
            auto text = f.GetFrame(n)->TextInfo();
            if (!text || text->TextType() != 1) continue;
            // No scroll marker: the text alone, or placed at the scroll's place.
            std::string bytes = text->GetCommandBytes();
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the bytes begin with the placing code.
            EXPECT_TRUE(bytes == text->GetText() || bytes.rfind("\x1eX", 0) == 0) << "input " << i;
        }
    }
    // Later tests in the same program read these settings too. The checks above use EXPECT, so a
    // failing input does not skip this reset.
    SetRegValue("LumicueLite", "Restriction", "Scrolling", "0");
    SetRegValue("LumicueLite", "Restriction", "Is Delay Fixed", "0");
}

}  // namespace
}  // namespace lumi
