#include "platform/render/GlyphCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace rc {

namespace {

// Light hinting: vertical only, so shapes keep their designed widths.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;

int floor26(FT_Pos x) { return static_cast<int>((x & -64) / 64); }
int ceil26(FT_Pos x) { return floor26(x + 63); }

std::string describe(FT_Error error) {
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
  static const struct {
    int code;
    const char* message;
  } kErrors[] =
#include FT_ERRORS_H
  for (const auto& e : kErrors)
    if (e.message && e.code == error) return e.message;
  return "FreeType error " + std::to_string(error);
}

// A Unicode map, the full one first; which one a font file offers first varies.
void chooseCharmap(FT_Face face) {
  for (int i = 0; i < face->num_charmaps; ++i) {
    const FT_CharMap m = face->charmaps[i];
    if (m->platform_id == 3 && m->encoding_id == 10) {
      FT_Set_Charmap(face, m);
      return;
    }
  }
  for (int i = 0; i < face->num_charmaps; ++i) {
    const FT_CharMap m = face->charmaps[i];
    if ((m->platform_id == 3 && (m->encoding_id == 1 || m->encoding_id == 0)) ||
        (m->platform_id == 2 && m->encoding_id == 1) || m->platform_id == 0) {
      FT_Set_Charmap(face, m);
      return;
    }
  }
}

// Format characters that only steer a text's shaping (soft hyphen, joiners, direction marks,
// variation selectors, byte order mark, tags): some fonts give them ink, text never shows it.
bool invisible(char32_t c) {
  const auto in = [c](char32_t a, char32_t b) { return c >= a && c <= b; };
  return c == 0x00AD || c == 0x034F || c == 0x061C || in(0x17B4, 0x17B5) || in(0x180B, 0x180E) ||
         in(0x200B, 0x200F) || in(0x202A, 0x202E) || in(0x2060, 0x206F) || in(0xFE00, 0xFE0F) || c == 0xFEFF ||
         in(0xFFF0, 0xFFF8) || in(0x1D173, 0x1D17A) || in(0xE0000, 0xE0FFF);
}

}  // namespace

// ---------------------------------------------------------------- face

FontFace::FontFace(GlyphCache& cache, bool bold, int pixelSize) : cache_(cache), bold_(bold), pixelSize_(pixelSize) {
  const FT_Face font = sized();
  const FT_Fixed scale = font->size->metrics.y_scale;
  ascent_ = ceil26(FT_MulFix(font->ascender, scale));
  height_ = static_cast<float>(ceil26(FT_MulFix(font->ascender - font->descender, scale)));
  lineSkip_ = static_cast<float>(ceil26(FT_MulFix(font->height, scale)));
}

FT_Face FontFace::sized() { return cache_.font(bold_, pixelSize_); }

// Which glyphs a font has does not depend on its size.
unsigned FontFace::glyphIndex(char32_t c) {
  const FT_Face font = cache_.fonts_[bold_ ? 1 : 0];
  if (c == U'\t') c = U' ';
  if (const FT_UInt i = FT_Get_Char_Index(font, c)) return i;
  if (const FT_UInt i = FT_Get_Char_Index(font, 0xFFFD)) return i;
  return FT_Get_Char_Index(font, U'?');
}

float FontFace::advance(char32_t c) {
  auto it = advances_.find(c);
  if (it != advances_.end()) return it->second;
  const FT_Face font = sized();
  int adv = 0;
  if (FT_Load_Glyph(font, glyphIndex(c), kLoadFlags) == 0) adv = ceil26(font->glyph->metrics.horiAdvance);
  return advances_[c] = static_cast<float>(adv);
}

float FontFace::kerning(char32_t left, char32_t right) {
  const uint64_t pair = (static_cast<uint64_t>(left) << 32) | static_cast<uint64_t>(right);
  auto it = kernings_.find(pair);
  if (it != kernings_.end()) return it->second;
  const FT_Face font = sized();
  FT_Vector delta{0, 0};
  // Byte order marks the font has never kern.
  const auto bom = [&](char32_t c) { return (c == 0xFEFF || c == 0xFFFE) && FT_Get_Char_Index(font, c) != 0; };
  if (!bom(left) && !bom(right) &&
      FT_Get_Kerning(font, glyphIndex(left), glyphIndex(right), FT_KERNING_DEFAULT, &delta) != 0)
    delta.x = 0;
  return kernings_[pair] = static_cast<float>(delta.x >> 6);
}

GlyphInk FontFace::ink(char32_t c) {
  GlyphInk ink;
  const FT_Face font = sized();
  if (invisible(c) && FT_Get_Char_Index(font, c) != 0) return ink;
  if (FT_Load_Glyph(font, glyphIndex(c), kLoadFlags) != 0) return ink;
  const FT_GlyphSlot slot = font->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return ink;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return ink;
  const int w = static_cast<int>(bm.width), h = w > 0 ? static_cast<int>(bm.rows) : 0;
  const auto at = [&](int x, int y) -> uint8_t {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) return (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    return row[x];
  };

  // The ink's bounds, blank rows and columns of the bitmap cut away.
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (at(x, y) != 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return ink;
  ink.width = x1 - x0 + 1;
  ink.height = y1 - y0 + 1;
  ink.left = slot->bitmap_left + x0;
  // A glyph reaching above the ascent starts at the line's top, where text has always put it.
  ink.top = std::max(ascent_, slot->bitmap_top) - slot->bitmap_top + y0;
  ink.coverage.resize(static_cast<size_t>(ink.width) * static_cast<size_t>(ink.height));
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x)
      ink.coverage[static_cast<size_t>(y * ink.width + x)] = at(x0 + x, y0 + y);
  return ink;
}

