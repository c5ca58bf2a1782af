#pragma once

// The designed pictures of the main window's image lists, drawn by key, and
// the splash picture.

#include <QImage>
#include <QPixmap>
#include <string>

namespace lumi::editor {

// The picture of `key` at `size` pixels square: a plug-in's own icon when
// the host has one for that descriptive name, else the icon of the icon
// theme that stands for the key, else a drawn tile.
QImage toolbarPicture(const std::string& key, int size);

// The splash picture (553 x 413 pixels); magenta (0xFF00FF) is transparent.
QPixmap splashPicture(const std::string& companyName);

}  // namespace lumi::editor
