#pragma once

// The line of the text entry control: one RTF document that holds the
// characters, their colours and the alignment, the selection, and the rules
// for inserting, deleting and colouring text within the display's width and
// a maximum length. Widths come from the LED font engine, in pixels at its
// current magnification. No member draws; members that change what is shown
// call `redraw`.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/nyxTextEntryControls4/StyledLineBuffer.h"
#include "core/display/classFontMaster.h"

namespace lumi {

class clsCommandInterface;

class TextEntryModel {
  public:
    explicit TextEntryModel(classFontMaster& fonts);
    ~TextEntryModel();
    TextEntryModel(const TextEntryModel&) = delete;
    TextEntryModel& operator=(const TextEntryModel&) = delete;

    // The stored document; "" for a new line.
    const std::string& document() const { return document_; }
    // Stores a document as it stands (a saved window's TextRTF).
    void setDocument(const std::string& rtf) { document_ = rtf; }

    std::string ConvertTextInfoIntoNormalString() const;
    int32_t GetExactTextWidthOfText(const std::string& sText) const;
    int32_t GetExactTextWidthOfCurrentText() const;

    // Inserts at the selection: plain text in the typing colour, or an RTF
    // fragment with its own colours. `text` loses its line breaks and tabs.
    void InsertText(std::string& text, bool isRTF);
    void DeleteForward();
    void DeleteBackward();

    std::string selection(bool isRTF) const;
    // 0 when the selection holds several colours.
    Color selectionColor() const;
    void setSelectionColor(Color color);
    void setText(const std::string& text);
    void setRtf(const std::string& rtf);
    // The document with every command key in one colour.
    std::string rtf();
    void setAlignment(int16_t value);
    void TakeAlignmentFromRTF();

    void CutToDisplayWidth();
    void CutToMaxLength();
    void UnifyCommandKeyColours();

    // True when the text is no wider than the engine's display width.
    bool fits(const std::string& text) const;
    bool IsDrawableChar(const std::string& ch) const;

    // Line state (the control's members of the same names).
    int16_t SelStart = 0;
    int16_t SelLength = 0;
    bool activeEndAtStart = false;
    Color color = 255;
    int16_t alignment = 0;
    int16_t maxLength = 0;
    bool autoLimitLength = true;

    // Raised when inserted text does not fit; the host may set the two flags.
    std::function<void(const std::string& sTextEntered, bool& bAddTextThatWouldFit,
                       const std::string& sTextThatWouldBeLeft, bool& bShowErrorBox,
                       bool bAtEndOfLine)>
        TooMuchTextEnteredOnLine;
    // The control's refresh; none in a model on its own. The one without
    // cutting follows a read, which never changes the text.
    std::function<void()> redraw;
    std::function<void()> redrawWithoutCut;

  private:
    void unify(bool reading);
    void loadEdit() const;
    void store(const StyledLineBuffer& buffer) { document_ = buffer.rtf(); }
    void callRedraw() {
        if (redraw) redraw();
    }

    classFontMaster& fonts_;
    std::string document_;
    mutable StyledLineBuffer edit_;
    std::unique_ptr<clsCommandInterface> commands_;
};

}  // namespace lumi
