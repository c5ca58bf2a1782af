#pragma once

// Shows a PictureSurface's screen at its top-left corner, black elsewhere,
// and reports mouse presses and clicks on it.

#include <QWidget>
#include <cstdint>

#include "controls/kvPicture/PictureSurface.h"

namespace lumi {

class DisplaySurfaceWidget : public QWidget {
    Q_OBJECT
  public:
    DisplaySurfaceWidget(PictureSurface& surface, QWidget* parent = nullptr);
    PictureSurface& surface() { return surface_; }

  signals:
    void MouseDown(int16_t& Button, int16_t& Shift, float& X, float& Y);
    void Click();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    PictureSurface& surface_;
    bool pressed_ = false;
};

}  // namespace lumi
