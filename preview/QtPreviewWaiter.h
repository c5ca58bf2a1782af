#pragma once

// The preview's waits on the Qt event loop: a sleep runs a local event loop
// until its timer fires or wake() is called, so a playing preview lets its
// host's events run and uses no processor time while it waits.

#include <QEventLoop>
#include <vector>

#include "preview/PreviewPorts.h"

namespace lumi {

class QtPreviewWaiter final : public PreviewWaiter {
  public:
    void pump() override;
    void sleep(int ms) override;
    void wake() override;

  private:
    std::vector<QEventLoop*> loops_;
};

}  // namespace lumi
