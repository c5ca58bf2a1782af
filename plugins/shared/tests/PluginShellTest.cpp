// The plug-in shell: every library's texts, the catalogue by name, the class
// table of a module.

#include <gtest/gtest.h>

#include "platform/com/Dispatch.h"
#include "plugins/shared/PluginShell.h"

namespace lumi::plugins {
namespace {

TEST(PluginShell, EveryLibrarysTexts) {
    struct Case {
        ShellLibrary library;
        const char* progId;
        const char* description;
        const char* name;
        const char* className;  // the plug-in class the ProgID names
    };
    // One row per library, with the texts written out here rather than taken from shellIdentity,
    // so that a changed ProgID or caption fails the test.
    const Case cases[] = {
        {ShellLibrary::Variables, "nyxVariablePlugin.nyxVariables",
         "Insert and Update Data Variables on Display", "Variable", "nyxVariables"},
        {ShellLibrary::XJQVariables, "nyxXJQVariablePlugin.nyxXJQVariables",
         "Insert and Update Data Variables in the Display. XJQ Version", "Variable Access/XJQ",
         "nyxXJQVariables"},
        {ShellLibrary::Counters, "nyxCounterPlugin.nyxCounterPlg",
         "This allows access to Counters!", "Counter Access!", "nyxCounterPlg"},
        {ShellLibrary::GroupCommand, "nyxGroupCommandPLG.nyxGroupCommand",
         "Set multiple display to a group in RS-485 comm.", "Group Command", "nyxGroupCommand"},
        {ShellLibrary::FileManager, "nyxFileManagement.nyxFileManagerPLG", "Display File Manager",
         "Display File Manager", "nyxFileManagerPLG"},
        {ShellLibrary::Firmware, "nyxFirmwarePlugin.nyxFirmwareUtil",
         "Reset and Clear Display and also Load Firmware!", "Reset & Clear/Load Firmware",
         "nyxFirmwareUtil"},
        {ShellLibrary::PortTester, "KVPCommsTestPlg.KVPCommsTest", "To test if a port is valid!",
         "Serial Port Tester", "KVPCommsTest"},
    };
    for (const auto& c : cases) {
        // Names the ProgID in each failure, since all libraries run through the same checks.
        SCOPED_TRACE(c.progId);
        // The table has two entries in a fixed order: the catalogue first, then the plug-in class,
        // which the given factory makes. The factory holds its own copy of the case.
        const auto classes = shellClasses(c.library, [c] { return new PluginShell(c.library); });
        // Stops here on a wrong count, because both entries are indexed below.
        ASSERT_EQ(classes.size(), 2u);
        std::unique_ptr<QObject> catalogue(classes[0].create());
        EXPECT_EQ(classes[0].className, QStringLiteral("PluginData"));
        EXPECT_EQ(classes[1].className, QString::fromLatin1(c.className));
        // The port tester's class keeps the ProgID of its library's earlier
        // name; every other class is registered under its library's name.
        const QString registered =
            classes[1].progId.isEmpty()
                ? QString::fromLatin1(shellIdentity(c.library).project) + "." + classes[1].className
                : classes[1].progId;
        // An empty progId means the name is put together from project and class:
        // "nyxVariablePlugin" and "nyxVariables" give "nyxVariablePlugin.nyxVariables".
        EXPECT_EQ(registered, QString::fromLatin1(c.progId));

        // Each catalogue offers a single plug-in, so 0 is the one index its text calls accept.
        EXPECT_EQ(com::CallByName(catalogue.get(), u"TotalPlugins").value.toInt(), 1);
        QVariantList zero{0};
        // PluginNames answers with the ProgID; the caption a user reads comes from
        // PluginDescriptiveName.
        EXPECT_EQ(com::CallByName(catalogue.get(), u"PluginNames", zero).value.toString(),
                  c.progId);
        EXPECT_EQ(com::CallByName(catalogue.get(), u"PluginDescription", zero).value.toString(),
                  c.description);
        EXPECT_EQ(com::CallByName(catalogue.get(), u"PluginDescriptiveName", zero).value.toString(),
                  c.name);
        // Any other index fails the call by name with the subscript error.
        for (int bad : {1, -1}) {
            // 1 is just past the end and -1 just before the start, so both bounds are tried.
            QVariantList args{bad};
            const auto r = com::CallByName(catalogue.get(), u"PluginNames", args);
            EXPECT_EQ(r.status, com::DispStatus::Exception);
            EXPECT_EQ(r.error, QStringLiteral("Subscript out of range"));
        }
        // Unlike the names, the picture call does not fail for index 1: it succeeds and returns an
        // invalid variant, meaning no picture.
        QVariantList one{1};
        const auto pic = com::CallByName(catalogue.get(), u"PluginPic", one);
        EXPECT_TRUE(pic.ok());
        EXPECT_FALSE(pic.value.isValid());

        // The plug-in object must give the same three texts as its catalogue, as the two are
        // separate objects answering for one library.
        std::unique_ptr<QObject> plugin(classes[1].create());
        EXPECT_EQ(com::CallByName(plugin.get(), u"GetMyName").value.toString(), c.progId);
        EXPECT_EQ(com::CallByName(plugin.get(), u"GetMyDescription").value.toString(),
                  c.description);
        EXPECT_EQ(com::CallByName(plugin.get(), u"GetMyDescriptiveName").value.toString(), c.name);
        // A typed null pointer makes the variant hold a QObject*; a bare nullptr would give it
        // another type.
        QObject* none = nullptr;
        QVariantList frame{QVariant::fromValue(none)};
        // Only the success of the call is checked: the shell has to accept a null frame object.
        EXPECT_TRUE(com::CallByName(plugin.get(), u"StartFrameFeature", frame).ok());
        // This call takes two objects, and both may be null.
        QVariantList pre{QVariant::fromValue(none), QVariant::fromValue(none)};
        EXPECT_TRUE(com::CallByName(plugin.get(), u"StartPreTransmit", pre).ok());
    }
}

}  // namespace
}  // namespace lumi::plugins
