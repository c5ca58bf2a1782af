#pragma once

// The audio editor window: a view over AudioEditor. Controls carry the
// editor's control names as object names.

#include <QDialog>
#include <memory>

#include "dialogs/audio/AudioEditor.h"
#include "platform/widgets/WindowKit.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

namespace lumi {

class WavePicture;

class frmAudio : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kPictureWidth = 344;
    static constexpr int kPictureHeight = 121;

    explicit frmAudio(std::shared_ptr<SoundDevice> device, QWidget* parent = nullptr);
    ~frmAudio() override;

    AudioEditor& editor() { return editor_; }
    // Copies the editor's state into the controls.
    void refresh();

    void reject() override;  // Escape acts as Cancel

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void build();
    void buildMenus();
    QWidget* buildTransport();
    // Runs a handler trapped, then shows the new state.
    template <class F>
    void run(F&& handler) {
        runHandler("frmAudio", handler, [this] { refresh(); });
    }

    AudioEditor editor_;
    WavePicture* picture_ = nullptr;
    QLineEdit* txtWaveName_ = nullptr;
    QCheckBox* chkAutoName_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QLabel* lblWavePos_ = nullptr;
    QLabel* lblWaveLength_ = nullptr;
    QSlider* sliOutVol_ = nullptr;
    QSlider* sliMicVol_ = nullptr;
    QLabel* imgVol_ = nullptr;
    QLabel* imgNoVol_ = nullptr;
    QAction* mnuSave_ = nullptr;
    QAction* mnuSaveAs_ = nullptr;
    QToolButton* btnPrev_ = nullptr;
    QToolButton* btnNext_ = nullptr;
    QToolButton* btnPlay_ = nullptr;
    QToolButton* btnPause_ = nullptr;
    QToolButton* btnStop_ = nullptr;
    QToolButton* btnRecord_ = nullptr;
    QTimer* tmrRecording_ = nullptr;
    QTimer* tmrStatus_ = nullptr;
};

}  // namespace lumi
