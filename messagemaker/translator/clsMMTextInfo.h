#pragma once

// One text item of a command file: static, scrolling, paged or a scroll
// trailer, with the fields of its opening marker kept as the characters read.
// Writing a scrolling item obeys the administrator's restriction on scrolling
// text (ScrollRestriction, read from the settings on every GetCommandBytes
// unless the caller passes one).

#include <cstdint>
#include <string>

namespace lumi {

class clsMMFrames;

// The administrator's restriction on scrolling text: values of "LumicueLite",
// section "Restriction", with their defaults.
struct ScrollRestriction {
    bool scrolling = false;   // Scrolling: any text but "0" restricts scrolling text
    bool delayFixed = false;  // Is Delay Fixed: "1" uses fixedDelay, else a 3000 ms wait
    double fixedDelay = 0.0;  // Fixed Delay: seconds

    // The wait of the restricted form in milliseconds, 0 to 9999.
    long waitMs() const;

    // The settings as stored now.
    static ScrollRestriction read();
};

class clsMMTextInfo {
  public:
    const std::string& PagedDelay() const { return m_pagedDelay; }
    void PagedDelay(const std::string& v) { m_pagedDelay = v; }
    const std::string& ScrollLength() const { return m_scrollLength; }
    void ScrollLength(const std::string& v) { m_scrollLength = v; }
    const std::string& ScrollColumn() const { return m_scrollColumn; }
    void ScrollColumn(const std::string& v) { m_scrollColumn = v; }
    const std::string& ScrollRow() const { return m_scrollRow; }
    void ScrollRow(const std::string& v) { m_scrollRow = v; }
    // MM_TEXT_SIZE value.
    int16_t TextSize() const { return m_textSize; }
    void TextSize(int16_t v) { m_textSize = v; }
    // MM_TEXT_TYPE value; 0 and unknown values act as static text.
    int32_t TextType() const { return m_textType; }
    void TextType(int32_t v) { m_textType = v; }
    // MM_SCROLL_PLACE value: which scroll markers the item writes.
    int32_t ScrollPlace() const { return m_scrollPlace; }
    void ScrollPlace(int32_t v) { m_scrollPlace = v; }
    int16_t Left() const { return m_left; }
    void Left(int16_t v) { m_left = v; }
    int16_t Right() const { return m_right; }
    void Right(int16_t v) { m_right = v; }
    // 0 left, 1 right, 2 centre.
    int16_t Justify() const { return m_justify; }
    void Justify(int16_t v) { m_justify = v; }

    // One line for lists, e.g. "Static Text= HELLO".
    std::string TextToShow() const;

    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& sData) { m_text = sData; }
    void SetCommandBytes(const std::string& sData) { m_text = sData; }

    // The item's bytes. While scrolling is restricted, a scrolling item with a
    // row and column is written as static text at that place shown for the
    // allowed wait; one without them is written as its text alone. Never throws.
    std::string GetCommandBytes() const;
    std::string GetCommandBytes(const ScrollRestriction& restriction) const;

  private:
    friend class clsMMFrames;

    std::string m_text;
    std::string m_pagedDelay;
    std::string m_scrollRow;
    std::string m_scrollColumn;
    std::string m_scrollLength;
    int32_t m_textType = 0;
    int32_t m_scrollPlace = 0;
    int16_t m_textSize = 0;
    int16_t m_left = 0;
    int16_t m_right = 0;
    int16_t m_justify = 0;
    // A paged opening read without its delay: written as the opening alone
    // while text and delay stay empty, so the file comes back unchanged.
    bool m_bareOpening = false;
};

}  // namespace lumi
