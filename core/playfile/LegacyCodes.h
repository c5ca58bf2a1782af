#pragma once

// Conversions for the import of legacy playfiles: effect abbreviations, font
// bytes, length-counted texts and the legacy {tokens}.

#include <cstdint>
#include <string>

namespace lumi {

// The text whose length is the code of its first character. Throws VbError(5)
// for an empty text.
std::string ReadCountedText(const std::string& text);

// Appear code of a legacy abbreviation ("LR" 5001 ...); a leading number above
// 0 gives 20000 + that number. Throws VbError(6) when that passes 32767.
int16_t ConvertLegacyPrefixCode(const std::string& abbreviation);

// Disappear code of a legacy abbreviation; "LP" gives 20001.
int16_t ConvertLegacySuffixCode(const std::string& abbreviation);

// Current font number of a legacy font byte.
int16_t ConvertLegacyFontCode(uint8_t fontByte);

// The text with every legacy token replaced by its current key or label.
std::string ConvertLegacyTokens(const std::string& text);

}  // namespace lumi
