// .xls workbooks: the compound-file check before FreeXL, and the child
// reader's reply and faults.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "plugins/nyxVariablePlugin/XlsBook.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

// The workbook python3-xlwt wrote (sheets "Variables" and "Other"): 512-byte
// sectors; the Workbook stream in sectors 0-7, the sector table in 8, the
// directory in 9.
std::string writtenByXlwt() {
    return test::readBytes(test::sourceDir() /
                           "plugins/nyxVariablePlugin/fuzz/seeds/workbook_fuzz/variables.xls");
}

// Stores the four bytes lowest first, as compound files keep their numbers: 4000 (0x0FA0) becomes
// A0 0F 00 00. It overwrites in place and does not grow the string, so at + 4 must not pass its
// end.
void put32(std::string& b, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
// Sector n begins at 512 + n * 512, as the header fills the first 512 bytes. An entry holds the
// number of the sector that follows its own in the chain; entry 7 is at 512 + 4096 + 28 = 4636.
size_t fatEntry(size_t sector) { return 512 + 8 * 512 + 4 * sector; }
// Entries are 128 bytes long, so entry 1, the workbook stream's, begins at 512 + 4608 + 128 =
// 5248.
size_t directoryEntry(size_t e) { return 512 + 9 * 512 + 128 * e; }

TEST(CompoundFile, SoundOnlyWhenEveryTableAndChainLiesInTheFile) {
    const std::string good = writtenByXlwt();
    // 5632 is the header and ten sectors. The offsets above fit only this layout, so a different
    // seed must stop the test before any damage is done.
    ASSERT_EQ(good.size(), 5632U);
    // Without this check, a function that rejects every file would pass all the cases below.
    EXPECT_TRUE(xls::CompoundFileIsSound(good));

    // Each case makes a single change. Pointing entry 7, the chain's last, back to 3 makes sectors
    // 3 to 7 repeat without end; the end mark 0xFFFFFFFE in entry 5 leaves six sectors, 3072
    // bytes, for a stream that needs eight. A size of 100 is below the 4096-byte limit for small
    // streams, so the data would have to be in a mini stream.
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"the sector table zeroed (found by the fuzzer)",
         [](std::string& b) { b.replace(fatEntry(0), 512, 512, '\0'); }},
        {"the workbook's chain loops", [](std::string& b) { put32(b, fatEntry(7), 3); }},
        {"the workbook's chain leaves the file",
         [](std::string& b) { put32(b, fatEntry(2), 0x00FFFFFF); }},
        {"the workbook's chain ends early (its size needs 8 sectors)",
         [](std::string& b) { put32(b, fatEntry(5), 0xFFFFFFFE); }},
        {"the workbook's chain runs into the directory",
         [](std::string& b) { put32(b, fatEntry(7), 9); }},
        {"the directory starts outside the file", [](std::string& b) { put32(b, 0x30, 4000); }},
        {"the sector table lies outside the file", [](std::string& b) { put32(b, 0x4C, 4000); }},
        {"the workbook stream starts in the sector table",
         [](std::string& b) { put32(b, directoryEntry(1) + 0x74, 8); }},
        {"a directory entry is its own sibling",
         [](std::string& b) { put32(b, directoryEntry(1) + 0x44, 1); }},
        {"a small stream without a mini stream",
         [](std::string& b) { put32(b, directoryEntry(1) + 0x78, 100); }},
        {"the file cut after its directory's first half",
         [](std::string& b) { b.resize(512 + 9 * 512 + 256); }},
        {"another signature", [](std::string& b) { b[0] = 'P'; }},
        {"sectors of 1024 bytes", [](std::string& b) { b[0x1E] = 10; }},
        {"nothing but the header", [](std::string& b) { b.resize(512); }},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one damage from hiding the effect of the next.
        std::string bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(xls::CompoundFileIsSound(bytes)) << c.what;
    }
}

// Compound files another writer makes (libgsf's "gsf createole"): streams
// in the sector table and in the mini stream, next to the workbook stream
// that python3-xlwt wrote.
TEST(CompoundFile, AnotherWritersFilesAreSound) {
    const fs::path folder = test::makeTempDir("gsf");
    const fs::path seed = folder / "seed.xls";
    test::writeBytes(seed, writtenByXlwt());
    // The shell changes into the folder first, so commands can use bare file names. A failed cd
    // skips the command and gives a nonzero status too.
    const auto run = [&](const std::string& command) {
        return std::system(("cd '" + folder.string() + "' && " + command + " >/dev/null").c_str());
    };
    ASSERT_EQ(run("gsf cat seed.xls Workbook > Workbook"), 0) << "libgsf-bin's gsf";
    test::writeBytes(folder / "Notes", std::string(100, 'n'));
    // 4095 bytes is the longest stream that still goes into the mini stream; at 4096 it would take
    // ordinary sectors.
    test::writeBytes(folder / "Tail", std::string(4095, 't'));
    // With 512-byte sectors this takes 137 of them, more than the 128 entries one sector of the
    // table holds.
    test::writeBytes(folder / "Large", std::string(70000, 'l'));
    for (const std::string files : {"Workbook", "Workbook Notes", "Notes Tail Workbook Large"}) {
        // The old out.xls goes first, so a round cannot pass on the file of the round before.
        ASSERT_EQ(run("rm -f out.xls && gsf createole out.xls " + files), 0) << files;
        EXPECT_TRUE(xls::CompoundFileIsSound(test::readBytes(folder / "out.xls"))) << files;
    }
    fs::remove_all(folder);
}

