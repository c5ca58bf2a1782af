// Both editions through the real plug-in host by ProgID: the catalogue, the
// plug-in class, "InitVariables" on the key-byte file.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "core/commands/clsCommandInterface.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxVariablePlugin/VariableLabels.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

// Opens a new read-only table for each lookup, so the answer reflects what earlier calls have
// stored and the lookup itself changes nothing.
std::string bytesOf(const std::string& key) {
    clsCommandInterface table(clsCommandInterface::Mode::ReadOnly);
    return table.sCommandBytesByKey(key);
}

// What one edition must answer. The part of progId before the dot also names the library whose
// catalogue is asked.
struct Edition {
    const char* progId;
    const char* description;
    const char* name;
    const VariableEdition* edition;
};

// The order counts: the label test takes entry 0 as the general edition and entry 1 as the XJQ
// edition.
const Edition kEditions[] = {
    {"nyxVariablePlugin.nyxVariables", "Insert and Update Data Variables on Display", "Variable",
     &VariableEdition::general()},
    {"nyxXJQVariablePlugin.nyxXJQVariables",
     "Insert and Update Data Variables in the Display. XJQ Version", "Variable Access/XJQ",
     &VariableEdition::xjq()},
};

TEST(VariablesPlugin, BothEditionsAnswerTheHostByProgId) {
    for (const auto& e : kEditions) {
        SCOPED_TRACE(e.progId);
        const QString progId = QString::fromLatin1(e.progId);
        // Keeps the text before the first dot, so "nyxVariablePlugin.nyxVariables" leads to
        // "nyxVariablePlugin.PluginData".
        auto catalogue = com::CreateObject(progId.section('.', 0, 0) + ".PluginData");
        ASSERT_TRUE(catalogue);
        EXPECT_EQ(com::CallByName(catalogue.get(), u"TotalPlugins").value.toInt(), 1);
        QVariantList zero{0}, one{1};
        EXPECT_EQ(com::CallByName(catalogue.get(), u"PluginNames", zero).value.toString(), progId);
        EXPECT_EQ(com::CallByName(catalogue.get(), u"PluginDescription", zero).value.toString(),
                  e.description);
        EXPECT_EQ(com::CallByName(catalogue.get(), u"PluginDescriptiveName", zero).value.toString(),
                  e.name);
        const auto pic = com::CallByName(catalogue.get(), u"PluginPic", zero);
        ASSERT_TRUE(pic.value.canConvert<QImage>());
        EXPECT_EQ(pic.value.value<QImage>().size(), QSize(32, 32));
        // Index 1 lies past the single plug-in, and the two members differ there: the picture
        // comes back as an invalid value, while the name raises an exception.
        EXPECT_FALSE(com::CallByName(catalogue.get(), u"PluginPic", one).value.isValid());
        EXPECT_EQ(com::CallByName(catalogue.get(), u"PluginNames", one).status,
                  com::DispStatus::Exception);

        auto plugin = com::CreateObject(progId);
        ASSERT_TRUE(plugin);
        EXPECT_EQ(com::CallByName(plugin.get(), u"GetMyName").value.toString(), progId);
        EXPECT_TRUE(com::CallByName(plugin.get(), u"DoesFrameEdit").value.toBool());
        EXPECT_FALSE(com::CallByName(plugin.get(), u"DoesPreTransmit").value.toBool());
        // The plug-in object already exists when the option changes, so this shows that
        // DoesPreTransmit follows the current setting. The option is switched off again because
        // the check above expects it off at the start.
        UpdateOnTransmit(*e.edition, true);
        EXPECT_TRUE(com::CallByName(plugin.get(), u"DoesPreTransmit").value.toBool());
        UpdateOnTransmit(*e.edition, false);
    }
}

