#pragma once
// Labels hold UTF-8; the typewriter counts 16-bit text units (docs/decisions.md). These two functions carry text
// across without ever producing a broken character.
#include <cstddef>
#include <string>
#include <string_view>

namespace game {

// UTF-8 to 16-bit units. Every byte sequence that is not well-formed UTF-8 (stray continuation
// bytes, cut-off or overlong sequences, encoded surrogates, values above U+10FFFF) becomes one
// U+FFFD per maximal ill-formed part, so the result is always well-formed.
std::u16string toUtf16(std::string_view utf8);

// The UTF-8 text that unit `i` of `units` completes: the character itself for a unit of its own,
// nothing for the first half of a surrogate pair, the whole character for its second half, and
// U+FFFD for a half without its partner.
std::string utf8ForUnit(std::u16string_view units, size_t i);

}  // namespace game
