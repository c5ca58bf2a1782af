#pragma once

// The system's text is Windows-1252, one byte a character, kept as bytes in
// std::string. These routines work on such bytes; conversion to Unicode
// happens only at the window boundary (QtText.h) and through the table here.

#include <string>
#include <string_view>
#include <vector>

namespace lumi {

// Unicode code point of a Windows-1252 byte. The five undefined bytes
// (81, 8D, 8F, 90, 9D) map to the C1 control of the same value.
char32_t cp1252ToUnicode(unsigned char byte);

// Windows-1252 byte of a code point, or -1 when the code page has none.
int unicodeToCp1252(char32_t cp);

// Whole-text conversions. Characters that Windows-1252 cannot hold become
// `replacement`; invalid UTF-8 sequences count as one such character.
std::string cp1252ToUtf8(std::string_view text);
std::string utf8ToCp1252(std::string_view utf8, char replacement = '?');

// Letter case as the system's runtime has it for its code page (ASCII and the
// accented letters of Windows-1252).
char toUpper(char c);
char toLower(char c);
std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);
bool iequals(std::string_view a, std::string_view b);
// Case-insensitive ordering (negative, 0, positive), for sorted names.
int icompare(std::string_view a, std::string_view b);

std::string trim(std::string_view text);  // spaces only, as Trim$ does
std::string ltrim(std::string_view text);
std::string rtrim(std::string_view text);

bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
bool istartsWith(std::string_view text, std::string_view prefix);
bool iendsWith(std::string_view text, std::string_view suffix);

// Replaces every occurrence of `from` (non-empty) by `to`, left to right.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);
// Case-insensitive search; npos when absent.
size_t ifind(std::string_view text, std::string_view what, size_t from = 0);

// Splits at every `sep`; an empty text gives one empty item.
std::vector<std::string> split(std::string_view text, char sep);

}  // namespace lumi
