#pragma once

// The background-colour bitmap of a frame: the colour chosen with the
// display colour picker, the user's documents folder, and a bitmap of the
// display's size in one colour written as a BMP file.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace lumi::bitmaptools {

// The colour chosen; nullopt when the choice was cancelled.
std::optional<uint32_t> ChooseBackgroundColor(QWidget* owner);
// Replaces the choice (tests); an empty chooser restores the picker.
void setColourChooser(std::function<std::optional<uint32_t>(QWidget*)> chooser);

// Folder 5 is the user's documents folder; others give "".
std::string GetSpecialFolderPath(int folder);

// Writes a bitmap of width x height dots in `colour` to `path` (its folder is
// made); the path written, "" when nothing was written.
std::string WriteBackgroundBitmap(uint32_t colour, int height, int width, const std::string& path);

// 0 when the frame's picture may be replaced by a background colour: no
// picture, or a background bitmap made here.
int CheckPictureFile(const std::string& path);

// The folder of the background bitmaps under the documents folder.
inline constexpr const char* kBackgroundFolder = "Lumicue Sign PlayFiles";

}  // namespace lumi::bitmaptools
