/*
 * Drives a window for recording, playing, cutting and saving WAV sounds. Handlers turn clicks into
 * commands on one wave control, mm_, and put what the window shows into view_. New recordings and
 * cuts go through saveDevice to a scratch file, which LoadWaveFile then reopens and draws. The
 * flags bHasSound and bUnsavedRecording decide how the next recording starts and whether leaving
 * asks the user first. Sound positions are milliseconds and picture positions are x values; timeAt
 * and dPxPerMs convert between them. Form_Load creates the volume object, so sliders moved before
 * it reach no device.
 */
#include "dialogs/audio/AudioEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "dialogs/audio/AudioNames.h"
#include "dialogs/audio/WavFile.h"
#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "platform/widgets/FileDialogs.h"

namespace lumi {
namespace {

constexpr const char* kTitle = "Audio Recording";
constexpr const char* kRecordingName = "Tmp~01.wav";
constexpr const char* kCrLf = "\r\n";

// The library's own folder, without a trailing separator.
std::string libraryFolder() {
    // The loop stops at one character, so a root path stays "/" and does not become empty.
    std::string path = GetAppPath();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The Open and Save As handlers write this value, so both dialogs and the automatic naming start
// in the folder of the file chosen last.
std::string lastAudioPath(const std::string& fallback) {
    return GetRegValue("LumicueLite", "Audio", "LastAudioPath", fallback);
}

}  // namespace

// mm_ takes a copy of the shared pointer before device_ moves from it. Members initialise in
// declaration order, so this relies on mm_ being declared ahead of device_.
AudioEditor::AudioEditor(std::shared_ptr<SoundDevice> device, int pictureWidth, int pictureHeight)
    : mm_(device), device_(std::move(device)), width_(pictureWidth), height_(pictureHeight) {
    // Both callbacks capture this, so the editor must stay at one address for as long as mm_ can
    // call them.
    mm_.onStopCompleted = [this](int32_t code) { StopCompleted(code); };
    mm_.onPlayCompleted = [this] { PlayCompleted(); };
}

// Takes milliseconds and gives seconds with two decimals: 1234 becomes "1.23".
std::string AudioEditor::seconds(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ms / 1000.0);
    return text;
}

// Tries XDG_DATA_HOME, then HOME, then a private temporary folder; a variable that is set but
// empty counts as unset. The result ends in "/" so a file name can be appended directly, and an
// empty result means there is no folder to use.
std::string AudioEditor::recordingFolder() {
    std::filesystem::path folder;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        folder = std::filesystem::path(data) / "lumicue" / "Recordings";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        folder = std::filesystem::path(home) / ".local" / "share" / "lumicue" / "Recordings";
    } else {
        // no home: a folder of this user's own in the temporary folder, or none
        std::string error;
        std::filesystem::path own = privateTempFolder("lumicue", &error);
        if (own.empty()) {
            ErrorReport::report("AudioEditor", kErrPathFileAccess,
                                error + "; the recording file is not kept there");
            return {};
        }
        folder = own / "Recordings";
    }
    std::error_code ec;
    // The error_code form does not throw, and the path is returned whether or not the folder could
    // be made.
    std::filesystem::create_directories(folder, ec);
    return folder.string() + "/";
}

// An empty folder is passed on as it is. Appending the name to it would give a relative path in
// the current directory, whereas saveDevice recognises an empty name and refuses it.
std::string AudioEditor::recordingFile() {
    std::string folder = recordingFolder();
    return folder.empty() ? folder : folder + kRecordingName;
}

// Hiding the marks also disarms Delete, because Picture1_KeyDown takes line3Visible as its sign
// that a stretch is marked.
void AudioEditor::hideMarks() {
    view_.line3Visible = false;
    view_.lineBottomVisible = false;
    view_.lineTopVisible = false;
}

// The Save button and its menu item change together. Save As has its own switch because a file
// just opened has nothing new to save but can still be stored under another name.
void AudioEditor::setSaveEnabled(bool save, bool saveAs) {
    view_.cmdSaveEnabled = save;
    view_.mnuSaveEnabled = save;
    view_.mnuSaveAsEnabled = saveAs;
}

// ---- window ----

