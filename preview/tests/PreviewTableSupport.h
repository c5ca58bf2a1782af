#pragma once

// What both tables of the preview against the player share: their one clock,
// the player's live fields on it, and pictures in display dots.

#include <QImage>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "player/draw/PlayerClock.h"
#include "player/draw/Renderer.h"

namespace lumi::test {

// Saturday, 19 December 2026, 09:05:30 local time: the clock of both sides.
std::chrono::system_clock::time_point fixedNow();

// The player's live field `kind` in form `fmt` at `t`; its sensor at the
// preview's sample temperatures.
std::string playerField(char kind, char fmt, const player::LocalTime& t);

// One entry of the play order a send gives the display: the file as the
// play order names it, its delay and its effect codes.
struct PlayOrderEntry {
    std::string name;
    std::uint32_t delay = 0;
    int entry = 0, exit = 0;
};

// Plays the entries as the player's play order does: an entry followed by an
// overlay text is composed first (no effect, delay or exit), and the text
// comes on with that entry's effect.
void playAsThePlayOrderDoes(player::Renderer& r, const std::vector<PlayOrderEntry>& entries);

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
