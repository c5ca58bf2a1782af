/*
 * Passes property changes to the picture engine and keeps widget and engine agreed on their size.
 * Size travels both ways: the engine asks for a new widget size through its resizeControl
 * callback, and a resize from outside is reported to the engine in resizeEvent. The resizing_ flag
 * tells the two apart, which keeps them from answering each other without end.
 */
#include "controls/kvPicture/kvDispPic.h"

#include <QBuffer>

namespace lumi {

kvDispPic::kvDispPic(QWidget* parent) : QWidget(parent) {
    setObjectName("kvDispPic");
    screen_ = new DisplaySurfaceWidget(engine_.screen(), this);
    screen_->setObjectName("leadDisplayEmulator");
    // The percentage is handed on by reference, so a directly connected slot can write to the
    // engine's value.
    engine_.screen().progress = [this](int16_t& percent) { emit LeadPaintProgress(percent); };
    // Must be set before InitProperties, which already calls engine_.resize().
    engine_.resizeControl = [this](int w, int h) {
        resizing_ = true;
        resize(w, h);
        resizing_ = false;
    };
    InitProperties();
    // A hidden widget gets its resize event when it is first shown, so the child is placed here by
    // hand.
    screen_->setGeometry(0, 0, width(), height());
}

void kvDispPic::AutoSize(bool value) {
    engine_.AutoSize = value;
    notify("AutoSize");
}

void kvDispPic::ShowLoading(bool value) {
    engine_.ShowLoading = value;
    notify("ShowLoading");
}

// The engine is resized before the signal goes out, so listeners meet the new size.
void kvDispPic::DispWidth(int16_t value) {
    engine_.DispWidth = value;
    engine_.resize();
    notify("DispWidth");
}

void kvDispPic::DispHeight(int16_t value) {
    engine_.DispHeight = value;
    engine_.resize();
    notify("DispHeight");
}

void kvDispPic::Magnification(int32_t value) {
    engine_.Magnification = value;
    engine_.resize();
    notify("Magnification");
}

void kvDispPic::QuickView(bool value) {
    engine_.QuickView = value;
    notify("QuickView");
}

void kvDispPic::Stretch(bool value) {
    engine_.Stretch = value;
    notify("Stretch");
}

void kvDispPic::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A size the engine asked for is not reported back to it; one set by the host or a layout is.
    if (!resizing_) {
        engine_.setControlSize(width(), height());
        engine_.resize();
    }
    // Outside the test on purpose: the picture surface has to fill the control whoever changed the
    // size.
    screen_->setGeometry(0, 0, width(), height());
}

void kvDispPic::InitProperties() {
    engine_.AutoSize = true;
    engine_.ShowLoading = true;
    engine_.DispWidth = 100;
    engine_.DispHeight = 100;
    engine_.Magnification = 1;
    engine_.QuickView = true;
    engine_.Stretch = false;
    // One resize after all the size fields are set spares passing through half-changed sizes.
    engine_.resize();
}

// Width, height and magnification are read before the resize that uses them. The defaults must
// match WriteProperties, or a value left out of the bag would come back different.
void kvDispPic::ReadProperties(const PropertyBag& bag) {
    engine_.AutoSize = bag.ReadProperty("AutoSize", true).toBool();
    engine_.ShowLoading = bag.ReadProperty("ShowLoading", true).toBool();
    engine_.DispWidth = bag.ReadProperty("DispWidth", 100).toInt16();
    engine_.DispHeight = bag.ReadProperty("DispHeight", 100).toInt16();
    engine_.Magnification = bag.ReadProperty("Magnification", 1).toInt32();
    engine_.resize();
    engine_.QuickView = bag.ReadProperty("QuickView", true).toBool();
    engine_.Stretch = bag.ReadProperty("Stretch", false).toBool();
}

void kvDispPic::WriteProperties(PropertyBag& bag) {
    bag.WriteProperty("AutoSize", engine_.AutoSize, true);
    bag.WriteProperty("ShowLoading", engine_.ShowLoading, true);
    bag.WriteProperty("DispWidth", engine_.DispWidth, 100);
    bag.WriteProperty("DispHeight", engine_.DispHeight, 100);
    bag.WriteProperty("Magnification", engine_.Magnification, 1);
    QByteArray png;
    // The buffer writes into png, which is declared first and so outlives it; the picture is
    // encoded in memory without a temporary file.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    engine_.Picture().save(&buffer, "PNG");
    bag.WriteProperty("Picture", Variant(Variant::Bytes(png.begin(), png.end())), Variant());
    bag.WriteProperty("QuickView", engine_.QuickView, true);
    bag.WriteProperty("Stretch", engine_.Stretch, false);
}

}  // namespace lumi
