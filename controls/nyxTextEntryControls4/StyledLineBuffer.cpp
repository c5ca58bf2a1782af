/*
 * Keeps one line as two parallel sequences, characters and colours, and carries each edit out on
 * both at the same offsets so that they stay equally long. RTF comes in through the parser and is
 * then levelled by normalise; it goes out through the writer, either whole or as a copy of the
 * selected part. Replacements work at the stored selection, and each change of the text ends in
 * select, which keeps that selection inside the text.
 */
#include "controls/nyxTextEntryControls4/StyledLineBuffer.h"

#include <algorithm>

namespace lumi {
namespace {

constexpr const char* kFontName = "MS Sans Serif";
constexpr int kFontSize = 17;

}  // namespace

// Surplus colours are cut and missing ones filled with insertionColor. The font becomes the fixed
// one whatever the document named, and select runs last because the text may now be shorter than
// the old selection.
void StyledLineBuffer::normalise() {
    rich_.colors.resize(rich_.text.size(), insertionColor);
    if (rich_.alignments.empty()) rich_.alignments.push_back(RtfAlign::Left);
    rich_.fontName = kFontName;
    rich_.fontSizeHalfPoints = kFontSize;
    select(selStart_, selLength_);
}

void StyledLineBuffer::loadRtf(const std::string& document) {
    if (document.empty()) {
        rich_ = RichText{};
    } else {
        rich_ = parseRtf(document);
    }
    normalise();
    select(0, 0);
}

std::string StyledLineBuffer::rtf() const { return writeRtf(rich_); }

void StyledLineBuffer::setText(const std::string& text, Color color) {
    rich_.text = text;
    rich_.colors.assign(text.size(), color);
    normalise();
}

void StyledLineBuffer::select(int start, int length) {
    const int len = this->length();
    // The start is clamped first because the room for the length depends on it: with 10
    // characters, select(8, 5) gives start 8 and length 2.
    selStart_ = std::clamp(start, 0, len);
    selLength_ = std::clamp(length, 0, len - selStart_);
}

std::string StyledLineBuffer::selectedText() const {
    return rich_.text.substr(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_));
}

std::string StyledLineBuffer::selectedRtf() const {
    RichText part;
    part.text = selectedText();
    part.colors.assign(rich_.colors.begin() + selStart_,
                       rich_.colors.begin() + selStart_ + selLength_);
    part.alignments = {alignment()};
    part.fontName = kFontName;
    part.fontSizeHalfPoints = kFontSize;
    return writeRtf(part);
}

void StyledLineBuffer::replaceSelection(const std::string& plain, Color color) {
    const auto at = static_cast<size_t>(selStart_);
    rich_.text.replace(at, static_cast<size_t>(selLength_), plain);
    auto first = rich_.colors.begin() + selStart_;
    rich_.colors.erase(first, first + selLength_);
    // begin() is asked for again because the erase invalidated the iterators from that point on.
    // Replacing "bc" in "abcd" by "XYZ" gives "aXYZd" with the caret at 4.
    rich_.colors.insert(rich_.colors.begin() + selStart_, plain.size(), color);
    select(selStart_ + static_cast<int>(plain.size()), 0);
}

void StyledLineBuffer::replaceSelectionRtf(const std::string& fragment) {
    RichText part = parseRtf(fragment);
    // Characters the parser left without a colour get 0, not insertionColor. The fragment's font
    // and alignment are not taken over.
    part.colors.resize(part.text.size(), 0);
    const auto at = static_cast<size_t>(selStart_);
    rich_.text.replace(at, static_cast<size_t>(selLength_), part.text);
    auto first = rich_.colors.begin() + selStart_;
    rich_.colors.erase(first, first + selLength_);
    rich_.colors.insert(rich_.colors.begin() + selStart_, part.colors.begin(), part.colors.end());
    select(selStart_ + static_cast<int>(part.text.size()), 0);
}

std::optional<Color> StyledLineBuffer::selectionColor() const {
    // At a bare caret the character before it decides, and at the start of the line the first
    // character does.
    if (selLength_ == 0) {
        if (selStart_ > 0) return rich_.colors[static_cast<size_t>(selStart_ - 1)];
        if (!rich_.colors.empty()) return rich_.colors.front();
        return insertionColor;
    }
    const Color first = rich_.colors[static_cast<size_t>(selStart_)];
    for (int i = selStart_; i < selStart_ + selLength_; ++i)
        if (rich_.colors[static_cast<size_t>(i)] != first) return std::nullopt;
    return first;
}

void StyledLineBuffer::setSelectionColor(Color color) {
    if (selLength_ == 0) insertionColor = color;
    for (int i = selStart_; i < selStart_ + selLength_; ++i)
        rich_.colors[static_cast<size_t>(i)] = color;
}

Color StyledLineBuffer::colorAt(int pos) const {
    if (pos < 0 || pos >= length()) return insertionColor;
    return rich_.colors[static_cast<size_t>(pos)];
}

void StyledLineBuffer::erase(int pos, int count) {
    pos = std::clamp(pos, 0, length());
    count = std::clamp(count, 0, length() - pos);
    rich_.text.erase(static_cast<size_t>(pos), static_cast<size_t>(count));
    rich_.colors.erase(rich_.colors.begin() + pos, rich_.colors.begin() + pos + count);
    select(selStart_, selLength_);
}

void StyledLineBuffer::truncate(int count) {
    // A negative count empties the line, since erase clamps both of its arguments.
    if (count < length()) erase(count, length() - count);
}

RtfAlign StyledLineBuffer::alignment() const {
    return rich_.alignments.empty() ? RtfAlign::Left : rich_.alignments.front();
}

void StyledLineBuffer::setAlignment(RtfAlign align) {
    for (auto& a : rich_.alignments) a = align;
}

}  // namespace lumi