TEST(XlsReply, WhatTheReaderWritesIsReadBack) {
    std::string reply;
    xls::ReplySheet(reply, "Variables");
    // The text has a two-byte letter and a line break, 10 bytes in all, so counting letters or
    // splitting at line ends would not bring it back whole.
    xls::ReplyCell(reply, 22, 2, "Caf\xc3\xa9\nopen");
    xls::ReplyCell(reply, 1, 4, "");
    xls::ReplySheet(reply, "");
    // Rows and columns count from 1; these are the last ones an .xls sheet can have.
    xls::ReplyCell(reply, 65536, 256, "12.5");
    xls::ReplyEnd(reply);
    const auto sheets = xls::ParseReply(reply);
    ASSERT_TRUE(sheets);
    ASSERT_EQ(sheets->size(), 2U);
    EXPECT_EQ((*sheets)[0].name, "Variables");
    ASSERT_EQ((*sheets)[0].cells.size(), 2U);
    EXPECT_EQ((*sheets)[0].cells[0].row, 22);
    EXPECT_EQ((*sheets)[0].cells[0].column, 2);
    EXPECT_EQ((*sheets)[0].cells[0].text, "Caf\xc3\xa9\nopen");
    EXPECT_EQ((*sheets)[0].cells[1].text, "");
    EXPECT_EQ((*sheets)[1].name, "");
    EXPECT_EQ((*sheets)[1].cells[0].row, 65536);

    // Every cut of the reply short of its end, and other damage, is no reply.
    for (size_t n = 0; n < reply.size(); ++n)
        EXPECT_FALSE(xls::ParseReply(reply.substr(0, n))) << n;
    // In order: a cell before any sheet, row 0, column 16385, a length of 5 with 4 bytes left, no
    // line break after the name, a sheet after the end mark, a huge length and an unknown letter.
    for (const char* bad : {"C 1 1 1\nx\nE\n", "S 1\nA\nC 0 1 1\nx\nE\n",
                            "S 1\nA\nC 1 16385 1\nx\nE\n", "S 1\nA\nC 1 1 5\nx\nE\n", "S 1\nAE\n",
                            "E\nS 1\nA\n", "S 99999999999999\nA\nE\n", "X 1\nA\nE\n"})
        EXPECT_FALSE(xls::ParseReply(bad)) << bad;
}

// A reader that is a shell script; `body` runs after the shebang line.
fs::path scriptReader(const fs::path& folder, const std::string& name, const std::string& body) {
    const fs::path file = folder / name;
    test::writeBytes(file, "#!/bin/sh\n" + body + "\n");
    // The script must be executable to start at all; otherwise the fault cases would pass without
    // running their bodies.
    fs::permissions(file, fs::perms::owner_all);
    return file;
}

TEST(XlsReader, OnlyAWholeReplyAndAnOrderlyEndCount) {
    const fs::path folder = test::makeTempDir("xls-readers");
    // The doubled backslashes leave \n as two characters for the shell's printf to turn into line
    // breaks.
    const std::string whole = "S 1\\nA\\nC 1 1 2\\nhi\\nE\\n";
    // The reader sees the workbook's bytes on its standard input.
    const auto echoed = xls::RunReader(scriptReader(folder, "cat", "exec cat"), "workbook bytes",
                                       std::chrono::seconds(60));
    ASSERT_TRUE(echoed);
    EXPECT_EQ(*echoed, "workbook bytes");
    const auto read = xls::RunReader(scriptReader(folder, "good", "printf '" + whole + "'"), "",
                                     std::chrono::seconds(60));
    ASSERT_TRUE(read);
    EXPECT_TRUE(xls::ParseReply(*read));

    // "crashes" and "fails" print a whole reply first, so only the way they end can make it count
    // for nothing. With exec, sleep takes over the shell's own process, so killing the child
    // leaves no sleeper behind holding the output open.
    const struct {
        const char* name;
        std::string body;
        std::chrono::milliseconds limit;
    } faults[] = {
        {"crashes", "printf '" + whole + "'; kill -SEGV $$", std::chrono::seconds(60)},
        {"aborts", "kill -ABRT $$", std::chrono::seconds(60)},
        {"fails", "printf '" + whole + "'; exit 1", std::chrono::seconds(60)},
        {"hangs", "printf 'S 1\\nA\\n'; exec sleep 600", std::chrono::milliseconds(300)},
        {"hangs-silently", "exec sleep 600", std::chrono::milliseconds(300)},
    };
    for (const auto& f : faults) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(xls::RunReader(scriptReader(folder, f.name, f.body), "", f.limit)) << f.name;
        // 50 seconds is below both the 60-second limit and the 600-second sleep, so a crash
        // noticed only at the limit fails here, as does a hang that is not cut short.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(50)) << f.name;
    }
    EXPECT_FALSE(xls::RunReader(folder / "missing", "", std::chrono::seconds(60)));
    // Every child was waited for.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    fs::remove_all(folder);
}

}  // namespace
