/*
 * Drives an AudioEditor through the calls its window would make and checks the outcome in its
 * view, its state, its media control and the files on disk. The main fixture builds a fresh editor
 * on a FakeSoundDevice, so a test feeds recorded bytes and advances playback by hand, and timer
 * and mouse handlers are called directly. Message boxes, the file chooser, the clock and the
 * random source are replaced as well, and have to be put back between tests. Separate tests
 * without that fixture cover the fallback recording folder, clsVolume and the automatic file
 * names.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "dialogs/audio/AudioEditor.h"
#include "dialogs/audio/AudioNames.h"
#include "dialogs/audio/clsVolume.h"
#include "dialogs/audio/tests/FakeSoundDevice.h"
#include "dialogs/audio/tests/WavFixtures.h"
#include "dialogs/shared/modRegAccess.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/widgets/FileDialogs.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

using namespace lumi::test;
namespace fs = std::filesystem;

// The picture size given to the editor, with the same numbers as frmAudio::kPictureWidth and
// kPictureHeight. Mouse positions and cursor lines are in these pixels, so x = 172 is the middle
// of a loaded sound.
constexpr int kW = 344;
constexpr int kH = 121;
const std::string kCrLf = "\r\n";

// Random numbers from a list, then 0.
class ListRandom : public Random {
  public:
    std::vector<double> values;
    size_t next_ = 0;
    // An exhausted list gives 0.0 instead of failing, so a test that draws more numbers than it
    // listed gets the letter 'A' from then on.
    double next() override { return next_ < values.size() ? values[next_++] : 0.0; }
};

class AudioEditorTest : public ::testing::Test {
  protected:
    // The mixer controls are added before the editor exists, because its slider positions and
    // steps must match them once Form_Load returns. The stored folder and the recording file
    // outlive an editor, so both are cleared; otherwise one test would see what another saved.
    void SetUp() override {
        device = std::make_shared<FakeSoundDevice>();
        device->addControl(MixerLine::Speakers, MixerControlType::Volume, 0, 65535, 65535);
        device->addControl(MixerLine::Speakers, MixerControlType::Mute, 0, 1, 0);
        device->addControl(MixerLine::Microphone, MixerControlType::Volume, 0, 65535, 32768);
        DeleteSetting("LumicueLite", "Audio", "LastAudioPath");
        folder = makeTempDir("sounds");
        fs::remove(AudioEditor::recordingFile());
        editor = std::make_unique<AudioEditor>(device, kW, kH);
        editor->hideWindow = [this] { ++hidden; };
        editor->Form_Load();
    }
    void TearDown() override {
        // Tests install choosers that capture their locals by reference, and a clock and random
        // source that live on their stack. Those are gone once the test body returns, so the hooks
        // are cleared before another test runs.
        setFileChooser(nullptr);
        setClock(nullptr);
        setRandom(nullptr);
    }

    fs::path writeWav(const std::string& name, const WavSound& s) {
        auto file = folder / name;
        writeBytes(file, wavFileBytes(s));
        return file;
    }
    // Opens a file as the Open button does.
    void open(const fs::path& file) {
        // The chooser holds its own copy of the path and stays installed, so a later dialog in the
        // same test gets this file too until another chooser replaces it.
        setFileChooser([file](QWidget*, const FileDialogRequest&) {
            return std::optional<std::string>(file.string());
        });
        editor->cmdOpen_Click();
    }
    // New, record `ms` milliseconds of 8-bit sound, stop.
    void record(int64_t ms, unsigned char value = 200) {
        // One byte is one sample at 22050 a second, so 500 ms feeds 11025 bytes. The timer is
        // ticked once by hand before stopping. This leaves a stopped, unsaved recording without a
        // name, which is where the saving and leaving tests start.
        editor->cmdNew_Click();
        editor->RecordClick();
        device->feed(std::string(static_cast<size_t>(ms * 22050 / 1000), static_cast<char>(value)));
        editor->tmrRecording_Timer();
        editor->StopClick();
    }

    // A missing control gives -1, which lies outside the mixer ranges used here and so cannot be
    // mistaken for silence at 0.
    int32_t speakers() {
        return device->mixerValue(MixerLine::Speakers, MixerControlType::Volume).value_or(-1);
    }
    int32_t microphone() {
        return device->mixerValue(MixerLine::Microphone, MixerControlType::Volume).value_or(-1);
    }

    std::shared_ptr<FakeSoundDevice> device;
    std::unique_ptr<AudioEditor> editor;
    // Built with the fixture, before SetUp runs, so a message raised while the editor loads is
    // captured too.
    ScopedScriptedMessageBoxes boxes;
    fs::path folder;
    int hidden = 0;
};

TEST_F(AudioEditorTest, NewMakesAnEmptyRecordingFile) {
    // The recording file is the user's own.
    EXPECT_EQ(fs::path(AudioEditor::recordingFile()).filename(), "Tmp~01.wav");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It needs XDG_DATA_HOME to be set, since getenv's pointer is read as a C string.
    EXPECT_EQ(AudioEditor::recordingFile().rfind(std::getenv("XDG_DATA_HOME"), 0), 0u);
    writeBytes(AudioEditor::recordingFile(), "old");
    editor->cmdNew_Click();
    EXPECT_FALSE(fs::exists(AudioEditor::recordingFile()));
    EXPECT_EQ(editor->view().lblStatus, "Ready");
    EXPECT_TRUE(editor->view().txtWaveName.empty());
    EXPECT_FALSE(editor->view().cmdSaveEnabled);
    EXPECT_FALSE(editor->view().mnuSaveAsEnabled);
    EXPECT_FALSE(editor->state().bHasSound);
    EXPECT_TRUE(editor->MMControl1().isOpen());
    EXPECT_EQ(editor->MMControl1().sound().format, recordingFormat());
    editor->Form_Activate();
    EXPECT_EQ(editor->view().lblStatus, "");
}

// Without a home folder the recording file goes to a folder of the user's
// own in the temporary folder, never to one other users can reach.
TEST(AudioEditorFolder, WithoutAHomeTheRecordingFolderIsPrivate) {
    // The variables are unset first and TMPDIR is then pointed at a folder of this test, which
    // makes the fallback path predictable: "lumicue-" plus the effective user id, then
    // "Recordings".
    ScopedUnsetEnvironment env{"XDG_DATA_HOME", "HOME", "TMPDIR"};
    const fs::path tmp = makeTempDir("tmp");
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const fs::path own = tmp / ("lumicue-" + std::to_string(::geteuid()));
    EXPECT_EQ(AudioEditor::recordingFolder(), (own / "Recordings").string() + "/");
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::mask, fs::perms::owner_all);

    // The folder is checked again on each call. Opening it to all users makes both functions
    // return an empty string, and so does a foreign owner even after the mode is back to owner
    // only.
    fs::permissions(own, fs::perms::all);
    EXPECT_EQ(AudioEditor::recordingFolder(), "");
    EXPECT_EQ(AudioEditor::recordingFile(), "");
    fs::permissions(own, fs::perms::owner_all);
    // Giving a folder to another user id takes root privileges on Linux, so for an ordinary user
    // the test ends at this assertion.
    ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
    EXPECT_EQ(AudioEditor::recordingFile(), "");
}

TEST_F(AudioEditorTest, RecordingOnANewFile) {
    editor->cmdNew_Click();
    editor->RecordClick();
    // An empty sound is recorded in mode 1 from 0 to 60. With a sound already loaded, recording
    // uses mode 0 and starts at the cursor, as RecordingAgainInsertsAtThePosition checks.
    EXPECT_EQ(editor->MMControl1().RecordMode(), 1);
    EXPECT_EQ(editor->MMControl1().From(), 0);
    EXPECT_EQ(editor->MMControl1().To(), 60);
    EXPECT_EQ(editor->view().lblStatus, "Recording...");
    EXPECT_TRUE(editor->view().tmrRecordingEnabled);
    EXPECT_TRUE(device->capturing);
}

TEST_F(AudioEditorTest, RecordingClockCountsOnBetweenDeviceSteps) {
    editor->cmdNew_Click();
    editor->RecordClick();
    device->feed(std::string(22050, 'x'));  // the device reports 1000 ms
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i) {
        editor->tmrRecording_Timer();
        shown.push_back(editor->view().LblWavePos);
    }
    // While the device's position stays at 1000 ms, each tick adds 190 ms to the time shown. A new
    // position restarts the count from there, so the next tick shows 1400 + 190 = 1590 ms, while
    // the length shows the device's 1.40 with nothing added.
    EXPECT_EQ(shown, (std::vector<std::string>{"1.19", "1.38", "1.57"}));
    device->feed(std::string(8820, 'x'));  // now 1400 ms
    editor->tmrRecording_Timer();
    EXPECT_EQ(editor->view().LblWavePos, "1.59");
    EXPECT_EQ(editor->view().lblWaveLength, "1.40");
}

TEST_F(AudioEditorTest, StopKeepsTheRecordingInTheRecordingFile) {
    record(2000);
    EXPECT_EQ(editor->view().lblStatus, "Recorded");
    EXPECT_TRUE(editor->state().bUnsavedRecording);
    EXPECT_TRUE(editor->state().bHasSound);
    EXPECT_TRUE(editor->view().cmdSaveEnabled && editor->view().mnuSaveEnabled &&
                editor->view().mnuSaveAsEnabled);
    EXPECT_FALSE(editor->view().tmrRecordingEnabled);
    // The file is read back from disk to show that Stop itself writes it. Two seconds at 22050
    // bytes a second make 44100 samples of record()'s default value.
    WavReadResult r = readWavFile(AudioEditor::recordingFile());
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.sound.data == std::string(44100, static_cast<char>(200)));
    EXPECT_EQ(editor->view().lblWaveLength, "2.00");
    EXPECT_FALSE(editor->view().picture.empty());
}

TEST_F(AudioEditorTest, RecordingAgainInsertsAtThePosition) {
    open(writeWav("five.wav", flat8(5 * 22050, 10)));
    // Half the width of a 5000 ms sound is 2500 ms, or byte 55125 (2.5 x 22050). The new second
    // must push the rest back, not overwrite it: the result lasts 5 + 1 seconds, with the old
    // value 10 on both sides of the 99s.
    editor->Picture1_MouseDown(kW / 2.0);  // 2.50 s
    editor->Picture1_MouseUp(kW / 2.0);
    EXPECT_EQ(editor->MMControl1().Position(), 2500);
    editor->RecordClick();
    EXPECT_EQ(editor->MMControl1().RecordMode(), 0);
    EXPECT_EQ(editor->MMControl1().From(), 2500);
    device->feed(std::string(22050, static_cast<char>(99)));
    editor->StopClick();
    const std::string& data = editor->MMControl1().sound().data;
    ASSERT_EQ(data.size(), 6u * 22050);
    EXPECT_EQ(data[55125 - 1], 10);
    EXPECT_EQ(data[55125], 99);
    EXPECT_EQ(data[55125 + 22050], 10);
}

TEST_F(AudioEditorTest, NotificationWhileNotRecordingSaysDone) {
    editor->Notify();
    EXPECT_EQ(editor->view().lblStatus, "Done");
    EXPECT_FALSE(editor->view().tmrRecordingEnabled);
}

TEST_F(AudioEditorTest, NoSoundDeviceGivesAClearMessage) {
    device->input = false;
    device->output = false;
    editor->cmdNew_Click();
    editor->RecordClick();
    // New and Record together give one message, about input. Play then adds one about output, so
    // the newest box is read with back().
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_NE(boxes->shown()[0].prompt.find("No sound input device"), std::string::npos);
    EXPECT_FALSE(editor->state().bRecording);
    editor->PlayClick();
    EXPECT_NE(boxes->shown().back().prompt.find("No sound output device"), std::string::npos);
}

TEST_F(AudioEditorTest, PlaybackMovesTheCursorAndCompletes) {
    open(writeWav("ramp.wav", ramp8(4000)));
    editor->NextClick();
    EXPECT_EQ(editor->view().line1X, kW);
    EXPECT_EQ(editor->view().LblWavePos, editor->view().lblWaveLength);
    editor->PlayClick();  // at the end: seek to 0 first
    EXPECT_EQ(device->played.size(), 4u * 22050);
    // Playback advances only when the test sets this count. 22050 bytes is one of the four
    // seconds, which puts the cursor at 344 / 4 = 86.
    device->playedSoFar = 22050;
    editor->StatusUpdate();
    EXPECT_EQ(editor->view().lblStatus, "Playing");
    EXPECT_EQ(editor->view().LblWavePos, "1.00");
    EXPECT_DOUBLE_EQ(editor->view().line1X, kW / 4.0);
    // The completed status has to come from the device's own end of playback, as no StatusUpdate
    // runs before the check.
    device->finishPlayback();
    EXPECT_EQ(editor->view().lblStatus, "Play Completed");
    editor->StatusUpdate();  // not playing: nothing changes
    EXPECT_EQ(editor->view().lblStatus, "Play Completed");
    editor->PrevClick();
    EXPECT_EQ(editor->view().LblWavePos, "0.00");
    EXPECT_EQ(editor->MMControl1().Position(), 0);
}

TEST_F(AudioEditorTest, StopDuringPlaybackChangesNothing) {
    auto file = writeWav("ramp.wav", ramp8(1000));
    open(file);
    editor->PlayClick();
    editor->StopClick();
    EXPECT_EQ(editor->view().lblStatus, "Stopped");
    EXPECT_FALSE(editor->state().bUnsavedRecording);
    // Stopping a recording writes a file and marks it unsaved. After playback Stop must do
    // neither, so the opened file is compared byte for byte.
    EXPECT_EQ(readBytes(file), wavFileBytes(ramp8(1000)));
}

TEST_F(AudioEditorTest, SilenceIsDrawnJustBelowTheMiddle) {
    open(writeWav("silence.wav", flat8(22050)));
    ASSERT_FALSE(editor->view().picture.empty());
    // 60.7 rounds to 61, while the middle of rows 0 to 120 is row 60.
    for (const auto& d : editor->view().picture) EXPECT_EQ(d.y, 61);  // 121 / 255 x 128
    EXPECT_EQ(editor->view().picture.front().x, 0);
    EXPECT_GE(editor->view().picture.back().x, kW - 2);
}

TEST_F(AudioEditorTest, ShortSoundsDrawEverySample) {
    open(writeWav("short.wav", flat8(100, 0)));
    EXPECT_EQ(editor->view().picture.size(), 100u);
    EXPECT_EQ(editor->view().picture.front().y, 0);
    // With fewer samples than columns each sample gets its own point, spread over the width:
    // sample 50 of 100 lies at 50 x 344 / 100 = 172. The lowest 8-bit value is drawn at row 0, so
    // higher values lie further down.
    EXPECT_EQ(editor->view().picture[50].x, 172);
}

TEST_F(AudioEditorTest, SixteenBitStereoIsDrawnFromTheFirstChannel) {
    WavSound s{pcmFormat(16, 2), {}};
    // The two channels sit at opposite extremes, the first at its highest value and the second at
    // its lowest. Row 120 is the last of the 121, so mixing in the second channel would move the
    // points away from it.
    for (int i = 0; i < 1000; ++i) s.data += le16(0x7FFF) + le16(0x8000);
    open(writeWav("stereo.wav", s));
    ASSERT_FALSE(editor->view().picture.empty());
    for (const auto& d : editor->view().picture) EXPECT_EQ(d.y, 120);
}

// One broken file and the exact message it must cause. The name becomes part of the test's name,
// so it may hold only letters, digits and underscores and must be unique in the list.
struct Failing {
    const char* name;
    std::string bytes;
    const char* message;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Failing. It makes a failure report show the case's name instead of the raw bytes of the struct.
void PrintTo(const Failing& f, std::ostream* os) { *os << f.name; }

class DrawingMessages : public AudioEditorTest, public ::testing::WithParamInterface<Failing> {};

TEST_P(DrawingMessages, ShowTheNumberedText) {
    auto file = folder / "bad.wav";
    writeBytes(file, GetParam().bytes);
    WavSound good{pcmFormat(16, 2), {}};
    for (int i = 0; i < 1000; ++i) good.data += le16(0x7FFF) + le16(0x8000);
    // A good file is drawn first so that the picture is not empty when the bad one fails; only
    // then can the last check tell a kept picture from a cleared one. The single message box also
    // shows that the good file raised none.
    editor->setWaveName(writeWav("good.wav", good).string());
    editor->LoadWaveFile(std::string());
    const auto shown = editor->view().picture;
    ASSERT_FALSE(shown.empty());
    editor->setWaveName(file.string());
    editor->LoadWaveFile(std::string());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, GetParam().message);
    EXPECT_EQ(editor->view().picture.size(), shown.size());  // the picture keeps what it showed
}

// Plain PCM: format tag 1, one channel, 22050 Hz, 1 byte a frame, 8 bits. The message number tells
// how far loading got: a missing fmt chunk stops it at 3, an unsupported format at 5, empty data
// at 8. A data chunk ahead of fmt counts as missing (7), because it is looked for after fmt.
const std::string kFmt = fmtBody(1, 1, 22050, 1, 8);
INSTANTIATE_TEST_SUITE_P(
    Causes, DrawingMessages,
    ::testing::Values(
        Failing{"not_wave", "garbage", "2. mmioDescend failed"},
        Failing{"no_fmt", riff(chunk("data", "abcd")), "3. mmioDescend failed"},
        Failing{"empty_fmt", riff(chunk("fmt ", "") + chunk("data", "ab")),
                "4. mmioRead failed - 0"},
        Failing{"adpcm", riff(chunk("fmt ", fmtBody(2, 1, 8000, 256, 4)) + chunk("data", "ab")),
                "5. waveOutOpen failed"},
        Failing{"fmt_cut", riff(chunk("fmt ", kFmt, 30)), "6. mmioAscend failed"},
        Failing{"data_first", riff(chunk("data", "ab") + chunk("fmt ", kFmt)),
                "7. mmioDescend failed"},
        Failing{"empty_data", riff(chunk("fmt ", kFmt) + chunk("data", "")),
                "8. mmioRead failed - 0"},
        Failing{"no_channels", riff(chunk("fmt ", fmtBody(1, 0, 8000, 1, 8)) + chunk("data", "ab")),
                "9. waveOutOpen failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioEditorTest, AFileThatCannotBeOpenedIsReported) {
    auto file = folder / "huge.wav";
    writeBytes(file, "RIFF");
    // Extends the four written bytes to 4 GiB + 16. RIFF sizes are 32-bit fields and cannot
    // describe such a length, so the load already ends at message 1.
    fs::resize_file(file, 0x100000010ull);  // sparse, too large for RIFF
    editor->setWaveName(file.string());
    editor->LoadWaveFile(std::string());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "1. mmioOpen failed");
    fs::remove(file);
}

TEST_F(AudioEditorTest, OutputThatRefusesTheFormatIsReportedAndDrawingGoesOn) {
    // The number set here comes back at the end of message 10. Unlike the failures in
    // DrawingMessages, this one does not stop the load, and the picture is still drawn.
    device->caps = 32;
    open(writeWav("ramp.wav", ramp8(500)));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "10. waveOutGetDevCaps failed - 32");
    EXPECT_FALSE(editor->view().picture.empty());
}

TEST_F(AudioEditorTest, ANameThatDoesNotExistOpensNothing) {
    editor->setWaveName((folder / "none.wav").string());
    editor->OpenWavFile(editor->view().txtWaveName);
    EXPECT_FALSE(editor->MMControl1().isOpen());
    editor->setWaveName((folder / "*.wav").string());
    // A file that matches the pattern is created on purpose: the wildcard must not be expanded to
    // it, as a name has to exist exactly as written.
    writeWav("a.wav", ramp8(100));
    editor->OpenWavFile(editor->view().txtWaveName);
    EXPECT_FALSE(editor->MMControl1().isOpen());
}

TEST_F(AudioEditorTest, OpenRemembersTheFolder) {
    auto file = writeWav("ramp.wav", ramp8(3000));
    std::optional<FileDialogRequest> asked;
    setFileChooser([&](QWidget*, const FileDialogRequest& r) {
        asked = r;
        return std::optional<std::string>(file.string());
    });
    editor->cmdOpen_Click();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->title, "Choose Audio file:");
    EXPECT_FALSE(asked->save);
    // SetUp deleted this value, so it can only come from the file just chosen. The folder alone is
    // stored, and the second click has to offer it as the dialog's starting folder.
    EXPECT_EQ(GetRegValue("LumicueLite", "Audio", "LastAudioPath", "?"), folder.string());
    EXPECT_EQ(editor->view().txtWaveName, file.string());
    EXPECT_EQ(editor->view().lblWaveLength, "3.00");
    EXPECT_TRUE(editor->state().bHasSound);
    EXPECT_FALSE(editor->view().cmdSaveEnabled);
    EXPECT_TRUE(editor->view().mnuSaveAsEnabled);
    editor->cmdOpen_Click();
    EXPECT_EQ(asked->initialDir, folder.string());
}

TEST_F(AudioEditorTest, OpenWithAnUnsavedRecordingAsks) {
    record(500);
    bool dialogShown = false;
    setFileChooser([&](QWidget*, const FileDialogRequest&) {
        dialogShown = true;
        return std::optional<std::string>();
    });
    // Cancel has to stop before the file dialog appears, while No goes on to it. Cancelling that
    // dialog in turn keeps the recording and stores no folder, so the recording is not given up
    // until a file has been picked.
    boxes->answer(vbCancel);
    editor->cmdOpen_Click();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt,
              "Any newly recorded sound will be lost" + kCrLf + "Do you want to save now?");
    EXPECT_EQ(boxes->shown()[0].title, "Audio Recording");
    EXPECT_FALSE(dialogShown);
    boxes->answer(vbNo);
    editor->cmdOpen_Click();
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(editor->state().bUnsavedRecording);  // the dialog was cancelled: nothing changed
    EXPECT_EQ(GetRegValue("LumicueLite", "Audio", "LastAudioPath", "absent"), "absent");
}

// ---- selection and deletion ----

TEST_F(AudioEditorTest, PressSetsTheCursorAndTheStart) {
    // 66173 samples at 22050 a second last 3001.04 ms, kept as 3001. The odd length puts the
    // middle exactly between two milliseconds, where rounding halves up would give 1501.
    open(writeWav("s.wav", flat8(66173)));  // 3001 ms
    ASSERT_EQ(editor->MMControl1().Length(), 3001);
    editor->Picture1_MouseDown(kW / 2.0);
    EXPECT_EQ(editor->MMControl1().From(), 1500);  // 1500.5 to even
    EXPECT_EQ(editor->view().LblWavePos, "1.50");
    EXPECT_FALSE(editor->view().line3Visible);
    editor->Picture1_MouseDown(0);
    EXPECT_EQ(editor->MMControl1().From(), 0);
    EXPECT_EQ(editor->view().LblWavePos, "0.00");
}

TEST_F(AudioEditorTest, ATimeOutsideThePictureIsClamped) {
    open(writeWav("s.wav", ramp8(2000)));
    editor->Picture1_MouseDown(kW * 0.75);
    // A drag can end outside the picture. Without the limit, x = 394 would stand for about 2291 ms
    // of a 2000 ms sound, and x = -30 for a negative time.
    editor->Picture1_MouseUp(kW + 50);
    EXPECT_EQ(editor->MMControl1().To(), 2000);
    editor->Picture1_MouseDown(-30);
    EXPECT_EQ(editor->MMControl1().From(), 0);
}

TEST_F(AudioEditorTest, DeleteBeforeTheCursor) {
    open(writeWav("five.wav", ramp8(5000)));
    // Two fifths of 5000 ms is 2000 ms, or 44100 bytes, so the data from that byte on must survive
    // unchanged. The result goes to the recording file and counts as an unsaved recording.
    editor->Picture1_MouseDown(kW * 2.0 / 5.0);
    editor->mnuDeleteBefore_Click();
    EXPECT_EQ(editor->view().lblStatus, "Deleted");
    EXPECT_EQ(editor->view().lblWaveLength, "3.00");
    EXPECT_TRUE(editor->state().bUnsavedRecording);
    EXPECT_TRUE(editor->view().cmdSaveEnabled && editor->view().mnuSaveAsEnabled);
    WavReadResult r = readWavFile(AudioEditor::recordingFile());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.sound.lengthMs(), 3000);
    EXPECT_TRUE(r.sound.data == ramp8(5000).data.substr(44100));
    EXPECT_FALSE(editor->view().line3Visible);  // the new drawing hides the marks
}

TEST_F(AudioEditorTest, DragFromRightToLeftStillCuts) {
    open(writeWav("four.wav", ramp8(4000)));
    editor->Picture1_MouseDown(kW * 3 / 4.0);
    editor->Picture1_MouseUp(kW / 4.0);
    // From and To keep the order of the drag, so the cut itself has to cope with From being the
    // larger: 1000 to 3000 ms goes and 2000 of the 4000 ms stay.
    EXPECT_EQ(editor->MMControl1().From(), 3000);
    EXPECT_EQ(editor->MMControl1().To(), 1000);
    EXPECT_TRUE(editor->view().line3Visible && editor->view().lineTopVisible &&
                editor->view().lineBottomVisible);
    editor->Picture1_KeyDown(65);  // not Delete
    EXPECT_EQ(editor->MMControl1().Length(), 4000);
    editor->Picture1_KeyDown(AudioEditor::kDeleteKey);
    EXPECT_EQ(editor->MMControl1().Length(), 2000);
}

// A held Delete key repeats: after the cut the reloaded sound has nothing
// marked, and the repeats change and save nothing.
TEST_F(AudioEditorTest, ASecondDeleteWithNothingMarkedKeepsTheSound) {
    open(writeWav("four.wav", ramp8(4000)));
    editor->Picture1_MouseDown(kW / 4.0);
    editor->Picture1_MouseUp(kW / 2.0);
    editor->Picture1_KeyDown(AudioEditor::kDeleteKey);
    ASSERT_EQ(editor->MMControl1().Length(), 3000);
    const std::string saved = test::readBytes(AudioEditor::recordingFile());
    // The first press cut 1000 to 2000 ms. Equal marks at 0 mean an empty selection; had the old
    // marks survived the reload, each repeat would take another second out of the sound.
    EXPECT_EQ(editor->MMControl1().From(), 0);
    EXPECT_EQ(editor->MMControl1().To(), 0);
    for (int repeat = 0; repeat < 3; ++repeat) editor->Picture1_KeyDown(AudioEditor::kDeleteKey);
    EXPECT_EQ(editor->MMControl1().Length(), 3000);
    EXPECT_EQ(test::readBytes(AudioEditor::recordingFile()), saved);
    WavReadResult r = readWavFile(AudioEditor::recordingFile());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.sound.lengthMs(), 3000);
    // A press alone (the button still held) marks nothing either.
    editor->Picture1_MouseDown(kW / 2.0);
    editor->Picture1_KeyDown(AudioEditor::kDeleteKey);
    EXPECT_EQ(editor->MMControl1().Length(), 3000);
}

TEST_F(AudioEditorTest, AnEmptySelectionDeletesNothing) {
    auto file = writeWav("two.wav", ramp8(2000));
    open(file);
    editor->NextClick();
    editor->Picture1_MouseDown(kW);
    // With the cursor at the end this marks 2000 to 2000 ms, which is nothing. The editor must
    // then neither report a deletion nor flag the sound as unsaved. Selecting back to the
    // beginning from 0 is the same case at the other end.
    editor->mnuDeleteAfter_Click();
    EXPECT_EQ(editor->MMControl1().From(), 2000);
    EXPECT_EQ(editor->MMControl1().To(), 2000);
    EXPECT_NE(editor->view().lblStatus, "Deleted");
    EXPECT_FALSE(editor->state().bUnsavedRecording);
    EXPECT_EQ(editor->MMControl1().Length(), 2000);
    editor->Picture1_MouseDown(0);
    editor->mnuSelectBegin_Click();
    EXPECT_EQ(editor->view().line3X, 0);
    EXPECT_EQ(editor->MMControl1().From(), 0);
    EXPECT_EQ(editor->MMControl1().To(), 0);
}

// ---- saving ----

TEST_F(AudioEditorTest, SaveMakesAnAutomaticName) {
    ManualClock clock(std::chrono::sys_days{std::chrono::year{2026} / 12 / 17});
    setClock(&clock);
    ListRandom rnd;
    // Each try draws two numbers: 0.0 and 0.5 give A and N, then 0.99 and 0.1 give [ and C. The J
    // comes from the clock's year and month, and the counter rises with each try.
    rnd.values = {0.0, 0.5, 0.99, 0.1};
    setRandom(&rnd);
    SetRegValue("LumicueLite", "Audio", "LastAudioPath", folder.string());
    writeBytes(folder / "WVJAN001.WAV", "taken");
    record(1000);
    editor->chkAutoName_Click(true);
    editor->mnuSave_Click();
    // The first try (J, A, N, 001) was taken: two new letters and 002.
    EXPECT_EQ(editor->view().txtWaveName, (folder / "WVJ[C002.WAV").string());
    EXPECT_TRUE(fs::exists(folder / "WVJ[C002.WAV"));
    EXPECT_FALSE(editor->state().bUnsavedRecording);
    EXPECT_FALSE(editor->view().cmdSaveEnabled);
    EXPECT_TRUE(editor->MMControl1().isOpen());
    // After a save the editor works on the new file and no longer on the recording file, so the
    // open control and the name field must agree.
    EXPECT_EQ(editor->MMControl1().FileName(), editor->view().txtWaveName);
    EXPECT_EQ(readWavFile(editor->view().txtWaveName).sound.lengthMs(), 1000);
}

TEST_F(AudioEditorTest, SaveWithoutAutomaticNameAsksForOne) {
    record(500);
    // With automatic names off and no name given yet, Save has to ask like Save As does, and it
    // remembers the chosen folder as Open does.
    editor->chkAutoName_Click(false);
    std::optional<FileDialogRequest> asked;
    auto target = folder / "x.wav";
    setFileChooser([&](QWidget*, const FileDialogRequest& r) {
        asked = r;
        return std::optional<std::string>(target.string());
    });
    editor->mnuSave_Click();
    ASSERT_TRUE(asked);
    EXPECT_TRUE(asked->save);
    EXPECT_EQ(asked->title, "Save File As");
    EXPECT_EQ(asked->filter, "WAV Files (*.wav)|*.wav|");
    EXPECT_EQ(asked->filterIndex, 2);
    EXPECT_EQ(GetRegValue("LumicueLite", "Audio", "LastAudioPath", ""), folder.string());
    EXPECT_EQ(editor->view().txtWaveName, target.string());
    EXPECT_FALSE(editor->view().cmdSaveEnabled);
    EXPECT_TRUE(editor->view().mnuSaveAsEnabled);
    EXPECT_TRUE(readWavFile(target.string()).ok());
}

TEST_F(AudioEditorTest, CancelledSaveAsSavesNothing) {
    record(500);
    setFileChooser([](QWidget*, const FileDialogRequest&) { return std::optional<std::string>(); });
    editor->mnuSaveAs_Click();
    EXPECT_TRUE(editor->state().bUnsavedRecording);
    EXPECT_TRUE(editor->view().txtWaveName.empty());
    EXPECT_EQ(GetRegValue("LumicueLite", "Audio", "LastAudioPath", "absent"), "absent");
}

TEST_F(AudioEditorTest, AFailedSaveSaysSoAndKeepsTheRecordingUnsaved) {
    record(500);
    // The parent folder does not exist, so writing fails. If the unsaved mark were cleared anyway,
    // leaving the window would no longer ask and the recording could be lost.
    editor->setWaveName((folder / "no such folder" / "x.wav").string());
    editor->mnuSave_Click();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_NE(boxes->shown()[0].prompt.find("could not be saved"), std::string::npos);
    EXPECT_TRUE(editor->state().bUnsavedRecording);
    EXPECT_TRUE(editor->view().cmdSaveEnabled);
}

TEST_F(AudioEditorTest, SaveReplacesAnOpenedFile) {
    auto file = writeWav("ramp.wav", ramp8(3000));
    open(file);
    // Automatic naming is on but must not replace a name the sound already has, so the opened file
    // is overwritten. The cut at a third of 3000 ms keeps the first 1000.
    editor->chkAutoName_Click(true);
    editor->Picture1_MouseDown(kW / 3.0);
    editor->mnuDeleteAfter_Click();
    editor->mnuSave_Click();
    EXPECT_EQ(editor->view().txtWaveName, file.string());
    EXPECT_EQ(readWavFile(file.string()).sound.lengthMs(), 1000);
}

// ---- leaving the window ----

TEST_F(AudioEditorTest, CancelWithoutRecordingAsksNothing) {
    editor->cmdNew_Click();
    EXPECT_TRUE(editor->cmdCancel_Click());
    EXPECT_TRUE(boxes->shown().empty());
    // The tag tells leaving by Cancel from leaving by OK, which keeps it empty; the window is
    // hidden in both cases.
    EXPECT_EQ(editor->view().cmdCancelTag, "Cancel");
    EXPECT_EQ(hidden, 1);
}

TEST_F(AudioEditorTest, CancelAfterRecordingAsks) {
    record(500);
    boxes->answer(vbCancel);
    EXPECT_FALSE(editor->cmdCancel_Click());
    EXPECT_EQ(boxes->shown()[0].prompt, "Are you sure you want to lose the newly recorded sound?");
    // The low three bits of a message box style choose the buttons, so the mask drops the icon and
    // other flags.
    EXPECT_EQ(boxes->shown()[0].style & 7, vbOKCancel);
    EXPECT_TRUE(editor->view().cmdCancelTag.empty());
    EXPECT_EQ(hidden, 0);
    boxes->answer(vbOK);
    EXPECT_TRUE(editor->cmdCancel_Click());
    EXPECT_EQ(editor->view().cmdCancelTag, "Cancel");
    EXPECT_EQ(hidden, 1);
}

TEST_F(AudioEditorTest, OkWithAnUnsavedRecordingAsks) {
    record(500);
    editor->chkAutoName_Click(false);
    boxes->answer(vbCancel);
    editor->cmdOK_Click();
    EXPECT_EQ(boxes->shown()[0].prompt,
              "Recording must be saved prior to be used" + kCrLf + "Do you want to save now?");
    EXPECT_EQ(hidden, 0);
    // No closes the window without saving and still counts as OK, whereas Cancel keeps it open.
    boxes->answer(vbNo);
    editor->cmdOK_Click();
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(editor->view().cmdCancelTag.empty());
}

TEST_F(AudioEditorTest, OkWithAutomaticNameSavesFirst) {
    // The automatic name is placed in the stored folder, so the folder has to be set before OK. As
    // no name has to be asked for, OK saves without a question.
    SetRegValue("LumicueLite", "Audio", "LastAudioPath", folder.string());
    record(500);
    editor->chkAutoName_Click(true);
    editor->cmdOK_Click();
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(fs::exists(editor->view().txtWaveName));
    EXPECT_EQ(fs::path(editor->view().txtWaveName).parent_path(), folder);
}

// ---- volume ----

TEST_F(AudioEditorTest, SlidersFollowTheMixer) {
    // The sliders run from 0 for silence to -10 for full volume, in steps of 65535 / 10 = 6553.5.
    // The microphone's 32768 is about 5 steps and shows as -5; moving the speakers to -5 gives
    // 32767.5, set as 32768.
    EXPECT_EQ(editor->view().sliOutVol, -10);
    EXPECT_EQ(editor->view().sliMicVol, -5);
    EXPECT_DOUBLE_EQ(editor->state().sngOutStep, 6553.5);
    EXPECT_TRUE(editor->view().imgVolVisible);
    editor->sliOutVol_Change(-5);
    EXPECT_EQ(speakers(), 32768);
    editor->sliOutVol_Change(0);
    EXPECT_EQ(speakers(), 0);
    EXPECT_TRUE(editor->view().imgNoVolVisible);
    EXPECT_FALSE(editor->view().imgVolVisible);
    editor->sliMicVol_Change(-10);
    EXPECT_EQ(microphone(), 65535);
}

TEST(clsVolumeTest, LimitsAndLines) {
    auto device = std::make_shared<FakeSoundDevice>();
    device->addControl(MixerLine::Speakers, MixerControlType::Volume, 0, 65535, 100);
    device->addControl(MixerLine::Microphone, MixerControlType::Volume, 0, 65535, 100);
    device->addControl(MixerLine::Microphone, MixerControlType::Mute, 0, 1, 0);
    device->addControl(MixerLine::Auxiliary, MixerControlType::Volume, 0, 1000, 5);
    clsVolume v(device);
    // Values beyond the control's range are brought to its nearest limit, here 65535 and then 0.
    v.WaveVolume(70000);
    EXPECT_EQ(v.WaveVolume(), 65535);
    v.WaveVolume(-5);
    EXPECT_EQ(v.WaveVolume(), 0);
    // Only the auxiliary line has a maximum of 1000, so LineIn must map to it. Only the microphone
    // has a mute control, so Wave must report none.
    EXPECT_EQ(v.MaxLineInVolume(), 1000);
    EXPECT_TRUE(v.HasVolumeControl(clsVolume::LineIn));
    EXPECT_FALSE(v.HasMuteControl(clsVolume::Wave));
    v.MicroMute(1);
    EXPECT_EQ(v.MicroMute(), 1);
    // Lines the mixer lacks are left alone.
    const int sets = device->mixerSets;
    v.CD_Volume(10);
    v.MIDIMute(1);
    // The setters must not reach the device for a line it lacks, so its count of set calls stays
    // the same, and the getters give 0.
    EXPECT_EQ(device->mixerSets, sets);
    EXPECT_EQ(v.CD_Volume(), 0);
    EXPECT_EQ(v.MaxCDVolume(), 0);
}

TEST(clsVolumeTest, NoMixer) {
    ScopedScriptedMessageBoxes boxes;
    auto device = std::make_shared<FakeSoundDevice>();
    device->mixer = false;
    clsVolume v(device);
    // The message appears while clsVolume is being constructed. The object stays usable afterwards
    // and reads as 0.
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "No mixer found!");
    EXPECT_EQ(v.MaxWaveVolume(), 0);
    EXPECT_EQ(v.WaveVolume(), 0);
}

// ---- automatic names ----

struct DateCase {
    int year;
    int month;
    char letter;
};

class DateLetter : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateLetter, FromTheYearsLastDigitAndTheMonth) {
    EXPECT_EQ(dateLetter(GetParam().year, GetParam().month), GetParam().letter);
}

// The five rows fit 13 x the year's last digit + the month, modulo 27, counted from 'A'. For 2026
// and month 12 that is 78 + 12 = 90, leaving 9, which is 'J'; for 2024 and month 1 it is 53,
// leaving 26, which is '[', the character after 'Z'.
INSTANTIATE_TEST_SUITE_P(Dates, DateLetter,
                         ::testing::Values(DateCase{2026, 12, 'J'}, DateCase{2024, 1, '['},
                                           DateCase{2022, 1, 'A'}, DateCase{2020, 1, 'B'},
                                           DateCase{2029, 12, 'V'}));

TEST(AudioNames, RandomLettersRunToTheBracket) {
    // The results fit 27 x the value, cut to a whole number and counted from 'A': 0.5 gives 13 for
    // 'N' and 0.999 gives 26 for '['.
    EXPECT_EQ(randomLetter(0.0), 'A');
    EXPECT_EQ(randomLetter(0.999), '[');
    EXPECT_EQ(randomLetter(0.5), 'N');
}

TEST(AudioNames, TheThousandthTryCountsZero) {
    int tries = 0;
    // The callback says whether a name is taken: it claims 999 names and frees the thousandth. The
    // counter keeps three digits, so try 1000 reads 000 and the name does not grow longer.
    std::string name = automaticWavName("/x", [&](const std::string&) { return ++tries < 1000; });
    EXPECT_EQ(name.substr(name.size() - 7), "000.WAV");
    EXPECT_EQ(name.substr(0, 5), "/x/WV");
}

}  // namespace
}  // namespace lumi
