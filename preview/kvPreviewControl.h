#pragma once

// The preview control as a window: the simulated display (`nyxDispPic`) in
// its holder (`picDisplayHolder`) with the scroll bars `scrHor` and `scrVert`
// for a display larger than the control. The engine does the work; this
// widget shows its pictures, runs its waits on the event loop and passes its
// events on as signals. Play and PlayFromFrame return when the run ends,
// letting the host's events run meanwhile.
//
// The two deliverables derive from it: kvPreviewControl4_2 (the current
// build) and kvPreviewControl4 (the older build).

#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <string>

#include "preview/PreviewEngine.h"
#include "preview/QtPreviewWaiter.h"

namespace lumi {

class PreviewDisplayView;

class kvPreviewControl : public QWidget, private PreviewPresenter {
    Q_OBJECT
    // For hosts that bind late, by member name.
    Q_PROPERTY(QString FileName READ fileNameText WRITE setFileNameText)
    // A playfile face (FrameInfoObject): the preview plays that very playfile.
    Q_PROPERTY(QObject* FileNameObject READ fileNameFace WRITE setFileNameFace)
    Q_PROPERTY(short DisplayNum READ DisplayNum WRITE DisplayNum)
    Q_PROPERTY(int PreviewSpeed READ PreviewSpeed WRITE PreviewSpeed)
    Q_PROPERTY(int Magnification READ Magnification WRITE Magnification)
    Q_PROPERTY(bool IsPlaying READ IsPlaying)
  public:
    kvPreviewControl(PreviewBuild build, QWidget* parent = nullptr);
    ~kvPreviewControl() override;

    PreviewEngine& engine() { return engine_; }

    std::string FileName() const { return engine_.FileName(); }
    void FileName(const std::string& sData) { engine_.FileName(sData); }
    FrameInfoClass& FileNameObject() { return engine_.FileNameObject(); }
    void FileNameObject(FrameInfoClass* objFrameInfo) { engine_.FileNameObject(objFrameInfo); }
    int16_t DisplayNum() const { return engine_.DisplayNum(); }
    void DisplayNum(int16_t iData) { engine_.DisplayNum(iData); }
    Q_INVOKABLE bool Play(bool RunInLoop = false) { return engine_.Play(RunInLoop); }
    Q_INVOKABLE bool PlayFromFrame(short& StartFrameNum, bool RunInLoop = false) {
        return engine_.PlayFromFrame(StartFrameNum, RunInLoop);
    }
    Q_INVOKABLE void Pause() { engine_.Pause(); }
    Q_INVOKABLE void Reset() { engine_.Reset(); }
    Q_INVOKABLE void NextFrame() { engine_.NextFrame(); }
    Q_INVOKABLE void PreviousFrame() { engine_.PreviousFrame(); }
    int32_t PreviewSpeed() const { return engine_.PreviewSpeed(); }
    void PreviewSpeed(int32_t prevData) { engine_.PreviewSpeed(prevData); }
    int32_t Magnification() const { return engine_.Magnification(); }
    void Magnification(int32_t magData) { engine_.Magnification(magData); }
    [[nodiscard]] bool IsPlaying() const { return engine_.IsPlaying(); }

    QString fileNameText() const;
    void setFileNameText(const QString& name);
    // The playfile face by name: the one given, or a face over the playfile
    // the preview holds. An object that is no playfile face is refused.
    QObject* fileNameFace();
    void setFileNameFace(QObject* face);

  signals:
    void DisplaySize(float& tWidth, float& tHeight);
    void PlayingFrame(int16_t& iFrame);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void present(const PreviewRepaint& repaint) override;
    void overlayChanged() override;

  private:
    void layoutDisplay();
    void scrollDisplay(int x, int y);

    QtPreviewWaiter waiter_;
    PreviewEngine engine_;
    QWidget* holder_;
    PreviewDisplayView* view_;
    QScrollBar* scrHor_;
    QScrollBar* scrVert_;
    QPointer<QObject> face_;
};

}  // namespace lumi
