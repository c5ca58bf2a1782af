/*
 * Checks how variable numbers become command bytes, how the update-on-transmit setting is kept,
 * and how extended characters are mapped for a font. The tests take both editions, since they
 * differ in the number of text variables, in the form of the bytes and in the mapping.
 * Registration writes to a key file that both editions share, so the order of the
 * RegisterVariableLabels calls decides what a key holds. The mapping depends on files in the
 * Extended folder under the program folder, which the last test creates halfway through.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/commands/clsCommandInterface.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "plugins/nyxVariablePlugin/VariableLabels.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

// A new read-only table is opened for each lookup, so the answer comes from what registration has
// written and not from a table loaded earlier. A key that is not there comes back as its own name.
std::string bytesOf(const std::string& key) {
    clsCommandInterface table(clsCommandInterface::Mode::ReadOnly);
    return table.sCommandBytesByKey(key);
}

TEST(VariableLabels, OneRegistrationBindsEveryKeyOfTheEdition) {
    const auto& general = VariableEdition::general();
    RegisterVariableLabels(general);
    EXPECT_EQ(bytesOf("VBL001"),
              "\x1E"
              "A");
    EXPECT_EQ(bytesOf("VBL020"),
              "\x1E"
              "T");
    // The general edition has 20 text variables, lettered A to T. Cell variables follow and count
    // from zero: 21 gives V000 and 180 gives V159.
    EXPECT_EQ(bytesOf("VBL021"),
              "\x1E"
              "V000");
    EXPECT_EQ(bytesOf("VBL180"),
              "\x1E"
              "V159");
    EXPECT_EQ(bytesOf("VBL181"), "VBL181");  // no such key: the key itself

    // Again: nothing changes, the file is not written.
    const std::string file = clsCommandInterface::KeyByteFilePath();
    const std::string before = loadFile(toLocalPath(file)).value_or("");
    // Equal content alone would not rule out a rewrite with the same bytes, so the write time is
    // compared as well.
    const auto stamp = fs::last_write_time(toLocalPath(file));
    RegisterVariableLabels(general);
    EXPECT_EQ(loadFile(toLocalPath(file)).value_or(""), before);
    EXPECT_EQ(fs::last_write_time(toLocalPath(file)), stamp);

    // The other edition's bytes in place: everything of this edition is written again.
    const auto& xjq = VariableEdition::xjq();
    RegisterVariableLabels(xjq);
    // This edition has 256 text variables with three digits counted from zero, so 256 is A255. Its
    // cells start at 257 with V000 and end at 416 with V159.
    EXPECT_EQ(bytesOf("VBL001"),
              "\x1E"
              "A000");
    EXPECT_EQ(bytesOf("VBL256"),
              "\x1E"
              "A255");
    EXPECT_EQ(bytesOf("VBL257"),
              "\x1E"
              "V000");
    EXPECT_EQ(bytesOf("VBL416"),
              "\x1E"
              "V159");
    RegisterVariableLabels(general);
    EXPECT_EQ(bytesOf("VBL001"),
              "\x1E"
              "A");
    EXPECT_EQ(bytesOf("VBL021"),
              "\x1E"
              "V000");
    // Going back to the general edition rewrites keys 1 to 180 and no more. Key 300 keeps its cell
    // number from the larger edition, 300 - 257 = 43.
    EXPECT_EQ(bytesOf("VBL300"),
              "\x1E"
              "V043");  // the XJQ key stays, never removed
}

TEST(VariableLabels, UpdateOnTransmitPerEdition) {
    // The test clears nothing beforehand and relies on both settings being off at the start. The
    // call with one argument reads, the one with two writes.
    for (const VariableEdition* e : {&VariableEdition::general(), &VariableEdition::xjq()}) {
        EXPECT_FALSE(UpdateOnTransmit(*e));
        UpdateOnTransmit(*e, true);
        EXPECT_TRUE(UpdateOnTransmit(*e));
    }
    EXPECT_EQ(GetRegValue("Lumicue3", "VariablePlugin", "UpdateOnTransmit", ""), "True");
    UpdateOnTransmit(VariableEdition::general(), false);
    EXPECT_FALSE(UpdateOnTransmit(VariableEdition::general()));
    EXPECT_TRUE(UpdateOnTransmit(VariableEdition::xjq()));  // kept apart, per user
}

TEST(VariableLabels, ExtendedCharactersMapOntoTheFontsIndex) {
    EXPECT_EQ(MapExtendedCharacters(VariableEdition::general(), "caf\xE9"), "caf\xE9");
    // No font files: unchanged.
    EXPECT_EQ(MapExtendedCharacters(VariableEdition::xjq(), "caf\xE9"), "caf\xE9");

    const fs::path folder = fs::path(toLocalPath(GetAppPath())) / "Extended";
    fs::create_directories(folder);
    // The length 6 is given because the data starts with a zero byte, where a plain C string would
    // end. A character's place in the index plus 0x80 is its new code: é 0x80, ü 0x81, ñ 0x82.
    std::ofstream(folder / "6X8L.IDX", std::ios::binary)
        << std::string("\x00\xE9\x00\xFC\x00\xF1", 6);  // é ü ñ, high byte first
    std::ofstream(folder / "6X8L.CFF", std::ios::binary) << "font";
    EXPECT_EQ(MapExtendedCharacters(VariableEdition::xjq(), "\xFC"), "\x81");
    EXPECT_EQ(MapExtendedCharacters(VariableEdition::xjq(), "Plain text 123"), "Plain text 123");
    // The character 0xE4 is not in the index and is dropped, so nothing stands between b and c.
    // The literals are split because a hex escape would otherwise take in the following b or c as
    // a digit.
    EXPECT_EQ(MapExtendedCharacters(VariableEdition::xjq(),
                                    "a\xE9"
                                    "b\xE4"
                                    "c\xF1"),
              "a\x80"
              "bc\x82");
}

}  // namespace
