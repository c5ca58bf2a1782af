#pragma once

// The Windows-font page without a window: rich text in and out of a Qt text
// document, the page drawn off screen at the display's size (optionally over
// a background picture, the back colour letting the picture show), and the
// bitmap file written with its automatic name.

#include <QImage>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QTextDocument;

namespace lumi::winfont {

// Colours as the system keeps them: 0x00BBGGRR.
QColor colorOf(int32_t color);
int32_t colorValue(const QColor& color);

// Fills `doc` with the rich-text code (fonts, sizes, bold, italic, colours,
// alignment); letters are drawn without smoothing, as on a display.
void LoadRtf(QTextDocument& doc, const std::string& rtf);
// The rich-text code of `doc`.
std::string SaveRtf(const QTextDocument& doc);

// True when `file` names an existing picture by the name it gives.
bool HasBackground(const std::string& file);

// The page: width x height dots of `backColor` with the text laid out at the
// page width from the top, as far as twice the page height reaches; with a
// background picture (unscaled, top-left) the text stands on it wherever the
// text page is not of the back colour.
QImage RenderPage(const QTextDocument& doc, int width, int height, int32_t backColor,
                  const std::string& backgroundFile);

// The automatic bitmap name: folder, "\" unless it ends in one ("/" for a
// folder written with "/" only), the time as
// "mmmdyyyyhhnnss", "-", a number from 0 to 10 (ten times the random source,
// halves to even) and ".bmp". A name `taken` says exists gets the next free
// number instead.
std::string AutoBitmapName(const std::string& folder, std::chrono::system_clock::time_point when,
                           const std::function<bool(const std::string&)>& taken);

// SaveFile: the page to `fileName`, or to an automatic name in `folder`
// (autoGen), or to the name the save dialog gives. The picture goes to a
// temporary file renamed over the old one. The written name, or empty when
// nothing was written.
std::string SaveFile(const QImage& page, const std::string& fileName, bool autoGen,
                     const std::string& folder, QWidget* owner = nullptr);

}  // namespace lumi::winfont
