#pragma once

// kvPreviewControl4: the older build of the preview control. Its interface
// ends with IsPlaying (no MyInterval, no ErrorOccurred); it plays with plain
// waits, has no single-frame runs or cache files and shows no command-file
// content (PreviewBuild::Older).

#include "preview/kvPreviewControl.h"

namespace lumi {

class kvPreviewControl4 : public kvPreviewControl {
    Q_OBJECT
  public:
    explicit kvPreviewControl4(QWidget* parent = nullptr);
};

}  // namespace lumi
