/*
 * Decodes UTF-8 into code points, encodes single code points back to bytes and reads hex digits.
 * Decoding walks the input once: the lead byte fixes the length and the range of the second byte,
 * and a sequence that breaks off yields U+FFFD instead of an error. Encoding appends to the end of
 * the caller's string. The functions share no state.
 */
#include "platform/core/Utf8.h"

#include <cstdint>

namespace rc {

std::u32string decodeUtf8(std::string_view utf8) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::u32string out;
  // A sequence never yields more code points than it has bytes, so one allocation is enough.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    if (lead < 0x80) {
      out += static_cast<char32_t>(lead);
      ++i;
      continue;
    }
    // The length of the sequence and the allowed range of its second byte, which rules out
    // overlong forms, encoded surrogates and values above U+10FFFF.
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, c = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, c = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    size_t n = 1;
    for (; n < length && i + n < utf8.size(); ++n) {
      const auto b = static_cast<uint8_t>(utf8[i + n]);
      if (b < low || b > high) break;
      c = (c << 6) | (b & 0x3F);
      low = 0x80, high = 0xBF;
    }
    out += n == length ? c : kReplacement;  // on a break, the offending byte starts afresh
    // n counts the lead and the accepted continuation bytes: E2 82 41 gives one U+FFFD, moves on
    // by 2 and then reads 41 as "A".
    i += n;
  }
  return out;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace rc
