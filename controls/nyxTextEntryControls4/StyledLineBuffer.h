#pragma once

// The styled-text buffer under the text entry control: one line of
// Windows-1252 characters with a colour each and a paragraph alignment, read
// from and written to RTF the way a rich-text box does. Positions count
// characters from 0 and are clamped to the text.

#include <optional>
#include <string>

#include "platform/Canvas.h"
#include "platform/Rtf.h"

namespace lumi {

class StyledLineBuffer {
  public:
    // An empty document gives an empty line.
    void loadRtf(const std::string& document);
    // The whole buffer as RTF.
    std::string rtf() const;

    const std::string& text() const { return rich_.text; }
    int length() const { return static_cast<int>(rich_.text.size()); }
    // Replaces the whole text; every character gets `color`; alignment stays.
    void setText(const std::string& text, Color color);

    void select(int start, int length);
    int selStart() const { return selStart_; }
    int selLength() const { return selLength_; }
    // Where typing would go: the end of the selection after a replacement.
    void setCaret(int pos) { select(pos, 0); }

    std::string selectedText() const;
    // The selection as a complete RTF document.
    std::string selectedRtf() const;

    // Replaces the selection; the caret goes behind the new text.
    void replaceSelection(const std::string& plain, Color color);
    void replaceSelectionRtf(const std::string& fragment);

    // The selection's one colour; nullopt when it holds several. An empty
    // selection gives the colour in force at the caret.
    std::optional<Color> selectionColor() const;
    void setSelectionColor(Color color);

    Color colorAt(int pos) const;
    void erase(int pos, int count);
    // Keeps the first `count` characters.
    void truncate(int count);

    RtfAlign alignment() const;
    void setAlignment(RtfAlign align);

    // Colour given to text when nothing else decides it (an empty line).
    Color insertionColor = 255;

  private:
    void normalise();
    RichText rich_;
    int selStart_ = 0;
    int selLength_ = 0;
};

}  // namespace lumi