void AudioEditor::Form_Load() {
    trappedVoid("frmAudio.Sub Form_Load", [&] {
        state_.oVolume = std::make_unique<clsVolume>(device_);
        // A maximum of 0 would make the step 0 and the next division meaningless, so the slider is
        // then left alone. The sliders run from 0 down to -10: with a maximum of 65535 the step is
        // 6553.5, and a volume of 32768 puts the slider at -5.
        if (state_.oVolume->MaxWaveVolume() != 0) {
            state_.sngOutStep = state_.oVolume->MaxWaveVolume() / 10.0;
            const int value = toInt32(-(state_.oVolume->WaveVolume() / state_.sngOutStep));
            if (value != view_.sliOutVol) sliOutVol_Change(value);
        }
        if (state_.oVolume->MaxMicVolume() != 0) {
            state_.sngMicStep = state_.oVolume->MaxMicVolume() / 10.0;
            const int value = toInt32(-(state_.oVolume->MicroVolume() / state_.sngMicStep));
            if (value != view_.sliMicVol) sliMicVol_Change(value);
        }
        // vOutLevel is filled by sliOutVol_Change, so it can still be unset here; an unset level
        // shows the same icon as zero.
        const bool silent = !state_.vOutLevel || *state_.vOutLevel == 0;
        view_.imgNoVolVisible = silent;
        view_.imgVolVisible = !silent;
    });
}

void AudioEditor::Form_Activate() { view_.lblStatus.clear(); }

void AudioEditor::cmdNew_Click() {
    view_.picture.clear();
    hideMarks();
    view_.lblStatus = "Preparing...";
    view_.LblWavePos = "0.00";
    view_.lblWaveLength = "0.00";
    // The control closes the previous file before the old scratch recording is removed, and opens
    // only after the removal, so the last take is not picked up again. Removing a file that does
    // not exist is no error.
    mm_.Command("close");
    std::error_code ec;
    std::filesystem::remove(recordingFile(), ec);
    mm_.FileName(recordingFile());
    mm_.Command("open");
    // With this flag off, the next RecordClick takes its branch for an empty sound.
    state_.bHasSound = false;
    state_.bUnsavedRecording = false;
    setSaveEnabled(false, false);
    ApplyRecordingFormat();
    view_.txtWaveName.clear();
    view_.lblStatus = "Ready";
}

// A refused format is only reported; cmdNew_Click carries on and still ends in "Ready".
void AudioEditor::ApplyRecordingFormat() {
    const int32_t code = mm_.setFormat(recordingFormat());
    if (code != 0) MsgBox(WaveAudioControl::errorString(code), vbOKOnly, "");
}

void AudioEditor::cmdOpen_Click() {
    trappedVoid("frmAudio.Sub cmdOpen_Click", [&] {
        if (state_.bUnsavedRecording) {
            const int answer = MsgBox(std::string("Any newly recorded sound will be lost") + kCrLf +
                                          "Do you want to save now?",
                                      vbYesNoCancel, kTitle);
            // Cancel stops here and Yes saves first, while No falls through and lets the recording
            // be replaced.
            if (answer == vbCancel) return;
            if (answer == vbYes) {
                mnuSave_Click();
                if (state_.bUnsavedRecording) return;  // the save failed: keep the recording
            }
        }
        hideMarks();
        FileDialogRequest request;
        request.title = "Choose Audio file:";
        const std::string last = lastAudioPath("");
        request.initialDir = last.empty() ? libraryFolder() : last;
        request.filter = "All Supported Files|*.WAV| Audio Files (*.WAV)|*.WAV";
        auto chosen = ShowFileDialog(dialogOwner, request);
        if (!chosen || chosen->empty()) return;
        SetRegValue("LumicueLite", "Audio", "LastAudioPath", GetPathFromString(*chosen));
        mm_.Command("Close");
        view_.txtWaveName = *chosen;
        OpenWavFile(view_.txtWaveName);
        state_.bHasSound = true;
        state_.bUnsavedRecording = false;
        setSaveEnabled(false, true);
    });
}

