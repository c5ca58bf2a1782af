#pragma once

// kvPreviewControl4_2: the preview control of the current build, with
// MyInterval and the ErrorOccurred event.

#include "preview/kvPreviewControl.h"

namespace lumi {

class kvPreviewControl4_2 : public kvPreviewControl {
    Q_OBJECT
  public:
    explicit kvPreviewControl4_2(QWidget* parent = nullptr);
    double MyInterval(int32_t oldinterval) { return engine().MyInterval(oldinterval); }

  signals:
    void ErrorOccurred(int16_t& iFrame, std::string& sMessage);
};

}  // namespace lumi
