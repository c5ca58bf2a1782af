#pragma once

// The transmission control as a window shows it: a small picture of a
// display (800 x 800 twips) that keeps its size whatever the host asks. It
// owns the control object, which does all the work.

#include <QWidget>

#include "transmission/control/nyxDispTrans.h"

namespace lumi {

class nyxDispTransView : public QWidget {
    Q_OBJECT
  public:
    explicit nyxDispTransView(QWidget* parent = nullptr);

    nyxDispTrans& control() { return control_; }

    // 800 twips at 15 twips per pixel.
    static constexpr int kPictureSize = 53;

  protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    nyxDispTrans control_;
};

}  // namespace lumi
