// The executor's file, play-order and variable commands through raw frames,
// and the faults the player mends: names that would leave its folder, play
// orders that do not fit, short requests.

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "player/draw/LeBytes.h"
#include "player/tests/PlayerPeers.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi::player {
namespace {

using test::bytes;
using test::RawLink;
using test::request;

// Gives each test its own folder, a running player on it and one raw TCP link. Members are
// destroyed in reverse order, so the link closes before the player goes. The tests share no state
// and can run in any order.
class Executor : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = lumi::test::makeTempDir("zqxexec");
        player = std::make_unique<test::RunningPlayer>(test::tcpOptions(folder));
        link = RawLink::tcp(player->player().tcpPort());
        ASSERT_TRUE(link->isOpen());
    }
    // Reply body (DST..data, unstuffed) of one exchange.
    std::string ask(std::uint8_t cmd, std::uint8_t fnc, const std::string& data = {}) {
        // The number is raised before each request, so two requests in a row do not carry the same
        // one, even when a test sends the same data twice.
        const std::string r = RawLink::replyOf(link->exchange(request(1, cmd, fnc, ++tn, data)));
        // A missing or cut reply becomes an empty body, which verdict reports as -1. Twelve bytes
        // are the least that leave the 7 body bytes verdict needs.
        if (r.size() < 12) return {};
        // Cuts 2 bytes in front and 3 behind before unstuffing, so the framing is not taken for
        // data. In the result, reply data starts at offset 7, which the substr(7) calls in the
        // tests rely on.
        return UnstuffDle(r.substr(2, r.size() - 5));
    }
    // F0h -> 0, F1h -> 0x100 + code, data reply -> 0x200.
    int verdict(const std::string& body) {
        // A refusal keeps its code in the low byte, so 0x1F6 in a test means refused with code
        // F6h. The -1 for a missing reply cannot be mistaken for one of the other results.
        if (body.size() < 7) return -1;
        const auto code = static_cast<std::uint8_t>(body[2]);
        if (code == 0xF0) return 0;
        if (code == 0xF1) return 0x100 + static_cast<std::uint8_t>(body[6]);
        return 0x200;
    }
    // Builds block 1 of a file: the number, the name padded with zeros to 13 bytes (offsets 2 to
    // 14), the size in 4 bytes, low byte first, and 6 fixed bytes. A size of 10 goes out as 0A 00
    // 00 00. A name longer than 13 characters would be cut by the resize.
    std::string firstBlock(const std::string& name, std::uint32_t size) {
        std::string b = bytes("01 00") + name;
        b.resize(15, '\0');
        std::uint8_t s[4];
        putU32(s, size);
        return b + std::string(reinterpret_cast<char*>(s), 4) + bytes("0C 22 38 07 08 1A");
    }
    // The number goes low byte first, so block 2 starts with 02 00. The tests use number 0 for the
    // last block of a file.
    static std::string block(std::uint16_t n, const std::string& data) {
        return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)} + data;
    }
    static std::string entry(const char* name, std::uint32_t delay = 100) {
        ProtocolEntry e;
        e.name = name;
        e.delay = delay;
        const auto b = e.toBytes();
        // The length is given because the 21 bytes can hold zeros, at which a plain C string would
        // end.
        return std::string(reinterpret_cast<const char*>(b.data()), 21);
    }

    std::filesystem::path folder;
    std::unique_ptr<test::RunningPlayer> player;
    std::unique_ptr<RawLink> link;
    std::uint16_t tn = 0;
};

// Sends a file of 10 bytes as 5 + 3 + 2: the last block brings 8 bytes, of which only "89" still
// fits. A repeat of the block just taken is accepted without a second write, so a sender that
// missed a reply can send it again. A number that is neither the repeat nor the next one gives F6h
// and leaves the transfer as it was, since block 3 still succeeds after the wrong block 4.
TEST_F(Executor, FileBlocksInSequence) {
    EXPECT_EQ(verdict(ask(2, 0, firstBlock("PIC.BMP", 10))), 0);
    EXPECT_EQ(verdict(ask(2, 0, block(2, "01234"))), 0);
    EXPECT_EQ(verdict(ask(2, 0, block(2, "01234"))), 0);      // sent again: nothing written
    EXPECT_EQ(verdict(ask(2, 0, block(4, "xxxxx"))), 0x1F6);  // out of sequence
    EXPECT_EQ(verdict(ask(2, 0, block(3, "567"))), 0);
    EXPECT_EQ(verdict(ask(2, 0, block(0, "89ABCDEF"))), 0);  // past the size: dropped
    EXPECT_EQ(lumi::test::readBytes(folder / "BMP" / "PIC.BMP"), "0123456789");
    EXPECT_EQ(verdict(ask(2, 0, block(0, ""))), 0);  // last block again
    EXPECT_EQ(verdict(ask(2, 0, block(5, "x"))), 0x1F6);
}

