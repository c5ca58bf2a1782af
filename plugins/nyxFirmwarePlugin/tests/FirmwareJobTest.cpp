/*
 * Checks the firmware job without its window: how it reads versions and server replies, which
 * displays it supports, which route it takes and how it walks the nodes. Most tests build a
 * display record, set the job's fields and run HandleSignOptionRoutine(), then compare the last
 * status and the outcome. The far end is a dead loopback port, a scripted serial line or a
 * launched player, depending on how far the job should get. Settings are written to the registry
 * before the job runs.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/transmit/tests/NodeLine.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "plugins/nyxFirmwarePlugin/FirmwareJob.h"
#include "tests/support/DeadPort.h"
#include "tests/support/Eventually.h"
#include "tests/support/ZqxLauncher.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/tests/LinkPeers.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

// Writes short response and connect times and a low retry count, so that tests whose link fails
// end soon.
void quickLinks() {
    for (auto [k, v] : {std::pair{"MessageResponseTime", "2000"}, std::pair{"TransmitRetry", "1"},
                        std::pair{"ConnectTimeOut", "2000"}, std::pair{"DebugMode", "Off"}})
        SetRegValue("Lumicue3", "Settings", k, v);
}

// A display record of its own, positioned.
struct Display {
    DisplayDatabaseClass list;
    Display(const std::string& appDesc, int method, const std::string& ip = "10.0.0.7",
            const std::string& port = "3001", const std::string& ids = "1") {
        // The new record is made current first, because the setters below take no display number
        // and work on the current one.
        list.CurrentDisplayNumber(list.AddNewDisplay("Sign"));
        list.DisplayType("164");
        list.AppDesc(appDesc);
        list.ConnectionMethod(static_cast<std::int16_t>(method));
        list.IPAddress(ip);
        list.CommPort(port);
        list.BaudRate("9600");
        list.DisplayIDs(ids);
    }
};

TEST(FirmwareJob, VersionsCountEveryDigitBeforeThePoint) {
    // The letter after the number is ignored. In the next case both digits before the point count:
    // reading just one would give 0.2 instead of 10.2.
    EXPECT_DOUBLE_EQ(FirmwareJob::FirmwareVersion("TARN V2.14B"), 2.14);
    EXPECT_DOUBLE_EQ(FirmwareJob::FirmwareVersion("RZ4 V10.2"), 10.2);
    EXPECT_DOUBLE_EQ(FirmwareJob::FirmwareVersion("RZ4 V1.40"), 1.40);
    // Text without a version gives 0.0, which is below the 1.41 limit tested further down.
    EXPECT_DOUBLE_EQ(FirmwareJob::FirmwareVersion("no version"), 0.0);
    EXPECT_EQ(FirmwareJob::KindOfResponse("Lantronix XPort 1.2"), "XPort");
    EXPECT_EQ(FirmwareJob::KindOfResponse("UDS1100"), "UDS");
    EXPECT_EQ(FirmwareJob::KindOfResponse("MSS485"), "MSS");
    // The match is case-sensitive: the lower-case spelling isn't recognised, while the first case
    // finds the word inside a longer reply.
    EXPECT_EQ(FirmwareJob::KindOfResponse("xport"), "Unknown");
}

// One row of the support table: a display, the reply of its device server and the setting, with
// the expected decision and server kind.
struct SupportCase {
    const char* name;
    const char* appDesc;
    int method;
    const char* response;  // of the device server, "" for none
    const char* enableXPort;
    bool supported;
    const char* kind;
};

class Support : public testing::TestWithParam<SupportCase> {};

// Runs the support check alone, with a fake probe that records whom it was asked about. The probe
// matters as much as the decision, since asking a server that isn't needed would cost a real job
// time.
TEST_P(Support, Decides) {
    const SupportCase& c = GetParam();
    SetRegValue("Lumicue3", "Settings", "EnableXPort", c.enableXPort);
    Display d(c.appDesc, c.method);
    nyxDispTrans control;
    std::string probed;
    FirmwareJob job(control, {[&](const std::string& ip, int host) {
                                  // Joins both arguments so that one comparison covers them.
                                  probed = ip + "#" + std::to_string(host);
                                  return std::string(c.response);
                              },
                              {}});
    job.dDisp = &d.list;
    EXPECT_EQ(job.CheckFirmwareSupport(), c.supported);
    EXPECT_EQ(job.DeviceServerKind(), c.kind);
    // A probe is expected only for connection method 2, an appDesc that doesn't start with ZQX and
    // a version of at least 1.41. Other displays are decided without it.
    if (c.method == 2 && std::string(c.appDesc).rfind("ZQX", 0) != 0 &&
        FirmwareJob::FirmwareVersion(c.appDesc) >= 1.41) {
        EXPECT_EQ(probed, "10.0.0.7#7");
    } else {
        EXPECT_EQ(probed, "");
    }
}

// The rows pin the limit from both sides, 1.40 refused and 1.41 accepted, and 10.2 must count as
// above it. Behind an XPort the EnableXPort setting decides, and lower-case true is enough to
// admit it. A version 2.00 display on method 2 is still refused when no server answers.
INSTANTIATE_TEST_SUITE_P(
    Job, Support,
    testing::Values(
        SupportCase{"PlayerAlways", "ZQX Player v0.1", 2, "", "FALSE", true, ""},
        SupportCase{"Below141", "RZ4 V1.40", 1, "", "FALSE", false, ""},
        SupportCase{"At141Serial", "RZ4 V1.41", 1, "", "FALSE", true, ""},
        SupportCase{"TwoDigitsBeforeThePoint", "RZ4 V10.2", 1, "", "FALSE", true, ""},
        SupportCase{"BehindUds", "RZ4 V2.00", 2, "UDS1100 v6", "FALSE", true, "UDS"},
        SupportCase{"BehindMss", "RZ4 V2.00", 2, "MSS485", "FALSE", true, "MSS"},
        SupportCase{"BehindXPortRefused", "RZ4 V2.00", 2, "XPort 1.8", "FALSE", false, "XPort"},
        SupportCase{"BehindXPortAdmitted", "RZ4 V2.00", 2, "XPort 1.8", "true", true, "XPort"},
        SupportCase{"NoServerAnswers", "RZ4 V2.00", 2, "", "FALSE", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the route table: the three job flags, the display and file, and the status expected
// at the end.
struct RouteCase {
    const char* name;
    bool rz4, reset, external;
    const char* appDesc;
    const char* file;
    const char* last;
};

class Routes : public testing::TestWithParam<RouteCase> {};

// Tells the routes apart by the last status alone. Since the link can't open, a job that gets as
// far as the display ends with the connection message, and one that is stopped earlier ends with
// its own.
TEST_P(Routes, EndWithoutALink) {
    const RouteCase& c = GetParam();
    quickLinks();
    // The path must not exist, because one of the cases expects the job to fail on a missing
    // downloader before it tries the display.
    SetRegValue("Lumicue3", "Firmware", "SerialDownloader", "/nonexistent/kvSerDownload");
    // A loopback port where nothing listens: the link never opens.
    const test::DeadLoopbackPort nobody;
    ASSERT_TRUE(nobody.held());
    Display d(c.appDesc, 2, "127.0.0.1", nobody.portText());
    nyxDispTrans control;
    bool started = false;
    // The first service names a UDS so that the server kind doesn't block the job. The second
    // assigns and returns true, so it notes that it was called and reports success.
    FirmwareJob job(control, {[](const std::string&, int) { return std::string("UDS"); },
                              [&](const std::string&) { return started = true; }});
    job.dDisp = &d.list;
    job.bIsRZ4 = c.rz4;
    job.bJustResetSign = c.reset;
    job.bUseExternalApp = c.external;
    job.sFirmwareFilename = c.file;
    job.HandleSignOptionRoutine();
    EXPECT_FALSE(job.Succeeded());
    EXPECT_EQ(job.LastStatus(), c.last);
    // Holds for every row, including the two that ask for the external downloader: one has no file
    // to load and the other has no downloader to start.
    EXPECT_FALSE(started);
}

// The second row has version 1.2, which the first row refuses, yet it reaches the link because an
// empty file name makes it a reset. The last row shows that the version limit isn't applied when
// the RZ4 flag is off, since version 1.0 gets to the link as well.
INSTANTIATE_TEST_SUITE_P(
    Job, Routes,
    testing::Values(RouteCase{"Rz4NotSupported", true, false, false, "RZ4 V1.2", "/fw/a.bin",
                              "Display does not support firmware upgrade!"},
                    RouteCase{"EmptyFileMeansResetEvenForTheDownloader", true, false, true,
                              "RZ4 V1.2", "", "Unable to open connection to display!"},
                    RouteCase{"MissingDownloaderFailsBeforeTheDisplay", true, false, true,
                              "RZ4 V2.0", "/fw/a.bin",
                              "FAILED: serial downloader not found: /nonexistent/kvSerDownload"},
                    RouteCase{"NonRz4BelowTheVersionIsStillLoaded", false, false, false, "OLD V1.0",
                              "/fw/a.shx", "Unable to open connection to display!"}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers ids that yield no usable node, empty and non-numeric, and then a current display that
// isn't in the list. They are expected to end with the same message as a failed connection, so the
// user sees one kind of error.
TEST(FirmwareJob, ADisplayNotInTheListOrWithoutAddressFailsAsALink) {
    nyxDispTrans control;
    const test::DeadLoopbackPort nobody;
    ASSERT_TRUE(nobody.held());
    for (const char* ids : {"", "x"}) {
        Display d("ZQX", 2, "127.0.0.1", nobody.portText(), ids);
        FirmwareJob job(control, {});
        job.dDisp = &d.list;
        job.HandleSignOptionRoutine();
        EXPECT_EQ(job.LastStatus(), "Unable to open connection to display!") << ids;
    }
    Display d("ZQX", 2);
    // No display has this name, so the current number no longer points at the record made above.
    d.list.CurrentDisplayNumber(d.list.FindDisplayByName("Elsewhere"));
    FirmwareJob job(control, {});
    job.dDisp = &d.list;
    job.HandleSignOptionRoutine();
    EXPECT_EQ(job.LastStatus(), "Unable to open connection to display!");
}

// Builds a statistics reply of 448 zero bytes with three of them set. The offsets must agree with
// where the job looks for these values.
std::string stats(int ismaster, int wide, int high) {
    std::string data(448, '\0');
    data[85] = static_cast<char>(ismaster);
    data[87] = static_cast<char>(wide);
    data[88] = static_cast<char>(high);
    return data;
}

// Ids 1 and 5 are given. Node 1 reports itself as master with the values 2 and 0, which adds nodes
// 2 and 3, and node 5 adds none, so the job's list is 1, 2, 3, 5. The walk begins at the end of
// that list, and the cancel comes while it is still at node 5.
TEST(FirmwareJob, WalksMasterAndSlavesLastToFirstAndStopsOnCancel) {
    quickLinks();
    // Pauses of the reset's menu tries pass at once.
    test::SkippingClock skipping;
    test::ScopedClock clock(skipping);
    test::NodeLine line([](int dst, int cmd, int fnc) {
        // Only the statistics request gets data; other commands are simply accepted, so the job
        // isn't stopped by the line itself.
        if (cmd == 0 && fnc == 21)
            return test::Answer::ok(dst == 1 ? stats(1, 2, 0) : stats(0, 0, 0));
        return test::Answer::ok();
    });
    test::PtyPeer peer([&](std::string_view in) { return line.onBytes(in); });
    Display d("RZ4 V2.0", 1, "", peer.devicePath(), "1,5");
    nyxDispTrans control;
    FirmwareJob job(control, {});
    job.dDisp = &d.list;
    job.bJustResetSign = true;
    std::vector<std::string> ids;
    job.changed = [&] {
        // Notes an id only when it differs from the last one, since the hook also fires for
        // changes of status.
        if (ids.empty() || ids.back() != job.lblID()) ids.push_back(job.lblID());
        // Cancels from inside the job's own callback, at the moment the reset is announced. The
        // flag test keeps a further change with the same status from cancelling again.
        if (job.LastStatus() == "Sending reset command to sign!" && !job.bCancelled) job.Cancel();
    };
    job.HandleSignOptionRoutine();
    EXPECT_EQ(job.nodes(), (std::vector<std::int16_t>{1, 2, 3, 5}));
    EXPECT_TRUE(job.bCancelled);
    EXPECT_FALSE(job.Succeeded());
    EXPECT_EQ(job.LastStatus(), "Closing Connection");
    // Node 5 was the first of the walk; nothing went to 3, 2 or 1 after the statistics.
    EXPECT_EQ(ids.back(), "5");
    bool statsDone = false;
    // From node 5's statistics request on, commands other than 0 may go to node 5 alone. Earlier
    // frames aren't checked, because the statistics round has to talk to the other nodes.
    for (const auto& f : line.seen) {
        if (f.cmd == 0 && f.fnc == 21 && f.dst == 5) statsDone = true;
        if (statsDone && f.cmd != 0) {
            EXPECT_EQ(f.dst, 5) << f.cmd << "/" << f.fnc;
        }
    }
    // Without this the loop above would pass even if node 5 had never been asked and no frame had
    // been checked.
    EXPECT_TRUE(statsDone);
}

// Starts a player process for each test and gives it a folder inside the temporary directory. The
// directory is declared first, so it is removed after the launcher has been destroyed.
class PlayerJob : public testing::Test {
  protected:
    void SetUp() override {
        quickLinks();
        zqx = std::make_unique<test::ZqxLauncher>(ZQX_PROGRAM,
                                                  fs::path(dir.path().toStdString()) / "player",
                                                  test::ZqxLauncher::Options{});
        // A failed assertion here keeps the test body from running against a player that isn't
        // there.
        ASSERT_TRUE(zqx->ready());
    }
    QTemporaryDir dir;
    std::unique_ptr<test::ZqxLauncher> zqx;
};

// Neither the reset flag nor a file is set, so this relies on an empty file name meaning a reset.
TEST_F(PlayerJob, ResetAndClearThePlayer) {
    Display d("ZQX Player", 2, "127.0.0.1", std::to_string(zqx->port()));
    nyxDispTrans control;
    FirmwareJob job(control, {});
    job.dDisp = &d.list;
    job.HandleSignOptionRoutine();
    EXPECT_TRUE(job.Succeeded()) << job.LastStatus();
    EXPECT_EQ(job.nodes(), (std::vector<std::int16_t>{1}));
    // The last status is the same as after the cancelled walk above, so it can't tell success from
    // failure; Succeeded() has to be checked as well.
    EXPECT_EQ(job.LastStatus(), "Closing Connection");
}

// Puts a small shell script in the downloader's place. It leaves a file behind, which shows that
// it really ran, since the job is given no services and so uses its own way of starting programs.
TEST_F(PlayerJob, TheOutsideDownloaderIsStartedNotWaitedFor) {
    const fs::path record = fs::path(dir.path().toStdString()) / "started.txt";
    const fs::path program = fs::path(dir.path().toStdString()) / "kvSerDownload";
    {
        // The inner block closes the file before it is run. An open stream could leave the text
        // unwritten or make the system refuse to execute it.
        std::ofstream script(program);
        script << "#!/bin/sh\necho started > '" << record.string() << "'\n";
    }
    // A newly written file isn't executable, so the right is added here.
    fs::permissions(program, fs::perms::owner_all);
    SetRegValue("Lumicue3", "Firmware", "SerialDownloader", program.string());
    Display d("ZQX Player", 2, "127.0.0.1", std::to_string(zqx->port()));
    nyxDispTrans control;
    FirmwareJob job(control, {});
    job.dDisp = &d.list;
    job.bIsRZ4 = true;
    job.bUseExternalApp = true;
    job.sFirmwareFilename = "/fw/NEW.BIN";
    job.HandleSignOptionRoutine();
    EXPECT_TRUE(job.Succeeded()) << job.LastStatus();
    // The job can finish before the script has written its file, so the test polls for it instead
    // of looking once.
    EXPECT_TRUE(test::eventually([&] { return fs::exists(record); }));
}

}  // namespace
