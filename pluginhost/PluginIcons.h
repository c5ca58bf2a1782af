#pragma once

// The pictures of the plug-in host: its emblem (the control's face and the
// Plug-in Manager's decoration) and the manager's 21 built-in plug-in icons,
// chosen by a plug-in's descriptive name.

#include <QImage>
#include <string>

namespace lumi {

inline constexpr int kBuiltInPluginIcons = 21;

QImage pluginEmblem();
// Icon `number` (1 to 21), 32 by 32 pixels; null for other numbers.
QImage builtInPluginIcon(int number);
// The icon number of a descriptive name (compared exactly), 0 when it has none.
int pluginIconNumber(const std::string& descriptiveName);
// The one picture of a plug-in wherever it is shown (tool bars, Customize
// Toolbar, the frame editor, the Plug-in Manager): its built-in icon, else
// `own` (the picture its module gives), at `size` pixels.
QImage pluginPicture(const std::string& descriptiveName, const QImage& own, int size);

}  // namespace lumi
