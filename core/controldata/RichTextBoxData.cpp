/*
 * Edits a text held in memory together with one colour per byte and one alignment per paragraph.
 * Replacing the whole content resets the selection, while SelText, SelColor and SelAlignment work
 * on the current one. Edits that change the text end in normalise, which brings the arrays and the
 * selection back in line with it, so the other methods can index them directly.
 */
#include "core/controldata/RichTextBoxData.h"

#include <algorithm>
#include <utility>

namespace lumi {
namespace {

size_t countParagraphBreaks(const std::string& text, size_t from, size_t to) {
    size_t n = 0;
    for (size_t i = from; i < to && i < text.size(); ++i)
        if (text[i] == '\n') ++n;
    return n;
}

}  // namespace

// Keeps one colour per byte and one alignment per paragraph.
void RichTextBoxData::normalise() {
    rich_.colors.resize(rich_.text.size(), 0);
    size_t paragraphs = countParagraphBreaks(rich_.text, 0, rich_.text.size()) + 1;
    // Paragraphs without an alignment take over the last known one, or left when there is none.
    RtfAlign last = rich_.alignments.empty() ? RtfAlign::Left : rich_.alignments.back();
    rich_.alignments.resize(paragraphs, last);
    int len = static_cast<int>(rich_.text.size());
    selStart_ = std::clamp(selStart_, 0, len);
    // Needs the start already clamped, so that start plus length stays within the text.
    selLength_ = std::clamp(selLength_, 0, len - selStart_);
}

// The index is the number of line breaks before pos, so a break belongs to the paragraph it ends.
// In "ab\ncd", position 2 is in paragraph 0 and position 3 in paragraph 1.
size_t RichTextBoxData::paragraphAt(size_t pos) const {
    return countParagraphBreaks(rich_.text, 0, std::min(pos, rich_.text.size()));
}

// Keeps the font name and size; the old colours and alignments are dropped.
void RichTextBoxData::Text(const std::string& text) {
    RichText fresh;
    fresh.fontName = rich_.fontName;
    fresh.fontSizeHalfPoints = rich_.fontSizeHalfPoints;
    fresh.text = text;
    rich_ = std::move(fresh);
    selStart_ = 0;
    selLength_ = 0;
    normalise();
}

std::string RichTextBoxData::TextRTF() const { return writeRtf(rich_); }

void RichTextBoxData::TextRTF(const std::string& rtf) {
    rich_ = parseRtf(rtf);
    selStart_ = 0;
    selLength_ = 0;
    normalise();
}

void RichTextBoxData::setRich(RichText rich) {
    rich_ = std::move(rich);
    selStart_ = 0;
    selLength_ = 0;
    normalise();
}

void RichTextBoxData::SelStart(int start) {
    selStart_ = std::clamp(start, 0, static_cast<int>(rich_.text.size()));
    // Moving the start clears the selection, so callers set SelStart first and SelLength after it.
    selLength_ = 0;
}

void RichTextBoxData::SelLength(int length) {
    selLength_ = std::clamp(length, 0, static_cast<int>(rich_.text.size()) - selStart_);
}

std::string RichTextBoxData::SelText() const {
    return rich_.text.substr(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_));
}

void RichTextBoxData::SelText(const std::string& text) {
    size_t start = static_cast<size_t>(selStart_);
    size_t length = static_cast<size_t>(selLength_);
    // New text takes the colour of the first replaced character, or of the
    // one before it.
    RtfColor color = 0;
    if (length > 0)
        color = rich_.colors[start];
    else if (start > 0)
        color = rich_.colors[start - 1];
    // The paragraph and the removed breaks are counted in the old text, so this has to come before
    // the replacement.
    size_t paragraph = paragraphAt(start);
    RtfAlign align = rich_.alignments[paragraph];
    size_t removedBreaks = countParagraphBreaks(rich_.text, start, start + length);
    size_t addedBreaks = countParagraphBreaks(text, 0, text.size());

    rich_.text.replace(start, length, text);
    rich_.colors.erase(rich_.colors.begin() + static_cast<std::ptrdiff_t>(start),
                       rich_.colors.begin() + static_cast<std::ptrdiff_t>(start + length));
    rich_.colors.insert(rich_.colors.begin() + static_cast<std::ptrdiff_t>(start), text.size(),
                        color);
    auto at = rich_.alignments.begin() + static_cast<std::ptrdiff_t>(paragraph + 1);
    // The paragraph holding the start keeps its alignment, and those joined to it lose theirs.
    // Replacing "\nb\n" in "a\nb\nc" with "-" removes two breaks and two alignments, leaving one
    // paragraph "a-c".
    rich_.alignments.erase(at, at + static_cast<std::ptrdiff_t>(removedBreaks));
    rich_.alignments.insert(rich_.alignments.begin() + static_cast<std::ptrdiff_t>(paragraph + 1),
                            addedBreaks, align);
    // The caret goes behind the new text with nothing selected, so a second SelText call continues
    // there.
    selStart_ = static_cast<int>(start + text.size());
    selLength_ = 0;
    normalise();
}

void RichTextBoxData::SelColor(uint32_t color) {
    for (int i = selStart_; i < selStart_ + selLength_; ++i)
        rich_.colors[static_cast<size_t>(i)] = color;
}

void RichTextBoxData::SelAlignment(int alignment) {
    if (alignment < 0 || alignment > 2) return;
    size_t first = paragraphAt(static_cast<size_t>(selStart_));
    // With nothing selected, the paragraph of the caret is aligned. A selection that ends just
    // after a break also takes in the paragraph that follows.
    size_t last = paragraphAt(static_cast<size_t>(selStart_ + selLength_));
    for (size_t p = first; p <= last && p < rich_.alignments.size(); ++p)
        rich_.alignments[p] = static_cast<RtfAlign>(alignment);
}

}  // namespace lumi
