/*
 * Drives feedAllParsers from three sides: raw noise, mutated copies of the parserSeeds replies,
 * and each prefix of each seed. An empty result means that the rules held; other text names the
 * broken rule and ends the test through ASSERT_EQ. The random tests draw from one generator in the
 * fixture. gtest builds a new fixture for each test, so a test sees the same inputs on each run,
 * whichever tests run beside it, but one added draw shifts all inputs after it.
 */
#include <gtest/gtest.h>

#include <random>

#include "transmission/protocol/tests/RecordParserHarness.h"

namespace lumi {
namespace {

// Random bytes, and well-formed replies cut, grown, flipped and shuffled: no
// parser may crash, read past its input (the sanitizers watch) or change a
// record whose reply it refused.
class RecordParserRandom : public ::testing::Test {
  protected:
    std::mt19937 rng{20261216};

    // Uniform index from 0 to n - 1. n must not be 0, since 0 - 1 wraps to the largest size_t;
    // callers therefore test for an empty string or pass size + 1.
    std::size_t below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    }
    char anyByte() { return static_cast<char>(below(256)); }

    std::string randomBytes(std::size_t maxLength) {
        std::string s(below(maxLength + 1), '\0');
        for (char& c : s) c = anyByte();
        return s;
    }

    std::string mutate(std::string s) {
        const std::size_t steps = 1 + below(4);
        for (std::size_t i = 0; i < steps; ++i) {
            switch (below(6)) {
                case 0:  // cut
                    s.resize(below(s.size() + 1));
                    break;
                case 1:  // flip a byte
                    if (!s.empty()) s[below(s.size())] = anyByte();
                    break;
                case 2:  // insert bytes
                    s.insert(below(s.size() + 1), randomBytes(8));
                    break;
                case 3:  // drop a run
                    if (!s.empty()) {
                        const std::size_t at = below(s.size());
                        // The length is 1 to size - at, so at least one byte goes and the run ends
                        // inside the string.
                        s.erase(at, below(s.size() - at) + 1);
                    }
                    break;
                case 4:  // edge values where counts live
                    // Indexing the literal directly reaches the four values behind its leading
                    // zero byte; a std::string made from it would be empty.
                    if (!s.empty()) s[below(s.size())] = "\x00\x7F\x80\xFF\x10"[below(5)];
                    break;
                default:  // grow
                    s += randomBytes(64);
                    break;
            }
        }
        return s;
    }
};

TEST_F(RecordParserRandom, RandomReplies) {
    for (int i = 0; i < 3000; ++i) {
        const std::string data = randomBytes(i % 10 == 0 ? 600 : 40);
        const std::string broken = test::feedAllParsers(data);
        ASSERT_EQ(broken, "") << "input of " << data.size() << " bytes";
    }
}

TEST_F(RecordParserRandom, MutatedReplies) {
    const auto seeds = test::parserSeeds();
    for (int i = 0; i < 6000; ++i) {
        const std::string data = mutate(seeds[below(seeds.size())]);
        const std::string broken = test::feedAllParsers(data);
        ASSERT_EQ(broken, "") << "input of " << data.size() << " bytes";
    }
}

TEST_F(RecordParserRandom, EveryLengthOfEverySeed) {
    for (const std::string& seed : test::parserSeeds()) {
        for (std::size_t n = 0; n <= seed.size(); ++n)
            ASSERT_EQ(test::feedAllParsers(seed.substr(0, n)), "") << n;
    }
}

}  // namespace
}  // namespace lumi
