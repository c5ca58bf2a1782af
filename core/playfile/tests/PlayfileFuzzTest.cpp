// Damaged and hostile playfiles: random mutations of good files must give a
// clean result or a clear failure, never a crash or a read outside a buffer
// (the sanitizers watch).

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/LegacyPlayfile.h"
#include "core/playfile/PlayfileTextFile.h"
#include "platform/MessageBox.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

// Feeds broken playfiles to the text and legacy readers, directly and through FrameInfoClass. A
// builder makes a valid file, a test damages it (the text tests by one to eight random edits from
// this function), and the outcome is checked: a success must hold consistent frames, and a failure
// must give a reason or leave the object's frames alone. Each test seeds its own generator with a
// constant, so a failing round can be repeated.
std::string mutate(std::string s, std::mt19937& rng, std::string_view alphabet) {
    std::uniform_int_distribution<int> kind(0, 5);
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
        // Taken anew for each edit because the length changes; an emptied string uses 0, which
        // also avoids a modulo by zero.
        const size_t at = s.empty() ? 0 : rng() % s.size();
        switch (kind(rng)) {
            case 0:
                if (!s.empty()) s[at] = static_cast<char>(rng());
                break;
            case 1:
                s.insert(at, 1, alphabet[rng() % alphabet.size()]);
                break;
            case 2:
                if (!s.empty()) s.erase(at, 1 + rng() % 16);
                break;
            case 3:
                // Since at is below the size, this drops at least one byte and may empty the
                // string, hence the empty checks in the other cases.
                s.resize(at);
                break;
            case 4:
                if (!s.empty()) s[at] = alphabet[rng() % alphabet.size()];
                break;
            default:
                // Repeats up to 63 bytes in place; substr stops at the end of the string and
                // returns a copy, so the insert does not read from the string it is changing.
                s.insert(at, s.substr(at, rng() % 64));
                break;
        }
    }
    return s;
}

std::string goodPlayfile() {
    FrameInfoClass p;
    p.TotalFrames(4);
    for (int16_t f = 1; f <= 4; ++f) {
        p.CurrentFrame(f);
        p.FrameType(f % 5);
        p.DelayTime(f * 1000.5);
        p.FrameName("frame \"" + std::to_string(f) + "\"");
        p.TotalLinesAllowed(f);
        for (int16_t l = 1; l <= f; ++l) {
            p.CurrentLineNumber(l);
            p.CurrentLineText("{\\rtf1 line\\par\r\n}");
            p.Scrolling(l % 2 == 0);
        }
    }
    std::vector<FrameInfoType> frames = p.frames();
    return PlayfileTextFile::write(frames);
}

TEST(PlayfileFuzzTest, MutatedTextPlayfiles) {
    const std::string good = goodPlayfile();
    std::mt19937 rng(20261216);
    int readOk = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string bad = mutate(good, rng, "\"\r\n,.0123456789-eETrueFals \x01");
        auto r = PlayfileTextFile::read(bad);
        if (!r.ok) {
            EXPECT_FALSE(r.error.empty());
            continue;
        }
        ++readOk;
        // What reads, writes and reads back to the same frames; a delay of
        // more than 15 significant digits comes back rounded to 15.
        auto again = PlayfileTextFile::read(PlayfileTextFile::write(r.frames));
        ASSERT_TRUE(again.ok) << again.error;
        ASSERT_EQ(again.frames.size(), r.frames.size());
        for (size_t f = 0; f < r.frames.size(); ++f) {
            EXPECT_NEAR(again.frames[f].DelayTime, r.frames[f].DelayTime,
                        std::abs(r.frames[f].DelayTime) * 1e-14);
            // With the delay already compared by tolerance, copying it lets the whole-frame
            // comparison below demand exact equality of everything else.
            again.frames[f].DelayTime = r.frames[f].DelayTime;
        }
        EXPECT_EQ(again.frames, r.frames);
    }
    // Without one successful read, the round-trip checks above would never have run.
    EXPECT_GT(readOk, 0);
}

