/*
 * Checks MD5String against known digests written as 32 lowercase hex digits. A parameterized suite
 * sends pairs of text and digest through one equality check, and a separate test covers lengths
 * around the padding limit and bytes above 127. The tests share no state, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include "platform/Md5.h"

namespace lumi {
namespace {

struct Md5Case {
    std::string text;
    std::string digest;
};

class Md5Suite : public ::testing::TestWithParam<Md5Case> {};

TEST_P(Md5Suite, MatchesTheStandardsTestSuite) {
    EXPECT_EQ(MD5String(GetParam().text), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc1321, Md5Suite,
    ::testing::Values(Md5Case{"", "d41d8cd98f00b204e9800998ecf8427e"},
                      Md5Case{"a", "0cc175b9c0f1b6a831c399e269772661"},
                      Md5Case{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                      Md5Case{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                      Md5Case{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
                      Md5Case{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                              "d174ab98d277d9f5a5611c2c9f419d9f"},
                      Md5Case{
                          "1234567890123456789012345678901234567890123456789012345678901234567890"
                          "1234567890",
                          "57edf4a22be3c955ac49da2e2107b67a"}));

// MD5 padding adds one marker byte and an 8-byte length: 55 + 1 + 8 = 64 fills a block exactly.
TEST(Md5, BlockBoundaryAndHighBytes) {
    // 55 bytes fit one block, 56 need two.
    EXPECT_EQ(MD5String(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    EXPECT_EQ(MD5String(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
    // A byte above 127 is one byte (the Windows-1252 e acute), not UTF-8.
    EXPECT_EQ(MD5String("\xE9"), "3406877694691ddd1dfb0aca54681407");
    std::string high;
    // The counter is an int because an 8-bit one would wrap from 0xFF to 0 and never end the loop.
    for (int c = 0x80; c <= 0xFF; ++c) high += static_cast<char>(c);
    EXPECT_EQ(MD5String(high), "16f404156c0500ac48efa2d3abc5fbcf");
}

}  // namespace
}  // namespace lumi
