#pragma once

// The frame text window shared by the find-and-replace and spelling plug-ins,
// without its window: the frame list, the rich-text box holding the shown
// frame's lines as paragraphs, loading a frame into the box and writing the
// changed lines back.

#include <cstdint>
#include <functional>
#include <string>

#include "core/controldata/RichTextBoxData.h"

namespace lumi {

class FrameInfoClass;

class FrameTextModel {
  public:
    // Works on `playfile` in place; `setdirty` hears of every frame whose
    // lines were written back (the document of the call, when there is one).
    explicit FrameTextModel(FrameInfoClass& playfile,
                            std::function<void(int16_t frame)> setdirty = {});

    FrameInfoClass& playfile() { return *obPFile_; }
    RichTextBoxData& txtLineText() { return box_; }
    const RichTextBoxData& txtLineText() const { return box_; }

    // Window load: fills the frame list and shows the playfile's current
    // frame (frame 1 when that lies outside the list).
    void Load();
    // cmbFrame: entries "1" to FrameCount(); SelectedFrame() counts from 1.
    int16_t FrameCount() const { return frameCount_; }
    int16_t SelectedFrame() const { return selected_; }
    // Selecting an entry: writes the shown frame back, then shows frame n.
    void ChangeToFrame(int16_t n);
    void ShowCurrentFrameInfo();
    void LoadFrameText(int16_t iFrame);
    // Writes every line whose text in the box differs from the stored one.
    void SaveCurrentFrame();
    // lblSpellingInfo
    std::string FrameLabel() const;

    bool saveArmed() const { return m_bSaveCurrFrame_; }

    // The box's key filter: false for a key that would add or remove a line
    // break (Enter; Delete or Backspace next to or across a line break).
    enum class Key { Enter, Delete, Backspace };
    bool KeyAllowed(Key key) const;
    // The same for any other change of the selection (a typed letter, a paste,
    // a cut): false when the selection holds a line break, which the change
    // would remove. Line breaks in inserted text are the caller's to remove.
    bool ReplaceAllowed() const;

  private:
    FrameInfoClass* obPFile_;
    std::function<void(int16_t)> setdirty_;
    RichTextBoxData box_;
    bool m_bSaveCurrFrame_ = false;
    int16_t frameCount_ = 0;
    int16_t selected_ = 0;
};

}  // namespace lumi
