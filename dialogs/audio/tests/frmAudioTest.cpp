/*
 * Drives the audio window with simulated clicks and keys, while a fake device supplies the sound
 * and scripted message boxes give the answers. The fixture installs the device and prepares the
 * stored settings before a test creates its clsFrm_Audio. Tests then find widgets by object name
 * and check labels, files on disk and the result the wrapper reports. They cover a full recording
 * session, cancelling with and without unsaved sound, modal use and an optional screenshot.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "dialogs/audio/clsFrm_Audio.h"
#include "dialogs/audio/frmAudio.h"
#include "dialogs/audio/tests/FakeSoundDevice.h"
#include "dialogs/audio/tests/WavFixtures.h"
#include "dialogs/shared/modRegAccess.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

using namespace lumi::test;
namespace fs = std::filesystem;

// Each test gets a new device, folder and message box script. The settings are written here
// because a window created in the test body starts from them.
class frmAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        device = std::make_shared<FakeSoundDevice>();
        device->addControl(MixerLine::Speakers, MixerControlType::Volume, 0, 65535, 65535);
        setSoundDeviceFactory([this] { return std::shared_ptr<SoundDevice>(device); });
        folder = makeTempDir("gui");
        SetRegValue("LumicueLite", "Audio", "LastAudioPath", folder.string());
        // Removes a value that an earlier test may have stored, so that the default applies.
        DeleteSetting("LumicueLite", "Audio", "AutoName");
    }
    // The factory lambda captures `this`, so it must be gone before the fixture is destroyed.
    void TearDown() override { setSoundDeviceFactory(nullptr); }

    // A misspelled or renamed widget shows up in the failure message by its name.
    template <class T>
    T* find(frmAudio& w, const char* name) {
        T* child = w.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QString text(frmAudio& w, const char* label) { return find<QLabel>(w, label)->text(); }

    std::shared_ptr<FakeSoundDevice> device;
    ScopedScriptedMessageBoxes boxes;
    fs::path folder;
};

// Follows one recording from start to OK: two seconds are recorded, the second half is cut out,
// and the rest is saved under a generated name.
TEST_F(frmAudioTest, RecordStopSelectDeleteSave) {
    clsFrm_Audio audio;
    frmAudio& w = audio.window();
    EXPECT_TRUE(find<QCheckBox>(w, "chkAutoName")->isChecked());  // "AutoName" absent: True
    // A name of blanks counts as no file, so the window opens with nothing to save.
    audio.AudioFileName("  ");
    audio.Show(0);
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "Audio");
    EXPECT_FALSE(find<QPushButton>(w, "cmdSave")->isEnabled());

    QTest::mouseClick(find<QToolButton>(w, "Record"), Qt::LeftButton);
    EXPECT_EQ(text(w, "lblStatus"), "Recording...");
    // feed() just queues 44100 bytes; the window has to fetch them itself, which is why the test
    // waits for the label.
    device->feed(ramp8(2000).data);
    ASSERT_TRUE(lumi::test::eventually([&] {
        return (text(w, "lblWaveLength")) == (QString("2.00"));
    })) << "text(w, \"lblWaveLength\") == QString(\"2.00\")";  // the recording clock
    QTest::mouseClick(find<QToolButton>(w, "Stop"), Qt::LeftButton);
    EXPECT_EQ(text(w, "lblStatus"), "Recorded");
    EXPECT_TRUE(find<QPushButton>(w, "cmdSave")->isEnabled());

    QWidget* picture = find<QWidget>(w, "Picture1");
    // The picture spans the whole sound, so dragging from the middle to the right edge selects
    // 1.00 to 2.00 seconds.
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(frmAudio::kPictureWidth / 2, 50));
    QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(frmAudio::kPictureWidth, 50));
    EXPECT_EQ(text(w, "LblWavePos"), "1.00");
    QTest::keyClick(picture, Qt::Key_Delete);
    EXPECT_EQ(text(w, "lblStatus"), "Deleted");
    EXPECT_EQ(text(w, "lblWaveLength"), "1.00");

    QTest::mouseClick(find<QPushButton>(w, "cmdSave"), Qt::LeftButton);
    const QString name = find<QLineEdit>(w, "txtWaveName")->text();
    EXPECT_TRUE(name.endsWith("001.WAV")) << name.toStdString();
    // Reads the file back from disk to show that the deletion reached the saved data as well as
    // the display.
    EXPECT_EQ(readWavFile(name.toStdString()).sound.lengthMs(), 1000);
    EXPECT_FALSE(find<QPushButton>(w, "cmdSave")->isEnabled());

    QTest::mouseClick(find<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(audio.bCancel());
    EXPECT_EQ(audio.AudioFileName(), name.toStdString());
    // The recording was saved first, so OK has nothing to ask.
    EXPECT_TRUE(boxes->shown().empty());
}

// Closing counts as cancelling: the given file name stays, but the changed check box setting is
// still stored.
TEST_F(frmAudioTest, CancelAndTheCloseBoxKeepTheNameAndTheSetting) {
    auto file = folder / "given.wav";
    writeBytes(file, wavFileBytes(ramp8(1500)));
    {
        clsFrm_Audio audio;
        // The editor is changed directly, behind the window's back, so refresh() is needed to
        // bring the widgets in line.
        audio.window().editor().chkAutoName_Click(false);
        audio.window().refresh();
        audio.AudioFileName(file.string());
        audio.Show(0);
        frmAudio& w = audio.window();
        EXPECT_EQ(text(w, "lblWaveLength"), "1.50");
        EXPECT_EQ(find<QLineEdit>(w, "txtWaveName")->text().toStdString(), file.string());
        w.close();  // the close box
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(audio.bCancel());
        EXPECT_EQ(audio.AudioFileName(), file.string());
    }
    // Read after the inner block has destroyed the wrapper. The empty default makes an unstored
    // setting fail the check.
    EXPECT_EQ(GetRegValue("LumicueLite", "Audio", "AutoName", ""), "False");
}

TEST_F(frmAudioTest, CloseBoxWithAnUnsavedRecordingAsksFirst) {
    clsFrm_Audio audio;
    audio.Show(0);
    frmAudio& w = audio.window();
    QTest::mouseClick(find<QToolButton>(w, "Record"), Qt::LeftButton);
    device->feed(ramp8(500).data);
    QTest::mouseClick(find<QToolButton>(w, "Stop"), Qt::LeftButton);
    // The answer has to be queued before close(), because the question is asked during that call.
    boxes->answer(vbCancel);
    w.close();
    EXPECT_TRUE(w.isVisible());
    // A refused close is not a cancel, so the flag must wait until the window really goes.
    EXPECT_FALSE(audio.bCancel());
    boxes->answer(vbOK);
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(audio.bCancel());
}

// Show(1) blocks until the window closes, so the click is queued beforehand and runs from the
// event loop inside Show.
TEST_F(frmAudioTest, ModalShowReturnsWhenCancelled) {
    clsFrm_Audio audio;
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(audio.window().findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    });
    audio.Show(1);
    EXPECT_TRUE(audio.bCancel());
    EXPECT_TRUE(audio.AudioFileName().empty());
}

TEST_F(frmAudioTest, Screenshot) {
    if (test::screenshotFolder().isEmpty())
        GTEST_SKIP() << "set LUMI_SCREENSHOT_DIR to keep a picture of the window";
    WavSound s{pcmFormat(16, 1), {}};
    // Three seconds of a 180 Hz tone, swelling and fading under `env`, which is near 0 at both
    // ends and 1 in the middle. The peak of 28000 stays below the 16-bit limit of 32767.
    for (int i = 0; i < 22050 * 3; ++i) {
        const double t = i / 22050.0;
        const double env = std::sin(3.14159 * t / 3.0);
        // Goes through int16_t first, since converting a negative double straight to an unsigned
        // type is undefined. A sample of -1 becomes 0xFFFF.
        s.data += le16(static_cast<uint16_t>(static_cast<int16_t>(
            28000 * env * std::sin(2 * 3.14159 * 3 * t) * std::sin(2 * 3.14159 * 180 * t))));
    }
    auto file = folder / "voice.wav";
    writeBytes(file, wavFileBytes(s));
    clsFrm_Audio audio;
    audio.AudioFileName(file.string());
    audio.Show(0);
    frmAudio& w = audio.window();
    QWidget* picture = w.findChild<QWidget*>("Picture1");
    // Drags out a selection so that the picture shows one.
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(90, 40));
    QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(200, 40));
    EXPECT_TRUE(test::saveScreenshot(w, "frmAudio"));
}

}  // namespace
}  // namespace lumi