const Glyph& FontFace::glyph(char32_t c) {
  auto it = glyphs_.find(c);
  if (it != glyphs_.end()) return it->second;
  const float adv = advance(c);
  return glyphs_[c] = cache_.pack(ink(c), adv);
}

// ---------------------------------------------------------------- cache

GlyphCache::GlyphCache(FontFiles files) : files_(std::move(files)) {
  if (const FT_Error e = FT_Init_FreeType(&library_))
    throw std::runtime_error("FreeType does not start: " + describe(e));
  // Both open now, so a broken font file is an error at start-up rather than mid-game.
  const std::string* paths[2] = {&files_.regular, &files_.bold};
  for (int i = 0; i < 2; ++i) {
    errno = 0;
    FT_Error e = FT_New_Face(library_, paths[i]->c_str(), 0, &fonts_[i]);
    if (e == 0) {
      chooseCharmap(fonts_[i]);
      e = FT_Set_Char_Size(fonts_[i], 0, 16 * 64, 0, 0);
    }
    if (e != 0) {
      const int err = errno;
      std::string why = describe(e);
      if (e == FT_Err_Cannot_Open_Resource && err != 0) why = std::strerror(err);
      if (e == FT_Err_Unknown_File_Format) why = "not a font file FreeType reads";
      FT_Done_FreeType(library_);  // closes the faces too
      throw std::runtime_error("cannot open the font " + *paths[i] + ": " + why);
    }
    fontSizes_[i] = 16;
  }
}

GlyphCache::~GlyphCache() {
  clear();
  FT_Done_FreeType(library_);
}

FT_Face GlyphCache::font(bool bold, int pixelSize) {
  const int i = bold ? 1 : 0;
  if (fontSizes_[i] != pixelSize) {
    if (const FT_Error e = FT_Set_Char_Size(fonts_[i], 0, pixelSize * 64, 0, 0))
      throw std::runtime_error("cannot size the font: " + describe(e));
    fontSizes_[i] = pixelSize;
  }
  return fonts_[i];
}

void GlyphCache::clear() {
  faces_.clear();
  for (Page& p : pages_) glDeleteTextures(1, &p.texture);
  pages_.clear();
}

bool GlyphCache::trim() {
  if (pages_.size() <= kMaxPages && faces_.size() <= kMaxFaces) return false;
  clear();
  return true;
}

FontFace& GlyphCache::face(bool bold, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 4, 400);
  auto key = std::make_pair(bold, pixelSize);
  auto it = faces_.find(key);
  if (it != faces_.end()) return *it->second;
  auto face = std::unique_ptr<FontFace>(new FontFace(*this, bold, pixelSize));
  return *(faces_[key] = std::move(face));
}

Glyph GlyphCache::pack(const GlyphInk& ink, float advance) {
  Glyph g;
  g.advance = advance;
  if (ink.width == 0) return g;
  const int w = ink.width, h = ink.height;
  // 1. A place on a shelf of the last page, with a pixel of air around it; else a new page.
  if (pages_.empty() || pages_.back().shelfX + w + 1 > kPageSize) {
    if (!pages_.empty()) {
      Page& p = pages_.back();
      p.shelfX = 0;
      p.shelfY += p.shelfHeight + 1;
      p.shelfHeight = 0;
    }
  }
  if (pages_.empty() || pages_.back().shelfY + h + 1 > kPageSize) {
    Page p;
    glGenTextures(1, &p.texture);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kPageSize, kPageSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Left undefined: each glyph goes in with its pixel of air, the only texels a glyph's quad
    // can sample, so the driver only ever holds what is in use.
    p.shelfX = 1;
    p.shelfY = 1;
    pages_.push_back(p);
  }
  Page& page = pages_.back();
  if (w + 2 > kPageSize || h + 2 > kPageSize) return g;  // larger than a page: nothing sensible to draw
  const int atX = page.shelfX, atY = page.shelfY;
  page.shelfX += w + 1;
  page.shelfHeight = std::max(page.shelfHeight, h);

  // 2. Coverage into the page with the air around it, cut at the page's edges.
  const int left = std::max(atX - 1, 0), top = std::max(atY - 1, 0);
  const int right = std::min(atX + w + 1, kPageSize), bottom = std::min(atY + h + 1, kPageSize);
  const int bw = right - left, bh = bottom - top;
  scratch_.assign(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      scratch_[static_cast<size_t>((atY - top + y) * bw + (atX - left + x))] = ink.coverage[static_cast<size_t>(y * w + x)];
  glBindTexture(GL_TEXTURE_2D, page.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, left, top, bw, bh, GL_RED, GL_UNSIGNED_BYTE, scratch_.data());

  g.page = static_cast<int>(pages_.size() - 1);
  const float inv = 1.0f / static_cast<float>(kPageSize);
  g.uv0 = Vec2(static_cast<float>(atX), static_cast<float>(atY)) * inv;
  g.uv1 = Vec2(static_cast<float>(atX + w), static_cast<float>(atY + h)) * inv;
  g.size = Vec2(static_cast<float>(w), static_cast<float>(h));
  g.offset = Vec2(static_cast<float>(ink.left), static_cast<float>(ink.top));
  return g;
}

}  // namespace rc
