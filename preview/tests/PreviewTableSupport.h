#pragma once

// What both tables of the preview against the player share: their one clock,
// the player's live fields on it, and pictures in display dots.

#include <QImage>
#include <chrono>
#include <string>

#include "player/draw/PlayerClock.h"
#include "player/draw/Renderer.h"

namespace lumi::test {

// Saturday, 19 December 2026, 09:05:30 local time: the clock of both sides.
std::chrono::system_clock::time_point fixedNow();

// The player's live field `kind` in form `fmt` at `t`; its sensor at the
// preview's sample temperatures.
std::string playerField(char kind, char fmt, const player::LocalTime& t);

// A frame of the player's renderer in display dots.
QImage frameDots(const player::Renderer& r, const player::Frame& f);

// The preview's picture of one repaint in display dots; a dot whose pixels
// differ (a letter between dot rows) comes out grey.
QImage dotsOf(const QImage& shown, int w, int h, int mag);

// Two pictures of display dots side by side, enlarged to look at.
QImage sideBySide(const QImage& preview, const QImage& player);

// The differing dots, with both pictures as letters, for the failure text
// ("" when none differ).
std::string differences(const QImage& preview, const QImage& player);

}  // namespace lumi::test
