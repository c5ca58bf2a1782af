// Inserting, deleting, moving, copying, cutting and pasting frames.

#include <algorithm>
#include <utility>

#include "core/playfile/FrameInfoClass.h"
#include "platform/Error.h"
#include "platform/SharedRoutines.h"

namespace lumi {

namespace {

// Edits the frame list of a playfile: frames are inserted, deleted, moved, and carried to or from
// a second FrameInfoClass that serves as the clipboard. Frame numbers count from 1 while frames_
// is indexed from 0, hence the repeated "- 1". The operations share currentFrame_ as a cursor and
// most of them leave it on a different frame. CutInfo is CopyInfo followed by repeated
// DeleteCurrentFrame calls, and PasteInfo inserts blank or copied records first and then fills
// them. The two putInfo helpers carry one frame each, in opposite directions.
bool carriesLines(int32_t frameType) {
    return frameType == NEW_FRAME_TEXT || frameType == NEW_FRAME_GRAPHICTEXT;
}

[[noreturn]] void subscriptError() { throw VbError(kErrSubscript); }

}  // namespace

// In both modes the cursor ends on the new frame. With frame 2 of 3 current, last = true makes the
// new frame number 3, and last = false makes it number 2 and pushes the old frame 2 to 3.
void FrameInfoClass::InsertFrame(bool last) {
    trappedVoid("FrameInfoClass.Sub InsertFrame", [&] {
        const int total = TotalFrames();
        if (last) {
            // After the current frame: the new frame starts from the empty record.
            if (currentFrame_ < 1 || currentFrame_ > total) subscriptError();
            frames_.insert(frames_.begin() + currentFrame_, FrameInfoType{});
            ++currentFrame_;
        } else {
            // One past the end is accepted here, so a frame can be appended; the new frame then
            // starts from the empty record.
            if (currentFrame_ < 1 || currentFrame_ > total + 1) subscriptError();
            const size_t at = static_cast<size_t>(currentFrame_ - 1);
            // Before an existing frame the new frame starts as a copy of it.
            FrameInfoType fresh = at < frames_.size() ? frames_[at] : FrameInfoType{};
            frames_.insert(frames_.begin() + static_cast<long>(at), std::move(fresh));
        }
        MakeLineVarsValid();
        // Both branches leave currentFrame_ naming the inserted frame, so this index picks the new
        // record and not its neighbour.
        initRecord(frames_[static_cast<size_t>(currentFrame_ - 1)]);
    });
}

// The list never becomes empty: deleting the only frame replaces it with a freshly initialised
// one.
void FrameInfoClass::DeleteCurrentFrame() {
    trappedVoid("FrameInfoClass.Sub DeleteCurrentFrame", [&] {
        if (currentFrame_ < 1 || currentFrame_ > TotalFrames()) subscriptError();
        if (frames_.size() > 1) {
            frames_.erase(frames_.begin() + (currentFrame_ - 1));
        } else {
            frames_.assign(1, FrameInfoType{});
            initRecord(frames_[0]);
        }
        // The cursor steps back to the preceding frame, so deleting frame 3 of 5 leaves 2 current.
        // Deleting frame 1 keeps the cursor at 1, which is now the former second frame.
        if (currentFrame_ != 1) --currentFrame_;
    });
}

// The frames between the two positions shift by one place. The cursor keeps its number, so it may
// name another frame afterwards.
void FrameInfoClass::MoveFrame(int16_t from, int16_t whereTo) {
    trappedVoid("FrameInfoClass.Sub MoveFrame", [&] {
        const int total = TotalFrames();
        if (from < 1 || from > total || whereTo < 1 || whereTo > total) subscriptError();
        if (from == whereTo) return;
        auto first = frames_.begin();
        // Moving 2 to 4 in A B C D E rotates B C D into C D B and gives A C D B E. Moving 4 to 2
        // rotates the same range the other way and gives A D B C E.
        if (from < whereTo)
            std::rotate(first + (from - 1), first + from, first + whereTo);
        else
            std::rotate(first + (whereTo - 1), first + (from - 1), first + from);
    });
}

// The bounds are references, so a reversed pair is also put in order for the caller. A range
// outside the playfile leaves the clipboard as it was.
void FrameInfoClass::CopyInfo(int16_t& fromFrame, int16_t& toFrame,
                              std::shared_ptr<FrameInfoClass>& clipboard) {
    trappedVoid("FrameInfoClass.Sub CopyInfo", [&] {
        if (toFrame < fromFrame) std::swap(fromFrame, toFrame);
        if (fromFrame < 1 || toFrame > TotalFrames()) return;
        // The copy is built aside and handed over only when complete, so an exception on the way
        // leaves the old clipboard in place.
        auto fresh = std::make_shared<FrameInfoClass>();
        // The frames must exist before they are filled. Copying 3 to 5 makes three frames, and
        // source frame 5 lands in clipboard frame 3.
        fresh->TotalFrames(static_cast<int16_t>(toFrame - fromFrame + 1));
        for (int i = fromFrame; i <= toFrame; ++i)
            putInfoFromFrameIntoVariable(static_cast<int16_t>(i),
                                         static_cast<int16_t>(i - fromFrame + 1), *fresh);
        clipboard = std::move(fresh);
    });
}

void FrameInfoClass::CutInfo(int16_t& fromFrame, int16_t& toFrame,
                             std::shared_ptr<FrameInfoClass>& clipboard) {
    trappedVoid("FrameInfoClass.Sub CutInfo", [&] {
        // Copying comes first because it also puts the bounds in order, which the test and the
        // loop below depend on.
        CopyInfo(fromFrame, toFrame, clipboard);
        if (fromFrame < 1 || toFrame > TotalFrames()) return;
        for (int i = fromFrame; i <= toFrame; ++i) {
            // Each deletion moves the next frame down to fromFrame and steps the cursor back, so
            // the cursor is set again each time. Cutting 2 to 4 deletes frame 2 three times.
            currentFrame_ = fromFrame;
            DeleteCurrentFrame();
        }
    });
}

// Returns the number of frames pasted, which can be smaller than the clipboard holds.
int FrameInfoClass::PasteInfo(int16_t pasteTo, FrameInfoClass* clipboard) {
    return trapped("FrameInfoClass.Sub PasteInfo", 0, [&] {
        if (!clipboard) return 0;
        if (pasteTo < 1 || pasteTo > TotalFrames() + 1) subscriptError();
        // Pasting a playfile into itself reads from a snapshot.
        std::unique_ptr<FrameInfoClass> snapshot;
        FrameInfoClass* source = clipboard;
        // Without the copy, the insertion below would shift the very frames that are read
        // afterwards.
        if (clipboard == this) {
            snapshot = std::make_unique<FrameInfoClass>(*this);
            source = snapshot.get();
        }
        currentFrame_ = pasteTo;
        const int wanted = source->TotalFrames();
        // A list already over the limit counts as no room. With a limit of 100 and 97 frames
        // present, a clipboard of five gives only its first three.
        const int room = std::max(0, static_cast<int>(totalFramesAllowed_) - TotalFrames());
        const int count = std::min(wanted, room);
        if (count == 0) return 0;
        // As many InsertFrame calls at pasteTo: each new frame starts from
        // the frame that stood there (or the empty record at the end).
        const size_t at = static_cast<size_t>(pasteTo - 1);
        // Fields that putInfoFromVariableIntoFrame leaves alone keep the values of this record,
        // Lines for instance when the pasted frame type carries none.
        FrameInfoType fresh = at < frames_.size() ? frames_[at] : FrameInfoType{};
        initRecord(fresh);
        frames_.insert(frames_.begin() + static_cast<long>(at), static_cast<size_t>(count), fresh);
        MakeLineVarsValid();
        for (int j = 1; j <= count; ++j)
            putInfoFromVariableIntoFrame(static_cast<int16_t>(pasteTo + j - 1),
                                         static_cast<int16_t>(j), *source);
        // For a paste into itself source is the snapshot, and the cursor must stay on the last
        // pasted frame.
        if (source == clipboard) {
            // The clipboard's cursor moved with every frame and line carried.
            clipboard->currentFrame_ = static_cast<int16_t>(count);
            // Walks backwards to the last pasted frame with lines; its line count becomes the line
            // cursor. If there is none, the line cursor stays unchanged.
            for (int j = count; j >= 1; --j) {
                const FrameInfoType& f = source->frameAt(static_cast<int16_t>(j));
                if (carriesLines(f.FrameType) && !f.Lines.empty()) {
                    clipboard->currentLine_ = static_cast<int16_t>(f.Lines.size());
                    break;
                }
            }
        }
        return count;
    });
}

void FrameInfoClass::putInfoFromFrameIntoVariable(int16_t frameNum, int16_t varFrameNum,
                                                  FrameInfoClass& target) {
    // The setters below take no frame number, so the target's cursor has to be placed first.
    target.CurrentFrame(varFrameNum);
    currentFrame_ = frameNum;
    const FrameInfoType& f = frameAt(frameNum);
    target.commandfile(f.commandfile);
    target.TotalDisplayFramesUsedForThisFrame(f.TotalDisplayFramesUsedForThisFrame);
    target.DelayTime(f.DelayTime);
    target.FontHeight(f.FontHeight);
    target.FontWidth(f.FontWidth);
    target.FrameName(f.FrameName);
    target.FrameType(f.FrameType);
    target.PicturefileName(f.PicturefileName);
    target.PictureFileDisplay(f.PictureFileDisplay);
    target.PictureFileType(f.PictureFileType);
    target.PrefixCode(f.PrefixCode);
    target.SuffixCode(f.SuffixCode);
    target.OverlayFrame(f.OverlayFrame != 0);
    target.AudioFile(f.AudioFile);
    target.RowHeightForGrid(f.RowHeightForGrid);
    target.SendCommandFileAsIs(f.SendCommandFileAsIs != 0);
    target.AVIFrames(f.AVIFrames);
    target.FastScroll(f.FastScroll != 0);
    target.WinBackColor(f.WinBackColor);
    if (!carriesLines(f.FrameType)) return;
    const int16_t count = TotalLinesAllowed();
    target.TotalLinesAllowed(count);
    for (int16_t i = 1; i <= count; ++i) {
        const LineInfoType& line = f.Lines[static_cast<size_t>(i - 1)];
        // The line setters likewise take no line number and need this cursor first.
        target.CurrentLineNumber(i);
        target.CurrentLineText(line.CurrentLineText);
        target.Scrolling(line.Scrolling);
        target.LineFontSize(line.LineFontSize);
        target.LineCustomFont(line.LineCustomFont);
        target.Blinking(line.Blinking);
        target.Inverse(line.Inverse);
        target.Merge(line.Merge);
    }
}

// Writes the fields directly and takes the source as const, which is why PasteInfo adjusts the
// clipboard's cursors itself.
void FrameInfoClass::putInfoFromVariableIntoFrame(int16_t frameNum, int16_t varFrameNum,
                                                  const FrameInfoClass& source) {
    currentFrame_ = frameNum;
    FrameInfoType& f = frameAt(frameNum);
    // The values as the clipboard's property gets give them.
    const FrameInfoType& s = source.frameAt(varFrameNum);
    f.TotalDisplayFramesUsedForThisFrame = s.TotalDisplayFramesUsedForThisFrame;
    f.commandfile = s.commandfile;
    f.DelayTime = s.DelayTime;
    f.FontHeight = s.FontHeight;
    f.FontWidth = s.FontWidth;
    f.FrameName = s.FrameName;
    f.FrameType = s.FrameType;
    f.PicturefileName = s.PicturefileName;
    f.PictureFileDisplay = s.PictureFileDisplay;
    // Derived again from the file name instead of being copied from the source.
    f.PictureFileType = IsMovieFile(s.PicturefileName);
    f.PrefixCode = s.PrefixCode;
    f.SuffixCode = s.SuffixCode;
    f.OverlayFrame = s.OverlayFrame != 0 ? 1 : 0;
    f.AudioFile = s.AudioFile;
    f.RowHeightForGrid = s.RowHeightForGrid;
    f.SendCommandFileAsIs = s.SendCommandFileAsIs != 0 ? 1 : 0;
    f.AVIFrames = s.AVIFrames;
    // Only the value 1 counts as set here, while the two flags above turn any nonzero value into
    // 1.
    f.FastScroll = s.FastScroll == 1 ? 1 : 0;
    f.WinBackColor = s.WinBackColor;
    if (!carriesLines(s.FrameType)) return;
    // A frame of a text type must bring at least one line.
    if (s.Lines.empty()) subscriptError();
    // The destination may start with a different number of lines, so its count is matched before
    // the lines are filled by index.
    f.Lines.resize(s.Lines.size());
    for (size_t i = 0; i < s.Lines.size(); ++i) {
        const LineInfoType& from = s.Lines[i];
        LineInfoType& line = f.Lines[i];
        line.CurrentLineText = from.CurrentLineText;
        line.Scrolling = from.Scrolling;
        line.LineFontSize = from.LineFontSize;
        line.LineCustomFont = from.LineCustomFont;
        line.Blinking = from.Blinking;
        line.Inverse = from.Inverse;
        line.Merge = from.Merge;
    }
}

}  // namespace lumi
