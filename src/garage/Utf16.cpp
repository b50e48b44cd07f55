#include "garage/Utf16.h"

#include <cstdint>

namespace game {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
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

void appendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

}  // namespace

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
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
    if (n == length)
      appendUtf16(out, c);
    else
      out += kReplacement;  // the bytes read so far; the offending byte starts afresh
    i += n;
  }
  return out;
}

std::string utf8ForUnit(std::u16string_view units, size_t i) {
  std::string out;
  const char16_t u = units[i];
  if (isHigh(u)) {
    if (i + 1 < units.size() && isLow(units[i + 1])) return out;
    appendUtf8(out, kReplacement);
  } else if (isLow(u)) {
    if (i > 0 && isHigh(units[i - 1]))
      appendUtf8(out, 0x10000 + ((static_cast<char32_t>(units[i - 1]) - 0xD800) << 10) + (u - 0xDC00));
    else
      appendUtf8(out, kReplacement);
  } else {
    appendUtf8(out, u);
  }
  return out;
}

}  // namespace game