// Loads only when the name of the file found matches the end of the requested name, ignoring case:
// "/a/Beep.wav" accepts "BEEP.WAV". The loading step takes its path from txtWaveName, so the
// caller must set that first.
void AudioEditor::OpenWavFile(const std::string& WaveFileName) {
    auto found = findFile(trim(WaveFileName));
    if (!found) return;
    const std::string name = toUpper(found->filename().string());
    // The size test also keeps the subtraction below from wrapping around when the found name is
    // the longer one.
    if (name.empty() || name.size() > WaveFileName.size()) return;
    if (toUpper(WaveFileName.substr(WaveFileName.size() - name.size())) != name) return;
    LoadWaveFile(std::string());
}

void AudioEditor::cmdOK_Click() {
    // Only a sound that is not saved yet needs the automatic save.
    if (view_.chkAutoName && state_.bUnsavedRecording) mnuSave_Click();
    // If the automatic save failed, the flag is still set, so the question comes up here and the
    // window can stay open.
    if (ConfirmUnsavedRecording()) return;
    mm_.Command("Close");
    if (hideWindow) hideWindow();
}

// True means the window must stay open: the user cancelled, or chose Yes and the save left the
// flag set. No returns false and gives up the recording. mnuSave_Click returns nothing, so the
// flag is the only sign of its success.
bool AudioEditor::ConfirmUnsavedRecording() {
    if (!state_.bUnsavedRecording) return false;
    const int answer = MsgBox(std::string("Recording must be saved prior to be used") + kCrLf +
                                  "Do you want to save now?",
                              vbYesNoCancel, kTitle);
    if (answer == vbCancel) return true;
    if (answer == vbYes) {
        mnuSave_Click();
        return state_.bUnsavedRecording;
    }
    return false;
}

// Returns false when the user decides to keep the recording, and true once the window is closed.
// The question is asked only while something is unsaved.
bool AudioEditor::cmdCancel_Click() {
    if (state_.bUnsavedRecording &&
        MsgBox("Are you sure you want to lose the newly recorded sound?", vbOKCancel, kTitle) ==
            vbCancel)
        return false;
    mm_.Command("Close");
    view_.cmdCancelTag = "Cancel";
    if (hideWindow) hideWindow();
    return true;
}

// ---- loading and drawing ----

void AudioEditor::LoadWaveFile(std::string& name) {
    // An empty name stands for the file in txtWaveName. If that is empty too, the method ends with
    // the control closed and the old picture still in place.
    if (name.empty()) name = view_.txtWaveName;
    mm_.Command("Close");
    if (name.empty()) return;
    mm_.FileName(name);
    mm_.Command("Open");
    mm_.TimeFormat(0);
    view_.LblWavePos = "0.00";
    view_.lblWaveLength = seconds(mm_.Length());
    // Used by StatusUpdate to move the play line: 600 pixels for 3000 ms gives 0.2, so 1500 ms
    // lands on x 300. An empty sound takes the plain width, which avoids dividing by zero.
    state_.dPxPerMs = mm_.Length() <= 0 ? width_ : static_cast<double>(width_) / mm_.Length();
    // Nothing is marked in the sound just loaded: a Delete that follows (a
    // held key repeats) cuts nothing.
    mm_.From(0);
    mm_.To(0);
    view_.line1X = 0;
    hideMarks();
    DrawAudio();
}

void AudioEditor::DrawAudio() {
    trappedVoid("frmAudio.Sub DrawAudio", [&] {
        CleanUp();
        WavReadResult r = readWavFile(mm_.FileName());
        // A file that does not exist is passed over silently; one that exists but cannot be read
        // gets a message.
        if (!r.exists) return;
        if (!r.ok()) {
            MsgBox(r.message, vbOKOnly, "");
            return;
        }
        const WavSound& s = r.sound;
        if (mm_.device().hasOutput()) {
            const int caps = mm_.device().outputCapabilities(s.format);
            if (caps != 0)
                MsgBox("10. waveOutGetDevCaps failed - " + std::to_string(caps), vbOKOnly, "");
        }
        view_.picture.clear();
        const size_t frames = s.frames();
        // Thins the sound to roughly one point per pixel column: 48000 frames on 600 pixels gives
        // a step of 80 and 600 points. The division truncates, so 1000 frames keep step 1 and give
        // 1000 points. The lower bounds of 1 prevent a zero divisor and an endless loop.
        const size_t step = std::max<size_t>(1, frames / static_cast<size_t>(std::max(1, width_)));
        for (size_t i = 0; i < frames; i += step) {
            const int x = static_cast<int>(
                roundHalfEven(static_cast<double>(width_) * static_cast<double>(i) /
                              static_cast<double>(frames)));
            // Scales a level to the picture height: at height 102, level 128 gives 51. Level 255
            // gives 102, one past the last row, so the minimum below brings it to 101.
            const int y = static_cast<int>(roundHalfEven(height_ / 255.0 * s.level(i)));
            view_.picture.push_back({std::min(x, width_ - 1), std::min(y, height_ - 1)});
        }
    });
}

