/*
 * Tests the three password encodings apart from any user store: the short digest, the reversible
 * scrambler and the salted hash. The hash tests change a process-wide cost setting and have to put
 * it back.
 */
#include <gtest/gtest.h>

#include "pluginhost/users/EncodePassword.h"
#include "pluginhost/users/PasswordHash.h"
#include "pluginhost/users/PasswordScrambler.h"

namespace {

using namespace lumi;

TEST(EncodePassword, FirstEightDigitsOfTheUpperCaseDigest) {
    EXPECT_EQ(EncodePassword(""), "D41D-8CD9");
    EXPECT_EQ(EncodePassword("KLIMFOTY"), "087A-34E5");
    EXPECT_EQ(EncodePassword("SECRET"), "44C7-BE48");
}

TEST(Scrambler, RoundTripsEveryTextAndKey) {
    // The last text is given its length, because a plain literal would end at the leading zero
    // byte.
    const std::string texts[] = {"", "a", "KLIMFOTY", "pass word 1234567890",
                                 std::string("\0\xff\x80z", 4)};
    const std::string keys[] = {"", "ADMIN",
                                "a very long user name that pushes the shift past the byte range",
                                "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"};
    for (const auto& t : texts)
        for (const auto& k : keys) {
            std::string s = ScrambleText(t, k);
            EXPECT_EQ(s.size(), t.size());
            EXPECT_EQ(UnscrambleText(s, k), t);
        }
}

TEST(Scrambler, KeyEntersOnlyThroughItsSum) {
    // The keys have equal byte sums, 65 + 68 = 66 + 67 = 133, so they scramble alike.
    EXPECT_EQ(ScrambleText("password", "AD"), ScrambleText("password", "BC"));
    EXPECT_NE(ScrambleText("password", "ADMIN"), ScrambleText("password", "admin"));
    EXPECT_NE(UnscrambleText(ScrambleText("password", "ADMIN"), "admin"), "password");
    EXPECT_NE(ScrambleText("password", "ADMIN"), "password");
}

TEST(Scrambler, LongTextsCycleThroughTheTable) {
    std::string t(30, 'm');
    std::string s = ScrambleText(t, "KEY");
    // Equal letters show the table's period: places 0 to 6 repeat at 7 to 13.
    EXPECT_EQ(s.substr(0, 7), s.substr(7, 7));
    EXPECT_NE(s[0], s[1]);
}

class HashTest : public ::testing::Test {
  protected:
    void SetUp() override { setPasswordHashCost({1, 8192}); }
    // The cost outlives the fixture, so later tests would otherwise hash with this one.
    void TearDown() override { setPasswordHashCost(defaultPasswordHashCost()); }
};

TEST_F(HashTest, VerifiesWithoutRegardToCaseAndSaltsEachHash) {
    std::string h = hashPasswordIgnoringCase("Secret");
    ASSERT_TRUE(isPasswordHash(h));
    EXPECT_EQ(h.find("Secret"), std::string::npos);
    EXPECT_EQ(h.find("SECRET"), std::string::npos);
    EXPECT_TRUE(verifyPasswordIgnoringCase("secret", h));
    EXPECT_TRUE(verifyPasswordIgnoringCase("SECRET", h));
    EXPECT_FALSE(verifyPasswordIgnoringCase("secret2", h));
    // A fresh salt makes two hashes of one password differ, so hashes must be verified and never
    // compared as text.
    EXPECT_NE(h, hashPasswordIgnoringCase("Secret"));
    EXPECT_FALSE(verifyPassword("x", "not a hash"));
    // A text with the right prefix but no valid remainder is refused like any other non-hash.
    EXPECT_FALSE(verifyPassword("x", "$argon2id$broken"));
}

}  // namespace
