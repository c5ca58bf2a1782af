/*
 * Builds the control for PreviewBuild::Current and passes the engine's ErrorOccurred on as a
 * signal.
 */
#include "preview/kvPreviewControl4_2.h"

namespace lumi {

kvPreviewControl4_2::kvPreviewControl4_2(QWidget* parent)
    : kvPreviewControl(PreviewBuild::Current, parent) {
    engine().ErrorOccurred = [this](int16_t& f, std::string& m) { emit ErrorOccurred(f, m); };
}

}  // namespace lumi