// ---- recording and playback ----

void AudioEditor::RecordClick() {
    trappedVoid("frmAudio.Sub MMControl1_RecordClick", [&] {
        if (!mm_.device().hasInput()) {
            MsgBox(
                "No sound input device (microphone) was found on this computer, so nothing can be "
                "recorded.",
                vbExclamation, kTitle);
            return;
        }
        // With a sound loaded, recording starts at the current position. Otherwise it starts at
        // the end of what the control holds, and To is set as well.
        if (state_.bHasSound) {
            mm_.RecordMode(0);
            mm_.From(mm_.Position());
        } else {
            mm_.RecordMode(1);
            mm_.From(mm_.Length());
            mm_.To(mm_.Length() + 60);
        }
        view_.lblStatus = "Preparing to Record...";
        mm_.Command("Record");
        // Checked before bRecording is set, so a failed start leaves neither the flag nor the
        // timer on.
        if (mm_.Error() != 0) {
            MsgBox(mm_.ErrorMessage(), vbExclamation, kTitle);
            view_.lblStatus = "Ready";
            return;
        }
        state_.dRecordElapsed = 0;
        // Must be set before Notify, which would otherwise show "Done" and leave the timer off.
        state_.bRecording = true;
        Notify();
    });
}

void AudioEditor::Notify() {
    if (!state_.bRecording) {
        view_.lblStatus = "Done";
        return;
    }
    view_.lblStatus = "Recording...";
    view_.tmrRecordingEnabled = true;
    state_.dRecordStart = mm_.Position();
}

void AudioEditor::tmrRecording_Timer() {
    mm_.poll();
    // The reported position may stand still for several ticks, so the elapsed count fills the gap.
    // Held at 2000 for three ticks, the display shows 2000 plus three ticks; once 2400 is
    // reported, counting restarts from there.
    if (mm_.Position() > state_.dRecordStart) {
        state_.dRecordStart = mm_.Position();
        state_.dRecordElapsed = 0;
    }
    state_.dRecordElapsed += kRecordingTick;
    view_.lblWaveLength = seconds(mm_.Length());
    view_.LblWavePos = seconds(state_.dRecordStart + state_.dRecordElapsed);
}

void AudioEditor::StopCompleted(int32_t errorCode) {
    trappedVoid(
        "frmAudio.Sub MMControl1_StopCompleted(Errorcode=" + std::to_string(errorCode) + ")", [&] {
            // The control also reports stops that end no recording; those change only the status
            // text.
            if (!state_.bRecording) {
                view_.lblStatus = "Stopped";
                return;
            }
            state_.bRecording = false;
            view_.tmrRecordingEnabled = false;
            view_.lblStatus = "Recorded";
            view_.lblWaveLength = seconds(mm_.Length());
            // Stays set even when the scratch file is written below, because the user has not yet
            // stored the sound under a name of their own. If that write fails, the sound is not
            // reloaded but can still be saved elsewhere.
            state_.bUnsavedRecording = true;
            state_.bHasSound = true;
            setSaveEnabled(true, true);
            if (!saveDevice(recordingFile())) return;
            LoadWaveFile(mm_.FileName());
        });
}

void AudioEditor::StatusUpdate() {
    if (mm_.Mode() != WaveAudioControl::ModePlaying) return;
    mm_.TimeFormat(0);
    view_.LblWavePos = seconds(mm_.Position());
    view_.line1X = mm_.Position() * state_.dPxPerMs;
    view_.lblStatus = "Playing";
}

