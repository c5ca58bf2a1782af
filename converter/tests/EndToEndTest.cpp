// A converted playfile sent with the transmission control to the PC display
// player (the ZQX program on a loopback port).

#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <filesystem>

#include "converter/classPFConstructor.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/FileRoutines.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "player/tests/PlayerPeers.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// Every byte of the text gets a colour entry, and the single paragraph gets one alignment.
std::string rtf(const std::string& text) {
    RichText r;
    r.text = text;
    r.colors.assign(text.size(), 0x0000FF);
    r.alignments.push_back(RtfAlign::Left);
    return writeRtf(r);
}

// The player's folder for a file of this name.
std::string kindFolder(const std::string& name) {
    // A name without a dot makes rfind return npos, and adding 1 wraps to 0, so the whole name is
    // compared and ends in BMP. The comparison is case-sensitive: a name ending in "fst" would
    // also end in BMP.
    const std::string ext = name.substr(name.rfind('.') + 1);
    if (ext == "FST") return "FTEXT";
    if (ext == "TXT") return "TEXT";
    if (ext == "CMD") return "CMD";
    return "BMP";
}

TEST(EndToEnd, ConvertedPlayfileReachesThePlayerWhole) {
    // The settings are written before the control is created, so they are in place whenever it
    // reads them.
    SetRegValue("Lumicue3", "Settings", "MessageResponseTime", "3000");
    SetRegValue("Lumicue3", "Settings", "TransmitRetry", "2");
    SetRegValue("Lumicue3", "Settings", "ConnectTimeOut", "3000");
    const fs::path src = test::makeTempDir("e2e-src");
    const fs::path folder = test::makeTempDir("e2e-player");
    player::test::ZqxProcess zqx(folder);
    ASSERT_TRUE(zqx.ready());

    // A text frame, a scrolling frame, a picture (twice) and a command file.
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(img.save(QString::fromStdString((src / "Logo.png").string())));
    // The literal is split after \x1c because a hex escape would take the following 0 as another
    // digit. The length of 8 counts both control bytes and the six characters between them.
    test::writeBytes(src / "Show.cmd", std::string("\x1c"
                                                   "0HELLO\x1a",
                                                   8));
    FrameInfoClass pf;
    pf.TotalFrames(5);
    // CurrentFrame selects the frame that the setters below write to, so it has to come before
    // them each time.
    pf.CurrentFrame(1);
    pf.FrameType(2);
    pf.DelayTime(3000);
    pf.PrefixCode(5);
    pf.CurrentLineNumber(1);
    pf.CurrentLineText(rtf("NEWS"));
    pf.CurrentFrame(2);
    pf.FrameType(2);
    pf.DelayTime(2000);
    pf.CurrentLineNumber(1);
    pf.CurrentLineText(rtf("Scrolling along"));
    pf.Scrolling(true);
    // Frames 3 and 5 share one picture file, and the list must still hold an entry for each of the
    // five frames.
    for (int16_t f : {3, 5}) {
        pf.CurrentFrame(f);
        pf.FrameType(1);
        pf.DelayTime(1000);
        pf.PicturefileName((src / "Logo.png").string());
    }
    pf.CurrentFrame(4);
    pf.FrameType(4);
    pf.DelayTime(1500);
    pf.commandfile((src / "Show.cmd").string());

    classPFConstructor conv;
    conv.signtype(164);
    conv.PixelsWide(128);
    conv.PixelsHigh(32);
    conv.AppDesc("ZQX (2.18)");
    auto list = conv.LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->num_entries(), 5);

    nyxDispTrans ctl;
    classCONNECTION_METHOD m;
    m.HowToConnect(NetworkConnect);
    m.IPAddress("127.0.0.1");
    m.CommPort(std::to_string(zqx.port()));
    m.dispID(1);
    ASSERT_TRUE(ctl.OpenConnectionToDisplay(m)) << ctl.LastErrorMessage();
    classPLAY_ORDER order;
    std::vector<std::string> played;
    for (int16_t i = 1; i <= list->num_entries(); ++i) {
        const std::string path = list->FileName(i);
        // The two flags are opposites: an entry for the play order only is not transferred here,
        // while an upload-only entry is sent but gets no place in the order.
        if (!list->AddToPlayorderOnly(i)) {
            ASSERT_TRUE(ctl.TransferFileToDisplay(path)) << path << ctl.LastErrorMessage();
        }
        if (list->UploadOnly(i)) continue;
        played.push_back(GetFileNameFromString(path));
        // The order grows first and the entry is written afterwards. Entries count from 1, so
        // after the third push n is 3, the new last entry.
        order.num_entries(static_cast<int16_t>(played.size()));
        const auto n = order.num_entries();
        order.FileName(n, played.back());
        order.delay(n, list->Delay(i));
        order.prefix(n, list->Prefix(i));
        order.suffix(n, list->Suffix(i));
    }
    // The order goes out after the files it names have been sent.
    ASSERT_TRUE(ctl.TransmitDisplayPlayOrder(order)) << ctl.LastErrorMessage();
    ctl.CloseConnectionToDisplay();

    // Every file arrived whole in its folder.
    for (int16_t i = 1; i <= list->num_entries(); ++i) {
        const std::string name = GetFileNameFromString(list->FileName(i));
        EXPECT_EQ(test::readBytes(folder / kindFolder(name) / name),
                  test::readBytes(list->FileName(i)))
            << name;
    }
    // The play order names every played file, in order.
    const fs::path ini = folder / "PLAY" / "PLAYLIST.INI";
    // The text lives outside the lambda so that the last content read is still there for the
    // checks and the failure message.
    std::string text;
    lumi::test::eventually(
        [&] {
            text = fs::exists(ini) ? test::readBytes(ini) : std::string();
            return text.find(played.back()) != std::string::npos;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(50));
    // Each search starts at the previous hit, so a name that stands only before its predecessor
    // fails.
    size_t at = 0;
    for (const auto& name : played) {
        // The leading slash matters: without it TEXT/X.TXT would also match inside FTEXT/X.TXT.
        std::string where(1, '/');
        where += kindFolder(name);
        where += '/';
        where += name;
        const size_t found = text.find(where, at);
        ASSERT_NE(found, std::string::npos) << name << " in " << text;
        at = found;
    }
}

}  // namespace
}  // namespace lumi
