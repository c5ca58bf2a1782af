/*
 * Builds a control whose link is an in-memory pipe, so that a test can script the display's
 * answers and then inspect the frames it received. Bytes written by the control go to the display,
 * and its return value is the reply. SetUp writes the settings and restarts the message numbers
 * before it creates the control, then collects the control's status and message texts for the
 * tests.
 */
#include "transmission/control/tests/ControlFixture.h"

#include <fstream>

#include "platform/RegAccess.h"
#include "platform/Wait.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/link/classrTransRoutines.h"

namespace lumi::test {

void linkSettingForTest(const char* name, const char* value) {
    SetRegValue("Lumicue3", "Settings", name, value);
}

void ControlTest::SetUp() {
    dir = makeTempDir("control");
    linkSettingForTest("MessageResponseTime", "5000");
    linkSettingForTest("TransmitRetry", "3");
    linkSettingForTest("DebugMode", "Off");
    // The program's numbers from their start: the first request carries 1.
    classrTransRoutines::restartNumbers();
    ctl = std::make_unique<nyxDispTrans>();
    auto t = std::make_unique<PipeTransport>(
        [this](std::string_view in) { return display.onBytes(in); });
    // Taken before the move, which leaves t empty. It lets a test act on the link, for example
    // drop it, while the control uses it.
    pipe = t.get();
    ctl->DebugSax(std::move(t));
    QObject::connect(ctl.get(), &nyxDispTrans::Status,
                     [this](const std::string& s) { statuses.push_back(s); });
    QObject::connect(ctl.get(), &nyxDispTrans::Message,
                     [this](const std::string& s) { messages.push_back(s); });
}

void ControlTest::TearDown() {
    ctl.reset();
    setIdleHook({});
    std::filesystem::remove_all(dir);
}

std::string ControlTest::makeFile(const std::string& name, std::size_t size) const {
    const std::string path = (dir / name).string();
    std::ofstream out(path, std::ios::binary);
    // The bytes run 3, 10, 17 and so on, repeating after 256. As 1000 is no multiple of 256,
    // neighbouring blocks differ and a swapped one shows.
    for (std::size_t k = 0; k < size; ++k) out.put(static_cast<char>((k * 7 + 3) & 0xFF));
    return path;
}

std::string ControlTest::contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<ControlTest::Sent> ControlTest::sent() const {
    std::vector<Sent> out;
    for (const auto& f : display.frames())
        out.push_back({static_cast<std::uint8_t>(f.body[2]), static_cast<std::uint8_t>(f.body[6]),
                       f.body.substr(7), static_cast<std::uint8_t>(f.body[0])});
    return out;
}

ControlTest::Sent ControlTest::last() const {
    const auto all = sent();
    // No byte equals -1, so an empty list cannot pass for a real frame.
    return all.empty() ? Sent{-1, -1, {}, 0} : all.back();
}

}  // namespace lumi::test
