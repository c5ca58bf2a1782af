#include "dialogs/audio/AudioEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "dialogs/audio/AudioNames.h"
#include "dialogs/audio/WavFile.h"
#include "dialogs/shared/FileDialogs.h"
#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {
namespace {

constexpr const char* kTitle = "Audio Recording";
constexpr const char* kRecordingName = "Tmp~01.wav";
constexpr const char* kCrLf = "\r\n";

// The library's own folder, without a trailing separator.
std::string libraryFolder() {
    std::string path = GetAppPath();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string lastAudioPath(const std::string& fallback) {
    return GetRegValue("LumicueLite", "Audio", "LastAudioPath", fallback);
}

}  // namespace

AudioEditor::AudioEditor(std::shared_ptr<SoundDevice> device, int pictureWidth, int pictureHeight)
    : MMControl1(device), device_(std::move(device)), width_(pictureWidth), height_(pictureHeight) {
    MMControl1.onStopCompleted = [this](int32_t code) { StopCompleted(code); };
    MMControl1.onPlayCompleted = [this] { PlayCompleted(); };
}

std::string AudioEditor::seconds(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ms / 1000.0);
    return text;
}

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
    std::filesystem::create_directories(folder, ec);
    return folder.string() + "/";
}

std::string AudioEditor::recordingFile() {
    std::string folder = recordingFolder();
    return folder.empty() ? folder : folder + kRecordingName;
}

void AudioEditor::hideMarks() {
    line3Visible = false;
    lineBottomVisible = false;
    lineTopVisible = false;
}

void AudioEditor::setSaveEnabled(bool save, bool saveAs) {
    cmdSaveEnabled = save;
    mnuSaveEnabled = save;
    mnuSaveAsEnabled = saveAs;
}

// ---- window ----

void AudioEditor::Form_Load() {
    trappedVoid("frmAudio.Sub Form_Load", [&] {
        oVolume = std::make_unique<clsVolume>(device_);
        if (oVolume->MaxWaveVolume() != 0) {
            sngOutStep = oVolume->MaxWaveVolume() / 10.0;
            const int value = toInt32(-(oVolume->WaveVolume() / sngOutStep));
            if (value != sliOutVol) sliOutVol_Change(value);
        }
        if (oVolume->MaxMicVolume() != 0) {
            sngMicStep = oVolume->MaxMicVolume() / 10.0;
            const int value = toInt32(-(oVolume->MicroVolume() / sngMicStep));
            if (value != sliMicVol) sliMicVol_Change(value);
        }
        const bool silent = !vOutLevel || *vOutLevel == 0;
        imgNoVolVisible = silent;
        imgVolVisible = !silent;
    });
}

void AudioEditor::Form_Activate() { lblStatus.clear(); }

void AudioEditor::cmdNew_Click() {
    picture.clear();
    hideMarks();
    lblStatus = "Preparing...";
    LblWavePos = "0.00";
    lblWaveLength = "0.00";
    MMControl1.Command("close");
    std::error_code ec;
    std::filesystem::remove(recordingFile(), ec);
    MMControl1.FileName(recordingFile());
    MMControl1.Command("open");
    bHasSound = false;
    bUnsavedRecording = false;
    setSaveEnabled(false, false);
    ApplyRecordingFormat();
    txtWaveName.clear();
    lblStatus = "Ready";
}

void AudioEditor::ApplyRecordingFormat() {
    const int32_t code = MMControl1.setFormat(recordingFormat());
    if (code != 0) MsgBox(WaveAudioControl::errorString(code), vbOKOnly, "");
}

