/*
 * Checks the registry class, the file-backed store below it and the shorter access functions above
 * it. The fixture joins a RegistryRoutines object to a store in a temporary folder: put and raw go
 * straight to the store's bytes, while the tests use the class, so each side can check the other.
 * The root, key root and subkey must be set before values are reached. The last test uses the
 * default store, which GetRegValue and SetRegValue share.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Error.h"
#include "platform/RegAccess.h"
#include "platform/RegistryRoutines.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;

namespace {

// The explicit length keeps zeros inside the text, where a plain conversion would stop at the
// first. It may count the literal's own final zero: z("x", 2) is x and a zero.
std::string z(const char* s, size_t n) { return std::string(s, n); }

class RegistryRoutinesTest : public testing::Test {
  protected:
    // store must be declared before reg, since members are built in that order and reg is built
    // from store. The key is named here but not created, so a test starts without it.
    RegistryRoutinesTest() : store(test::makeTempDir("reg")), reg(store) {
        reg.hKey(HKEY_LOCAL_MACHINE);
        reg.KeyRoot("Software\\Vornex");
        reg.Subkey("LumicueLite");
    }
    // Writes raw bytes of any type, including types SetRegistryValue refuses. Creating a key that
    // exists also gives kRegOk, so put can be called repeatedly.
    void put(const std::string& name, uint32_t type, const std::string& data) {
        ASSERT_EQ(store.createKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite"), kRegOk);
        ASSERT_EQ(
            store.setValue(HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite", name, {type, data}),
            kRegOk);
    }
    RegValue raw(const std::string& name) {
        RegValue v;
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_EQ(store.getValue(HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite", name, v),
                  kRegOk);
        return v;
    }
    RegistryStore store;
    RegistryRoutines reg;
};

TEST_F(RegistryRoutinesTest, NewObjectIsUnbound) {
    RegistryRoutines fresh(store);
    EXPECT_EQ(fresh.hKey(), 0u);
    EXPECT_EQ(fresh.KeyRoot(), "");
    EXPECT_EQ(fresh.Subkey(), "");
    EXPECT_FALSE(fresh.KeyExists());
    // An empty text marks the failure; success is the text "0".
    EXPECT_EQ(fresh.CreateKey("X"), "");
    EXPECT_FALSE(fresh.SetRegistryValue("v", "x", REG_SZ));
}

TEST_F(RegistryRoutinesTest, MissingValueGivesTheDefault) {
    EXPECT_EQ(reg.GetRegistryValue("Nope", "dflt").toString(), "dflt");
    // Without a default the result is an empty Variant, which converts to "", 0 or false without
    // an error.
    Variant none = reg.GetRegistryValue("Nope");
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.toString(), "");
    EXPECT_EQ(none.toInt32(), 0);
    EXPECT_FALSE(none.toBool());
    // This creates the key, so the next read finds the key but not the value; the reads above
    // found neither.
    put("Other", REG_SZ, z("x", 2));
    EXPECT_EQ(reg.GetRegistryValue("Nope", 7).toInt32(), 7);
}

struct ReadCase {
    const char* name;
    uint32_t type;
    std::string data;
    Variant expected;  // "<default>" stands for the default
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

const Variant kDefault("<default>");

std::vector<ReadCase> readCases() {
    // A text loses one final zero and keeps those inside; a list loses both of its final zeros.
    // Numbers are stored low byte first: FB FF FF FF is -5. Data of size zero, a number of 2
    // bytes, a list that starts with a zero and an unsupported type give the default.
    return {
        {"Text", REG_SZ, z("abc\0", 4), "abc"},
        {"EmptyText", REG_SZ, z("\0", 1), ""},
        {"TextOfSizeZero", REG_SZ, "", kDefault},
        {"ZerosInsideKept", REG_SZ, z("a\0b\0", 4), z("a\0b", 3)},
        {"LongText", REG_SZ, std::string(3000, 'q') + '\0', std::string(3000, 'q')},
        {"Expanded", REG_EXPAND_SZ, z("%LUMI_REG_TEST%\\x %NOT_SET_ANYWHERE%\0", 37),
         "/opt/lumi\\x %NOT_SET_ANYWHERE%"},
        {"ExpandOfSizeZero", REG_EXPAND_SZ, "", kDefault},
        {"Binary", REG_BINARY, "\x0a\xff\x10", Variant(Variant::Bytes{10, 255, 16})},
        {"BinaryOfSizeZero", REG_BINARY, "", kDefault},
        {"DwordNegative", REG_DWORD, "\xfb\xff\xff\xff", -5},
        {"DwordLarge", REG_DWORD, z("\0\0\0\x80", 4), static_cast<int>(INT32_MIN)},
        {"DwordShort", REG_DWORD, "ab", kDefault},
        {"MultiText", REG_MULTI_SZ, z("a\0bc\0\0", 6), z("a\0bc", 4)},
        {"MultiFirstEmpty", REG_MULTI_SZ, z("\0b\0\0", 4), kDefault},
        {"MultiTooShort", REG_MULTI_SZ, "x", kDefault},
        {"OtherType", 11, "12345678", kDefault},
    };
}

// WithParamInterface adds the parameter to an existing fixture; TestWithParam would bring in a
// second testing::Test base.
class RegistryRead : public RegistryRoutinesTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(RegistryRead, ByType) {
    // Must be set before the read, which expands %LUMI_REG_TEST%. A name that is not set stays in
    // the text, percent signs included.
    setenv("LUMI_REG_TEST", "/opt/lumi", 1);
    const ReadCase& c = GetParam();
    put("V", c.type, c.data);
    // Stored as "V" and read as "v": letter case in value names is ignored.
    EXPECT_EQ(reg.GetRegistryValue("v", kDefault), c.expected);
    Variant remote =
        reg.ReadRemoteRegistryValue("", HKEY_LOCAL_MACHINE, "V", "Software\\Vornex\\LumicueLite");
    // This call passes no default, so an empty Variant takes the place of kDefault.
    EXPECT_EQ(remote, c.expected == kDefault ? Variant() : c.expected);
}

INSTANTIATE_TEST_SUITE_P(Types, RegistryRead, testing::ValuesIn(readCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryRoutinesTest, WriteNeedsAnExistingKey) {
    EXPECT_FALSE(reg.SetRegistryValue("Name", "x", REG_SZ));
    EXPECT_FALSE(reg.KeyExists());
    // The failed write has not created even the first part of the path.
    EXPECT_FALSE(store.keyExists(HKEY_LOCAL_MACHINE, "Software"));
    EXPECT_FALSE(reg.SetRegistryValue("Name", "x", 5));  // the key must still open
    EXPECT_EQ(reg.CreateKey(), "0");
    EXPECT_TRUE(reg.KeyExists());
    EXPECT_TRUE(reg.SetRegistryValue("Name", "x", REG_SZ));
    EXPECT_EQ(reg.GetRegistryValue("name").toString(), "x");
    EXPECT_FALSE(reg.SetRegistryValue("Other", "x", 5));  // a type it cannot write
    EXPECT_TRUE(reg.GetRegistryValue("Other").isEmpty());
}

TEST_F(RegistryRoutinesTest, WritesConvertByType) {
    ASSERT_EQ(reg.CreateKey(), "0");
    EXPECT_TRUE(reg.SetRegistryValue("B", true, REG_SZ));
    // Four letters and the final zero that the write adds make 5 bytes.
    EXPECT_EQ(raw("B").data, z("True\0", 5));
    EXPECT_TRUE(reg.SetRegistryValue("N", 3, REG_SZ));
    EXPECT_EQ(raw("N").data, z("3\0", 2));
    EXPECT_TRUE(reg.SetRegistryValue("E", Variant(), REG_EXPAND_SZ));
    EXPECT_EQ(raw("E").type, REG_EXPAND_SZ);
    EXPECT_EQ(raw("E").data, z("\0", 1));
    // The text already ends its second item with a zero; the write adds one more to end the list,
    // 5 bytes in all.
    EXPECT_TRUE(reg.SetRegistryValue("M", z("a\0b\0", 4), REG_MULTI_SZ));
    EXPECT_EQ(raw("M").data, z("a\0b\0\0", 5));
    EXPECT_EQ(reg.GetRegistryValue("M"), Variant(z("a\0b", 3)));
    // The text is converted to a number first: -2 is stored as FE FF FF FF.
    EXPECT_TRUE(reg.SetRegistryValue("D", "-2", REG_DWORD));
    EXPECT_EQ(raw("D").data, "\xfe\xff\xff\xff");
    EXPECT_EQ(reg.GetRegistryValue("D").toInt32(), -2);
    EXPECT_TRUE(reg.SetRegistryValue("Bin", Variant(Variant::Bytes{1, 0, 2}), REG_BINARY));
    EXPECT_EQ(raw("Bin").data, z("\x01\0\x02", 3));

    try {
        (void)reg.SetRegistryValue("Bad", "text", REG_BINARY);
        ADD_FAILURE() << "no error for a text as bytes";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), kErrTypeMismatch);
    }
    EXPECT_THROW((void)reg.SetRegistryValue("Bad", "abc", REG_DWORD), VbError);
    // 1e12 does not fit in 32 bits.
    EXPECT_THROW((void)reg.SetRegistryValue("Bad", 1e12, REG_DWORD), VbError);
    // The conversions fail before anything is stored, so no value of that name is left.
    EXPECT_TRUE(reg.GetRegistryValue("Bad").isEmpty());
}

TEST_F(RegistryRoutinesTest, CreateAndDeleteKeys) {
    reg.KeyRoot("Software\\Vornex\\Lumicue3");
    // The name is taken below KeyRoot, and both levels are created in one call.
    EXPECT_EQ(reg.CreateKey("Toolbars\\Main"), "0");
    reg.Subkey("Toolbars\\Main");
    ASSERT_TRUE(reg.SetRegistryValue("Layout", "1,2", REG_SZ));
    // Creating an existing key succeeds and keeps its values, as the next read shows.
    EXPECT_EQ(reg.CreateKey("Toolbars\\Main"), "0");
    EXPECT_EQ(reg.GetRegistryValue("Layout").toString(), "1,2");
    EXPECT_EQ(reg.DeleteKey("Missing"), 0);
    // An empty name deletes nothing, and in particular not the key root itself.
    EXPECT_EQ(reg.DeleteKey(""), 0);
    EXPECT_TRUE(store.keyExists(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3"));
    // Deletes the key with everything below it, so Toolbars\Main is gone as well.
    EXPECT_EQ(reg.DeleteKey("TOOLBARS"), 0);
    EXPECT_FALSE(reg.KeyExists());
    EXPECT_TRUE(store.keyExists(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3"));
}

TEST_F(RegistryRoutinesTest, DeleteValueCodes) {
    // The code is 2 both for a missing key and, below, for a missing value in an existing key.
    EXPECT_EQ(reg.DeleteValue("x"), 2);  // key missing
    put("x", REG_SZ, z("1\0", 2));
    EXPECT_EQ(reg.DeleteValue("nope"), 2);
    EXPECT_EQ(reg.DeleteValue("X"), 0);
    EXPECT_TRUE(reg.GetRegistryValue("x").isEmpty());
}

TEST_F(RegistryRoutinesTest, ListsKeys) {
    EXPECT_TRUE(reg.EnumRegistryKeys(HKEY_LOCAL_MACHINE, "Software\\Nowhere").empty());
    for (const char* k : {"Zeta", "alpha", "Beta"}) ASSERT_EQ(reg.CreateKey(k), "0");
    ASSERT_EQ(store.createKey(HKEY_CURRENT_USER, "Other"), kRegOk);
    // Sorted without regard to letter case; by byte value "alpha" would come last. LumicueLite is
    // absent because the fixture sets that name without creating the key.
    EXPECT_EQ(reg.EnumRegistryKeys(HKEY_LOCAL_MACHINE, "software\\vornex"),
              (std::vector<std::string>{"alpha", "Beta", "Zeta"}));
    // An empty path lists the top keys of that root, and the two roots are kept apart.
    EXPECT_EQ(reg.EnumRegistryKeys(HKEY_LOCAL_MACHINE, ""), (std::vector<std::string>{"Software"}));
    EXPECT_EQ(reg.EnumRegistryKeys(HKEY_CURRENT_USER, ""), (std::vector<std::string>{"Other"}));
}

TEST_F(RegistryRoutinesTest, ListsValues) {
    setenv("LUMI_REG_TEST", "/opt/lumi", 1);
    EXPECT_TRUE(reg.EnumRegistryValues(HKEY_LOCAL_MACHINE, "Software\\Nowhere").empty());
    put("Text", REG_SZ, z("hello\0", 6));
    put("Empty", REG_SZ, "");
    put("Path", REG_EXPAND_SZ, z("%LUMI_REG_TEST%/bin\0junk\0", 25));
    put("Bytes", REG_BINARY, "\x0a\xff\x10");
    put("Number", REG_DWORD, z("\x2a\0\0\0", 4));
    put("List", REG_MULTI_SZ, z("a\0b\0c\0\0", 7));
    put("Odd", 11, "12345678");
    auto items = reg.EnumRegistryValues(HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite");
    ASSERT_EQ(items.size(), 7u);
    // Values come in the order they were written, in a form for display: bytes as hex text, list
    // items joined by commas. The path ends at its first zero, so "junk" is lost. An empty text
    // gives "" here, and an unsupported type is listed with an empty Variant.
    std::vector<std::pair<std::string, Variant>> expected = {
        {"Text", "hello"}, {"Empty", ""},     {"Path", "/opt/lumi/bin"}, {"Bytes", "0A FF 10"},
        {"Number", 42},    {"List", "a,b,c"}, {"Odd", Variant()}};
    EXPECT_EQ(items, expected);
}

TEST_F(RegistryRoutinesTest, OtherComputersAreUnreachable) {
    ASSERT_EQ(reg.CreateKey(), "0");
    // An unreachable computer gives the text "Error!", whereas a missing value on this one gives
    // an empty Variant.
    EXPECT_EQ(reg.ReadRemoteRegistryValue("\\\\OFFICE-PC", HKEY_LOCAL_MACHINE, "v").toString(),
              "Error!");
    EXPECT_FALSE(reg.WriteRemoteRegistryValue("OFFICE-PC", HKEY_LOCAL_MACHINE, "v", "x", REG_SZ));
    // ".", "localhost" and an empty name all mean this computer. With no path given, the write
    // succeeds in the key created above.
    EXPECT_TRUE(reg.WriteRemoteRegistryValue(".", HKEY_LOCAL_MACHINE, "v", "x", REG_SZ));
    EXPECT_EQ(reg.ReadRemoteRegistryValue("localhost", HKEY_LOCAL_MACHINE, "v").toString(), "x");
    EXPECT_TRUE(reg.ReadRemoteRegistryValue("", HKEY_LOCAL_MACHINE, "missing").isEmpty());
    // Like SetRegistryValue, this does not create a missing key.
    EXPECT_FALSE(reg.WriteRemoteRegistryValue("", HKEY_LOCAL_MACHINE, "v", "x", REG_SZ,
                                              "Software\\Missing"));
    EXPECT_TRUE(isLocalComputer(""));
    EXPECT_FALSE(isLocalComputer("OFFICE-PC"));
}

TEST(RegistryRoutines, TrimNull) {
    std::string item = z("abc\0def", 7);
    // The argument is shortened in place as well as returned.
    EXPECT_EQ(RegistryRoutines::TrimNull(item), "abc");
    EXPECT_EQ(item, "abc");
    std::string plain = "plain";
    EXPECT_EQ(RegistryRoutines::TrimNull(plain), "plain");
}

TEST(RegAccess, GoesThroughTheRegistryClass) {
    RegistryRoutines reg;
    reg.hKey(HKEY_LOCAL_MACHINE);
    reg.KeyRoot("Software\\Vornex\\Lumicue3");
    ASSERT_EQ(reg.CreateKey("Size"), "0");
    reg.Subkey("Size");
    ASSERT_TRUE(reg.SetRegistryValue("Columns1", 1440, REG_DWORD));
    ASSERT_TRUE(reg.SetRegistryValue("Blob", Variant(Variant::Bytes{1, 2}), REG_BINARY));
    // The application and section become the path below Software\Vornex, and the number comes back
    // as text.
    EXPECT_EQ(GetRegValue("Lumicue3", "Size", "Columns1", "900"), "1440");
    // Bytes have no text form here, so the default is returned although the value exists.
    EXPECT_EQ(GetRegValue("Lumicue3", "Size", "Blob", "none"), "none");
    // Unlike SetRegistryValue, this creates the missing keys on the way.
    SetRegValue("Brand New App", "Deep\\Section", "Key", "v");
    EXPECT_EQ(GetRegValue("brand new app", "deep\\section", "KEY", ""), "v");
    SetRegValue("Lumicue3", "Size", "Columns1", "12");
    EXPECT_EQ(GetRegValue("Lumicue3", "Size", "Columns1", ""), "12");
}

}  // namespace