TEST(VariablesPlugin, InitVariablesRegistersTheLabelsOfEachEdition) {
    nyxPluginMaster host;
    const std::string file = clsCommandInterface::KeyByteFilePath();
    // The bytes expected for one key in each edition; a null pointer marks a number the general
    // edition does not have, and the loop skips it.
    struct Key {
        const char* key;
        const char* general;
        const char* xjq;
    };
    // The general edition gives variables 1 to 20 the letters A to T and counts the rest from
    // V000, so 180 is V159 (180 - 21). The XJQ edition writes text variable n as A and n - 1 in
    // three digits, and cell variables from 257 as V000 onwards, so 416 is V159. The literals are
    // split because a hex escape would otherwise take in a following A as another digit.
    const Key keys[] = {
        {"VBL001",
         "\x1E"
         "A",
         "\x1E"
         "A000"},
        {"VBL020",
         "\x1E"
         "T",
         "\x1E"
         "A019"},
        {"VBL021",
         "\x1E"
         "V000",
         "\x1E"
         "A020"},
        {"VBL180",
         "\x1E"
         "V159",
         "\x1E"
         "A179"},
        {"VBL256", nullptr,
         "\x1E"
         "A255"},
        {"VBL257", nullptr,
         "\x1E"
         "V000"},
        {"VBL416", nullptr,
         "\x1E"
         "V159"},
    };
    for (int i = 0; i < 2; ++i) {
        const auto& e = kEditions[i];
        SCOPED_TRACE(e.progId);
        // The two parameters carry recognizable text so that a method writing to them would be
        // noticed.
        std::string method = "InitVariables", p1 = "a", p2 = "b";
        bool status = true;
        host.ExecutePlugInMethod(e.progId, method, p1, p2, status);
        EXPECT_EQ(p1, "a");
        EXPECT_EQ(p2, "b");
        EXPECT_TRUE(status);
        for (const auto& k : keys) {
            const char* want = i == 0 ? k.general : k.xjq;
            if (want) {
                EXPECT_EQ(bytesOf(k.key), want) << k.key;
            }
        }
        // A second run only reads: the file is left as it is.
        const auto stamp = fs::last_write_time(toLocalPath(file));
        // The content is compared as well as the time, since a quick rewrite could leave the same
        // time stamp.
        const auto before = loadFile(toLocalPath(file));
        host.ExecutePlugInMethod(e.progId, method, p1, p2, status);
        EXPECT_EQ(fs::last_write_time(toLocalPath(file)), stamp);
        EXPECT_EQ(loadFile(toLocalPath(file)), before);
        // Small letters name another method: nothing happens.
        auto plugin = com::CreateObject(QString::fromLatin1(e.progId));
        ASSERT_TRUE(plugin);
        {
            // The block ends this writable table before bytesOf opens its own. The odd value then
            // shows whether a later call has really registered the labels.
            clsCommandInterface table;
            table.sCommandBytesByKey("VBL001", "changed");
        }
        // The real name has to come last: the first two must leave "changed" in place, and the
        // third puts the label back. An unknown name is no error, since each call still answers
        // ok.
        for (const char* name : {"initvariables", "NoSuchMethod", "InitVariables"}) {
            QVariantList args{QString::fromLatin1(name), QStringLiteral("x"), QString(), false};
            ASSERT_TRUE(com::CallByName(plugin.get(), u"ExecuteMethod", args).ok());
            EXPECT_EQ(args[1].toString(), QStringLiteral("x"));
            if (std::string(name) != "InitVariables") {
                EXPECT_EQ(bytesOf("VBL001"), "changed");
            }
        }
        EXPECT_EQ(bytesOf("VBL001"), i == 0 ? "\x1E"
                                              "A"
                                            : "\x1E"
                                              "A000");
    }
    // The other edition's bytes are rewritten by the general edition.
    std::string method = "InitVariables", p1, p2;
    bool status = false;
    // The loop ended with the XJQ edition, so VBL021 holds A020 until this run turns it into V000.
    host.ExecutePlugInMethod(kEditions[0].progId, method, p1, p2, status);
    EXPECT_EQ(bytesOf("VBL021"),
              "\x1E"
              "V000");
    // Number 300 is beyond the general edition's 180, so this run leaves it alone. It still has
    // the XJQ cell label, 300 - 257 = 43.
    EXPECT_EQ(bytesOf("VBL300"),
              "\x1E"
              "V043");  // the XJQ key stays
}

}  // namespace
