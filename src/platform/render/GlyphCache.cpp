#include "platform/render/GlyphCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace rc {

// ---------------------------------------------------------------- face

FontFace::FontFace(GlyphCache& cache, bool bold, int pixelSize) : cache_(cache), bold_(bold), pixelSize_(pixelSize) {
  TTF_Font* font = sized();
  lineSkip_ = static_cast<float>(TTF_FontLineSkip(font));
  height_ = static_cast<float>(TTF_FontHeight(font));
}

TTF_Font* FontFace::sized() { return cache_.font(bold_, pixelSize_); }

// Which glyphs a font has does not depend on its size.
char32_t FontFace::drawable(char32_t c) {
  TTF_Font* font = cache_.fonts_[bold_ ? 1 : 0];
  if (c == U'\t') return U' ';
  if (TTF_GlyphIsProvided32(font, static_cast<Uint32>(c))) return c;
  return TTF_GlyphIsProvided32(font, 0xFFFD) ? U'\uFFFD' : U'?';
}

float FontFace::advance(char32_t c) {
  auto it = advances_.find(c);
  if (it != advances_.end()) return it->second;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
  TTF_GlyphMetrics32(sized(), static_cast<Uint32>(drawable(c)), &minx, &maxx, &miny, &maxy, &adv);
  return advances_[c] = static_cast<float>(adv);
}

float FontFace::kerning(char32_t left, char32_t right) {
  const uint64_t pair = (static_cast<uint64_t>(left) << 32) | static_cast<uint64_t>(right);
  auto it = kernings_.find(pair);
  if (it != kernings_.end()) return it->second;
  const int k =
      TTF_GetFontKerningSizeGlyphs32(sized(), static_cast<Uint32>(drawable(left)), static_cast<Uint32>(drawable(right)));
  return kernings_[pair] = static_cast<float>(k);
}

const Glyph& FontFace::glyph(char32_t c) {
  auto it = glyphs_.find(c);
  if (it != glyphs_.end()) return it->second;
  const char32_t shown = drawable(c);
  const float adv = advance(c);
  return glyphs_[c] = cache_.pack(sized(), shown, adv);
}

// ---------------------------------------------------------------- cache

GlyphCache::GlyphCache(FontFiles files) : files_(std::move(files)) {
  if (TTF_Init() != 0) throw std::runtime_error(std::string("SDL2_ttf does not start: ") + TTF_GetError());
  // Both open now, so a broken font file is an error at start-up rather than mid-game.
  const std::string* paths[2] = {&files_.regular, &files_.bold};
  for (int i = 0; i < 2; ++i) {
    fonts_[i] = TTF_OpenFont(paths[i]->c_str(), 16);
    if (!fonts_[i]) {
      const std::string why = TTF_GetError();
      if (fonts_[0]) TTF_CloseFont(fonts_[0]);
      TTF_Quit();
      throw std::runtime_error("cannot open the font " + *paths[i] + ": " + why);
    }
    TTF_SetFontHinting(fonts_[i], TTF_HINTING_LIGHT);
    fontSizes_[i] = 16;
  }
}

GlyphCache::~GlyphCache() {
  clear();
  for (TTF_Font* f : fonts_) TTF_CloseFont(f);
  TTF_Quit();
}

TTF_Font* GlyphCache::font(bool bold, int pixelSize) {
  const int i = bold ? 1 : 0;
  if (fontSizes_[i] != pixelSize) {
    if (TTF_SetFontSize(fonts_[i], pixelSize) != 0)
      throw std::runtime_error(std::string("cannot size the font: ") + TTF_GetError());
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

Glyph GlyphCache::pack(TTF_Font* font, char32_t c, float advance) {
  Glyph g;
  g.advance = advance;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
  TTF_GlyphMetrics32(font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv);
  SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(c), SDL_Color{255, 255, 255, 255});
  if (!rendered) return g;
  // Coverage is the alpha of the 32-bit pixels SDL2_ttf blends into; any other surface is
  // converted first.
  SDL_Surface* s = rendered;
  if (s->format->BytesPerPixel != 4 || s->format->Amask == 0) {
    s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!s) return g;
  }
  const auto* px = static_cast<const uint8_t*>(s->pixels);
  const Uint32 amask = s->format->Amask;
  const int ashift = s->format->Ashift;
  const auto alpha = [&](int x, int y) {
    Uint32 p = 0;
    std::memcpy(&p, px + y * s->pitch + x * 4, sizeof p);
    return static_cast<uint8_t>((p & amask) >> ashift);
  };

  // 1. The ink's bounds in the surface, whose left edge is the pen moved left by any
  //    negative bearing and whose top is the line's top.
  int x0 = s->w, x1 = -1, y0 = s->h, y1 = -1;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      if (alpha(x, y) != 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) {
    SDL_FreeSurface(s);
    return g;
  }
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  // 2. A place on a shelf of the last page, with a pixel of air around it; else a new page.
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
  if (w + 2 > kPageSize || h + 2 > kPageSize) {  // larger than a page: nothing sensible to draw
    SDL_FreeSurface(s);
    return g;
  }
  const int atX = page.shelfX, atY = page.shelfY;
  page.shelfX += w + 1;
  page.shelfHeight = std::max(page.shelfHeight, h);

  // 3. Coverage into the page with the air around it, cut at the page's edges.
  const int left = std::max(atX - 1, 0), top = std::max(atY - 1, 0);
  const int right = std::min(atX + w + 1, kPageSize), bottom = std::min(atY + h + 1, kPageSize);
  const int bw = right - left, bh = bottom - top;
  scratch_.assign(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      scratch_[static_cast<size_t>((atY - top + y) * bw + (atX - left + x))] = alpha(x0 + x, y0 + y);
  SDL_FreeSurface(s);
  glBindTexture(GL_TEXTURE_2D, page.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, left, top, bw, bh, GL_RED, GL_UNSIGNED_BYTE, scratch_.data());

  g.page = static_cast<int>(pages_.size() - 1);
  const float inv = 1.0f / static_cast<float>(kPageSize);
  g.uv0 = Vec2(static_cast<float>(atX), static_cast<float>(atY)) * inv;
  g.uv1 = Vec2(static_cast<float>(atX + w), static_cast<float>(atY + h)) * inv;
  g.size = Vec2(static_cast<float>(w), static_cast<float>(h));
  g.offset = Vec2(static_cast<float>(x0 - std::max(0, -minx)), static_cast<float>(y0));
  return g;
}

}  // namespace rc
