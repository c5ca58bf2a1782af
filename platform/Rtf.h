#pragma once

// The rich-text (RTF) subset the suite stores in line texts: font and colour
// tables, a colour per character, paragraph alignment, \par, \'hh and \uN.
// Reading gives the plain text (Windows-1252 bytes, paragraphs joined by
// CR LF), a colour per character and an alignment per paragraph; writing gives
// RTF as a rich-text box writes it. Text that is not RTF passes through as
// plain text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumi {

// Colours as the system keeps them: red in the low byte, then green, then blue.
using RtfColor = uint32_t;

enum class RtfAlign : int { Left = 0, Right = 1, Center = 2 };

struct RichText {
    std::string text;                  // plain text; paragraphs separated by "\r\n"
    std::vector<RtfColor> colors;      // one per byte of `text` (line ends included)
    std::vector<RtfAlign> alignments;  // one per paragraph
    std::string fontName = "Arial";    // the first font of the font table
    int fontSizeHalfPoints = 20;       // \fsN
    // Optional size per byte of `text` in half points (written as \fsN where
    // it changes; not filled by parseRtf); empty: all fontSizeHalfPoints.
    std::vector<int> sizes;
};

// True when the text starts with "{\rtf".
bool isRtf(std::string_view text);

// Parses RTF; non-RTF input gives its bytes as text, black, left-aligned.
// \par ends a paragraph (the one that ends the document adds no empty line),
// \line breaks one, \tab is a tab; \uN takes its Windows-1252 byte ('?'
// when there is none) and skips its \ucN fallback; \cf0 and colours missing
// from the table are black; ignorable {\*...} groups and destinations that
// hold no text are skipped. Never reads past its input; unbalanced groups end
// at the end of the input; nesting costs no more than a fixed depth.
RichText parseRtf(std::string_view rtf);

// Writes RTF with a font table of one font, a colour table of the colours
// used (in order of first use; none when the text is empty) and \cfN,
// \qc / \qr, \par after every paragraph, \tab, \'hh for bytes above 127 and
// control bytes, and escapes for '\', '{' and '}'. Colours given for line
// ends are not written. parseRtf(writeRtf(r)) gives r back.
std::string writeRtf(const RichText& rich);

// Plain text of a stored line text (RTF or not).
std::string rtfToPlainText(std::string_view text);

}  // namespace lumi
