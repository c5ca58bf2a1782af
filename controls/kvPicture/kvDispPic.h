/*
 * Declares a control whose property values are all fields of its DispPicEngine; the getters read
 * them there, so no second copy can drift. Setters write the field and announce the change, and
 * those for width, height and magnification also resize the engine in between. Loading, showing by
 * key name and clearing are passed straight on. Besides the engine the control holds just the
 * widget that shows the engine's surface and a guard against resize loops.
 */
#pragma once

// kvDispPic: a picture file shown the way a message display shows it, at the
// display's dot size and a magnification (DispPicEngine does the work).

#include <QWidget>
#include <string>

#include "controls/kvPicture/DispPicEngine.h"
#include "controls/kvPicture/DisplaySurfaceWidget.h"
#include "platform/PropertyBag.h"
#include "platform/qt/QtText.h"

namespace lumi {

// As no property has a NOTIFY signal, a host follows changes through propertyChanged, which
// carries the property's name.
class kvDispPic : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE AutoSize)
    Q_PROPERTY(bool ShowLoading READ ShowLoading WRITE ShowLoading)
    Q_PROPERTY(int16_t DispWidth READ DispWidth WRITE DispWidth)
    Q_PROPERTY(int16_t DispHeight READ DispHeight WRITE DispHeight)
    Q_PROPERTY(int32_t Magnification READ Magnification WRITE Magnification)
    Q_PROPERTY(QImage Picture READ Picture)
    Q_PROPERTY(bool QuickView READ QuickView WRITE QuickView)
    Q_PROPERTY(bool Stretch READ Stretch WRITE Stretch)

  public:
    explicit kvDispPic(QWidget* parent = nullptr);

    // Identity under which hosts create the control.
    static constexpr const char* ProgID = "kvPicture.kvDispPic";
    static constexpr const char* ClassID = "59d68aa9-9e2b-47f5-9021-84cb4fb7fb4c";

    // Fields written through this reference change without a propertyChanged signal, and a new
    // size needs a call of the engine's resize().
    DispPicEngine& engine() { return engine_; }

    // Takes a file name, whereas ShowPicture and IsPictureLoaded take a key name.
    Q_INVOKABLE bool LoadPicture(const std::string& sFilename) {
        return engine_.LoadPicture(sFilename);
    }
    Q_INVOKABLE bool ShowPicture(const std::string& sKeyName, bool Repaint = true) {
        return engine_.ShowPicture(sKeyName, Repaint);
    }
    Q_INVOKABLE void AboutBox() {}
    bool AutoSize() const { return engine_.AutoSize; }
    void AutoSize(bool value);
    bool ShowLoading() const { return engine_.ShowLoading; }
    void ShowLoading(bool value);
    int16_t DispWidth() const { return engine_.DispWidth; }
    void DispWidth(int16_t value);
    int16_t DispHeight() const { return engine_.DispHeight; }
    void DispHeight(int16_t value);
    Q_INVOKABLE void ClearScreen() { engine_.ClearScreen(); }
    Q_INVOKABLE void CancelLoad() { engine_.CancelLoad(); }
    Q_INVOKABLE bool IsPictureLoaded(const std::string& sKeyName) const {
        return engine_.IsPictureLoaded(sKeyName);
    }
    Q_INVOKABLE void ClearLoaded() { engine_.ClearLoaded(); }
    // The sign type is neither a property nor written to the property bag, so a host has to set it
    // again after restoring a control.
    Q_INVOKABLE void SignType(int16_t value) { engine_.SignType(value); }
    int32_t Magnification() const { return engine_.Magnification; }
    void Magnification(int32_t value);
    // Not const, which is why WriteProperties, which saves this picture, is not const either.
    QImage Picture() { return engine_.Picture(); }
    bool QuickView() const { return engine_.QuickView; }
    void QuickView(bool value);
    bool Stretch() const { return engine_.Stretch; }
    void Stretch(bool value);
    PictureSurface& ExposedPictureScreen() { return engine_.screen(); }

    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag);

  signals:
    // Sent from the engine's surface while it paints; the reference lets a directly connected slot
    // change the value.
    void LeadPaintProgress(int16_t& iPercent);
    void propertyChanged(const QString& name);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void notify(const char* name) { emit propertyChanged(QString::fromLatin1(name)); }

    // Declared before screen_ because that widget is built on the engine's surface.
    DispPicEngine engine_;
    DisplaySurfaceWidget* screen_;
    // True while a size requested by the engine is being applied; resizeEvent then does not report
    // it back.
    bool resizing_ = false;
};

}  // namespace lumi
