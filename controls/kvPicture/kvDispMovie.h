/*
 * Declares a thin control around classMovieCreator. Magnification, stretch, quick view and frame
 * delay live in the player's own fields and are read from there, while display size and type,
 * auto-sizing and effect timing are members here. Display size and type are read-only as
 * properties, because hosts change them together through SetDisplayInformation. Effect calls pick
 * up the delay and grain stored at that moment, so those two are to be set first.
 */
#pragma once

// kvDispMovie: a movie shown frame by frame the way a message display shows
// it, as dots or as a plain magnified picture, with transitions. The work is
// the player's (classMovieCreator); the control holds the display's size and
// type, its own sizing and the effect timing.

#include <QWidget>
#include <string>

#include "controls/kvPicture/DisplaySurfaceWidget.h"
#include "controls/kvPicture/classMovieCreator.h"
#include "platform/PropertyBag.h"
#include "platform/qt/QtText.h"

namespace lumi {

// The properties declare no NOTIFY signal; setters that announce a change send propertyChanged
// with the property's name.
class kvDispMovie : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int32_t FrameDelay READ FrameDelay WRITE FrameDelay)
    Q_PROPERTY(int32_t MagFactor READ MagFactor WRITE MagFactor)
    Q_PROPERTY(bool Stretch READ Stretch WRITE Stretch)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE AutoSize)
    Q_PROPERTY(bool QuickView READ QuickView WRITE QuickView)
    Q_PROPERTY(int16_t DispWidth READ DispWidth)
    Q_PROPERTY(int16_t DispHeight READ DispHeight)
    Q_PROPERTY(int16_t DispType READ DispType)

  public:
    explicit kvDispMovie(QWidget* parent = nullptr);

    // Identity under which hosts create the control.
    static constexpr const char* ProgID = "kvPicture.kvDispMovie";
    static constexpr const char* ClassID = "56ecdb22-0a2c-401e-89ce-c2df833fabac";

    // Changes made directly on the player bypass this control's resizing and its propertyChanged
    // signal.
    classMovieCreator& player() { return player_; }

    // Loads unless that very file (same letter case) is loaded already.
    Q_INVOKABLE void LoadMovie(const std::string& sFilename, bool ShowFirstFrame = false);
    // The player's result is dropped here; it is false when nothing is loaded, and also when the
    // call lets a paused playback go on.
    Q_INVOKABLE void PlayMovie() { (void)player_.PlayMovie(); }
    Q_INVOKABLE void PauseMovie() { (void)player_.PauseMovie(); }
    Q_INVOKABLE void StopMovie() { (void)player_.StopMovie(); }
    int32_t FrameDelay() const { return player_.FrameDelay; }
    void FrameDelay(int32_t value) { player_.FrameDelay = value; }
    int32_t MagFactor() const { return player_.m_MagFactor; }
    void MagFactor(int32_t value);
    bool Stretch() const { return player_.m_Stretch; }
    void Stretch(bool value);
    bool AutoSize() const { return autoSize_; }
    void AutoSize(bool value);
    bool QuickView() const { return player_.bQuickView; }
    void QuickView(bool value);
    int16_t DispWidth() const { return dispWidth_; }
    int16_t DispHeight() const { return dispHeight_; }
    int16_t DispType() const { return dispType_; }
    Q_INVOKABLE void SetDisplayInformation(int16_t iSignType, int16_t iWidth, int16_t iHeight);
    Q_INVOKABLE int16_t MMTotalFrames() const {
        return player_.bLoaded ? player_.GetTotalFrames() : 0;
    }
    Q_INVOKABLE bool MMIsPlaying() const { return player_.IsPlaying(); }
    // The name alone proves nothing: after a failed load the player still holds the previous
    // file's name, so bLoaded is asked first.
    Q_INVOKABLE bool IsFileLoaded(const std::string& sFilename) const {
        return player_.bLoaded && sFilename == player_.sMovieFileName;
    }
    Q_INVOKABLE void CloseMovie() { player_.CloseMovie(); }
    Q_INVOKABLE void ShowAppearEffectOnScreen(int32_t lEffect) {
        player_.ShowAppearEffectOnCurrentFrame(lEffect, effectDelay_, grainWidth_);
    }
    Q_INVOKABLE void ShowDisappearEffectOnScreen(int32_t lEffect) {
        player_.ShowDisAppearEffectOnCurrentFrame(lEffect, effectDelay_, grainWidth_);
    }
    Q_INVOKABLE void ShowFrameWithAppearEffect(int16_t iFrame, int32_t lEffect) {
        player_.ShowAppearOnFrame(iFrame, lEffect, effectDelay_, grainWidth_);
    }
    PictureSurface& ExposedMovieScreen() { return movieScreen_; }
    Q_INVOKABLE void EffectDelay(int32_t value) { effectDelay_ = value; }
    Q_INVOKABLE void GrainWidth(int32_t value) { grainWidth_ = value; }

    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

  signals:
    // The arguments are references, so a directly connected slot can change the values the sender
    // sees.
    void MouseDown(int16_t& Button, int16_t& Shift, float& X, float& Y);
    void Click();
    void propertyChanged(const QString& name);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void resizeControl();
    void notify(const char* name) { emit propertyChanged(QString::fromLatin1(name)); }

    // Both surfaces are declared before player_, which points to them, and so are destroyed after
    // it.
    PictureSurface movieScreen_;
    // Sized to the magnified display by resizeControl, but the player fits it to the bare dots
    // when it shows a movie as dots: 8 x 6 rather than 16 x 12 at factor 2.
    PictureSurface converter_;
    // Child widget that shows movieScreen_; its Qt parent deletes it.
    DisplaySurfaceWidget* screen_;
    classMovieCreator player_;
    int16_t dispWidth_ = 96;
    int16_t dispHeight_ = 24;
    int16_t dispType_ = 48;
    bool autoSize_ = true;
    // Effect delay and grain are not among the stored properties, so a restored control starts
    // again from 25 and 5.
    int32_t effectDelay_ = 25;
    int32_t grainWidth_ = 5;
    // True while resizeControl itself changes the widget's size, so that resizeEvent does not call
    // it back.
    bool resizing_ = false;
};

}  // namespace lumi
