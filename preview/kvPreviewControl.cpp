/*
 * Shows the engine's picture inside a holder widget that clips it, and moves it with two scroll
 * bars when it is larger than the control. The constructor makes the widget the engine's presenter
 * and hands it the waiter; after that control runs back from the engine through present,
 * overlayChanged and the callbacks set there. A new display size or a resize leads to
 * layoutDisplay, and a bar's movement to scrollDisplay, both counting in twips.
 */
#include "preview/kvPreviewControl.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "core/FrameInfoObject.h"
#include "platform/Error.h"
#include "platform/qt/QtText.h"

namespace lumi {

// The simulated display: the engine's picture, one screen pixel a pixel.
class PreviewDisplayView : public QWidget {
  public:
    PreviewDisplayView(PreviewEngine& engine, QWidget* parent) : QWidget(parent), engine_(engine) {
        setObjectName("nyxDispPic");
        // Qt does not clear the background first, so paintEvent has to cover the whole widget: the
        // black fill does that where the picture does not reach.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        p.drawImage(0, 0, engine_.composite());
    }

  private:
    PreviewEngine& engine_;
};

kvPreviewControl::kvPreviewControl(PreviewBuild build, QWidget* parent)
    : QWidget(parent), engine_(build) {
    holder_ = new QWidget(this);
    holder_->setObjectName("picDisplayHolder");
    holder_->setAutoFillBackground(true);
    QPalette pal = holder_->palette();
    pal.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    holder_->setPalette(pal);
    view_ = new PreviewDisplayView(engine_, holder_);
    scrHor_ = new QScrollBar(Qt::Horizontal, this);
    scrHor_->setObjectName("scrHor");
    scrVert_ = new QScrollBar(Qt::Vertical, this);
    scrVert_->setObjectName("scrVert");
    for (QScrollBar* bar : {scrHor_, scrVert_}) {
        bar->setMaximum(10);
        bar->setPageStep(10);
        bar->hide();
    }
    // A step is 10 twips, negative because the view moves against the bar. The 1 tells
    // scrollDisplay to leave the other axis alone.
    connect(scrHor_, &QScrollBar::valueChanged, this, [this](int v) { scrollDisplay(-10 * v, 1); });
    connect(scrVert_, &QScrollBar::valueChanged, this,
            [this](int v) { scrollDisplay(1, -10 * v); });
    // 1440 twips make an inch, so 96 dpi gives 15 a pixel. The outer max keeps the value at 1 or
    // more, since scrollDisplay divides by it.
    engine_.twipsPerPixelX = std::max(1, 1440 / std::max(1, logicalDpiX()));
    engine_.twipsPerPixelY = std::max(1, 1440 / std::max(1, logicalDpiY()));
    engine_.pauseHold = [this](bool holding) {
        scrHor_->setEnabled(!holding);
        scrVert_->setEnabled(!holding);
    };
    engine_.setWaiter(&waiter_);
    engine_.setPresenter(this);
    // The signal goes out before the layout, so a size the host gives the control in a directly
    // connected slot is already counted.
    engine_.DisplaySize = [this](float& w, float& h) {
        emit DisplaySize(w, h);
        layoutDisplay();
    };
    engine_.PlayingFrame = [this](int16_t& f) { emit PlayingFrame(f); };
    engine_.SetupDisplay();
    resize(320, 120);
}

// Resets the engine while the view, the bars and the waiter it calls back into still exist.
kvPreviewControl::~kvPreviewControl() { engine_.Reset(); }

QString kvPreviewControl::fileNameText() const { return toQString(engine_.FileName()); }

void kvPreviewControl::setFileNameText(const QString& name) { engine_.FileName(fromQString(name)); }

QObject* kvPreviewControl::fileNameFace() {
    // The face is kept as long as it stands for the playfile the engine holds now; face_ is a
    // QPointer, so one deleted elsewhere reads as null and is made anew.
    FrameInfoClass* held = &engine_.FileNameObject();
    if (!face_ || FrameInfoObject::playfileOf(face_) != held) {
        if (face_ && face_->parent() == this) delete face_;
        face_ = new FrameInfoObject(*held, this);
    }
    return face_;
}

void kvPreviewControl::setFileNameFace(QObject* face) {
    FrameInfoClass* playfile = FrameInfoObject::playfileOf(face);
    // Thrown before anything changes, so a refused object leaves the current playfile in place.
    if (face && !playfile) throw VbError(kErrTypeMismatch);
    if (face_ && face_->parent() == this) delete face_;
    face_ = face;
    engine_.FileNameObject(playfile);
    // A face that owns its playfile takes it along when it ends: the preview
    // goes back to a playfile of its own.
    if (face && static_cast<FrameInfoObject*>(face)->ownsPlayfile())
        connect(face, &QObject::destroyed, this, [this, playfile] {
            // Another playfile may have been set since; only the one that is ending is replaced.
            if (&engine_.FileNameObject() == playfile) engine_.FileNameObject(nullptr);
        });
}

// repaint() paints before it returns, so each step is on screen before the engine goes on;
// update() below may merge several requests into one.
void kvPreviewControl::present(const PreviewRepaint&) { view_->repaint(); }

void kvPreviewControl::overlayChanged() { view_->update(); }

void kvPreviewControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutDisplay();
}

// Sizes are worked in twips, as the scroll bars count them (10 twips a step).
void kvPreviewControl::layoutDisplay() {
    const int tx = engine_.twipsPerPixelX, ty = engine_.twipsPerPixelY;
    const int dispW = engine_.displayWidthPixels() * tx, dispH = engine_.displayHeightPixels() * ty;
    const int W = width() * tx, H = height() * ty;
    view_->setGeometry(0, 0, engine_.displayWidthPixels(), engine_.displayHeightPixels());
    int holderW = width(), holderH = height();
    const bool vert = dispH > H;
    if (vert) holderW = width() - scrVert_->sizeHint().width();
    const bool hor = dispW > W;
    if (hor) holderH = height() - scrHor_->sizeHint().height();
    holder_->setGeometry(0, 0, holderW, holderH);
    scrVert_->setVisible(vert);
    scrHor_->setVisible(hor);
    if (vert) {
        scrVert_->setGeometry(holderW, 0, scrVert_->sizeHint().width(), holderH);
        // The view was just put back at the corner, so the bar returns to 0 to agree with it.
        scrVert_->setValue(0);
        // A display 320 pixels high in a holder of 120, at 15 twips a pixel, gives (4800 - 1800) /
        // 10 = 300 steps; the last puts the view at -200, its bottom edge on the holder's.
        scrVert_->setMaximum(static_cast<int>(std::lround((dispH - holderH * ty) / 10.0)));
    } else {
        scrVert_->setValue(0);
    }
    if (hor) {
        scrHor_->setGeometry(0, holderH, holderW, scrHor_->sizeHint().height());
        scrHor_->setValue(0);
        scrHor_->setMaximum(static_cast<int>(std::lround((dispW - holderW * tx) / 10.0)));
    } else {
        scrHor_->setValue(0);
    }
}

void kvPreviewControl::scrollDisplay(int x, int y) {
    QPoint p = view_->pos();
    // Division drops the fraction: at 15 twips a pixel, -10 stays at 0 and -20 moves one pixel.
    if (x <= 0) p.setX(x / engine_.twipsPerPixelX);
    if (y <= 0) p.setY(y / engine_.twipsPerPixelY);
    view_->move(p);
}

}  // namespace lumi
