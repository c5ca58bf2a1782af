/*
 * Holds the emulator's rules apart from any window: sizing, menu choices, their storage and the
 * scrolling of the caller's grid. Choices are stored as menu numbers, and the ForChoice functions
 * turn a number into the control's value or refuse it.
 */
#include "dialogs/transmit/EmulatorModel.h"

#include <algorithm>

#include "platform/Numbers.h"
#include "platform/RegAccess.h"

namespace lumi {

EmulatorSize EmulatorWindowSize(int pictureWidth, int pictureHeight, const EmulatorFrame& f) {
    const int maxWidth = f.screenWidth;
    // The lower limit is itself capped by the screen. With a unit of 24, a frame of 16 and a tool
    // bar of 300 it is max(96, 316) = 316: a picture 200 wide gets 316, one 320 wide gets 336.
    const int minWidth =
        std::min(std::max(4 * f.toolbarUnit, f.frameWidth + f.toolbarWidth), f.screenWidth);
    const int maxHeight = f.screenHeight - f.frameHeight - f.barHeight;
    const int minHeight = 4 * f.barHeight;
    EmulatorSize s;
    if (pictureWidth > maxWidth)
        s.width = maxWidth;
    else if (pictureWidth > minWidth)
        s.width = f.frameWidth + pictureWidth;
    else
        s.width = minWidth;
    const int h = f.barHeight + f.frameHeight + pictureHeight;
    if (h > maxHeight)
        s.height = maxHeight;
    else if (h > minHeight)
        s.height = h;
    else
        s.height = minHeight;
    return s;
}

std::optional<int> PreviewSpeedForChoice(int n) {
    static const int speeds[] = {5, 10, 20, 30, 35};
    if (n < 1 || n > 5) return std::nullopt;
    return speeds[n - 1];
}

std::optional<int> MagnificationForChoice(int n) {
    if (n < 1 || n > 4) return std::nullopt;
    return n;
}

// Runs parallel to the speeds above, so choice 1, "Super Fast", goes with the smallest value, 5.
// Both arrays must keep the same order.
const char* SpeedCaption(int n) {
    static const char* const captions[] = {"Super Fast", "Fast", "Medium", "Slow", "Slowest"};
    return n >= 1 && n <= 5 ? captions[n - 1] : "";
}

// Choice 2 is "Normal", so the stored default of 2 shows the picture at its normal size.
const char* MagnificationCaption(int n) {
    static const char* const captions[] = {"Half-Size(.5)", "Normal", "Large(2x)", "Huge(3x)"};
    return n >= 1 && n <= 4 ? captions[n - 1] : "";
}

// Missing values take the defaults given here, and loop text that cannot be parsed counts as true.
// The numbers are not range-checked; an odd stored value is turned away later, when the ForChoice
// functions return nullopt.
EmulatorChoices EmulatorChoices::read() {
    EmulatorChoices c;
    c.magnification =
        toInt16(toDouble(GetRegValue("LumicueLite", "Preview", "Magnification", "2")));
    c.speed = toInt16(toDouble(GetRegValue("LumicueLite", "Preview", "Speed", "3")));
    c.loop = parseBool(GetRegValue("LumicueLite", "Preview", "Loop", "True")).value_or(true);
    return c;
}

void StoreMagnificationChoice(int n) {
    SetRegValue("LumicueLite", "Preview", "Magnification", std::to_string(n));
}

void StoreSpeedChoice(int n) { SetRegValue("LumicueLite", "Preview", "Speed", std::to_string(n)); }

void StoreLoopChoice(bool loop) {
    SetRegValue("LumicueLite", "Preview", "Loop", loop ? "True" : "False");
}

void FollowPlayingFrame(IFrameGrid* grid, int frame) {
    if (!grid || grid->Rows() == 1) return;
    if (frame < 1 || frame >= grid->Rows()) return;
    grid->Row(frame);
    grid->RowSel(frame);
    grid->Col(0);
    grid->ColSel(4);
    // Scrolls down one row at a time until the row's lower edge fits. In a grid 100 high with rows
    // of 20, a row at 120 moves to 100 and then 80, where 80 + 20 no longer exceeds 100. The
    // breaks keep the loop from running for ever when the row is too tall or the grid stops
    // moving.
    while (grid->RowPos(frame) + grid->RowHeight(frame) > grid->Height()) {
        if (grid->RowHeight(frame) > grid->Height()) break;
        const int top = grid->TopRow();
        if (top >= grid->Rows() - 1) break;
        grid->TopRow(top + 1);
        if (grid->TopRow() == top) break;
    }
    // A negative position means the row lies above the view, so it becomes the top row.
    if (grid->RowPos(frame) < 0) grid->TopRow(frame);
    grid->Refresh();
}

std::string EmulatorErrorText(int frame, const std::string& message) {
    return "Frame # " + std::to_string(frame) + "  " + message;
}

}  // namespace lumi
