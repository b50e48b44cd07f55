#include "platform/render/TextLayout.h"

namespace rc {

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
