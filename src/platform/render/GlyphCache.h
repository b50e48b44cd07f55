#pragma once
// Glyphs of DejaVu Sans rendered by FreeType once per style, pixel size and character, and
// packed into atlas textures (one channel of coverage). Faces and pages stay until the cache
// outgrows its budget (many window sizes in a row); trim() then starts it afresh between frames.
// Each style's font is opened once and set to a face's size when that face asks the font
// something it has not kept: the font's hinter sets itself up once per style, not per size.
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/FontFiles.h"
#include "platform/render/TextLayout.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace rc {

struct Glyph {
  int page = -1;  // -1: nothing to draw (a space)
  Vec2 uv0{0.0f}, uv1{0.0f};
  Vec2 size{0.0f};    // pixels
  Vec2 offset{0.0f};  // of the ink's top-left from the pen at the line's top
  float advance = 0.0f;
};

// A glyph's ink as rendered, before it goes into a page: one byte of coverage a pixel.
struct GlyphInk {
  int width = 0, height = 0;  // 0: no ink
  int left = 0, top = 0;      // as Glyph::offset
  std::vector<uint8_t> coverage;
};

class GlyphCache;

// One style at one pixel size.
class FontFace final : public FontMetrics {
 public:
  float advance(char32_t c) override;
  float kerning(char32_t left, char32_t right) override;
  float lineHeight() const { return lineSkip_; }
  float height() const { return height_; }
  const Glyph& glyph(char32_t c);
  // Renders without keeping anything or touching GL.
  GlyphInk ink(char32_t c);

 private:
  friend class GlyphCache;
  FontFace(GlyphCache& cache, bool bold, int pixelSize);
  // The style's font at this face's size.
  FT_Face sized();
  // The font's glyph for c, or for what stands in for it.
  unsigned glyphIndex(char32_t c);

  GlyphCache& cache_;
  bool bold_;
  int pixelSize_;
  int ascent_ = 0;
  float lineSkip_ = 0.0f;
  float height_ = 0.0f;
  std::unordered_map<char32_t, Glyph> glyphs_;
  std::unordered_map<char32_t, float> advances_;
  std::unordered_map<uint64_t, float> kernings_;
};

class GlyphCache {
 public:
  // Small pages, so a screen's few sizes of text hold a quarter of a MiB, not a whole one; a
  // glyph at the largest size still fits.
  static constexpr int kPageSize = 512;
  static constexpr size_t kMaxPages = 24;
  static constexpr size_t kMaxFaces = 24;

  // Opens both font files; throws std::runtime_error when they cannot be opened.
  explicit GlyphCache(FontFiles files);
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  FontFace& face(bool bold, int pixelSize);
  GLuint pageTexture(int page) const { return pages_[static_cast<size_t>(page)].texture; }
  // Between frames: starts afresh when over budget. Returns whether it did.
  bool trim();
  size_t pages() const { return pages_.size(); }
  size_t faces() const { return faces_.size(); }

 private:
  friend class FontFace;
  struct Page {
    GLuint texture = 0;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
  };
  Glyph pack(const GlyphInk& ink, float advance);
  void clear();
  FT_Face font(bool bold, int pixelSize);

  FontFiles files_;
  FT_Library library_ = nullptr;
  FT_Face fonts_[2] = {nullptr, nullptr};  // regular, bold
  int fontSizes_[2] = {0, 0};
  std::map<std::pair<bool, int>, std::unique_ptr<FontFace>> faces_;
  std::vector<Page> pages_;
  std::vector<uint8_t> scratch_;
};

}  // namespace rc
