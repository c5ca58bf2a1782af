// Transition effects: the step engine, its runners and the frame shifts.

#include <algorithm>
#include <cstring>

#include "player/draw/Renderer.h"

namespace lumi::player {

namespace {

// Maps the pixel count to a base wait that shrinks as the panel grows: 64 by 32 is 2048 pixels and
// gives 16, while 2049 pixels already gives 14. SetUpEffect adds to or divides this value for each
// effect.
int baseStepTime(int area) {
    if (area <= 1024) return 18;
    if (area <= 2048) return 16;
    if (area <= 4096) return 14;
    if (area <= 6144) return 12;
    if (area <= 8192) return 8;
    if (area <= 12288) return 6;
    if (area <= 16384) return 4;
    return 2;
}

}  // namespace

// Translates an object's effect number into an EffectStep code. Numbers outside 0 to 29 give 0, as
// do 0, 3 and 4 inside the table, and RunEntryEffect turns that 0 into code 1.
int Renderer::EntryCodeOfObjectEffect(int n) {
    static const int table[30] = {0,  3,  5,  0,  0,  9,  11, 13, 14, 15, 16, 17, 1,  19, 27,
                                  22, 25, 29, 24, 28, 30, 31, 33, 35, 36, 37, 26, 38, 39, 40};
    return n >= 0 && n < 30 ? table[n] : 0;
}

// Same lookup for leaving. Where a way in has a separate way out the code differs from the entry
// table, so number 1 enters with 3 and leaves with 4. A result of 0 means no exit animation,
// because its step total is 0.
int Renderer::ExitCodeOfObjectEffect(int n) {
    static const int table[30] = {2,  4,  6,  0,  0,  10, 12, 13, 14, 15, 16, 17, 2,  0,  27,
                                  23, 25, 29, 24, 28, 30, 32, 34, 35, 36, 37, 26, 38, 39, 40};
    return n >= 0 && n < 30 ? table[n] : 0;
}

void Renderer::RunEntryEffect(int code) {
    // Code 0 has no steps, so without this swap the new picture would never reach the screen. Code
    // 1 shows it in a single step.
    if (code == 0) code = 1;
    // Must be set before SetUpEffect, which picks the starting phase of code 36 from it. The steps
    // of codes 36 to 40 read it as well.
    entry_ = true;
    if (SetUpEffect(code) != 0) return;
    // The stop conditions are tested between steps, so a stop leaves the screen as the last step
    // drew it and skips the final full copy.
    while (host_.playEnabled() && !host_.restartPending() && !ending) {
        if (EffectStep(code) != 0) break;
        if (host_.serviceLink) host_.serviceLink();
    }
}

void Renderer::RunExitEffect(int code) {
    entry_ = false;
    // Most exits are entries of a black frame, so work is cleared first and the steps bring in the
    // black. Code 0 draws nothing, while 10 and 36 compute their fades from the picture still in
    // work.
    if (code != 0 && code != 10 && code != 36) FillFrame(work, 0, 0, 0);
    if (SetUpEffect(code) != 0) return;
    while (host_.playEnabled() && !host_.restartPending() && !ending) {
        if (EffectStep(code) != 0) break;
        if (host_.serviceLink) host_.serviceLink();
    }
}

// Resets the step state and chooses the step count and wait for a code. It returns -1 for a code
// it doesn't know and leaves total_ and d_ as they were, so a caller must not start stepping then.
int Renderer::SetUpEffect(int code) {
    const int d0 = baseStepTime(W_ * H_);
    k_ = 0;
    aux1_ = aux2_ = 0;
    srcRow_ = 0;
    framePeriod = 0;
    const std::uint32_t W = static_cast<std::uint32_t>(W_), H = static_cast<std::uint32_t>(H_);
    // Some waits are d0 / 3 in whole numbers, so a base of 2 becomes 0 and those steps run without
    // a wait of their own.
    auto set = [&](std::uint32_t total, int d) {
        total_ = total;
        d_ = static_cast<std::uint32_t>(std::max(d, 0));
    };
    switch (code) {
        case 0:
        case 102:
            set(0, d0);
            break;
        case 1:
        case 2:
        case 19:
        case 20:
        case 21:
            set(1, d0);
            break;
        case 3:
        case 4:
            set(W / 2, d0);
            break;
        // Fills order_ with a random permutation of 0 to 63 by drawing again on a repeat. Having
        // no duplicates is what lets 64 steps visit each dot of an 8 by 8 cell exactly once.
        case 5:
        case 6: {
            set(64, d0 + 10);
            std::array<bool, 64> used{};
            for (int i = 0; i < 64; ++i) {
                unsigned v;
                do v = rng_() % 64;
                while (used[v]);
                used[v] = true;
                order_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
            }
            break;
        }
        case 9:
        case 10:
            set(8, d0 + 100);
            // Line i of the picture starts at step 4 * i, so the last one, H - 1, starts at step
            // 4H - 4 and the total is 4H - 3. The screen is cleared so that the lines fall through
            // black.
            break;
        case 11:
            set(4 * H - 3, d0);
            FillFrame(screen, 0, 0, 0);
            break;
        case 12:
            set(5 * H - 6, d0);
            break;
        case 13:
        case 18:
            set(W, d0);
            break;
        case 14:
        case 15:
            set(W, d0 / 3);
            break;
        // One width to slide the picture in or out, plus two widths for two full turns.
        case 40:
            set(3 * W, d0 / 3);
            break;
        case 16:
        case 17:
            set(H, d0);
            break;
        // One height to scroll in or out, plus four full turns of the picture.
        case 39:
            set(5 * H, d0);
            break;
        case 22:
        case 23:
            set(H, d0 + 10);
            break;
        case 24:
            set(W, d0);
            break;
        case 25:
            set(W / 2, d0);
            break;
        case 26:
            set((H / 8) * W, d0 / 3);
            break;
        // Allows four random draws per 8 by 8 block. The cleared bits in cells_ mean that no block
        // has been shown yet.
        case 27:
            set((W / 2) * (H / 8), d0);
            cells_.fill(0);
            break;
        case 28:
            set((W / 8) * H, d0 / 3);
            break;
        case 29:
            set(H, d0 + 10);
            break;
        case 30:
            set(8 * W, d0 / 3);
            break;
        case 31:
        case 32:
        case 33:
        case 34:
            set(8, d0 + 70);
            break;
        case 35:
            set(H, d0 + 15);
            break;
        // The total of 17 is not the real length: the step holds k_ low until its own cycle count
        // ends. An entry starts at phase 0, dark and rising; an exit starts at phase 8, where the
        // fade down begins.
        case 36:
            set(17, d0 + 50);
            aux1_ = entry_ ? 0 : 8;  // phase
            aux2_ = 0;               // cycles
            break;
        case 37:
            set(300, d0 + 15);
            break;
        case 38:
            set(1, d0);
            break;
        default:
            return -1;
    }
    return 0;
}

// Subtracts amount from each colour byte of the row in work and stops at 0. Reading from work
// rather than screen keeps successive fades from adding up.
void Renderer::fadeRowFrom(int r, int amount) {
    const std::uint8_t* src = row(work, r);
    std::uint8_t* dst = row(screen, r);
    for (int i = 0; i < 3 * W_; ++i)
        dst[i] = static_cast<std::uint8_t>(std::max(0, src[i] - amount));
}

// Moves rows H_ - n - 1 to H_ - 2 - a down by one, row 0 being the bottom. With H_ 16, n 14 and a
// 0, rows 1 to 14 take the row above and row 0 stays. Going upwards reads each row before it is
// overwritten. Row H_ - 1 - a keeps its old content, so the caller has to fill it.
void Renderer::DropRows(int n, int a) {
    for (int i = H_ - n - 1; i <= H_ - 2 - a; ++i) {
        if (i < 0 || i + 1 >= H_) continue;
        std::memcpy(row(screen, i), row(screen, i + 1), 3 * static_cast<std::size_t>(W_));
    }
}

// Draws step k_ of the effect into screen, shows it, then waits d_. It returns 0 after a drawn
// step, 1 once the steps are used up and -1 for a code without an effect. SetUpEffect has to run
// first with the same code.
int Renderer::EffectStep(int code) {
    if (k_ >= total_) return (code == 7 || code == 8 || (code > 40 && code != 102)) ? -1 : 1;
    const int W = W_, H = H_;
    // The drawing below uses this copy, so cases 12, 27 and 36 can change k_ to skip or hold steps
    // without disturbing the current one.
    const int k = static_cast<int>(k_);
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(W);
    auto px = [&](Frame& f, int r, int x) { return row(f, r) + 3 * x; };
    // The bounds test lets callers run past an edge, as the block effects do when the width or
    // height is not a multiple of 8.
    auto copyPx = [&](int r, int x) {
        if (r >= 0 && r < H && x >= 0 && x < W) std::memcpy(px(screen, r, x), px(work, r, x), 3);
    };
    auto copyRow = [&](int r) { std::memcpy(row(screen, r), row(work, r), rowBytes); };
    auto blackRow = [&](Frame& f, int r) { std::memset(row(f, r), 0, rowBytes); };
    // The new pixel is read after the move, so in must not point into the same screen row. Case 40
    // saves the first pixel beforehand for this reason.
    auto shiftRowLeft = [&](int r, const std::uint8_t* in) {
        std::uint8_t* p = row(screen, r);
        std::memmove(p, p + 3, rowBytes - 3);
        std::memcpy(p + rowBytes - 3, in, 3);
    };
    auto shiftRowRight = [&](int r, const std::uint8_t* in) {
        std::uint8_t* p = row(screen, r);
        std::memmove(p + 3, p, rowBytes - 3);
        std::memcpy(p, in, 3);
    };
    // Rows are copied from the top one downwards, so each source row is read before it is
    // replaced. bottomSrc is a full row indexed by column, even when only a strip moves.
    auto moveUp = [&](int r0, int x0, int x1, const std::uint8_t* bottomSrc) {
        // Columns x0..x1 of S move up one line; row r0 takes bottomSrc's pixels.
        for (int r = H - 1; r >= 1; --r)
            std::memcpy(px(screen, r, x0), px(screen, r - 1, x0),
                        3 * static_cast<std::size_t>(x1 - x0 + 1));
        std::memcpy(px(screen, r0, x0), bottomSrc + 3 * x0,
                    3 * static_cast<std::size_t>(x1 - x0 + 1));
    };
    // The mirror of moveUp: it copies from row 0 upwards for the same reason and puts topSrc into
    // the top row.
    auto moveDown = [&](int x0, int x1, const std::uint8_t* topSrc) {
        for (int r = 0; r < H - 1; ++r)
            std::memcpy(px(screen, r, x0), px(screen, r + 1, x0),
                        3 * static_cast<std::size_t>(x1 - x0 + 1));
        std::memcpy(px(screen, H - 1, x0), topSrc + 3 * x0,
                    3 * static_cast<std::size_t>(x1 - x0 + 1));
    };
    std::vector<std::uint8_t> tmp(rowBytes);
    bool showS = true;

    switch (code) {
        case 1:
        case 2:
        case 19:
            show(work);
            screen = work;
            showS = false;
            break;
        // Leaves screen alone, so the old frame is shown for one wait and the closing block then
        // swaps in work.
        case 20:
        case 21:
            break;
        // Opens from the centre by one column on each side per step. With W 64, step 0 copies
        // columns 31 and 32, and step 31 copies 0 to 63.
        case 3:
            for (int r = 0; r < H; ++r)
                for (int x = W / 2 - k - 1; x < W / 2 + k + 1; ++x) copyPx(r, x);
            break;
        case 4:
            for (int r = 0; r < H; ++r) {
                copyPx(r, k);
                copyPx(r, W - 1 - k);
            }
            break;
        case 5:
        case 6: {
            // Neighbouring cells start at different places in order_, so they don't light the same
            // dot at once. A value of 21 is row 2, column 5 of its cell.
            int c = 0;
            for (int cy = 0; cy < H / 8; ++cy)
                for (int cx = 0; cx < W / 8; ++cx, ++c) {
                    const int v = order_[static_cast<std::size_t>((k + c) % 64)];
                    copyPx(cy * 8 + v / 8, cx * 8 + v % 8);
                }
            break;
        }
        case 9:
            // The amount falls from 224 at step 0 to 0 at step 7, which leaves the full picture.
            for (int r = 0; r < H; ++r) fadeRowFrom(r, (7 - k) * 256 / 8);
            break;
        case 10:
            // The amount rises from 31 at step 0 to 255 at step 7, where any colour has reached
            // black.
            for (int r = 0; r < H; ++r) fadeRowFrom(r, (k + 1) * 255 / 8);
            break;
        case 11: {
            // The still part grows from the bottom by one row every three steps once k reaches H.
            // With H 16, row 1 of the picture enters at step 4 and lands at step 18, and at step
            // 19 n is 13, so rows 0 and 1 no longer move.
            const int n = k < H ? H - 1 : H - (k - H) / 3 - 2;
            DropRows(n, 0);
            // A picture line enters at the top on every fourth step and black on the three
            // between, which spaces the falling lines apart.
            if (k % 4 == 0 && srcRow_ < H) {
                std::memcpy(row(screen, H - 1), row(work, srcRow_), rowBytes);
                ++srcRow_;
            } else {
                blackRow(screen, H - 1);
            }
            break;
        }
        case 12:
            if (k == 0) {
                for (int r = 0; r < H - 1; ++r)
                    std::memcpy(row(screen, r), row(screen, r + 1), rowBytes);
                blackRow(screen, H - 1);
                k_ = 63;  // the next step is 64
                if (k_ + 1 >= total_) k_ = total_ - 1;
            } else {
                // m is the number of rows at the top that stay put. With H 64, step 64 gives 62,
                // so only row 0 takes the row above and row 1 turns black; three steps later m is
                // 61 and the falling part is one row taller.
                const int m = std::max(0, k < H ? 0 : H - (k - H) / 3 - 2);
                DropRows(H - 1, m);
                if (H - 1 - m >= 0) blackRow(screen, H - 1 - m);
            }
            break;
        case 13:
            for (int r = 0; r < H; ++r) copyPx(r, k);
            break;
        case 18:
            for (int r = 0; r < H; ++r) copyPx(r, W - 1 - k);
            break;
        case 14:
            // The picture's right edge comes in first at the left side, so the columns are read
            // from W - 1 down.
            for (int r = 0; r < H; ++r) shiftRowRight(r, px(work, r, W - 1 - k));
            break;
        case 15:
            for (int r = 0; r < H; ++r) shiftRowLeft(r, px(work, r, k));
            break;
        case 40:
            for (int r = 0; r < H; ++r) {
                std::uint8_t first[3];
                std::memcpy(first, px(screen, r, 0), 3);
                // An entry slides in during the first W steps and then rotates; an exit rotates
                // for 2W steps and then slides in the black from work. While turning, the pixel
                // pushed out at the left comes back at the right.
                const bool turn = entry_ ? k >= W : k < 2 * W;
                if (turn)
                    shiftRowLeft(r, first);
                else
                    shiftRowLeft(r, px(work, r, entry_ ? k : k - 2 * W));
            }
            break;
        case 16:
            // Row 0, the bottom line, enters at the top first, so after H steps the lines stand in
            // their right order.
            std::memcpy(tmp.data(), row(work, k), rowBytes);
            moveDown(0, W - 1, tmp.data());
            break;
        case 17:
            std::memcpy(tmp.data(), row(work, H - 1 - k), rowBytes);
            moveUp(0, 0, W - 1, tmp.data());
            break;
        case 39: {
            // An entry reads new lines in the first H steps, an exit in the last H. In both the
            // index runs from H - 1 to 0: at H 16, an exit reads row 15 at step 64 and row 0 at
            // step 79.
            const bool fromN = entry_ ? k < H : k >= 4 * H;
            if (fromN)
                std::memcpy(tmp.data(), row(work, entry_ ? H - 1 - k : 5 * H - 1 - k), rowBytes);
            else
                std::memcpy(tmp.data(), row(screen, H - 1), rowBytes);
            moveUp(0, 0, W - 1, tmp.data());
            break;
        }
        case 22:
        case 23:
            copyRow(H - 1 - k);
            break;
        case 24:
            // Even rows slide in from the left and odd rows from the right, so the picture only
            // lines up on the last step.
            for (int r = 0; r < H; ++r) {
                if (r % 2 == 0)
                    shiftRowRight(r, px(work, r, W - 1 - k));
                else
                    shiftRowLeft(r, px(work, r, k));
            }
            break;
        case 25:
            for (int r = 0; r < H; ++r) {
                std::uint8_t* p = row(screen, r);
                // The two halves move apart from the middle. The left half takes picture columns
                // from 0 up and the right half from W - 1 down, each new one next to the centre.
                const std::size_t half = 3 * static_cast<std::size_t>(W / 2);
                std::memmove(p, p + 3, half - 3);
                std::memcpy(p + half - 3, px(work, r, k), 3);
                std::memmove(p + half + 3, p + half, rowBytes - half - 3);
                std::memcpy(p + half, px(work, r, W - 1 - k), 3);
            }
            break;
        case 26: {
            // Bands of eight rows slide in from the right one after another, starting with the top
            // band; each takes W steps.
            const int b = k / W;
            for (int j = 0; j < 8; ++j) {
                const int r = H - 1 - (b * 8 + j);
                if (r >= 0) shiftRowLeft(r, px(work, r, k % W));
            }
            break;
        }
        case 27:
            // Draws up to 16 times for an 8 by 8 block not yet shown. Each repeat uses up a step,
            // so the effect still ends on time when few blocks are left; blocks never drawn appear
            // with the closing copy.
            for (int tries = 0; tries < 16; ++tries) {
                const int y = static_cast<int>(rng_() % static_cast<unsigned>(H));
                const int x = static_cast<int>(rng_() % static_cast<unsigned>(W));
                // One bit per block, with W / 64 + 1 bytes for each row of blocks. With W 128, the
                // dot x 70, y 20 falls in byte 2 * 3 + 1 = 7, bit 0. The index is held at 127, so
                // blocks beyond that share its bits.
                const std::size_t byte = std::min<std::size_t>(
                    static_cast<std::size_t>((y / 8) * (W / 64 + 1) + x / 64), 127);
                const std::uint8_t bit = static_cast<std::uint8_t>(1u << ((x / 8) % 8));
                if (!(cells_[byte] & bit)) {
                    cells_[byte] |= bit;
                    for (int r = y / 8 * 8; r < y / 8 * 8 + 8; ++r)
                        for (int c = x / 8 * 8; c < x / 8 * 8 + 8; ++c) copyPx(r, c);
                    break;
                }
                if (++k_ >= total_) break;
            }
            break;
        case 28: {
            const int s = aux1_;  // strip
            const int r = aux2_;  // row
            for (int c = s * 8; c < s * 8 + 8; ++c) copyPx(r, c);
            // Draws a winding path of eight-dot pieces: even strips run from the bottom up, odd
            // ones from the top down. At a strip's end the row stays where it is, so the next
            // strip starts at the same height.
            if (s % 2 == 0) {
                if (aux2_ + 1 < H)
                    ++aux2_;
                else
                    ++aux1_;
            } else {
                if (aux2_ > 0)
                    --aux2_;
                else
                    ++aux1_;
            }
            break;
        }
        case 29:
            // Strips eight columns wide scroll in opposite directions, even ones up from the
            // bottom and odd ones down from the top. The last strip is cut at W - 1 if it is
            // narrower.
            for (int s = 0; s * 8 < W; ++s) {
                const int x0 = s * 8, x1 = std::min(W - 1, s * 8 + 7);
                if (s % 2 == 0) {
                    std::memcpy(tmp.data(), row(work, H - 1 - k), rowBytes);
                    moveUp(0, x0, x1, tmp.data());
                } else {
                    std::memcpy(tmp.data(), row(work, k), rowBytes);
                    moveDown(x0, x1, tmp.data());
                }
            }
            break;
        case 30: {
            // Eight passes across the width. Pass p fills the rows p, p + 8 and so on counted from
            // the top, one column per step.
            const int p = k / W, x = k % W;
            for (int j = p; j < H; j += 8) copyPx(H - 1 - j, x);
            break;
        }
        case 31:
            // Each step fills one line in every group of eight, so eight steps cover the frame at
            // any height. Cases 32 to 34 do the same from the top, the right and the left.
            for (int r = k; r < H; r += 8) copyRow(r);
            break;
        case 32:
            for (int r = H - 1 - k; r >= 0; r -= 8) copyRow(r);
            break;
        case 33:
            for (int r = 0; r < H; ++r)
                for (int x = W - 1 - k; x >= 0; x -= 8) copyPx(r, x);
            break;
        case 34:
            for (int r = 0; r < H; ++r)
                for (int x = k; x < W; x += 8) copyPx(r, x);
            break;
        case 35: {
            std::vector<std::uint8_t> top(rowBytes), bot(rowBytes);
            std::memcpy(top.data(), row(work, k), rowBytes);
            std::memcpy(bot.data(), row(work, H - 1 - k), rowBytes);
            // Odd columns scroll down and even ones up, one row per step, so the two combs meet as
            // the picture after H steps.
            for (int x = 0; x < W; ++x) {
                if (x % 2) {
                    for (int r = 0; r < H - 1; ++r)
                        std::memcpy(px(screen, r, x), px(screen, r + 1, x), 3);
                    std::memcpy(px(screen, H - 1, x), top.data() + 3 * x, 3);
                } else {
                    for (int r = H - 1; r >= 1; --r)
                        std::memcpy(px(screen, r, x), px(screen, r - 1, x), 3);
                    std::memcpy(px(screen, 0, x), bot.data() + 3 * x, 3);
                }
            }
            break;
        }
        case 36: {
            // The effect ends at phase 8 after five wraps, when the picture is at full brightness.
            // An entry takes 88 fade steps and an exit 80. An exit then blacks work, so the
            // closing copy leaves a dark screen.
            if (aux1_ == 8 && aux2_ > 4) {
                if (!entry_) FillFrame(work, 0, 0, 0);
                // The increment below brings k_ to total_, which triggers the closing copy; that
                // also does the showing.
                k_ = total_ - 1;
                showS = false;
                break;
            }
            const int j = aux1_;
            // Phases 0 to 7 brighten, with amounts from 224 down to 0. Phases 8 to 15 darken, from
            // (2040 - 1785) / 8 = 31 up to 255.
            const int amount = j < 8 ? (7 - j) * 256 / 8 : (j * 255 - 1785) / 8;
            for (int r = 0; r < H; ++r) fadeRowFrom(r, amount);
            if (++aux1_ > 15) {
                aux1_ = 0;
                ++aux2_;
            }
            k_ = 0;  // runs by cycles, not by the step count
            break;
        }
        case 37: {
            // The first step prepares two copies of the picture whose one-dot borders have black
            // and white swapped. On an exit the picture comes from screen, because work has
            // already been cleared.
            if (k == 0) {
                if (entry_) screen = work;
                blink = screen;
                for (int x = 0; x < W; ++x)
                    for (int r : {0, H - 1}) {
                        const Rgb a = (x % 2) ? Rgb{} : Rgb{255, 255, 255};
                        const Rgb b = (x % 2) ? Rgb{255, 255, 255} : Rgb{};
                        setDot(screen, x, H - 1 - r, a);
                        setDot(blink, x, H - 1 - r, b);
                    }
                for (int y = 0; y < H; ++y)
                    for (int x : {0, W - 1}) {
                        const Rgb a = (y % 2) ? Rgb{} : Rgb{255, 255, 255};
                        const Rgb b = (y % 2) ? Rgb{255, 255, 255} : Rgb{};
                        setDot(screen, x, y, a);
                        setDot(blink, x, y, b);
                    }
            }
            // Each frame stays for half a period, 3 steps on panels wider than 96 and 6 otherwise,
            // and the switching makes the border seem to run. work is overwritten here, so the
            // picture can't be read from it after the first step.
            const int period = W > 96 ? 6 : 12;
            work = (k % period) < period / 2 ? screen : blink;
            show(work);
            showS = false;
            break;
        }
        case 38:
            // Draws two white frames into the picture, each two dots thick, with the line at
            // distance 2 from the edge left as it was between them.
            if (entry_) {
                const Rgb white{255, 255, 255};
                for (int x = 0; x < W; ++x)
                    for (int y : {0, 1, H - 2, H - 1}) setDot(work, x, y, white);
                for (int y = 0; y < H; ++y)
                    for (int x : {0, 1, W - 2, W - 1}) setDot(work, x, y, white);
                for (int x = 3; x <= W - 4; ++x)
                    for (int y : {3, 4, H - 5, H - 4}) setDot(work, x, y, white);
                for (int y = 3; y <= H - 4; ++y)
                    for (int x : {3, 4, W - 5, W - 4}) setDot(work, x, y, white);
            }
            screen = work;
            blink = work;
            break;
        default:
            return -1;
    }
    if (showS) show(screen);
    ++k_;
    WaitMs(d_);
    // Copying work after the last step fills in whatever the steps left out, such as columns
    // beyond the last whole 8 by 8 cell.
    if (k_ >= total_) {
        // dim_off leaving an entry ends on the black it faded to, the
        // picture it read done with; bringing an entry on it shows the entry.
        if (code == 10 && !entry_) {
            FillFrame(screen, 0, 0, 0);
            FillFrame(work, 0, 0, 0);
        } else {
            screen = work;
        }
        show(screen);
    }
    return 0;
}

// ---------------------------------------------------------------- frame shifts

void Renderer::ShiftFrameUp(Frame& f, int wrap) {
    const std::size_t n = 3 * static_cast<std::size_t>(W_);
    // The top row is overwritten by the first copy, so it is saved for the wrap. Only wrap 1
    // brings it back at the bottom; any other value puts in black.
    std::vector<std::uint8_t> top(row(f, H_ - 1), row(f, H_ - 1) + n);
    for (int r = H_ - 1; r >= 1; --r) std::memcpy(row(f, r), row(f, r - 1), n);
    if (wrap == 1)
        std::memcpy(row(f, 0), top.data(), n);
    else
        std::memset(row(f, 0), 0, n);
}

// Unlike ShiftFrameUp, this and the two sideways shifts always act on work. The bottom row is
// saved because the upward copy replaces it first.
void Renderer::ShiftFrameDown(int wrap) {
    const std::size_t n = 3 * static_cast<std::size_t>(W_);
    std::vector<std::uint8_t> bottom(row(work, 0), row(work, 0) + n);
    for (int r = 0; r < H_ - 1; ++r) std::memcpy(row(work, r), row(work, r + 1), n);
    if (wrap == 1)
        std::memcpy(row(work, H_ - 1), bottom.data(), n);
    else
        std::memset(row(work, H_ - 1), 0, n);
}

void Renderer::ShiftFrameLeft(int wrap) {
    const std::size_t n = 3 * static_cast<std::size_t>(W_);
    for (int r = 0; r < H_; ++r) {
        std::uint8_t* p = row(work, r);
        // The move overwrites the first pixel, so it is kept for the case where it returns at the
        // right edge.
        std::uint8_t first[3] = {p[0], p[1], p[2]};
        std::memmove(p, p + 3, n - 3);
        if (wrap == 1)
            std::memcpy(p + n - 3, first, 3);
        else
            std::memset(p + n - 3, 0, 3);
    }
}

void Renderer::ShiftFrameRight(int wrap) {
    const std::size_t n = 3 * static_cast<std::size_t>(W_);
    for (int r = 0; r < H_; ++r) {
        std::uint8_t* p = row(work, r);
        std::uint8_t last[3] = {p[n - 3], p[n - 2], p[n - 1]};
        std::memmove(p + 3, p, n - 3);
        if (wrap == 1)
            std::memcpy(p, last, 3);
        else
            std::memset(p, 0, 3);
    }
}

// Moves the frame up by n blocks of eight rows and blacks the rows freed at the bottom: n 2 moves
// it by 16. An n outside 1 to 8 leaves the frame unchanged.
void Renderer::LiftFrameLines(Frame& f, int n) {
    if (n < 1 || n > 8) return;
    const int d = 8 * n;
    const std::size_t bytes = 3 * static_cast<std::size_t>(W_);
    // Goes from the top down so that a source row isn't overwritten before it is read.
    for (int i = H_ - 1; i >= d; --i) std::memcpy(row(f, i), row(f, i - d), bytes);
    // The limit matters when the lift exceeds the height: the loop above then copies nothing and
    // the whole frame turns black.
    for (int i = 0; i < std::min(d, H_); ++i) std::memset(row(f, i), 0, bytes);
}

}  // namespace lumi::player