void AudioEditor::cmdOpen_Click() {
    try {
        if (bUnsavedRecording) {
            const int answer = MsgBox(std::string("Any newly recorded sound will be lost") + kCrLf +
                                          "Do you want to save now?",
                                      vbYesNoCancel, kTitle);
            if (answer == vbCancel) return;
            if (answer == vbYes) {
                mnuSave_Click();
                if (bUnsavedRecording) return;  // the save failed: keep the recording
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
        MMControl1.Command("Close");
        txtWaveName = *chosen;
        OpenWavFile(txtWaveName);
        bHasSound = true;
        bUnsavedRecording = false;
        setSaveEnabled(false, true);
    } catch (...) {
    }
}

void AudioEditor::OpenWavFile(const std::string& WaveFileName) {
    auto found = findFile(trim(WaveFileName));
    if (!found) return;
    const std::string name = toUpper(found->filename().string());
    if (name.empty() || name.size() > WaveFileName.size()) return;
    if (toUpper(WaveFileName.substr(WaveFileName.size() - name.size())) != name) return;
    LoadWaveFile(std::string());
}

void AudioEditor::cmdOK_Click() {
    // Only a sound that is not saved yet needs the automatic save.
    if (chkAutoName && bUnsavedRecording) mnuSave_Click();
    if (ConfirmUnsavedRecording()) return;
    MMControl1.Command("Close");
    if (hideWindow) hideWindow();
}

bool AudioEditor::ConfirmUnsavedRecording() {
    if (!bUnsavedRecording) return false;
    const int answer = MsgBox(std::string("Recording must be saved prior to be used") + kCrLf +
                                  "Do you want to save now?",
                              vbYesNoCancel, kTitle);
    if (answer == vbCancel) return true;
    if (answer == vbYes) {
        mnuSave_Click();
        return bUnsavedRecording;
    }
    return false;
}

bool AudioEditor::cmdCancel_Click() {
    if (bUnsavedRecording && MsgBox("Are you sure you want to lose the newly recorded sound?",
                                    vbOKCancel, kTitle) == vbCancel)
        return false;
    MMControl1.Command("Close");
    cmdCancelTag = "Cancel";
    if (hideWindow) hideWindow();
    return true;
}

// ---- loading and drawing ----

void AudioEditor::LoadWaveFile(std::string& name) {
    if (name.empty()) name = txtWaveName;
    MMControl1.Command("Close");
    if (name.empty()) return;
    MMControl1.FileName(name);
    MMControl1.Command("Open");
    MMControl1.TimeFormat(0);
    LblWavePos = "0.00";
    lblWaveLength = seconds(MMControl1.Length());
    dPxPerMs =
        MMControl1.Length() <= 0 ? width_ : static_cast<double>(width_) / MMControl1.Length();
    MMControl1.From(0);
    line1X = 0;
    hideMarks();
    DrawAudio();
}

void AudioEditor::DrawAudio() {
    trappedVoid("frmAudio.Sub DrawAudio", [&] {
        CleanUp();
        WavReadResult r = readWavFile(MMControl1.FileName());
        if (!r.exists) return;
        if (!r.ok()) {
            MsgBox(r.message, vbOKOnly, "");
            return;
        }
        const WavSound& s = r.sound;
        if (MMControl1.device().hasOutput()) {
            const int caps = MMControl1.device().outputCapabilities(s.format);
            if (caps != 0)
                MsgBox("10. waveOutGetDevCaps failed - " + std::to_string(caps), vbOKOnly, "");
        }
        picture.clear();
        const size_t frames = s.frames();
        const size_t step = std::max<size_t>(1, frames / static_cast<size_t>(std::max(1, width_)));
        for (size_t i = 0; i < frames; i += step) {
            const int x = static_cast<int>(
                roundHalfEven(static_cast<double>(width_) * static_cast<double>(i) /
                              static_cast<double>(frames)));
            const int y = static_cast<int>(roundHalfEven(height_ / 255.0 * s.level(i)));
            picture.push_back({std::min(x, width_ - 1), std::min(y, height_ - 1)});
        }
    });
}

// ---- recording and playback ----

void AudioEditor::RecordClick() {
    trappedVoid("frmAudio.Sub MMControl1_RecordClick", [&] {
        if (!MMControl1.device().hasInput()) {
            MsgBox(
                "No sound input device (microphone) was found on this computer, so nothing can be "
                "recorded.",
                vbExclamation, kTitle);
            return;
        }
        if (bHasSound) {
            MMControl1.RecordMode(0);
            MMControl1.From(MMControl1.Position());
        } else {
            MMControl1.RecordMode(1);
            MMControl1.From(MMControl1.Length());
            MMControl1.To(MMControl1.Length() + 60);
        }
        lblStatus = "Preparing to Record...";
        MMControl1.Command("Record");
        if (MMControl1.Error() != 0) {
            MsgBox(MMControl1.ErrorMessage(), vbExclamation, kTitle);
            lblStatus = "Ready";
            return;
        }
        dRecordElapsed = 0;
        bRecording = true;
        Notify();
    });
}

void AudioEditor::Notify() {
    if (!bRecording) {
        lblStatus = "Done";
        return;
    }
    lblStatus = "Recording...";
    tmrRecordingEnabled = true;
    dRecordStart = MMControl1.Position();
}

void AudioEditor::tmrRecording_Timer() {
    MMControl1.poll();
    if (MMControl1.Position() > dRecordStart) {
        dRecordStart = MMControl1.Position();
        dRecordElapsed = 0;
    }
    dRecordElapsed += kRecordingTick;
    lblWaveLength = seconds(MMControl1.Length());
    LblWavePos = seconds(dRecordStart + dRecordElapsed);
}

void AudioEditor::StopCompleted(int32_t errorCode) {
    trappedVoid(
        "frmAudio.Sub MMControl1_StopCompleted(Errorcode=" + std::to_string(errorCode) + ")", [&] {
            if (!bRecording) {
                lblStatus = "Stopped";
                return;
            }
            bRecording = false;
            tmrRecordingEnabled = false;
            lblStatus = "Recorded";
            lblWaveLength = seconds(MMControl1.Length());
            bUnsavedRecording = true;
            bHasSound = true;
            setSaveEnabled(true, true);
            if (!saveDevice(recordingFile())) return;
            LoadWaveFile(MMControl1.FileName());
        });
}

void AudioEditor::StatusUpdate() {
    if (MMControl1.Mode() != WaveAudioControl::ModePlaying) return;
    MMControl1.TimeFormat(0);
    LblWavePos = seconds(MMControl1.Position());
    line1X = MMControl1.Position() * dPxPerMs;
    lblStatus = "Playing";
}

void AudioEditor::PlayClick() {
    if (!MMControl1.device().hasOutput()) {
        MsgBox("No sound output device was found on this computer, so nothing can be played.",
               vbExclamation, kTitle);
        return;
    }
    if (MMControl1.Length() == MMControl1.Position()) {
        MMControl1.To(0);
        MMControl1.Command("Seek");
    }
    MMControl1.Command("Play");
    if (MMControl1.Error() != 0 && MMControl1.Error() != WaveAudioControl::ErrNotOpen)
        MsgBox(MMControl1.ErrorMessage(), vbExclamation, kTitle);
}

void AudioEditor::PrevClick() {
    line1X = 0;
    MMControl1.Command("Prev");
    LblWavePos = "0.00";
}

void AudioEditor::NextClick() {
    line1X = width_;
    MMControl1.Command("Next");
    LblWavePos = seconds(MMControl1.Length());
}

void AudioEditor::PlayCompleted() { lblStatus = "Play Completed"; }

// ---- saving ----

bool AudioEditor::saveDevice(const std::string& name) {
    if (name.empty()) {
        MsgBox(
            "The sound could not be saved: there is no private folder for the recording "
            "file.",
            vbExclamation, kTitle);
        return false;
    }
    MMControl1.FileName(name);
    MMControl1.Command("Save");
    if (MMControl1.Error() == 0) return true;
    MsgBox("The sound could not be saved as " + name + "." + kCrLf + MMControl1.ErrorMessage(),
           vbExclamation, kTitle);
    return false;
}

void AudioEditor::mnuSave_Click() {
    std::string folder = lastAudioPath(libraryFolder());
    if (trim(folder).empty()) folder = libraryFolder();
    hideMarks();
    if (!chkAutoName && trim(txtWaveName).empty()) {
        mnuSaveAs_Click();
        return;
    }
    if (chkAutoName && trim(txtWaveName).empty()) {
        std::string name = automaticWavName(toLocalPath(folder),
                                            [](const std::string& p) { return fileExists(p); });
        if (name.empty()) {
            MsgBox("No free name for the sound was found in " + folder + ".", vbExclamation,
                   kTitle);
            return;
        }
        txtWaveName = name;
    }
    if (!saveDevice(txtWaveName)) return;
    bUnsavedRecording = false;
    cmdSaveEnabled = false;
    mnuSaveEnabled = false;
    LoadWaveFile(std::string());
}

void AudioEditor::mnuSaveAs_Click() {
    try {
        const std::string last = lastAudioPath("");
        FileDialogRequest request;
        request.save = true;
        request.title = "Save File As";
        request.initialDir = last.empty() ? libraryFolder() : last;
        request.filter = "WAV Files (*.wav)|*.wav|";
        request.filterIndex = 2;
        auto chosen = ShowFileDialog(dialogOwner, request);
        if (!chosen || chosen->empty()) return;
        SetRegValue("LumicueLite", "Audio", "LastAudioPath", GetPathFromString(*chosen));
        if (!saveDevice(*chosen)) return;
        bUnsavedRecording = false;
        cmdSaveEnabled = false;
        mnuSaveEnabled = false;
        txtWaveName = *chosen;
    } catch (...) {
    }
}

// ---- selection and deletion ----

int32_t AudioEditor::timeAt(double x) const {
    const int32_t length = MMControl1.Length();
    if (width_ <= 0) return 0;
    const double t = roundHalfEven(static_cast<double>(length) * x / width_);
    return static_cast<int32_t>(std::clamp<double>(t, 0, length));
}

void AudioEditor::Picture1_MouseDown(double x) {
    hideMarks();
    line1X = x;
    MMControl1.From(timeAt(x));
    LblWavePos = seconds(MMControl1.From());
}

void AudioEditor::Picture1_MouseUp(double x) {
    line3X = x;
    line3Visible = true;
    lineTopVisible = true;
    lineBottomVisible = true;
    MMControl1.To(timeAt(x));
    MMControl1.Command("Seek");
    LblWavePos = seconds(MMControl1.From());
}

void AudioEditor::mnuSelectBegin_Click() {
    line3X = 0;
    line3Visible = lineTopVisible = lineBottomVisible = true;
    MMControl1.To(timeAt(line1X));
    MMControl1.From(0);
}

void AudioEditor::mnuSelectEnd_Click() {
    line3X = width_;
    line3Visible = lineTopVisible = lineBottomVisible = true;
    MMControl1.From(timeAt(line1X));
    MMControl1.To(MMControl1.Length());
}

void AudioEditor::Picture1_KeyDown(int keyCode, int /*shift*/) {
    if (keyCode != kDeleteKey) return;
    const int32_t length = MMControl1.Length();
    const int32_t start = std::clamp(std::min(MMControl1.From(), MMControl1.To()), 0, length);
    const int32_t end = std::clamp(std::max(MMControl1.From(), MMControl1.To()), 0, length);
    if (start >= end) return;  // nothing marked
    MMControl1.deleteRange(start, end);
    lblStatus = "Deleted";
    lblWaveLength = seconds(MMControl1.Length());
    bUnsavedRecording = true;
    setSaveEnabled(true, true);
    if (!saveDevice(recordingFile())) return;
    LoadWaveFile(MMControl1.FileName());
}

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
    trappedVoid("frmAudio.Sub sliOutVol_Change()", [&] {
        sliOutVol = value;
        if (oVolume) oVolume->WaveVolume(toInt32(sngOutStep * std::abs(value)));
        vOutLevel = value;
        imgNoVolVisible = value == 0;
        imgVolVisible = value != 0;
    });
}

void AudioEditor::sliMicVol_Change(int value) {
    trappedVoid("frmAudio.Sub sliMicVol_Change()", [&] {
        sliMicVol = value;
        if (oVolume) oVolume->MicroVolume(toInt32(sngMicStep * std::abs(value)));
        vMicLevel = value;
    });
}

}  // namespace lumi
