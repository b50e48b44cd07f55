/*
 * Converts text between UTF-8 and 16-bit units, splitting characters above U+FFFF into surrogate
 * pairs and joining them again at the second half.
 */
#include "garage/Utf16.h"

#include "platform/core/Utf8.h"

namespace game {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void appendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // U+1F600 leaves 0xF600 here: the upper bits 0x3D give 0xD83D, the lower ten bits 0x200 give
    // 0xDE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

}  // namespace

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  // No character yields more units than it has bytes, so this is room enough.
  out.reserve(utf8.size());
  for (char32_t c : rc::decodeUtf8(utf8)) appendUtf16(out, c);
  return out;
}

std::string utf8ForUnit(std::u16string_view units, size_t i) {
  std::string out;
  const char16_t u = units[i];
  if (isHigh(u)) {
    // The pair is written when its second half is reached.
    if (i + 1 < units.size() && isLow(units[i + 1])) return out;
    rc::appendUtf8(out, kReplacement);
  } else if (isLow(u)) {
    if (i > 0 && isHigh(units[i - 1]))
      rc::appendUtf8(out, 0x10000 + ((static_cast<char32_t>(units[i - 1]) - 0xD800) << 10) + (u - 0xDC00));
    else
      rc::appendUtf8(out, kReplacement);
  } else {
    rc::appendUtf8(out, u);
  }
  return out;
}

}  // namespace game
