/*
 * Checks the variable store against its two places of storage: a variable file with one line per
 * variable, and registry values that hold the data. A store loads when it is built, is changed in
 * memory, and writes on SaveVariables or on release, which is why many tests put it in a block and
 * look at the results after the block. The file is written first and the registry values follow
 * only if that worked. Further tests cover foreign, short and unwritable files, linked and cut
 * data, number ranges, and the move from a read-only plug-in folder to the program folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "platform/Text.h"
#include "plugins/nyxVariablePlugin/clsVariableAccess.h"
#include "tests/support/TeamFolder.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

// The number is padded to three digits, so 21 reads VBL021. The default "<absent>" tells a value
// that was never written from one stored as an empty string.
std::string variableValue(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "VBL%03d", n);
    return GetRegValue("Lumicue3", "Variables", name, "<absent>");
}

// Counts CR LF pairs, going on two characters after each find. Text behind the last pair is not
// counted, so the result equals the number of finished lines.
size_t lines(const std::string& text) {
    size_t n = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++n;
    return n;
}

// A link holder over a fixed value.
class FakeLink : public VariableLinkHolder {
  public:
    // Left empty, it stands for a link that exists but has nothing to deliver.
    std::optional<std::string> value;
    bool linkable = true;
    std::string source;
    std::string format;
    void SetFormat(const std::string& f) override { format = f; }
    std::string SourceDoc() const override { return source; }
    // A refused link leaves source as it was, so a test can make linking fail by clearing
    // linkable. When it succeeds, SourceDoc returns the string that was asked for.
    bool CreateLink(const std::string& s) override {
        if (!linkable) return false;
        source = s;
        return true;
    }
    std::optional<std::string> Value() override { return value; }
};

// Each test starts with the registry key deleted and a new folder used both as library and as data
// folder. Without that, a file setting or data value left by an earlier test would be loaded by
// the next store. Message boxes are caught, so a test can check which ones were shown.
class VariableStoreTest : public testing::Test {
  protected:
    void SetUp() override {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3");
        folder = test::makeTempDir("variables");
        clsVariableAccess::setLibraryFolder(folder.string());
        clsVariableAccess::setDataFolder(clsVariableAccess::libraryFolder());
    }
    fs::path folder;
    ScopedScriptedMessageBoxes boxes;
};

TEST_F(VariableStoreTest, AFreshInstallationStartsWithDefaultsAndWritesThemOnRelease) {
    // The general edition has to go first. Both editions use the same VBL names in the registry,
    // so the larger one would already have filled VBL181, which the general pass expects to be
    // absent.
    for (const VariableEdition* e : {&VariableEdition::general(), &VariableEdition::xjq()}) {
        const fs::path file = folder / e->defaultFile;
        {
            clsVariableAccess store(*e);
            EXPECT_EQ(store.VariableName(1), "Text Var 1");
            EXPECT_EQ(store.VariableName(e->textVariables),
                      "Text Var " + std::to_string(e->textVariables));
            // Cell variables are numbered on from the text variables but named from 1 again. With
            // 160 of them, the capacity is 20 + 160 = 180 for the general edition and 256 + 160 =
            // 416 for the other.
            EXPECT_EQ(store.VariableName(e->textVariables + 1), "Cell Var 1");
            EXPECT_EQ(store.VariableName(e->capacity()), "Cell Var 160");
            EXPECT_EQ(store.VariableColor(5), "1");
            EXPECT_EQ(store.VariableBlink(5), "2");
            EXPECT_EQ(store.VariableMaxLength(e->textVariables), "250");
            EXPECT_EQ(store.VariableMaxLength(e->textVariables + 1), "58");
            EXPECT_EQ(store.CurrFileName(), e->defaultFile);
            // Loading defaults creates no file; it appears when the store is released at the end
            // of this block.
            EXPECT_FALSE(fs::exists(file));
        }
        const std::string text = loadFile(file).value_or("");
        // One line for the header and one for each variable: 181 lines for the general edition,
        // 417 for the other.
        EXPECT_EQ(lines(text), static_cast<size_t>(e->capacity()) + 1);
        EXPECT_EQ(text.substr(0, text.find("\r\n")), "\"" + std::string(e->header) + "\"");
        EXPECT_EQ(variableValue(1), "");
        EXPECT_EQ(variableValue(e->capacity()), "");
        EXPECT_EQ(variableValue(e->capacity() + 1), "<absent>");
        EXPECT_EQ(GetRegValue("Lumicue3", "VariablePlugin", e->fileSetting, ""),
                  (folder / e->defaultFile).string());
    }
}

TEST_F(VariableStoreTest, FileLinesAndRegistryValuesAsWritten) {
    {
        clsVariableAccess store;
        store.VariableData(1, "Hello");
        store.VariableData(2, "say \"hi\", then; go");
        store.VariableData(21, "cell one");
    }
    const std::string text = loadFile(folder / "varinfo.vls").value_or("");
    // A line is one quoted string with its fields split by the byte 0x01: the name comes first,
    // the data fifth, the link sixth (empty here) and the maximum length seventh. The literal is
    // broken up so that the hex escapes do not run into the digits after them.
    const std::string first =
        "\"Text Var 1\x01"
        "1\x01"
        "2\x01"
        "2\x01"
        "Hello\x01\x01"
        "250\"\r\n";
    EXPECT_NE(text.find("\"VariableFileNYX1.1\"\r\n" + first), std::string::npos);
    // Quotes wrap the whole line, so a quote inside the data is stored as a zero byte and turned
    // back on loading. The length 18 is needed because the text would otherwise end at the first
    // zero byte.
    EXPECT_NE(text.find(std::string("say \0hi\0, then; go", 18)), std::string::npos);
    EXPECT_EQ(variableValue(1), "Hello");
    EXPECT_EQ(variableValue(21), "cell one");

    // A second store built from the saved state shows that the round trip gives back the quotes,
    // the comma and the semicolon unchanged.
    clsVariableAccess back;
    EXPECT_EQ(back.VariableData(2), "say \"hi\", then; go");
    EXPECT_EQ(back.VariableName(21), "Cell Var 1");
    EXPECT_EQ(back.VariableData(21), "cell one");
}

// The variable file comes before the data values: a file that cannot be
// written (a file stands where its folder should be) leaves them as they were.
TEST_F(VariableStoreTest, AFileThatCannotBeWrittenLeavesTheDataValues) {
    {
        clsVariableAccess store;
        store.VariableData(1, "Saved");
    }
    ASSERT_EQ(variableValue(1), "Saved");
    // With a plain file named "blocked", no folder of that name can be made, so writing vars.vls
    // beneath it fails on each try.
    test::writeBytes(folder / "blocked", "a file, not a folder");
    const std::string path = (folder / "blocked" / "vars.vls").string();
    {
        clsVariableAccess store;
        store.LoadVariables(path);
        store.VariableData(1, "Lost");
        store.SaveVariables();
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(variableValue(1), "Saved");
    }
    // Checked again after the block, because the release of the store tries to save once more and
    // must not let "Lost" through either.
    EXPECT_EQ(variableValue(1), "Saved");
}

// A save in a process whose disk fills up half-way is reported, and the old
// variable file stays whole.
TEST_F(VariableStoreTest, AFailedSaveIsReportedAndTheOldFileStaysWhole) {
    const std::string path = (folder / "vars.vls").string();
    {
        clsVariableAccess store;
        store.LoadVariables(path);
        store.VariableData(1, "Saved");
        store.SaveVariables();
    }
    const std::string before = test::readBytes(path);
    ASSERT_GT(before.size(), 200u);
    // The limit is half the size of the old file, so the new text, of about the same length,
    // cannot be written in full. It runs in a process of its own so that the limit does not touch
    // the other tests, and the exit code carries the answer back: 0 if the last report names the
    // failed save.
    const pid_t pid = test::startWithFileSizeLimit(before.size() / 2, [&] {
        clsVariableAccess store;
        store.LoadVariables(path);
        store.VariableData(1, "Changed");
        store.SaveVariables();
        return ErrorReport::lastReport().find("The variables were not saved") != std::string::npos
                   ? 0
                   : 1;
    });
    EXPECT_EQ(test::exitCodeOf(pid), 0) << "the failed save was not reported";
    EXPECT_EQ(test::readBytes(path), before);
    // The data value has not moved to "Changed" either, so file and registry still agree.
    EXPECT_EQ(variableValue(1), "Saved");
}

TEST_F(VariableStoreTest, AShortFileLeavesTheRestAtTheirDefaults) {
    const fs::path file = folder / "shop.vls";
    // The first line stops after the data, so link and maximum length are missing. The second has
    // blanks before its quote and an extra eighth field. Both are accepted, and the variables
    // without a line, from 3 on, keep their defaults.
    std::ofstream(file, std::ios::binary) << "\"VariableFileNYX1.1\"\r\n"
                                          << "\"Price\x01"
                                             "3\x01"
                                             "1\x01"
                                             "2\x01"
                                             "9.99\"\r\n"
                                          << "  \"Second\x01"
                                             "2\x01"
                                             "2\x01"
                                             "2\x01"
                                             "x\x01\x01"
                                             "12\x01"
                                             "extra\"\r\n";
    clsVariableAccess store;
    store.LoadVariables(file.string());
    EXPECT_EQ(store.VariableName(1), "Price");
    EXPECT_EQ(store.VariableData(1), "9.99");
    EXPECT_EQ(store.VariableOLELink(1), "");
    EXPECT_EQ(store.VariableMaxLength(1), "250");  // empty field 6
    EXPECT_EQ(store.VariableMaxLength(2), "12");
    EXPECT_EQ(store.VariableName(3), "Text Var 3");
    EXPECT_EQ(store.CurrFileName(), "shop.vls");
    // Loading a file also records its path, so a store built later starts with that file.
    EXPECT_EQ(GetRegValue("Lumicue3", "VariablePlugin", "VarFileLoc", ""), file.string());
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(VariableStoreTest, AFileOfTheOtherEditionIsRefusedAndKept) {
    const fs::path file = folder / "other.vls";
    // The header belongs to the other edition, while the store below is of the general one. Apart
    // from that the line is well formed, so the refusal rests on the header.
    const std::string other =
        "\"XJQVariableFileNYX1.1\"\r\n\"Mine\x01"
        "1\x01"
        "2\x01"
        "2\x01"
        "keep\"\r\n";
    std::ofstream(file, std::ios::binary) << other;
    {
        clsVariableAccess store;
        store.LoadVariables(file.string());
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].prompt,
                  "Error, this file version is not compatible with this plugin!");
        EXPECT_EQ(store.VariableName(1), "Text Var 1");
    }
    // Compared after the store has been released: neither the refused load nor the save on release
    // may write over the foreign file.
    EXPECT_EQ(loadFile(file).value_or(""), other);
}

TEST_F(VariableStoreTest, DisplayableDataIsCutAndFollowsItsLink) {
    clsVariableAccess store;
    store.VariableData(1, "ABCDEFG");
    store.VariableMaxLength(1, "3");
    EXPECT_EQ(store.GetDisplayableData(1, nullptr), "ABC");

    store.VariableOLELink(1, "/data/prices.xlsx!Sheet1!R2C3");
    FakeLink link;
    link.value = "12\r\n345";
    // The line break is taken out before the cut: "12\r\n345" becomes "12345" and then "123".
    // Cutting first would have spent part of the three characters on the break.
    EXPECT_EQ(store.GetDisplayableData(1, &link), "123");
    EXPECT_EQ(link.format, "CF_TEXT");
    EXPECT_EQ(link.source, "/data/prices.xlsx!Sheet1!R2C3");

    FakeLink gone;
    gone.linkable = false;
    // When the link cannot be made, the stored data is shown instead. It comes back whole, seven
    // characters in spite of the maximum of 3.
    EXPECT_EQ(store.GetDisplayableData(1, &gone), "ABCDEFG");
    // The link itself still stands here, but it delivers no value; the result is the same uncut
    // stored data.
    link.value.reset();
    EXPECT_EQ(store.GetDisplayableData(1, &link), "ABCDEFG");

    store.VariableOLELink(1, "");
    // A maximum length that is no whole number of a Long leaves the data uncut.
    for (const char* max : {"three", "1e23", "-1e23", "2147483648", "1E+300"}) {
        // 2147483648 is one more than a Long can hold, and the exponent forms lie far outside its
        // range. The largest Long, 2147483647, is tried below and simply exceeds the length of the
        // data.
        store.VariableMaxLength(1, max);
        EXPECT_EQ(store.GetDisplayableData(1, nullptr), "ABCDEFG") << max;
    }
    store.VariableMaxLength(1, "2147483647");
    EXPECT_EQ(store.GetDisplayableData(1, nullptr), "ABCDEFG");
    // 2.5 is taken as 2. The case does not tell cutting off the fraction from rounding halves to
    // the even number, as both give 2.
    store.VariableMaxLength(1, "2.5");
    EXPECT_EQ(store.GetDisplayableData(1, nullptr), "AB");
}

TEST_F(VariableStoreTest, NumbersOutsideTheTableAreRefused) {
    clsVariableAccess store;
    // Numbers start at 1, and 181 is the first one past the general capacity of 180. ADD_FAILURE
    // is reached only when nothing was thrown, and the loop still goes on to the next number.
    for (int16_t n : {int16_t(0), int16_t(181), int16_t(-1)}) {
        try {
            (void)store.VariableData(n);
            ADD_FAILURE() << n;
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), 9);
        }
    }
    // The limits belong to the edition and not to the class: 256 is the last text variable here
    // and 257 the first cell, both past the end of the general table.
    clsVariableAccess xjq(VariableEdition::xjq());
    EXPECT_EQ(xjq.VariableMaxLength(256), "250");
    EXPECT_EQ(xjq.VariableName(257), "Cell Var 1");
}

}  // namespace

namespace lumi {
namespace {

// The files of earlier runs lay beside the plug-in library, a folder an
// installation shares between users and keeps read-only: such a file is read
// once, and every save goes to the program folder.
struct OldPlaceCase {
    const char* name;
    bool settingNamesTheOldFile;  // "VarFileLoc" names the file beside the library
};
// GoogleTest finds this function through the namespace of the type and prints the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const OldPlaceCase& c, std::ostream* os) { *os << c.name; }

class VariableFilesFolder : public testing::TestWithParam<OldPlaceCase> {};

TEST_P(VariableFilesFolder, AReadOnlyPluginFolderIsReadOnceAndNeverWritten) {
    // Each edition gets a cleared registry and its own pair of folders, so the second pass cannot
    // pick up the setting or the file the first one left.
    for (const VariableEdition* e : {&VariableEdition::general(), &VariableEdition::xjq()}) {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3");
        const fs::path base = test::makeTempDir("varfolders");
        const fs::path plugins = base / "Plugins";
        const fs::path program = base / "program";
        fs::create_directories(plugins);
        fs::create_directories(program);
        clsVariableAccess::setLibraryFolder(plugins.string());
        clsVariableAccess::setDataFolder(program.string());
        {
            // This store just supplies the file text. The test saves it into the plug-in folder
            // itself, since a store's own saves go to the program folder.
            clsVariableAccess before(*e, clsVariableAccess::ReadOnly);
            before.VariableData(1, "Kept from before");
            ASSERT_TRUE(saveFileAtomically((plugins / e->defaultFile).string(), before.fileText()));
        }
        const std::string old = loadFile(plugins / e->defaultFile).value_or("");
        // Read and execute rights without write allow the folder to be listed and its file opened,
        // but no file to be created, renamed or removed in it.
        fs::permissions(plugins, fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
        if (GetParam().settingNamesTheOldFile)
            SetRegValue("Lumicue3", "VariablePlugin", e->fileSetting,
                        (plugins / e->defaultFile).string());
        {
            // The old file has to be found both through the setting and, when there is no setting,
            // by its default name beside the library. The release of this store then saves to the
            // program folder.
            clsVariableAccess store(*e);
            EXPECT_EQ(store.VariableData(1), "Kept from before") << e->defaultFile;
            store.VariableData(2, "New");
        }
        EXPECT_EQ(loadFile(plugins / e->defaultFile).value_or(""), old) << e->defaultFile;
        // A single entry means that no temporary file was left beside the old one.
        EXPECT_EQ(std::distance(fs::directory_iterator(plugins), fs::directory_iterator()), 1);
        EXPECT_EQ(GetRegValue("Lumicue3", "VariablePlugin", e->fileSetting, ""),
                  (program / e->defaultFile).string());
        {
            // With a file now in both folders, the new one has to win: it holds the old text of
            // variable 1 as well as the "New" that the plug-in folder's file lacks.
            clsVariableAccess again(*e, clsVariableAccess::ReadOnly);
            EXPECT_EQ(again.VariableData(1), "Kept from before");
            EXPECT_EQ(again.VariableData(2), "New");
            EXPECT_EQ(again.currentFile(), (program / e->defaultFile).string());
        }
        // The write right is given back so that the temporary folder can be cleared away. The two
        // folders are static settings of the class, so they are emptied to keep later tests from
        // using these paths.
        fs::permissions(plugins, fs::perms::owner_all);
        clsVariableAccess::setDataFolder({});
        clsVariableAccess::setLibraryFolder({});
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, VariableFilesFolder,
                         testing::Values(OldPlaceCase{"noSetting", false},
                                         OldPlaceCase{"settingNamesTheOldFile", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a folder set, the files go to the program folder.
TEST(VariableFilesFolderDefault, IsTheProgramFolder) {
    // The folder is emptied here as well, so the result does not depend on which tests ran before.
    clsVariableAccess::setDataFolder({});
    EXPECT_EQ(clsVariableAccess::dataFolder(), GetAppPath());
}

}  // namespace
}  // namespace lumi
