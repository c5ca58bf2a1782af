#pragma once

// Automatic WAV names: folder + "/WV" + a date letter + two random letters +
// a three-digit counter + ".WAV".

#include <functional>
#include <string>

namespace lumi {

// The character of code ((13 x last digit of the year + month) mod 27) + 65:
// "A" to "Z" and "[".
char dateLetter(int year, int month);
// The character of code int(r x 27) + 65 for 0 <= r < 1.
char randomLetter(double r);

// The first name of the series that `exists` says is free. Try n (from 1)
// ends in n mod 1000 as three digits; every try draws a new date letter
// (from the suite's clock) and two new random letters (the suite's random
// source, the first drawn first). "" when no free name turns up.
std::string automaticWavName(const std::string& folder,
                             const std::function<bool(const std::string&)>& exists);

}  // namespace lumi
