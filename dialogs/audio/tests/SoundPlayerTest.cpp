/*
 * Checks background playback through a fake device, then the refusals of the real Qt device. The
 * first test installs the fake through the device factory and reads its state after each
 * PlayWaveFile call. The second builds QtSoundDevice directly and adapts its checks to the
 * hardware it finds.
 */
#include <gtest/gtest.h>

#include "dialogs/audio/QtSoundDevice.h"
#include "dialogs/audio/modWavInfo.h"
#include "dialogs/audio/tests/FakeSoundDevice.h"
#include "dialogs/audio/tests/WavFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

using namespace lumi::test;

TEST(SoundPlayer, PlaysInTheBackgroundAndIgnoresWhatItCannotPlay) {
    auto device = std::make_shared<FakeSoundDevice>();
    // The lambda holds its own shared pointer, so the player and the test work on the same fake.
    setSoundDeviceFactory([device] { return std::shared_ptr<SoundDevice>(device); });
    auto folder = makeTempDir("player");
    writeBytes(folder / "beep.wav", wavFileBytes(ramp8(200)));
    PlayWaveFile((folder / "beep.wav").string());
    EXPECT_TRUE(device->playing);
    // 200 ms at 22050 Hz gives 4410 bytes; the device must get these samples without the file's
    // headers.
    EXPECT_TRUE(device->played == ramp8(200).data);
    PlayWaveFile((folder / "none.wav").string());  // the earlier sound ends, nothing new starts
    EXPECT_FALSE(device->playing);
    writeBytes(folder / "bad.wav", "RIFF");
    PlayWaveFile((folder / "bad.wav").string());
    EXPECT_FALSE(device->playing);
    // Removes the factory, as it is global state that would otherwise carry the fake into later
    // tests.
    setSoundDeviceFactory(nullptr);
}

// The real device on whatever this machine has; without sound hardware
// nothing can start and the mixer has no lines.
TEST(QtSoundDeviceTest, RefusesWhatTheMachineCannotDo) {
    QtSoundDevice device;
    if (!device.hasOutput()) {
        EXPECT_FALSE(device.startPlayback(recordingFormat(), std::string(100, '\x80')));
        EXPECT_FALSE(device.mixerControl(MixerLine::Speakers, MixerControlType::Volume));
        EXPECT_FALSE(device.setMixerValue(MixerLine::Speakers, MixerControlType::Volume, 5));
        EXPECT_NE(device.outputCapabilities(recordingFormat()), 0);
    }
    if (!device.hasInput()) {
        EXPECT_FALSE(device.startCapture(recordingFormat()));
        EXPECT_TRUE(device.takeCaptured().empty());
    }
    // Checked outside the branches: the CD line is refused with or without sound hardware.
    EXPECT_FALSE(device.mixerControl(MixerLine::CompactDisc, MixerControlType::Volume));
    EXPECT_EQ(device.playedBytes(), 0);
}

}  // namespace
}  // namespace lumi