TEST_F(Executor, NamesThatWouldLeaveTheFolderAreRefused) {
    for (const char* name : {"..\\X.BMP", "../X.BMP", "A/B.BMP", "C:X.BMP", "A..BMP"}) {
        // The same names are tried for upload and for delete, as both build a path from what the
        // sender gave.
        EXPECT_EQ(verdict(ask(2, 0, firstBlock(name, 1))), 0x1F8) << name;
        EXPECT_EQ(verdict(ask(2, 1, std::string(name) + std::string(13, '\0'))), 0x1F8) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "X.BMP"));
    EXPECT_EQ(verdict(ask(2, 0, firstBlock("FONT1.FNT", 1))), 0x1F8);
    // The refused first block opened no transfer, so a following block counts as out of sequence.
    EXPECT_EQ(verdict(ask(2, 0, block(2, "x"))), 0x1F6);
    // A play order naming a file outside the folder keeps the old one.
    EXPECT_EQ(verdict(ask(7, 0, bytes("01 00") + entry("..\\..\\X"))), 0x102);
}

// The extension picks the folder: FONT2432.CMD goes to CMD despite its name, and the unknown XYZ
// falls back to BMP. SCHEDULE.DAT goes to PLAY.
TEST_F(Executor, KindFoldersAndDefaultPicture) {
    for (const auto& [name, sub] :
         std::vector<std::pair<std::string, std::string>>{{"DATA.XYZ", "BMP"},
                                                          {"FONT1.CFF", "FONT"},
                                                          {"FONT2432.CMD", "CMD"},
                                                          {"X.DBM", "DBM"},
                                                          {"DEFAULT.DFT", "DFT"},
                                                          {"SCHEDULE.DAT", "PLAY"}}) {
        EXPECT_EQ(verdict(ask(2, 0, firstBlock(name, 1))), 0) << name;
        EXPECT_EQ(verdict(ask(2, 0, block(0, "z"))), 0) << name;
        EXPECT_EQ(lumi::test::readBytes(folder / sub / name), "z") << name;
    }
    // A received default picture counts as loaded: poll reports it, and it can be enabled.
    EXPECT_EQ(ask(7, 10).substr(7, 4), bytes("01 01 01 00"));
    // Enabling changes the second of the two bytes at offset 9 from 0 to 1; the first already
    // became 1 when the file arrived.
    EXPECT_EQ(verdict(ask(0, 30)), 0);
    EXPECT_EQ(ask(7, 10).substr(9, 2), bytes("01 01"));
    // Deleting a file that is not there gives F9h, which tells it apart from the F8h of a refused
    // name.
    EXPECT_EQ(verdict(ask(2, 1, std::string("NONE.BMP") + std::string(5, '\0'))), 0x1F9);
    EXPECT_EQ(verdict(ask(2, 1, std::string("DATA.XYZ") + std::string(5, '\0'))), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "BMP" / "DATA.XYZ"));
}

TEST_F(Executor, ClearingTheDirectoryRemovesFilesAndResetsVariables) {
    ask(2, 0, firstBlock("A.BMP", 1));
    ask(2, 0, block(0, "a"));
    ask(9, 1, bytes("01") + "X");
    EXPECT_EQ(verdict(ask(8, 2)), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "BMP" / "A.BMP"));
    // The variable set above must be gone from the saved file too, which is 5120 zero bytes and is
    // not deleted.
    EXPECT_EQ(lumi::test::readBytes(folder / "VARIABLE" / "TEXTVARS.TXT"), std::string(5120, '\0'));
    const std::string one = ask(8, 3, std::string("A.BMP") + std::string(8, '\0'));
    ASSERT_EQ(one.size(), 37u);
    // The answer for a missing file keeps its full length, 7 + 30 bytes, with a zero first data
    // byte in place of a name.
    EXPECT_EQ(one[7], 0);
}