void AudioEditor::PlayClick() {
    if (!mm_.device().hasOutput()) {
        MsgBox("No sound output device was found on this computer, so nothing can be played.",
               vbExclamation, kTitle);
        return;
    }
    // At the end of the sound, playback first goes back to the start, so pressing Play again
    // repeats it.
    if (mm_.Length() == mm_.Position()) {
        mm_.To(0);
        mm_.Command("Seek");
    }
    mm_.Command("Play");
    // Pressing Play with nothing open is passed over without a message.
    if (mm_.Error() != 0 && mm_.Error() != WaveAudioControl::ErrNotOpen)
        MsgBox(mm_.ErrorMessage(), vbExclamation, kTitle);
}

void AudioEditor::PrevClick() {
    view_.line1X = 0;
    mm_.Command("Prev");
    view_.LblWavePos = "0.00";
}

void AudioEditor::NextClick() {
    view_.line1X = width_;
    mm_.Command("Next");
    view_.LblWavePos = seconds(mm_.Length());
}

void AudioEditor::PlayCompleted() { view_.lblStatus = "Play Completed"; }

// ---- saving ----

bool AudioEditor::saveDevice(const std::string& name) {
    // recordingFile gives an empty name when it has no folder.
    if (name.empty()) {
        MsgBox(
            "The sound could not be saved: there is no private folder for the recording "
            "file.",
            vbExclamation, kTitle);
        return false;
    }
    // The control keeps this name after the save, and the callers that write the scratch file
    // reload it through mm_.FileName().
    mm_.FileName(name);
    mm_.Command("Save");
    if (mm_.Error() == 0) return true;
    MsgBox("The sound could not be saved as " + name + "." + kCrLf + mm_.ErrorMessage(),
           vbExclamation, kTitle);
    return false;
}

void AudioEditor::mnuSave_Click() {
    std::string folder = lastAudioPath(libraryFolder());
    // A stored folder made only of blanks is treated like none.
    if (trim(folder).empty()) folder = libraryFolder();
    hideMarks();
    // Without automatic naming, a sound that has no name yet goes to Save As. A name already in
    // txtWaveName is used again in either mode, so the sound is written to that same file.
    if (!view_.chkAutoName && trim(view_.txtWaveName).empty()) {
        mnuSaveAs_Click();
        return;
    }
    if (view_.chkAutoName && trim(view_.txtWaveName).empty()) {
        std::string name = automaticWavName(toLocalPath(folder),
                                            [](const std::string& p) { return fileExists(p); });
        if (name.empty()) {
            MsgBox("No free name for the sound was found in " + folder + ".", vbExclamation,
                   kTitle);
            return;
        }
        view_.txtWaveName = name;
    }
    // Returning here leaves bUnsavedRecording set, which is how the Open and OK handlers learn
    // that the save failed.
    if (!saveDevice(view_.txtWaveName)) return;
    state_.bUnsavedRecording = false;
    view_.cmdSaveEnabled = false;
    view_.mnuSaveEnabled = false;
    LoadWaveFile(std::string());
}

void AudioEditor::mnuSaveAs_Click() {
    trappedVoid("frmAudio.Sub mnuSaveAs_Click", [&] {
        const std::string last = lastAudioPath("");
        FileDialogRequest request;
        request.save = true;
        request.title = "Save File As";
        request.initialDir = last.empty() ? libraryFolder() : last;
        request.filter = "WAV Files (*.wav)|*.wav|";
        request.filterIndex = 2;
        auto chosen = ShowFileDialog(dialogOwner, request);
        // Cancelling leaves the unsaved flag alone, so a caller that came through mnuSave_Click
        // sees that nothing was stored.
        if (!chosen || chosen->empty()) return;
        SetRegValue("LumicueLite", "Audio", "LastAudioPath", GetPathFromString(*chosen));
        if (!saveDevice(*chosen)) return;
        state_.bUnsavedRecording = false;
        view_.cmdSaveEnabled = false;
        view_.mnuSaveEnabled = false;
        // From now on plain Save writes to this file.
        view_.txtWaveName = *chosen;
    });
}

// ---- selection and deletion ----

int32_t AudioEditor::timeAt(double x) const {
    // Maps a picture x to a time within the sound. With 3000 ms on 600 pixels, x 150 gives 750,
    // while x 650 gives 3250 and is cut to 3000; a negative x gives 0. A drag may therefore end
    // outside the picture.
    const int32_t length = mm_.Length();
    if (width_ <= 0) return 0;
    const double t = roundHalfEven(static_cast<double>(length) * x / width_);
    return static_cast<int32_t>(std::clamp<double>(t, 0, length));
}

