/*
 * Sets up what the transmission tests share: link settings, a small playfile with real picture and
 * sound files, display records for TCP and direct links, and a one-call send. The settings go into
 * the registry store, so they outlast the call that writes them and apply to later transmissions.
 * A playfile refers to its picture and sound by path, so the source folder has to exist until the
 * sending is over. The record helpers leave the new display selected in the list, which is where a
 * following transmission takes its connection from.
 */
#include "dialogs/transmit/tests/TransmitTestSupport.h"

#include <QImage>
#include <algorithm>
#include <deque>

#include "dialogs/transmit/SingleTransmission.h"
#include "dialogs/transmit/TransmitView.h"
#include "dialogs/transmit/clsFrm_TransmitForm.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "tests/support/DeadPort.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test {

namespace fs = std::filesystem;

void quickLinkSettings() {
    for (auto [k, v] : {std::pair{"MessageResponseTime", "3000"}, std::pair{"TransmitRetry", "2"},
                        std::pair{"ConnectTimeOut", "3000"}, std::pair{"DebugMode", "Off"}})
        SetRegValue("Lumicue3", "Settings", k, v);
    // Written each time because tests switch buffering on, and applying display options can switch
    // it off.
    SetRegValue("Lumicue3", "Settings", "BufferedXmit", "False");
    SetRegValue("Lumicue3", "Settings", "SearchFileRZ4", "Default");
}

std::unique_ptr<FrameInfoClass> threeFramePlayfile(const fs::path& src) {
    fs::create_directories(src);
    QImage img(40, 16, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 0));
    const fs::path picture = src / "Logo.png";
    img.save(QString::fromStdString(picture.string()));
    const fs::path sound = src / "Chime.wav";
    // A short silent mono WAV.
    std::string wav = "RIFF";
    // Writes the number low byte first, as the WAV format requires.
    const auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    };
    const std::uint32_t samples = 800;
    // The size in the header is the 36 bytes of header that follow it plus 800 of data. The short
    // binary fields carry an explicit length because they contain zero bytes, at which a plain
    // literal would end. In 8-bit sound, silence is 0x80 and not 0.
    wav += le32(36 + samples) + "WAVEfmt " + le32(16) + std::string("\x01\x00\x01\x00", 4) +
           le32(8000) + le32(8000) + std::string("\x01\x00\x08\x00", 4) + "data" + le32(samples) +
           std::string(samples, '\x80');
    writeBytes(sound, wav);

    RichText r;
    r.text = "HELLO";
    // One colour for each character, so the list is filled anew when the text becomes BYE further
    // down.
    r.colors.assign(r.text.size(), 0x0000FF);
    r.alignments.push_back(RtfAlign::Left);
    auto pf = std::make_unique<FrameInfoClass>();
    pf->TotalFrames(3);
    // Selects the frame that the following setters write to, so the order of these calls decides
    // which frame gets which value. Frames 1 and 3 hold text and frame 2 the picture.
    pf->CurrentFrame(1);
    pf->FrameType(2);
    pf->DelayTime(1000);
    pf->CurrentLineNumber(1);
    pf->CurrentLineText(writeRtf(r));
    pf->CurrentFrame(2);
    pf->FrameType(1);
    pf->DelayTime(1000);
    pf->PicturefileName(picture.string());
    pf->CurrentFrame(3);
    pf->FrameType(2);
    pf->DelayTime(1000);
    pf->CurrentLineNumber(1);
    r.text = "BYE";
    r.colors.assign(r.text.size(), 0x00FF00);
    pf->CurrentLineText(writeRtf(r));
    pf->AudioFile(sound.string());
    pf->CurrentFileName((src / "Three.LQ3").string());
    return pf;
}

namespace {
DisplayDatabaseClass& added(DisplayDatabaseClass& list, const std::string& name,
                            const std::string& ids, const std::string& type) {
    const auto n = list.AddNewDisplay(name);
    // The setters below act on the selected display, so the new one is selected first.
    list.CurrentDisplayNumber(n);
    list.DisplayIDs(ids);
    list.DisplayType(type);
    list.DisplayWidth(128);
    list.DisplayHeight(32);
    return list;
}
}  // namespace

void addNetworkDisplay(DisplayDatabaseClass& list, const std::string& name, int port,
                       const std::string& ids, const std::string& type) {
    auto& d = added(list, name, ids, type);
    d.ConnectionMethod(2);
    d.IPAddress("127.0.0.1");
    d.CommPort(std::to_string(port));
}

void addDirectDisplay(DisplayDatabaseClass& list, const std::string& name,
                      const std::string& device, const std::string& ids, const std::string& type) {
    auto& d = added(list, name, ids, type);
    d.ConnectionMethod(1);
    d.CommPort(device);
    d.BaudRate("115200");
}

int deadLoopbackPort() {
    // Each stays bound, without listening, until the program ends: a
    // connection is refused, and no other program can take the port meanwhile.
    static std::deque<DeadLoopbackPort> held;
    // A deque does not move its elements when one is added at the end, so the ports already held
    // stay untouched.
    return held.emplace_back().port();
}

std::vector<std::string> playerFiles(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code passed in, a folder that does not exist gives an empty list instead of
    // an exception, so callers can poll for files not yet there.
    for (const auto& e : fs::directory_iterator(folder, ec))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

bool sendThreeFramePlayfile(DisplayDatabaseClass& list, const fs::path& src, std::string* log) {
    auto pf = threeFramePlayfile(src);
    HiddenTransmitView view;
    SingleTransmission run(view, nullptr);
    run.state().dDispInfo = &list;
    run.state().FrameFile = pf.get();
    run.state().ConnMeth = ConnectionFromDisplay(list);
    const bool ok = run.TransferHidden(1);
    // The log is filled in just when the transmission fails. On success the caller's string is
    // left as it was.
    if (!ok && log) *log = view.log.plainText();
    return ok;
}

}  // namespace lumi::test
