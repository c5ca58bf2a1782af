#pragma once

// The common colour dialog, replaceable for tests. Colours are RGB colour
// numbers with red in the lowest byte (red + 256 * green + 65536 * blue).

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace lumi {

// Shows the modal dialog owned by `owner` (may be null) starting on
// `initial`; the picked colour, or nullopt when cancelled.
std::optional<std::uint32_t> ShowColorDialog(QWidget* owner, std::uint32_t initial);

// Replaces the dialog (tests); an empty chooser restores it.
using ColorChooser = std::function<std::optional<std::uint32_t>(QWidget* owner, std::uint32_t)>;
void setColorChooser(ColorChooser chooser);

}  // namespace lumi
