#pragma once
// Lines and glyph positions of a text label, in pixels, independent of how glyphs are drawn.
// Words wrap at spaces to the label's width; a word wider than a line breaks where it must;
// "\n" starts a new line. Invalid UTF-8 shows as U+FFFD.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Utf8.h"

namespace rc {

class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  virtual float advance(char32_t c) = 0;
  virtual float kerning(char32_t left, char32_t right) = 0;
};

struct PlacedGlyph {
  char32_t c;
  float x;  // pen position from the line's start
  int line;
};

struct TextLines {
  std::vector<PlacedGlyph> glyphs;  // spaces that end a wrapped line are dropped
  std::vector<float> widths;        // one per line
};

// maxWidth <= 0: no wrapping.
TextLines layoutText(std::u32string_view text, FontMetrics& font, float maxWidth);

}  // namespace rc
