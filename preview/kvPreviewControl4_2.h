#pragma once

// kvPreviewControl4_2: the preview control of the current build, with
// MyInterval and the ErrorOccurred event.

#include <QVariant>

#include "preview/kvPreviewControl.h"

namespace lumi {

class kvPreviewControl4_2 : public kvPreviewControl {
    Q_OBJECT
  public:
    explicit kvPreviewControl4_2(QWidget* parent = nullptr);
    Q_INVOKABLE QVariant MyInterval(int oldinterval) { return engine().MyInterval(oldinterval); }

  signals:
    void ErrorOccurred(int16_t& iFrame, std::string& sMessage);
};

}  // namespace lumi
