#pragma once
// UTF-8 text as the game reads it: labels, scene text, glyphs to draw.
#include <string>
#include <string_view>

namespace rc {

// Code points of `utf8`. Every byte sequence that is not well-formed UTF-8 (stray continuation
// bytes, cut-off or overlong sequences, encoded surrogates, values above U+10FFFF) becomes one
// U+FFFD per maximal ill-formed part, so the result is always valid text.
std::u32string decodeUtf8(std::string_view utf8);

void appendUtf8(std::string& out, char32_t c);
// 0-15 for a hex digit of either case, -1 for anything else.
int hexDigit(char c);

}  // namespace rc