void AudioEditor::Picture1_MouseDown(double x) {
    hideMarks();
    view_.line1X = x;
    mm_.From(timeAt(x));
    view_.LblWavePos = seconds(mm_.From());
}

// The press set From and the release sets To, so dragging left leaves To below From;
// Picture1_KeyDown puts them in order. A plain click makes both equal, and Delete then cuts
// nothing.
void AudioEditor::Picture1_MouseUp(double x) {
    view_.line3X = x;
    view_.line3Visible = true;
    view_.lineTopVisible = true;
    view_.lineBottomVisible = true;
    mm_.To(timeAt(x));
    mm_.Command("Seek");
    view_.LblWavePos = seconds(mm_.From());
}

// Marks everything from the start to the cursor line: with 3000 ms on 600 pixels and the line at
// 150, that is 0 to 750.
void AudioEditor::mnuSelectBegin_Click() {
    view_.line3X = 0;
    view_.line3Visible = view_.lineTopVisible = view_.lineBottomVisible = true;
    mm_.To(timeAt(view_.line1X));
    mm_.From(0);
}

// The counterpart for the rest of the sound, from the cursor line to the end.
void AudioEditor::mnuSelectEnd_Click() {
    view_.line3X = width_;
    view_.line3Visible = view_.lineTopVisible = view_.lineBottomVisible = true;
    mm_.From(timeAt(view_.line1X));
    mm_.To(mm_.Length());
}

void AudioEditor::Picture1_KeyDown(int keyCode, int /*shift*/) {
    if (keyCode != kDeleteKey) return;
    if (!view_.line3Visible) return;  // no stretch is marked
    const int32_t length = mm_.Length();
    // Orders the two ends and keeps them inside the sound: From 2000 and To 500 in a 3000 ms sound
    // cut 500 to 2000, leaving 1500.
    const int32_t start = std::clamp(std::min(mm_.From(), mm_.To()), 0, length);
    const int32_t end = std::clamp(std::max(mm_.From(), mm_.To()), 0, length);
    if (start >= end) return;  // nothing marked
    mm_.deleteRange(start, end);
    view_.lblStatus = "Deleted";
    view_.lblWaveLength = seconds(mm_.Length());
    state_.bUnsavedRecording = true;
    setSaveEnabled(true, true);
    // The cut sound goes to the scratch file, so a file the user opened is unchanged until Save.
    // txtWaveName still holds that file's name, so Save then writes the cut version over it.
    if (!saveDevice(recordingFile())) return;
    LoadWaveFile(mm_.FileName());
}

// Going through the key handler applies its checks too: with the cursor line at 0 the stretch is
// empty and nothing is cut.
void AudioEditor::mnuDeleteBefore_Click() {
    mnuSelectBegin_Click();
    Picture1_KeyDown(kDeleteKey, 0);
}

void AudioEditor::mnuDeleteAfter_Click() {
    mnuSelectEnd_Click();
    Picture1_KeyDown(kDeleteKey, 0);
}

// ---- volume ----

void AudioEditor::sliOutVol_Change(int value) {
    // The slider value is zero or negative, so its size is what counts: -4 with a step of 6553.5
    // sets 26214. Before Form_Load there is no volume object, and only the view and the stored
    // level change.
    trappedVoid("frmAudio.Sub sliOutVol_Change()", [&] {
        view_.sliOutVol = value;
        if (state_.oVolume)
            state_.oVolume->WaveVolume(toInt32(state_.sngOutStep * std::abs(value)));
        state_.vOutLevel = value;
        view_.imgNoVolVisible = value == 0;
        view_.imgVolVisible = value != 0;
    });
}

void AudioEditor::sliMicVol_Change(int value) {
    // Works like the output slider, with the microphone's own step and no icons to switch.
    trappedVoid("frmAudio.Sub sliMicVol_Change()", [&] {
        view_.sliMicVol = value;
        if (state_.oVolume)
            state_.oVolume->MicroVolume(toInt32(state_.sngMicStep * std::abs(value)));
        state_.vMicLevel = value;
    });
}

}  // namespace lumi
