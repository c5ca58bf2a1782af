// The finder's text rules: base addresses, the telnet dialogue, query replies.
#include <gtest/gtest.h>

#include "controls/nyxLantronixControls2/LanReplies.h"

namespace lumi {
namespace {

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores. This holds for the other tables too.
struct BaseCase {
    const char* name;
    const char* in;
    const char* out;
};

class BaseAddressTest : public ::testing::TestWithParam<BaseCase> {};

// Missing parts are filled with zeros until there are three, so "10" becomes "10.0.0", while a
// fourth part is kept. An empty text counts as one empty part and gives ".0.0".
TEST_P(BaseAddressTest, Normalises) {
    EXPECT_EQ(normaliseBaseAddress(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Table, BaseAddressTest,
                         ::testing::Values(BaseCase{"ThreeParts", "192.168.1", "192.168.1"},
                                           BaseCase{"TwoParts", "192.168", "192.168.0"},
                                           BaseCase{"OnePart", "10", "10.0.0"},
                                           BaseCase{"FourParts", "192.168.1.50", "192.168.1.50"},
                                           BaseCase{"Empty", "", ".0.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The text is cut at its last dot. Without a dot nothing is left.
TEST(BaseAddressTest, OwnAddress) {
    EXPECT_EQ(baseOfAddress("192.168.1.20"), "192.168.1");
    EXPECT_EQ(baseOfAddress("localhost"), "");
}

// A literal has exactly four parts, none of them empty and none above 255; names are refused.
TEST(BaseAddressTest, LiteralAddresses) {
    EXPECT_TRUE(isIPv4Literal("127.0.0.5"));
    EXPECT_TRUE(isIPv4Literal("0.0.0.0"));
    EXPECT_FALSE(isIPv4Literal("127.0.0.256"));
    EXPECT_FALSE(isIPv4Literal("sign.example.com"));
    EXPECT_FALSE(isIPv4Literal("127.0.0"));
    EXPECT_FALSE(isIPv4Literal("127.0..1"));
    EXPECT_FALSE(isIPv4Literal("127.0.0.1.2"));
}

// One text and whether it should pass as a hardware address.
struct MacCase {
    const char* name;
    const char* text;
    bool ok;
};

class HardwareAddressTest : public ::testing::TestWithParam<MacCase> {};

TEST_P(HardwareAddressTest, Recognises) {
    EXPECT_EQ(looksLikeHardwareAddress(GetParam().text), GetParam().ok);
}

// Twelve hex digits are needed, run together or in pairs split by dashes, colons or blanks.
// OddPairs does have twelve digits, but its dashes do not fall between pairs; TooShort has ten
// digits and TooLong fourteen.
INSTANTIATE_TEST_SUITE_P(Table, HardwareAddressTest,
                         ::testing::Values(MacCase{"RunTogether", "00204A8C3F1E", true},
                                           MacCase{"Dashes", "00-20-4A-8C-3F-1E", true},
                                           MacCase{"ColonsLowerCase", "00:20:4a:8c:3f:1e", true},
                                           MacCase{"Blanks", "00 20 4A 8C 3F 1E", true},
                                           MacCase{"TooShort", "00204A8C3F", false},
                                           MacCase{"OddPairs", "0-020-4A8C3F1E", false},
                                           MacCase{"Word", "unknown", false},
                                           MacCase{"Empty", "", false},
                                           MacCase{"TooLong", "00204A8C3F1E00", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A dialogue fed in chunks: what it sends after each, and the result.
struct DialogueCase {
    const char* name;
    // What the device sends, split as it would arrive from the socket.
    std::vector<std::string> chunks;
    std::vector<std::string> sent;  // one entry per chunk
    // The identification text once the last chunk has been fed.
    std::string result;
    // Whether any of the steps asked to close the connection.
    bool closed;
};

class TelnetDialogueTest : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(TelnetDialogueTest, Runs) {
    const auto& c = GetParam();
    TelnetDialogue d;
    bool closed = false;
    // Guards the loop below, which uses one index for both lists.
    ASSERT_EQ(c.chunks.size(), c.sent.size());
    for (size_t i = 0; i < c.chunks.size(); ++i) {
        auto step = d.feed(c.chunks[i]);
        EXPECT_EQ(step.send, c.sent[i]) << "chunk " << i;
        // Kept once set, so a close asked for by an early chunk still counts at the end.
        closed = closed || step.close;
    }
    EXPECT_EQ(d.result(), c.result);
    EXPECT_EQ(closed, c.closed);
}

const std::string kBanner =
    "*** Lantronix Universal Device Server ***\r\nMAC address 00204A8C3F1E\r\n"
    "Software version V6.6.0.2 (080411) XPTEXE\r\nPress Enter for Setup Mode\r\n";

// BannerInPieces cuts at 60 and 80, inside the address (after "00204") and inside the word
// "version", so the text must be gathered across chunks before "8\r" is sent. An address alone
// makes the dialogue wait, while a version without a valid address closes it with nothing sent. A
// prompt at the very first character is ignored, but " Username>" with a leading blank is
// answered; the "x " in other cases keeps their match off the start. With an incomplete hardware
// address the Mss result is just ":MSS".
INSTANTIATE_TEST_SUITE_P(
    Table, TelnetDialogueTest,
    ::testing::Values(
        DialogueCase{"SetupBanner", {kBanner}, {"8\r"}, "00204A8C3F1E", true},
        DialogueCase{"BannerInPieces",
                     {kBanner.substr(0, 60), kBanner.substr(60, 20), kBanner.substr(80)},
                     {"", "", "8\r"},
                     "00204A8C3F1E",
                     true},
        DialogueCase{"NoVersionYet", {"x MAC address 00204A8C3F1E\r\n"}, {""}, "", false},
        DialogueCase{"BannerWithoutAddress",
                     {"x MAC address unknown\r\nSoftware version 1\r\n"},
                     {""},
                     "",
                     true},
        DialogueCase{"WrongBanner", {"SSH-2.0-OpenSSH_9.2\r\n"}, {""}, "", false},
        DialogueCase{"Mss",
                     {"Lantronix MSS485\r\nUsername> ", "\r\nLocal_1> ",
                      "Hardware Addr: 00-80-A3-12-34-56\r\nName/Node: MSS_1\r\n"},
                     {"USER_NAME\r", "SHOW SERVER\r", ""},
                     "00-80-A3-12-34-56:MSS",
                     true},
        DialogueCase{"MssWithoutHardwareAddress",
                     {" Username>", "\r\nLocal> ", "Name/Node: MSS_1 Hardware Addr: 00-80\r\n"},
                     {"USER_NAME\r", "SHOW SERVER\r", ""},
                     ":MSS",
                     true},
        DialogueCase{"MatchAtFirstCharacterIgnored", {"Username>"}, {""}, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Feeds up to 20 chunks of 1000 characters, so the dialogue must give up within 20000. After that
// even a correct banner gets no answer and leaves the result empty.
TEST(TelnetDialogueTest, BabblingEndsTheDialogue) {
    TelnetDialogue d;
    const std::string noise(1000, 'x');
    bool closed = false;
    for (int i = 0; i < 20 && !closed; ++i) closed = d.feed(noise).close;
    EXPECT_TRUE(closed);
    EXPECT_TRUE(d.overflowed());
    EXPECT_TRUE(d.feed(kBanner).send.empty());
    EXPECT_EQ(d.result(), "");
}

// A full 30-byte reply: mark in byte 3, kind and sub-kind in bytes 8 and 9, hardware address in
// bytes 24 to 29.
std::string reply(char kind, char sub) {
    std::string r(30, '\0');
    r[3] = '\xF7';
    r[8] = kind;
    r[9] = sub;
    const unsigned char mac[] = {0x00, 0x20, 0x4A, 0x8C, 0x3F, 0x1E};
    for (int i = 0; i < 6; ++i) r[24 + i] = static_cast<char>(mac[i]);
    return r;
}

// Kind 'X' adds ":XPort_" and the sub-kind, kind '3' adds ":UDS" without it, and an unknown kind
// leaves the bare address.
TEST(QueryReplyTest, Parses) {
    // The length 4 is needed because the query starts with zero bytes.
    EXPECT_EQ(deviceQuery(), std::string("\x00\x00\x00\xF6", 4));
    auto x = parseQueryReply(reply('X', '3'));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->result, "00-20-4A-8C-3F-1E:XPort_3");
    EXPECT_TRUE(x->isXPort);
    auto u = parseQueryReply(reply('3', 'a'));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->result, "00-20-4A-8C-3F-1E:UDS");
    EXPECT_FALSE(u->isXPort);
    EXPECT_EQ(parseQueryReply(reply('Q', 'a'))->result, "00-20-4A-8C-3F-1E");
    // The address ends with byte 29, so a reply needs 30 bytes; one less gives no result at all,
    // not a shortened address.
    EXPECT_FALSE(parseQueryReply(reply('X', '3').substr(0, 29)));
}

}  // namespace
}  // namespace lumi
