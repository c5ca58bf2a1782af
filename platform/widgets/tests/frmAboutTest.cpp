/*
 * Drives the About box against a registry store in a temporary folder, with message boxes recorded
 * by the fixture. Tests write registry values with put, build the box on that store, then read its
 * labels by name, press its buttons or call its lookup methods directly. A successful start shows
 * as a marker file made by a small shell script, a failed one as one more recorded message box.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "platform/MessageBox.h"
#include "platform/RegistryStore.h"
#include "platform/widgets/WindowKit.h"
#include "platform/widgets/frmAbout.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUnavailable = "System Information Is Unavailable At This Time";
// PATH under this key names the program itself, while MSINFO under the location key names a folder
// in which the program is looked for.
constexpr const char* kMsInfo = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
constexpr const char* kLocation = "SOFTWARE\\Microsoft\\Shared Tools Location";

// Registry strings are stored with their closing zero as part of the data, so "4711" becomes five
// bytes.
std::string sz(const std::string& text) { return text + '\0'; }

class AboutBoxTest : public testing::Test {
  protected:
    AboutBoxTest() : folder(test::makeTempDir("about")), store(folder / "registry") {}

    // May be called again for the same key, so creating a key that exists must succeed too. A
    // failed ASSERT leaves this helper but does not stop the test that called it.
    void put(const std::string& key, const std::string& name, uint32_t type,
             const std::string& data) {
        ASSERT_EQ(store.createKey(HKEY_LOCAL_MACHINE, key), kRegOk);
        ASSERT_EQ(store.setValue(HKEY_LOCAL_MACHINE, key, name, {type, data}), kRegOk);
    }
    QString text(frmAbout& box, const char* name) {
        auto* label = findNamed<QLabel>(&box, name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    // A program that leaves a mark when it runs.
    fs::path program(const fs::path& where) {
        fs::create_directories(where.parent_path());
        // The temporary stream is closed at the end of this statement. That matters because a file
        // still open for writing cannot be executed.
        std::ofstream(where) << "#!/bin/sh\ntouch '" << marker().string() << "'\n";
        fs::permissions(where, fs::perms::owner_all);
        return where;
    }
    fs::path marker() const { return folder / "started"; }
    // The script runs as a process of its own and may not have finished when the call that started
    // it returns, so the marker is polled for.
    bool started() {
        return test::eventually([&] { return fs::exists(marker()); });
    }

    // Must stay declared before store, whose path is built from it during construction.
    fs::path folder;
    RegistryStore store;
    ScopedScriptedMessageBoxes boxes;
};

TEST_F(AboutBoxTest, EditorBoxShowsVersionBuildAndPrivateLabel) {
    put("Software\\LumicueLite", "Private Label Company", REG_SZ, sz("Acme Signs"));
    put("Software\\LumicueLite", "WorkOrder", REG_SZ, sz("4711"));
    // The four version parts show up in different depth: 4.0 in the title, 4.0.1 in the version
    // and 4.0.1 (001) in the build line.
    frmAbout box(editorAboutInfo({4, 0, 1, "001"}), store);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About LumiCue"));
    EXPECT_EQ(text(box, "lblTitle"), QStringLiteral("LumiCue 4.0"));
    EXPECT_EQ(text(box, "lblVersion"), QStringLiteral("Version 4.0.1"));
    EXPECT_EQ(text(box, "lblBuild"), QStringLiteral("Build 4.0.1 (001)"));
    EXPECT_EQ(text(box, "lblWorkOrder"), QStringLiteral("Work Order: 4711"));
    EXPECT_EQ(text(box, "lblCompany"), QStringLiteral("Acme Signs"));
    EXPECT_TRUE(text(box, "lblDescription").startsWith("This program is designed to facilitate"));
    test::saveScreenshot(box, QStringLiteral("frmAbout"));

    // OK closes the box.
    box.show();
    QTest::mouseClick(findNamed<QPushButton>(&box, "cmdOK"), Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST_F(AboutBoxTest, LibraryBoxFollowsTheDescriptionWithTheCompany) {
    // Of 4, 2, 7 this box shows 4.2 alone, unlike the editor box, which shows three numbers.
    frmAbout box(libraryAboutInfo("Counter Plug-in", "Defines and controls counters.", {4, 2, 7}),
                 store);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Counter Plug-in"));
    EXPECT_EQ(text(box, "lblVersion"), QStringLiteral("Version 4.2"));
    EXPECT_EQ(text(box, "lblDescription"),
              QStringLiteral("Defines and controls counters.\n\n") + kMakerCompanyName);
}

TEST_F(AboutBoxTest, SystemInformationProgramIsFoundThroughTheRegistry) {
    frmAbout box(editorAboutInfo(), store);

    // Nothing registered.
    box.StartSysInfo();
    // The recorded boxes add up over the test: one after this call, two after the next, and still
    // two once the program starts.
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, kUnavailable);

    // A folder without the program.
    put(kLocation, "MSINFO", REG_SZ, sz((folder / "tools").string()));
    // The same box object is asked again, so the registry has to be read at each call and not when
    // the box is built.
    box.StartSysInfo();
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[1].prompt, kUnavailable);

    // The folder holds it (letter case of the name as on this machine).
    program(folder / "tools" / "msinfo32.exe");
    box.StartSysInfo();
    EXPECT_TRUE(started());
    EXPECT_EQ(boxes->shown().size(), 2u);
}

TEST_F(AboutBoxTest, ThePathValueComesFirst) {
    // Clears the marker so that started() can only see a run begun below.
    fs::remove(marker());
    put(kMsInfo, "PATH", REG_SZ, sz(program(folder / "bin" / "sysinfo").string()));
    // This folder is never created, so the program named by PATH is the only one that can start.
    put(kLocation, "MSINFO", REG_SZ, sz((folder / "elsewhere").string()));
    frmAbout box(editorAboutInfo(), store);
    findNamed<QPushButton>(&box, "cmdSysInfo")->click();
    EXPECT_TRUE(started());
    EXPECT_TRUE(boxes->shown().empty());

    // A path that names nothing is reported, the box stays.
    put(kMsInfo, "PATH", REG_SZ, sz((folder / "gone").string()));
    box.StartSysInfo();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, kUnavailable);
}

TEST_F(AboutBoxTest, KeyValuesAreCutAtTheirFirstZeroAndLimitedToTheBuffer) {
    frmAbout box(editorAboutInfo(), store);
    std::string value = "stale";
    // A missing value returns false and also empties the output, so the caller is not left with
    // "stale".
    EXPECT_FALSE(box.GetKeyValue(HKEY_LOCAL_MACHINE, kMsInfo, "PATH", value));
    EXPECT_EQ(value, "");

    // The length is given because the literal has zeros inside: twice six characters and a zero
    // make 14 bytes, and the text before the first zero is kept.
    put(kMsInfo, "PATH", REG_SZ, std::string("/opt/a\0/opt/b\0", 14));
    EXPECT_TRUE(box.GetKeyValue(HKEY_LOCAL_MACHINE, kMsInfo, "PATH", value));
    EXPECT_EQ(value, "/opt/a");

    // 1024 bytes without a closing zero just fit. One byte more is refused outright with an empty
    // result, not cut to size.
    put(kMsInfo, "PATH", REG_SZ, std::string(1024, 'x'));
    EXPECT_TRUE(box.GetKeyValue(HKEY_LOCAL_MACHINE, kMsInfo, "PATH", value));
    put(kMsInfo, "PATH", REG_SZ, std::string(1025, 'x'));
    EXPECT_FALSE(box.GetKeyValue(HKEY_LOCAL_MACHINE, kMsInfo, "PATH", value));
    EXPECT_EQ(value, "");

    // A number is read but is no path.
    put(kMsInfo, "PATH", REG_DWORD, std::string("\x01\x00\x00\x00", 4));
    // The lookup succeeds although the text stays empty, so true alone does not mean there is a
    // usable path; the start below still ends in the message.
    EXPECT_TRUE(box.GetKeyValue(HKEY_LOCAL_MACHINE, kMsInfo, "PATH", value));
    EXPECT_EQ(value, "");
    box.StartSysInfo();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, kUnavailable);
}

}  // namespace
}  // namespace lumi