TEST_F(Executor, PlayOrderThatDoesNotFitIsRefusedAndTheOldOneKept) {
    EXPECT_EQ(verdict(ask(7, 0, bytes("01 00") + entry("KEEP.BMP"))), 0);
    // E8 03 is 1000, low byte first, and matches the 1000 entries that follow, so the refusal is
    // about room and not about a wrong count. Both append (7, 2) and replace (7, 0) must refuse
    // with code 3.
    std::string many = bytes("E8 03");
    for (int i = 0; i < 1000; ++i) many += entry("ABCDEFGH.BMP");
    EXPECT_EQ(verdict(ask(7, 2, many)), 0x103);
    EXPECT_EQ(verdict(ask(7, 0, many)), 0x103);
    const std::string first = ask(7, 3);
    // The data is 2 bytes followed by one 21-byte entry, which puts the name at offset 9 of the
    // body.
    ASSERT_EQ(first.size(), 7u + 23);
    EXPECT_EQ(first.substr(9, 8), "KEEP.BMP");
    // A count larger than the entries that arrived is refused too.
    EXPECT_EQ(verdict(ask(7, 0, bytes("02 00") + entry("A.BMP"))), 0x102);
}

// One entry with a suffix reads back as two: the name without its leading space and closing dot,
// then 1005.SCR made from the number. The prefix of -1 adds none. The appended entry must come
// after both.
TEST_F(Executor, AppendAndOverlayLines) {
    ProtocolEntry e;
    e.name = " LOGO.BMP.";
    e.delay = 5000;
    e.prefix = -1;
    e.suffix = 1005;
    const auto b = e.toBytes();
    EXPECT_EQ(verdict(ask(
                  7, 0, bytes("01 00") + std::string(reinterpret_cast<const char*>(b.data()), 21))),
              0);
    EXPECT_EQ(verdict(ask(7, 2, bytes("01 00") + entry("B.BMP", 7))), 0);
    std::vector<std::string> names;
    std::string r = ask(7, 3);
    // Function 3 fetches the first entry and function 4 the next. The walk ends at an empty name
    // or at a reply of another length, so an error reply cannot loop forever.
    while (r.size() == 30 && r[9] != 0) {
        names.push_back(r.substr(9, r.find('\0', 9) - 9));
        r = ask(7, 4);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"LOGO.BMP", "1005.SCR", "B.BMP"}));
}

TEST_F(Executor, VariablesCellsAndCounters) {
    EXPECT_EQ(verdict(ask(9, 0, bytes("15"))), 0x102);
    EXPECT_EQ(verdict(ask(10, 0, bytes("A0"))), 0x102);
    EXPECT_EQ(verdict(ask(10, 1, bytes("9F") + "CELL")), 0);
    // The answer is three zero bytes, the text and a closing zero: 3 + 4 + 1 = 8. The explicit
    // length keeps the zeros in the expected string.
    EXPECT_EQ(ask(10, 0, bytes("9F")).substr(7), std::string("\0\0\0CELL\0", 8));
    // Multiple write: the second item's id is bad; the first stays written.
    EXPECT_EQ(verdict(ask(9, 3, bytes("02 01 05 00") + "ABCDE" + bytes("C8 02 00") + "XY")), 0x102);
    // Items are written as they are read, with no undo: ABCDE, the 5 bytes of the first item, is
    // there although the request as a whole was refused.
    EXPECT_EQ(ask(9, 0, bytes("01")).substr(7), std::string("\0\0\0ABCDE\0", 9));
    EXPECT_EQ(verdict(ask(9, 4, bytes("01 01 02 01 01"))), 0);
    // The three bytes sent after the id come back in front of the text, where zeros stood before.
    EXPECT_EQ(ask(9, 0, bytes("01")).substr(7, 3), bytes("02 01 01"));
    // Counter 2: up by 2 each second from 10 to 15, reload.
    EXPECT_EQ(verdict(ask(11, 1, bytes("02 00 00 00 02 00 00 01 0A 00 00 00 0F 00 00 00"))), 0);
    const std::string c = ask(11, 0, bytes("02"));
    ASSERT_EQ(c.size(), 7u + 24);
    // The 16 bytes of the definition come first in the answer, then the current value in 4 bytes.
    // It starts at the lower limit, 0A 00 00 00 for 10.
    EXPECT_EQ(c.substr(7 + 16, 5), bytes("0A 00 00 00 00"));
    EXPECT_EQ(verdict(ask(11, 2, bytes("00 01 03 00 00"))), 0);
    EXPECT_EQ(ask(11, 0, bytes("02")).substr(7 + 20, 2), bytes("02 03"));
    EXPECT_EQ(verdict(ask(11, 0, bytes("11"))), 0x102);
}

