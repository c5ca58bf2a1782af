#pragma once

// The audio editor's state and rules (the window frmAudio is a thin view over
// it): a new recording file, opening, drawing, recording and playback,
// selection and cutting, saving with automatic names, the volume sliders and
// the questions before the window is left. Handlers keep the names of the
// window's events; the view struct, named after the controls, holds what
// those controls show, and the window reads it.
//
// The picture is `pictureWidth` by `pictureHeight` pixels; x positions in it
// map linearly onto the sound's milliseconds. Questions and messages go
// through MsgBox (title "Audio Recording"), file choices through
// ShowFileDialog.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/audio/SoundDevice.h"
#include "dialogs/audio/WaveAudioControl.h"
#include "dialogs/audio/clsVolume.h"

class QWidget;

namespace lumi {

class AudioEditor {
  public:
    struct Dot {
        int x = 0;
        int y = 0;
    };
    static constexpr int kDeleteKey = 46;
    static constexpr int kRecordingTick = 189;  // ms, tmrRecording's interval

    AudioEditor(std::shared_ptr<SoundDevice> device, int pictureWidth, int pictureHeight);

    // What the controls show; the window copies it into them after each handler.
    struct View {
        std::string txtWaveName;
        std::string lblStatus = "<NONE>";
        std::string LblWavePos = "0.00";
        std::string lblWaveLength = "0.00";
        bool chkAutoName = false;
        bool cmdSaveEnabled = true;
        bool mnuSaveEnabled = true;
        bool mnuSaveAsEnabled = true;
        double line1X = 0;  // the position cursor
        double line3X = 1;  // the other end of the marked stretch
        bool line3Visible = true;
        bool lineTopVisible = false;
        bool lineBottomVisible = false;
        int sliOutVol = -5;
        int sliMicVol = -5;
        bool imgVolVisible = true;
        bool imgNoVolVisible = false;
        bool tmrRecordingEnabled = false;
        std::string cmdCancelTag;
        std::vector<Dot> picture;  // green dots of the waveform
    };
    // The editor's own state.
    struct State {
        bool bHasSound = false;
        bool bRecording = false;
        bool bUnsavedRecording = false;
        double dRecordStart = 0;
        double dRecordElapsed = 0;
        double sngOutStep = 0;
        double sngMicStep = 0;
        std::optional<int> vOutLevel;
        std::optional<int> vMicLevel;
        double dPxPerMs = 0;
        std::unique_ptr<clsVolume> oVolume;
    };
    const View& view() const { return view_; }
    const State& state() const { return state_; }

    // What the user changes in the window: the automatic-name box.
    void chkAutoName_Click(bool checked) { view_.chkAutoName = checked; }
    // The sound file name the next load or save uses (the window's name field).
    void setWaveName(const std::string& name) { view_.txtWaveName = name; }
    // Before the window shows: neither OK nor Cancel has been chosen.
    void ResetCancelTag() { view_.cmdCancelTag.clear(); }

    // The multimedia control of the transport bar.
    WaveAudioControl& MMControl1() { return mm_; }
    const WaveAudioControl& MMControl1() const { return mm_; }

    // Set by the view: hides the window (OK, Cancel); owner of dialogs.
    std::function<void()> hideWindow;
    QWidget* dialogOwner = nullptr;

    int pictureWidth() const { return width_; }
    int pictureHeight() const { return height_; }
    // The folder and file of the recording file (per user). Without
    // $XDG_DATA_HOME and $HOME: privateTempFolder("lumicue")/Recordings, and
    // empty (reported) when that folder is not private to the user.
    static std::string recordingFolder();
    static std::string recordingFile();

    // Window.
    void Form_Load();
    void Form_Activate();
    void cmdNew_Click();
    void cmdOpen_Click();
    void OpenWavFile(const std::string& WaveFileName);
    void cmdOK_Click();
    // True when the window was left.
    bool cmdCancel_Click();
    // True when the window must stay (the question was cancelled or the save failed).
    bool ConfirmUnsavedRecording();
    // The close box acts as Cancel; true when the window may close.
    bool QueryClose() { return cmdCancel_Click(); }
    void ApplyRecordingFormat();

    // Loading and drawing.
    void LoadWaveFile(std::string& name);
    void LoadWaveFile(const std::string& name) {
        std::string copy = name;
        LoadWaveFile(copy);
    }
    void DrawAudio();
    void CleanUp() {}

    // Transport bar. Its getting the focus hides the selection marks.
    void MMControl1_GotFocus() { hideMarks(); }
    void RecordClick();
    void Notify();
    void tmrRecording_Timer();
    void StopClick() { mm_.Command("Stop"); }
    void StopCompleted(int32_t errorCode);
    void StatusUpdate();
    void PlayClick();
    void PauseClick() { mm_.Command("Pause"); }
    void PrevClick();
    void NextClick();
    void PlayCompleted();

    // Saving.
    void mnuSave_Click();
    void mnuSaveAs_Click();

    // Selection and deletion; x in picture pixels.
    void Picture1_MouseDown(double x);
    void Picture1_MouseUp(double x);
    void Picture1_KeyDown(int keyCode, int shift = 0);
    void mnuSelectBegin_Click();
    void mnuSelectEnd_Click();
    void mnuDeleteBefore_Click();
    void mnuDeleteAfter_Click();
    // The sound time at picture position x, clamped to the sound.
    int32_t timeAt(double x) const;

    // Volume sliders (-10 full volume to 0 silent).
    void sliOutVol_Change(int value);
    void sliMicVol_Change(int value);

  private:
    View view_;
    State state_;
    WaveAudioControl mm_;

    void hideMarks();
    void setSaveEnabled(bool save, bool saveAs);
    bool saveDevice(const std::string& name);
    static std::string seconds(double ms);

    std::shared_ptr<SoundDevice> device_;
    int width_;
    int height_;
};

}  // namespace lumi
