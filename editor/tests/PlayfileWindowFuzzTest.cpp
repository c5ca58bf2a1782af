// The window fuzz target's short run: damaged forms of real playfiles,
// read by the reader and opened through the document window.
// LUMI_FUZZ_STEPS sets the number of inputs (default 100), LUMI_FUZZ_SEED
// the seed (printed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/fuzz/PlayfileTextProperty.h"
#include "editor/fuzz/DocumentWindowOpener.h"
#include "editor/tests/EditorFixtures.h"
#include "platform/RegAccess.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace lumi;

// Two real playfiles: text frames with lines and effects, and a blank one.
std::vector<std::string> seeds(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (int kind = 0; kind < 2; ++kind) {
        FrameInfoClass pf;
        pf.TotalFrames(kind == 0 ? 3 : 1);
        for (int n = 1; n <= pf.TotalFrames(); ++n) {
            pf.CurrentFrame(static_cast<int16_t>(n));
            pf.FrameType(2);
            pf.DelayTime(1000 * n);
            pf.PrefixCode(kind == 0 ? 20002 : 0);
            pf.CurrentLineNumber(1);
            pf.CurrentLineText(kind == 0 ? "Line \"" + std::to_string(n) + "\"" : "");
        }
        const auto file = dir / ("seed" + std::to_string(kind) + ".LQ3");
        EXPECT_TRUE(pf.WritePlayfileToDisk(file.string()));
        out.push_back(lumi::test::readBytes(file));
    }
    return out;
}

// One to four damages: a byte changed, a piece cut out or doubled, an end
// cut off, a quote, digits or a line end put in.
std::string damaged(std::string bytes, std::mt19937& rng) {
    const auto at = [&](size_t n) {
        return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0;
    };
    const int count = 1 + static_cast<int>(at(4));
    for (int i = 0; i < count && !bytes.empty(); ++i) {
        const size_t p = at(bytes.size());
        switch (at(6)) {
            case 0:
                bytes[p] = static_cast<char>(at(256));
                break;
            case 1:
                bytes.erase(p, 1 + at(16));
                break;
            case 2:
                bytes.insert(p, bytes.substr(p, 1 + at(32)));
                break;
            case 3:
                bytes.resize(p);
                break;
            case 4:
                bytes.insert(p, at(2) ? "\"" : "\r\n");
                break;
            default:
                bytes.insert(p, std::to_string(static_cast<int>(at(70000)) - 1000));
                break;
        }
    }
    return bytes;
}

class PlayfileWindowFuzz : public fx::EditorTest {};

TEST_F(PlayfileWindowFuzz, DamagedPlayfilesOpenThroughTheWindowAsTheReaderSays) {
    SetRegValue("Lumicue3", "Options", "Show Tips at Startup", "0");
    writeDisplays({"Lobby"});
    const char* stepsText = std::getenv("LUMI_FUZZ_STEPS");
    const int steps = stepsText ? std::max(1, std::atoi(stepsText)) : 100;
    const char* seedText = std::getenv("LUMI_FUZZ_SEED");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                                   : std::random_device{}();
    std::cout << "LUMI_FUZZ_SEED=" << seed << " LUMI_FUZZ_STEPS=" << steps << "\n";
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 rng(seed);
    const auto dir = lumi::test::makeTempDir("windowfuzz");
    const std::vector<std::string> base = seeds(dir);
    lumi::editor::fuzz::DocumentWindowOpener opener(dir);
    int opened = 0, refused = 0;
    for (int step = 0; step < steps; ++step) {
        // Now and then the playfile itself, so that both roads are walked.
        const std::string& from = base[step % base.size()];
        const std::string bytes = step % 10 == 0 ? from : damaged(from, rng);
        const auto read = lumi::fuzz::checkTextPlayfile(bytes);
        std::optional<size_t> frames;
        if (read.ok) frames = read.frames.size();
        (read.ok ? opened : refused)++;
        const std::string broken = opener.open(bytes, frames);
        ASSERT_TRUE(broken.empty()) << broken << " (seed " << seed << ", step " << step << ")";
    }
    std::cout << "opened " << opened << ", refused " << refused << "\n";
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
