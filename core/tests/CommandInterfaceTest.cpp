/*
 * Checks how the table of command keys is loaded from its file, looked up, changed and written
 * back. The path comes from the registry value KeyByteFile, or else is a default under the
 * application folder. An instance saves when it is destroyed, so many tests hold it in an inner
 * block and compare the file's bytes after the block; Flush saves earlier and reports success.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/commands/clsCommandInterface.h"
#include "core/tests/DisplayDbTestSupport.h"
#include "platform/Error.h"
#include "platform/RegAccess.h"

using namespace lumi;
using lumi::test::appFolder;
using lumi::test::readBytes;
using lumi::test::writeBytes;

namespace {

using CommandKeys = lumi::test::DisplayDbTest;

// The file used when the registry names no other.
std::filesystem::path keyFile() { return appFolder() / "db" / "LumicueLite.dat"; }

const std::string kSep = "\xFF";

// The fourteen built-in lines as the file holds them.
std::string builtInLines() {
    // Builds one line of four fields: key, command bytes and two empty fields, closed by CR LF.
    // The key "##C" with code 3 gives "##C", FF, 03, FF, FF, CR, LF.
    auto line = [](const std::string& key, std::initializer_list<int> codes) {
        std::string bytes;
        for (int c : codes) bytes += static_cast<char>(c);
        return key + "\xFF" + bytes + "\xFF\xFF\r\n";
    };
    // The order is part of the expectation, because commands are also addressed by number: "##C"
    // is the ninth and the key A6 the tenth.
    return line("|h:m|", {20}) + line("|hm|", {30, 20}) + line("|m/dd/y|", {4, 49}) +
           line("|mmmmmmm_dd,_yyy|", {4, 50}) + line("|dddddddd_mmmmmmmm_dd,_yyy|", {4, 51}) +
           line("|mm_d|", {4, 52}) + line("|ddddddd|", {4, 53}) + line("##F", {6}) +
           line("##C", {3}) + line("\xA6", {127}) + line("|CMMMMMM_DD,_YYY|", {4, 54}) +
           line("|CDDDDDDD_MMMMMMMM_DD,_YYY|", {4, 55}) + line("|CM_D|", {4, 56}) +
           line("|CDDDDDD|", {4, 57});
}

}  // namespace

// Number 0 gives empty text, while a number past the end throws. A key that is not in the table
// comes back unchanged as its own bytes, and the look-up is case-sensitive, so "##c" is not found.
TEST_F(CommandKeys, NoFileGivesTheBuiltInsAndWritesThem) {
    {
        clsCommandInterface keys;
        EXPECT_EQ(keys.iTotalCommands(), 14);
        EXPECT_EQ(keys.sCommandKeyByNum(1), "|h:m|");
        EXPECT_EQ(keys.sCommandKeyByNum(0), "");
        EXPECT_EQ(keys.sCommandBytesByKey("##C"), "\x03");
        EXPECT_EQ(keys.sCommandBytesByKey("##c"), "##c");
        EXPECT_EQ(keys.sCommandBytesByKey("nothing"), "nothing");
        EXPECT_EQ(keys.sCommandBytesByNum(10), "\x7F");
        EXPECT_THROW(keys.sCommandKeyByNum(15), VbError);
        EXPECT_THROW(keys.sCommandBytesByNum(15), VbError);
        keys.SortCommandByLargestFirst();
        EXPECT_EQ(keys.sCommandKeyByNum(1), "|h:m|");
    }
    EXPECT_EQ(readBytes(keyFile()), builtInLines());
    // Creating the file also records its path in the registry.
    EXPECT_EQ(GetRegValue("LumicueLite", "Commands", "KeyByteFile", ""), keyFile().string());
}

// The junk lines are well formed, so they are replaced because of their position and not because
// they fail to parse. Entries of the user's own can start only at line fifteen.
TEST_F(CommandKeys, FirstFourteenLinesAreAlwaysTheBuiltIns) {
    std::string junk;
    for (int i = 0; i < 14; ++i) junk += "junk" + kSep + "x\r\n";
    writeBytes(keyFile(), junk);
    clsCommandInterface keys;
    EXPECT_EQ(keys.iTotalCommands(), 14);
    EXPECT_EQ(keys.sCommandKeyByNum(9), "##C");
}

TEST_F(CommandKeys, FileEntriesRoundTrip) {
    std::string file = builtInLines() + "ABC" + kSep + "XYZ\r\n" + "\r\n" + "k" + kSep + "v" +
                       kSep + "2" + kSep + "3" + kSep + "extra\r\n";
    writeBytes(keyFile(), file);
    {
        clsCommandInterface keys(clsCommandInterface::Mode::ReadWrite);
        ASSERT_EQ(keys.iTotalCommands(), 17);
        EXPECT_EQ(keys.sCommandKeyByNum(15), "ABC");
        EXPECT_EQ(keys.sCommandBytesByNum(15), "XYZ");
        EXPECT_EQ(keys.sCommandKeyByNum(16), "");
        EXPECT_EQ(keys.sCommandKeyByNum(17), "k");
        // The literal is split so that the digit 1 does not become part of the hex escape.
        keys.sCommandBytesByKey("VBL001",
                                "\x1E"
                                "1");
        ASSERT_TRUE(keys.Flush());
    }
    // Saving writes each entry with exactly three separators: short lines are padded, the blank
    // line becomes three bare separators, and the fifth field of "k" is gone.
    EXPECT_EQ(readBytes(keyFile()), builtInLines() + "ABC" + kSep + "XYZ" + kSep + kSep + "\r\n" +
                                        kSep + kSep + kSep + "\r\n" + "k" + kSep + "v" + kSep +
                                        "2" + kSep + "3\r\n" + "VBL001" + kSep +
                                        "\x1E"
                                        "1" +
                                        kSep + kSep + "\r\n");
}

// With a second argument the look-up functions become setters. A new key is appended as number 15
// and a known one is changed in place. An empty value does not delete the entry, and an empty key
// adds nothing.
TEST_F(CommandKeys, SettingAKeyAppendsThenChangesIt) {
    clsCommandInterface keys;
    keys.sCommandBytesByKey("VBL001", "seq1");
    EXPECT_EQ(keys.iTotalCommands(), 15);
    keys.sCommandBytesByKey("VBL001", "seq2");
    EXPECT_EQ(keys.iTotalCommands(), 15);
    EXPECT_EQ(keys.sCommandBytesByNum(15), "seq2");
    keys.sCommandBytesByKey("VBL001", "");
    keys.sCommandBytesByKey("", "x");
    EXPECT_EQ(keys.sCommandBytesByNum(15), "seq2");
    EXPECT_EQ(keys.iTotalCommands(), 15);
    keys.sCommandBytesByNum(15, "seq3");
    EXPECT_EQ(keys.sCommandBytesByKey("VBL001"), "seq3");
}

// A rewrite would pad the short line with two more separators, so equal bytes prove that nothing
// was written.
TEST_F(CommandKeys, UnchangedTableIsNotRewritten) {
    std::string file = builtInLines() + "ABC" + kSep + "XYZ\r\n";  // short line kept as it is
    writeBytes(keyFile(), file);
    { clsCommandInterface keys; }
    EXPECT_EQ(readBytes(keyFile()), file);
}

TEST_F(CommandKeys, ReadOnlyInstanceNeverWrites) {
    {
        clsCommandInterface keys(clsCommandInterface::Mode::ReadOnly);
        keys.sCommandBytesByKey("X", "y");
    }
    EXPECT_FALSE(std::filesystem::exists(keyFile()));
}

// Both instances load the file before either adds its key. They are destroyed in reverse order, b
// before a, so the later save must keep a key that its instance never loaded: 14 built-ins plus
// two keys make 16.
TEST_F(CommandKeys, TwoInstancesKeepEachOthersKeys) {
    writeBytes(keyFile(), builtInLines());
    {
        clsCommandInterface a;
        clsCommandInterface b;
        a.sCommandBytesByKey("VBL001", "one");
        b.sCommandBytesByKey("CR01", "two");
    }
    clsCommandInterface c;
    EXPECT_EQ(c.sCommandBytesByKey("VBL001"), "one");
    EXPECT_EQ(c.sCommandBytesByKey("CR01"), "two");
    EXPECT_EQ(c.iTotalCommands(), 16);
}

// The built-ins are still available after a failed load, but the table must not be saved, since
// what the file holds is unknown.
TEST_F(CommandKeys, FailedLoadNeverWrites) {
    std::filesystem::create_directories(keyFile());  // a folder where the file should be
    {
        clsCommandInterface keys;
        EXPECT_EQ(keys.iTotalCommands(), 14);
        keys.sCommandBytesByKey("VBL001", "one");
        EXPECT_FALSE(keys.Flush());
    }
    EXPECT_TRUE(std::filesystem::is_directory(keyFile()));
}

// The changed table goes back to the file the registry names, and no file appears at the default
// path.
TEST_F(CommandKeys, RegistryNamesTheFile) {
    auto other = lumi::test::makeTempDir("keys") / "keys.dat";
    writeBytes(other, builtInLines() + "Q" + kSep + "R\r\n");
    SetRegValue("LumicueLite", "Commands", "KeyByteFile", other.string());
    {
        clsCommandInterface keys;
        EXPECT_EQ(keys.sCommandBytesByKey("Q"), "R");
        keys.sCommandBytesByKey("S", "T");
    }
    EXPECT_EQ(readBytes(other), builtInLines() + "Q" + kSep + "R" + kSep + kSep + "\r\nS" + kSep +
                                    "T" + kSep + kSep + "\r\n");
    EXPECT_FALSE(std::filesystem::exists(keyFile()));
}

// Two folder levels are missing here, and constructing the instance creates them even in read-only
// mode.
TEST_F(CommandKeys, CreationMakesTheFolderOfTheFile) {
    auto folder = lumi::test::makeTempDir("keys") / "not" / "yet";
    SetRegValue("LumicueLite", "Commands", "KeyByteFile", (folder / "keys.dat").string());
    clsCommandInterface keys(clsCommandInterface::Mode::ReadOnly);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}
