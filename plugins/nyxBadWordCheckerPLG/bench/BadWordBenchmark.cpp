// The pre-transmit scan of a 2,000-frame playfile with a 500-word list,
// against a plain case-insensitive search of those words in the same texts.

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/Rtf.h"
#include "platform/Text.h"
#include "plugins/nyxBadWordCheckerPLG/BadWordScan.h"
#include "plugins/nyxBadWordCheckerPLG/clsBadWordLibrary.h"

using namespace lumi;

// The first argument sets the number of rounds. std::atoi gives 0 for text that is no number, and
// std::max lifts 0 or a negative value to 1, so copies is never empty.
int main(int argc, char** argv) {
    bench::ScopedHome home;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    constexpr int kFrames = 2000;
    constexpr int kWords = 500;

    // The seed is fixed and the draws use % on the raw generator values, so each run builds the
    // same texts.
    std::mt19937 rng(7);
    clsBadWordLibrary words;
    for (int i = 0; i < kWords; ++i) words.AddWord("blocked" + std::to_string(i));
    const std::vector<std::string> plain = {"Sale", "today", "on",   "every", "item", "in",
                                            "the",  "store", "come", "early", "and",  "save"};
    FrameInfoClass source;
    source.TotalFrames(kFrames);
    std::vector<std::string> texts;
    for (int f = 1; f <= kFrames; ++f) {
        source.CurrentFrame(static_cast<int16_t>(f));
        source.FrameType(2);
        source.TotalLinesAllowed(2);
        for (int16_t l = 1; l <= 2; ++l) {
            std::string text;
            for (int w = 0; w < 8; ++w) {
                if (!text.empty()) text += ' ';
                // About one word in forty is a listed one. Its capital B differs from the listed
                // "blocked", so a hit needs a search that ignores letter case.
                text += (rng() % 40 == 0) ? "Blocked" + std::to_string(rng() % kWords)
                                          : plain[rng() % plain.size()];
            }
            RichText r;
            r.text = text;
            r.colors.assign(text.size(), 0x0000FF);
            r.alignments.push_back(RtfAlign::Left);
            source.CurrentLineNumber(l);
            source.CurrentLineText(writeRtf(r));
            texts.push_back(text);
        }
    }

    // StripWords changes the playfile it is given, so a used copy has no words left to find. The
    // copies are made before the timing starts, one per round; the first lambda must not run more
    // often than that.
    std::vector<FrameInfoClass> copies(static_cast<size_t>(rounds), source);
    size_t next = 0;
    int replaced = 0;
    size_t found = 0;
    const auto pair = bench::compare(
        rounds, [&] { replaced = StripWords(copies[next++], words, {}); },
        [&] {
            found = 0;
            for (const std::string& text : texts) {
                for (const std::string& w : words.words()) {
                    // This counts bare substrings: "Blocked123" counts for blocked1, blocked12 and
                    // blocked123, where a whole-word match gives one. The two printed totals may
                    // therefore differ.
                    for (size_t at = ifind(text, w); at != std::string::npos;
                         at = ifind(text, w, at + 1))
                        ++found;
                }
            }
        });
    std::printf("words replaced %d, found by the plain search %zu\n", replaced, found);
    bench::report("restricted words, 2,000 frames x 500 words, against a plain search", pair.path,
                  pair.baseline, "s", 4.0);
    return 0;
}
