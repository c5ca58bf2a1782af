#pragma once

// The display emulator without its window: the window's size for a display
// picture, the menu choices and the stored choices, and the caller's frame
// grid following the play.

#include <optional>
#include <string>

namespace lumi {

// What the size rules need, all in the same unit (pixels here).
struct EmulatorFrame {
    int screenWidth = 0, screenHeight = 0;
    int frameWidth = 0;    // window width minus client width
    int frameHeight = 0;   // window height minus client height
    int barHeight = 0;     // the tool bar across the top
    int toolbarUnit = 0;   // the size the tool bar reports of itself (a button's width)
    int toolbarWidth = 0;  // the client width the tool bar needs to show every button
};

struct EmulatorSize {
    int width = 0, height = 0;
    bool operator==(const EmulatorSize&) const = default;
};

// The window's outer size for a display picture of `pictureWidth` x
// `pictureHeight`: held between four tool-bar units (and never narrower than
// the tool bar with all its buttons) and the screen.
EmulatorSize EmulatorWindowSize(int pictureWidth, int pictureHeight, const EmulatorFrame& f);

// Menu item n to the control's values; nullopt outside the menu.
std::optional<int> PreviewSpeedForChoice(int n);   // 1..5 -> 5, 10, 20, 30, 35
std::optional<int> MagnificationForChoice(int n);  // 1..4 -> 1..4
const char* SpeedCaption(int n);
const char* MagnificationCaption(int n);

// The stored choices ("LumicueLite", "Preview").
struct EmulatorChoices {
    int magnification = 2;
    int speed = 3;
    bool loop = true;
    static EmulatorChoices read();
};
void StoreMagnificationChoice(int n);
void StoreSpeedChoice(int n);
void StoreLoopChoice(bool loop);

// The caller's frame grid (row n shows frame n, row 0 is the header).
class IFrameGrid {
  public:
    virtual ~IFrameGrid() = default;
    virtual int Rows() const = 0;
    virtual void Row(int r) = 0;
    virtual void RowSel(int r) = 0;
    virtual void Col(int c) = 0;
    virtual void ColSel(int c) = 0;
    virtual int RowPos(int r) const = 0;
    virtual int RowHeight(int r) const = 0;
    virtual int Height() const = 0;
    virtual int TopRow() const = 0;
    virtual void TopRow(int r) = 0;
    virtual void Refresh() = 0;
};

// Selects the frame's row over columns 0 to 4 and scrolls it into view. No
// grid, a grid of one row or a frame without a row leave the grid as it is;
// scrolling stops when the row cannot become wholly visible.
void FollowPlayingFrame(IFrameGrid* grid, int frame);

// "Frame # 3  text".
std::string EmulatorErrorText(int frame, const std::string& message);

}  // namespace lumi
