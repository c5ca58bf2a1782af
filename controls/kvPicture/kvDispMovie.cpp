/*
 * Connects a movie player to two picture surfaces and keeps both sized to the display's dots times
 * the magnification. The player holds most settings; a setter writes there, then resizes the
 * control or redraws frame 0, and last announces the property by name. Size changes meet in
 * resizeControl, whether they come from a property, a new display or the host's layout.
 */
#include "controls/kvPicture/kvDispMovie.h"

namespace lumi {

kvDispMovie::kvDispMovie(QWidget* parent) : QWidget(parent) {
    setObjectName("kvDispMovie");
    screen_ = new DisplaySurfaceWidget(movieScreen_, this);
    screen_->setObjectName("picMovieScreen");
    connect(screen_, &DisplaySurfaceWidget::MouseDown, this,
            [this](int16_t& b, int16_t& s, float& x, float& y) { emit MouseDown(b, s, x, y); });
    connect(screen_, &DisplaySurfaceWidget::Click, this, &kvDispMovie::Click);
    // The player borrows both surfaces, so they must be attached before the first load.
    player_.m_MovScreen = &movieScreen_;
    player_.m_PicConverter = &converter_;
    InitProperties();
}

void kvDispMovie::LoadMovie(const std::string& sFilename, bool ShowFirstFrame) {
    // Naming the loaded file again returns early, so ShowFirstFrame then has no effect.
    if (IsFileLoaded(sFilename)) return;
    setCursor(Qt::WaitCursor);
    (void)player_.LoadMovie(sFilename, ShowFirstFrame);
    unsetCursor();
}

void kvDispMovie::MagFactor(int32_t value) {
    player_.m_MagFactor = value;
    resizeControl();
    notify("MagFactor");
}

void kvDispMovie::Stretch(bool value) {
    player_.m_Stretch = value;
    // The redraw goes back to frame 0, whichever frame was showing.
    if (player_.bLoaded) player_.ShowFrame(0);
    notify("Stretch");
}

void kvDispMovie::AutoSize(bool value) {
    autoSize_ = value;
    resizeControl();
    notify("AutoSize");
}

void kvDispMovie::QuickView(bool value) {
    player_.bQuickView = value;
    if (player_.bLoaded) player_.ShowFrame(0);
    notify("QuickView");
}

void kvDispMovie::SetDisplayInformation(int16_t iSignType, int16_t iWidth, int16_t iHeight) {
    // A zero type, width or height leaves the present display in place. The product is taken as a
    // double because three int16_t factors can overflow an int.
    if (static_cast<double>(iSignType) * iWidth * iHeight <= 0) return;
    dispType_ = iSignType;
    dispHeight_ = iHeight;
    dispWidth_ = iWidth;
    player_.InitMovieBox(iSignType, iWidth, iHeight);
    resizeControl();
}

void kvDispMovie::resizeControl() {
    const int m = player_.m_MagFactor;
    if (autoSize_) {
        // On a visible widget resize() runs resizeEvent at once; the flag keeps that from entering
        // this method again. A 96 x 24 display at factor 2 becomes 192 x 48.
        resizing_ = true;
        resize(dispWidth_ * m, dispHeight_ * m);
        resizing_ = false;
    }
    screen_->setGeometry(0, 0, width(), height());
    movieScreen_.setSize(width(), height());
    converter_.setSize(dispWidth_ * m, dispHeight_ * m);
}

void kvDispMovie::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!resizing_) resizeControl();
}

void kvDispMovie::InitProperties() {
    player_.m_MagFactor = 1;
    player_.m_Stretch = true;
    autoSize_ = true;
    player_.bQuickView = true;
    dispWidth_ = 96;
    dispHeight_ = 24;
    dispType_ = 48;
    resizeControl();
}

// The defaults must equal those in WriteProperties, since a value equal to its default may be
// absent from the bag. The player's own display type stays as it was until SetDisplayInformation
// runs.
void kvDispMovie::ReadProperties(const PropertyBag& bag) {
    player_.m_MagFactor = bag.ReadProperty("MagFactor", 1).toInt32();
    player_.m_Stretch = bag.ReadProperty("Stretch", true).toBool();
    autoSize_ = bag.ReadProperty("AutoSize", true).toBool();
    player_.bQuickView = bag.ReadProperty("QuickView", true).toBool();
    dispWidth_ = bag.ReadProperty("DispWidth", 96).toInt16();
    dispHeight_ = bag.ReadProperty("DispHeight", 24).toInt16();
    dispType_ = bag.ReadProperty("DispType", 48).toInt16();
    resizeControl();
}

void kvDispMovie::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty("MagFactor", player_.m_MagFactor, 1);
    bag.WriteProperty("Stretch", player_.m_Stretch, true);
    bag.WriteProperty("AutoSize", autoSize_, true);
    bag.WriteProperty("QuickView", player_.bQuickView, true);
    bag.WriteProperty("DispWidth", dispWidth_, 96);
    bag.WriteProperty("DispHeight", dispHeight_, 24);
    bag.WriteProperty("DispType", dispType_, 48);
}

}  // namespace lumi
