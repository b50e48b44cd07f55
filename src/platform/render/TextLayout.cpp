#include "platform/render/TextLayout.h"

namespace rc {

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      c = b & 0x07;
    } else {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    bool ok = i + static_cast<size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((n & 0xC0) != 0x80)
        ok = false;
      else
        c = (c << 6) | (n & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (ok && (c < kMin[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) ok = false;
    if (!ok) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

namespace {

struct LineBuilder {
  FontMetrics& font;
  TextLines& out;
  int line = 0;
  float pen = 0.0f;
  char32_t prev = 0;
  size_t lineStart = 0;  // index in out.glyphs

  float widthOf(std::u32string_view word) const {
    float w = 0.0f;
    char32_t p = prev;
    for (char32_t c : word) {
      if (p) w += font.kerning(p, c);
      w += font.advance(c);
      p = c;
    }
    return w;
  }
  void put(char32_t c) {
    if (prev) pen += font.kerning(prev, c);
    out.glyphs.push_back({c, pen, line});
    pen += font.advance(c);
    prev = c;
  }
  void newLine() {
    // Trailing spaces do not count toward the width, so wrapped lines centre properly.
    while (out.glyphs.size() > lineStart && out.glyphs.back().c == U' ') {
      pen = out.glyphs.back().x;
      out.glyphs.pop_back();
    }
    out.widths.push_back(pen);
    ++line;
    pen = 0.0f;
    prev = 0;
    lineStart = out.glyphs.size();
  }
};

}  // namespace

TextLines layoutText(std::u32string_view text, FontMetrics& font, float maxWidth) {
  TextLines out;
  LineBuilder b{font, out};
  const bool wrap = maxWidth > 0.0f;
  size_t i = 0;
  while (i < text.size()) {
    const char32_t c = text[i];
    if (c == U'\n') {
      b.newLine();
      ++i;
      continue;
    }
    if (c == U' ') {
      b.put(c);
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != U' ' && text[end] != U'\n') ++end;
    const std::u32string_view word = text.substr(i, end - i);
    // 1. A word that does not fit the rest of the line moves to the next one.
    if (wrap && b.pen > 0.0f && b.pen + b.widthOf(word) > maxWidth) b.newLine();
    // 2. One too wide for a whole line breaks between characters.
    for (char32_t w : word) {
      if (wrap && b.pen > 0.0f && b.pen + font.advance(w) > maxWidth) b.newLine();
      b.put(w);
    }
    i = end;
  }
  b.newLine();
  return out;
}

}  // namespace rc
