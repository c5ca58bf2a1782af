/*
 * Builds the preview control with its engine set to PreviewBuild::Older.
 */
#include "preview/kvPreviewControl4.h"

namespace lumi {

kvPreviewControl4::kvPreviewControl4(QWidget* parent)
    : kvPreviewControl(PreviewBuild::Older, parent) {}

}  // namespace lumi