TEST_F(Executor, SettingCommandsReachTheSavedRecord) {
    EXPECT_EQ(verdict(ask(0, 13, bytes("00 07"))), 0);
    EXPECT_EQ(verdict(ask(0, 14, bytes("01 00 03 16 00 06 00 03"))), 0);
    EXPECT_EQ(verdict(ask(0, 23, bytes("00 96") + "AUTO")), 0);
    EXPECT_EQ(verdict(ask(0, 4, bytes("C9 CB"))), 0);
    std::string rec;
    // Saves run once a second; a loaded machine is slow.
    lumi::test::eventually(
        [&] {
            rec = test::fileOrEmpty(folder / "SETTINGS.DAT");
            // Both files written after the last change.
            return rec.size() == kSettingsSize &&
                   rec.substr(so::group_addresses, 2) == bytes("C9 CB") &&
                   test::fileOrEmpty(folder / "SETTINGS.BAK") == rec;
        },
        std::chrono::seconds(15), std::chrono::milliseconds(50));
    // Must hold before the record is indexed below, because a wait that ran out can leave it empty
    // or short.
    ASSERT_EQ(rec.size(), kSettingsSize);
    EXPECT_EQ(rec[so::low_level], 1);
    // The 0 and 7 sent as levels are stored as 1 and 10.
    EXPECT_EQ(rec[so::hi_level], 10);
    EXPECT_EQ(rec[so::dim_period_count], 2);
    // Times are hour and minute in binary: 16 00 is 22:00 and 06 00 is 06:00. A period over
    // midnight is stored as two, 22:00 to 23:59 (17 3B) and 00:00 to 06:00, both with level 3,
    // which is why the count above is 2.
    EXPECT_EQ(rec.substr(so::dim_periods, 10), bytes("16 00 17 3B 03 00 00 06 00 03"));
    // 96h is 150, and the stored repeat count stops at 99.
    EXPECT_EQ(static_cast<std::uint8_t>(rec[so::auto_text_repeat]), 99);
    EXPECT_EQ(rec.substr(so::auto_text, 4), "AUTO");
    EXPECT_EQ(rec.substr(so::group_addresses, 3), bytes("C9 CB 00"));
    EXPECT_EQ(test::fileOrEmpty(folder / "SETTINGS.BAK"), rec);
}

TEST_F(Executor, ShortRequestsUseOnlyTheBytesThatArrived) {
    // A time request without data sets nothing; a write without text stores an empty text.
    EXPECT_EQ(verdict(ask(0, 0)), 0);
    EXPECT_EQ(verdict(ask(9, 1, bytes("02"))), 0);
    // Four zeros are the three leading bytes and the closing zero of an empty text.
    EXPECT_EQ(ask(9, 0, bytes("02")).substr(7), std::string(4, '\0'));
    // A counter definition of 2 bytes leaves the rest zero.
    EXPECT_EQ(verdict(ask(11, 1, bytes("03 00"))), 0);
    // The id and 23 zeros make up the full 24 bytes, so nothing left over from an earlier request
    // shows in the fields that were not sent.
    EXPECT_EQ(ask(11, 0, bytes("03")).substr(7), bytes("03") + std::string(23, '\0'));
}

}  // namespace
}  // namespace lumi::player

