#pragma once

// A rich text box kept in memory: plain text with a colour per character and
// an alignment per paragraph, read and written as RTF through platform/Rtf.h.
// Selection positions count characters of Text() and are clamped to it.

#include <string>

#include "core/controldata/ControlInterfaces.h"
#include "platform/Rtf.h"

namespace lumi {

class RichTextBoxData : public IRichTextBox {
  public:
    std::string Text() const override { return rich_.text; }
    void Text(const std::string& text) override;
    std::string TextRTF() const override;
    void TextRTF(const std::string& rtf) override;
    int SelStart() const override { return selStart_; }
    void SelStart(int start) override;
    int SelLength() const override { return selLength_; }
    void SelLength(int length) override;
    std::string SelText() const override;
    void SelText(const std::string& text) override;
    void SelColor(uint32_t color) override;
    void SelAlignment(int alignment) override;

    const RichText& rich() const { return rich_; }
    // Replaces the whole content (caret at the start, nothing selected).
    void setRich(RichText rich);

  private:
    void normalise();
    size_t paragraphAt(size_t pos) const;

    RichText rich_;
    int selStart_ = 0;
    int selLength_ = 0;
};

}  // namespace lumi
