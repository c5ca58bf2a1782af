#pragma once

// The rich-text codec widened to what a rich-text editor keeps per character:
// the font of the font table, the size, bold and italic, besides the colours
// and paragraph alignments of RichText, underline, strike-out and characters
// outside Windows-1252. parseRtf and writeRtf stay as they
// are; these two read and write the wider form.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Rtf.h"

namespace lumi {

struct RtfCharFormat {
    int font = 0;            // position in FormattedText::fonts
    int sizeHalfPoints = 0;  // 0: the document's size (RichText::fontSizeHalfPoints)
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // The character this byte stands for when Windows-1252 has none for it
    // (the byte is then '?'); 0 when the byte is the character. Written and
    // read as \uN.
    char32_t unicode = 0;
    bool operator==(const RtfCharFormat&) const = default;
};

struct FormattedText {
    RichText rich;                       // text, colours, alignments
    std::vector<std::string> fonts;      // the font table in order; never empty after parsing
    std::vector<RtfCharFormat> formats;  // one per byte of rich.text
};

// Parses RTF as parseRtf does and also keeps the font table and each
// character's font, size, bold and italic. Non-RTF input gives its bytes in
// the first font ("Arial"), plain. Characters of \uN outside Windows-1252
// keep their code point in RtfCharFormat::unicode.
FormattedText parseRtfFormatted(std::string_view rtf);

// Writes RTF with the whole font table, the colour table and the character
// formats; parseRtfFormatted(writeRtfFormatted(f)) gives f back (formats
// missing for some bytes count as plain in the first font).
std::string writeRtfFormatted(const FormattedText& text);

}  // namespace lumi