namespace lumi::player {
namespace {

// The names of the entries on show, sampled from the statistics answer until
// two differ or `limit` passes.
std::set<std::string> twoEntriesShown(const std::function<std::string()>& stats,
                                      std::chrono::seconds limit) {
    std::set<std::string> seen;
    lumi::test::eventually(
        [&] {
            const std::string s = stats();
            // Only a full statistics answer counts, 7 + 446 bytes; a space at data offset 290
            // means there is no name to take. The name runs up to its closing zero.
            if (s.size() == 7 + 446 && s[7 + 290] != ' ')
                seen.insert(s.substr(7 + 290, s.find('\0', 7 + 290) - (7 + 290)));
            return seen.size() >= 2;
        },
        limit, std::chrono::milliseconds(20));
    // Can hold fewer than two names when the limit passed, so the callers check for the names they
    // expect.
    return seen;
}

TEST_F(Executor, FailedSettingsSaveIsTriedAgain) {
    // SETTINGS.DAT cannot be replaced while a folder stands in its place.
    std::filesystem::remove(folder / "SETTINGS.DAT");
    std::filesystem::create_directory(folder / "SETTINGS.DAT");
    EXPECT_EQ(verdict(ask(1, 7, bytes("04"))), 0);
    // Starts as true, so the wait ends only after the player itself has reported unsaved settings.
    bool saved = true;
    lumi::test::eventually(
        [&] {
            // The state is read on the player's own thread, since the player is running while the
            // test looks.
            player->onPlayerThread([&](Player& p) { saved = p.settingsSaved(); });
            return !saved;
        },
        std::chrono::seconds(5), std::chrono::milliseconds(50));
    EXPECT_FALSE(saved);
    // From here no further command is sent: the file can appear only if the player tries the save
    // again by itself.
    std::filesystem::remove(folder / "SETTINGS.DAT");
    std::string rec;
    lumi::test::eventually(
        [&] {
            rec = test::fileOrEmpty(folder / "SETTINGS.DAT");
            return rec.size() == kSettingsSize;
        },
        std::chrono::seconds(5), std::chrono::milliseconds(50));
    ASSERT_EQ(rec.size(), kSettingsSize);
    // The 4 sent is stored as 4000, which also proves that the retried save holds the new value.
    EXPECT_EQ(getU32(reinterpret_cast<const std::uint8_t*>(rec.data()) + so::pause_rate), 4000u);
}

TEST_F(Executor, PlayWalkPlaysTheEntriesInTurn) {
    EXPECT_EQ(verdict(ask(7, 0, bytes("02 00") + entry("ONE.BMP", 50) + entry("TWO.BMP", 50))), 0);
    const std::set<std::string> seen =
        twoEntriesShown([&] { return ask(0, 21); }, std::chrono::seconds(5));
    EXPECT_TRUE(seen.count("ONE.BMP"));
    // On failure the message lists the names that were seen.
    EXPECT_TRUE(seen.count("TWO.BMP")) << [&] {
        std::string all;
        for (const auto& n : seen) all += n + " ";
        return all;
    }();
    // Stopped, the walk holds still.
    EXPECT_EQ(verdict(ask(7, 7)), 0);
    // The second byte is 0 once the walk is stopped.
    EXPECT_EQ(ask(7, 10).substr(7, 2), bytes("01 00"));
}

}  // namespace
}  // namespace lumi::player

namespace lumi::player {
namespace {

TEST_F(Executor, UploadedScheduleTakesTurnsBetweenDuePlayOrders) {
    auto write = [&](const char* name, const char* text) {
        // The stream is a temporary, closed at the end of the statement, so the play orders are
        // complete on disk before the schedule that names them is sent.
        std::ofstream(folder / "PLAY" / name, std::ios::binary) << text;
    };
    write("A.INI", "[PLAYSEQ1]\r\nA1.BMP, 40\r\n[END PLAYSEQ1]");
    write("B.INI", "[PLAYSEQ1]\r\nB1.BMP, 40\r\n[END PLAYSEQ1]");
    write("LATER.INI", "[PLAYSEQ1]\r\nL1.BMP, 40\r\n[END PLAYSEQ1]");
    // A and B share an old start date and the same p3, so both are due and must alternate. LATER
    // has the larger p9 but starts in 2099, so its date must keep it out.
    const std::string schedule =
        "A.INI,01/01/2000,00:00,p3\r\nB.INI,01/01/2000,00:00,p3\r\nLATER.INI,01/01/"
        "2099,00:00,p9\r\n";
    EXPECT_EQ(
        verdict(ask(2, 0, firstBlock("SCHEDULE.DAT", static_cast<std::uint32_t>(schedule.size())))),
        0);
    EXPECT_EQ(verdict(ask(2, 0, block(0, schedule))), 0);
    const std::set<std::string> seen =
        twoEntriesShown([&] { return ask(0, 21); }, std::chrono::seconds(15));
    std::string all;
    for (const auto& n : seen) all += n + " ";
    EXPECT_TRUE(seen.count("A1.BMP")) << all;
    EXPECT_TRUE(seen.count("B1.BMP"));
    // Sampling stops at two different names, so with A1 and B1 both found there is no third; an
    // early L1 would have taken one of their places.
    EXPECT_FALSE(seen.count("L1.BMP"));
}

}  // namespace
}  // namespace lumi::player