TEST(PlayfileFuzzTest, MutatedTextPlayfilesThroughTheObject) {
    const std::string good = goodPlayfile();
    const auto dir = test::makeTempDir("fuzz");
    std::mt19937 rng(7);
    FrameInfoClass p;
    for (int i = 0; i < 300; ++i) {
        const auto file = dir / ("f" + std::to_string(i) + ".LQ3");
        test::writeBytes(file, mutate(good, rng, "\"\r\n0123456789"));
        // A copy, not a reference. The object is reused for all rounds, so a failed read must
        // preserve whatever the last good one left.
        const auto before = p.frames();
        if (!p.GetPlayfileFromDisk(file.string())) {
            EXPECT_EQ(p.frames(), before);
            EXPECT_FALSE(p.LastFileError().empty());
        }
    }
}

// Builds an 11-byte header and fixed-size records. Each text is stored behind a length byte, such
// as 8 before "ab", "cd" and "ef" with two 0x1f bytes between them. Every replace swaps equal
// lengths, so later offsets hold.
std::string goodLegacyFile(std::mt19937& rng, int records) {
    std::string out = "PLWREV 1.50";
    for (int k = 0; k < records; ++k) {
        std::string rec(LegacyPlayfile::kRecordSize, '\0');
        rec[0] = static_cast<char>(k + 1);
        rec.replace(2, 3,
                    "\x02"
                    "FD");
        rec.replace(148, 9,
                    "\x08"
                    "ab\x1f"
                    "cd\x1f"
                    "ef");
        rec.replace(404, 3,
                    "\x02"
                    "SC");
        for (size_t i = 516; i < 540; ++i) rec[i] = static_cast<char>(rng() % 3);
        out += rec;
    }
    return out;
}

TEST(PlayfileFuzzTest, MutatedLegacyPlayfiles) {
    ScopedScriptedMessageBoxes boxes;
    const auto dir = test::makeTempDir("fuzzpl2");
    std::mt19937 rng(42);
    const std::string good = goodLegacyFile(rng, 3);
    std::uniform_int_distribution<size_t> pos(0, good.size() - 1);
    for (int i = 0; i < 300; ++i) {
        std::string bad = good;
        // Mostly the fields the import reads: counts, lengths, numbers.
        for (int e = 0; e < 12; ++e) {
            // Records start right after the 11-byte header, so the header itself is only ever hurt
            // by the cut below.
            const size_t record = 11 + (rng() % 3) * LegacyPlayfile::kRecordSize;
            const size_t offsets[] = {0, 1, 2, 23, 144, 148, 404, 467, 468, 516, 540};
            const size_t at = record + offsets[rng() % std::size(offsets)] + rng() % 3;
            if (at < bad.size()) bad[at] = static_cast<char>(rng());
        }
        // About one file in four is cut, to anything from no bytes to one byte short.
        if (rng() % 4 == 0) bad.resize(pos(rng));
        const auto file = dir / ("f" + std::to_string(i) + ".PL2");
        test::writeBytes(file, bad);
        FrameInfoClass p;
        p.SetSuppressMessages(true);
        // A limit of 1 or 2 is below the three records in the file, so the import also meets too
        // many records.
        p.TotalFramesAllowed(static_cast<int16_t>(1 + rng() % 40));
        const auto before = p.frames();
        if (!p.GetPlayfileFromDisk(file.string())) {
            EXPECT_EQ(p.frames(), before);
        } else {
            EXPECT_GE(p.TotalFrames(), 1);
            for (const auto& f : p.frames()) EXPECT_FALSE(f.Lines.empty());
        }
        // Holds after failed reads too, even when the cut removed the header.
        EXPECT_TRUE(p.IsLegacy());
        boxes->clear();
    }
}

TEST(PlayfileFuzzTest, RandomBytesAsLegacyRecords) {
    std::mt19937 rng(3);
    for (int i = 0; i < 200; ++i) {
        std::string bytes = "PLWREV 1.50";
        bytes.resize(11 + rng() % (3 * LegacyPlayfile::kRecordSize));
        for (size_t k = 11; k < bytes.size(); ++k) bytes[k] = static_cast<char>(rng());
        auto r = LegacyPlayfile::read(bytes, 1 + rng() % 5);
        if (r.ok) {
            // Only whole records count: a body of two and a half records may yield two at most.
            EXPECT_LE(r.records.size(), (bytes.size() - 11) / LegacyPlayfile::kRecordSize);
            for (const auto& rec : r.records) EXPECT_EQ(rec.text.size(), 256u);
        } else {
            EXPECT_FALSE(r.error.empty());
        }
    }
}

}  // namespace
}  // namespace lumi
