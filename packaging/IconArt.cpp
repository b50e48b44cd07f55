// Draws the game's icon: a yellow dump truck on a road under a blue sky, a traffic cone in front,
// on a rounded tile. Shapes are laid out on a 256-unit square and sampled 4×4 per pixel, so every
// size is drawn from the same shapes with smooth edges.
// Usage: roadcrew_icon [--maskable] SIZE FILE.png
// --maskable fills the whole square (no rounded corners, no transparency) and shrinks the picture
// into the middle, so a phone's launcher can cut any shape from it and keep the truck and cone.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/render/Png.h"

namespace {

struct Rgba {
  float r, g, b, a;
};

constexpr Rgba hex(unsigned rgb) {
  return {static_cast<float>((rgb >> 16) & 0xff), static_cast<float>((rgb >> 8) & 0xff),
          static_cast<float>(rgb & 0xff), 255.0f};
}

bool inRect(float x, float y, float x0, float y0, float x1, float y1) {
  return x >= x0 && x < x1 && y >= y0 && y < y1;
}

bool inRoundedRect(float x, float y, float x0, float y0, float x1, float y1, float r) {
  if (!inRect(x, y, x0, y0, x1, y1)) return false;
  const float cx = std::clamp(x, x0 + r, x1 - r);
  const float cy = std::clamp(y, y0 + r, y1 - r);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool inCircle(float x, float y, float cx, float cy, float r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Between two lines through (xTop0, y0)-(xBottom0, y1) and (xTop1, y0)-(xBottom1, y1).
bool inTrapezoid(float x, float y, float y0, float y1, float xTop0, float xTop1, float xBottom0,
                 float xBottom1) {
  if (y < y0 || y >= y1) return false;
  const float t = (y - y0) / (y1 - y0);
  return x >= xTop0 + t * (xBottom0 - xTop0) && x < xTop1 + t * (xBottom1 - xTop1);
}

// The colour at a point of the 256-unit square; later shapes cover earlier ones. Full bleed
// leaves out the tile's edge: sky, grass and road go on to wherever the point is.
Rgba colourAt(float x, float y, bool fullBleed) {
  if (!fullBleed && !inRoundedRect(x, y, 8, 8, 248, 248, 48)) return {0, 0, 0, 0};
  const float sky = std::clamp((y - 8) / 150.0f, 0.0f, 1.0f);
  Rgba c{91 + sky * 77, 184 + sky * 36, 240 + sky * 7, 255};
  if (y >= 150) c = hex(0x6bbf59);
  // The road's edges are lines from the horizon, so below the tile they go on the same way.
  if (inTrapezoid(x, y, 150, 1024, 110, 146, 110 - 80 * 874 / 98.0f, 146 + 80 * 874 / 98.0f)) c = hex(0x4a4f57);
  // Centre-line dashes, longer towards the viewer.
  if (inTrapezoid(x, y, 150, 248, 126.5f, 129.5f, 122, 134)) {
    const float u = std::sqrt((y - 150) / 98.0f) * 6.0f;
    if (u - std::floor(u) < 0.5f) c = hex(0xf2f2f2);
  }
  // The truck: tipping bed, cab with a window, chassis and two wheels.
  if (inTrapezoid(x, y, 96, 146, 52, 150, 64, 150)) c = hex(0xf5b82e);
  if (inRect(x, y, 52, 96, 150, 102)) c = hex(0xd99a1c);
  if (inRoundedRect(x, y, 152, 90, 204, 150, 8)) c = hex(0xf5b82e);
  if (inRoundedRect(x, y, 162, 98, 194, 124, 4)) c = hex(0xcfefff);
  if (inRect(x, y, 56, 144, 206, 156)) c = hex(0x3a3d42);
  for (float wx : {88.0f, 180.0f}) {
    if (inCircle(x, y, wx, 160, 19)) c = hex(0x222428);
    if (inCircle(x, y, wx, 160, 8)) c = hex(0xa0a6ad);
  }
  // The cone, with a white band and a dark base.
  if (inTrapezoid(x, y, 170, 226, 62, 66, 40, 88)) {
    c = hex(0xff7a1a);
    if (y >= 192 && y < 204) c = hex(0xffffff);
  }
  if (inRoundedRect(x, y, 32, 222, 96, 232, 3)) c = hex(0xd9601a);
  return c;
}

// The share of the side the picture takes in a maskable icon: launchers keep at least the circle
// of 80% of the side around the middle, and the cone's tip of the base must stay inside it.
constexpr float kMaskableScale = 0.72f;

rc::PixelImage draw(int size, bool maskable) {
  constexpr int kSamples = 4;
  rc::PixelImage image;
  image.width = image.height = size;
  image.channels = 4;
  image.pixels.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  const float scale = 256.0f / static_cast<float>(size);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) * scale;
          float y = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) * scale;
          if (maskable) {
            x = 128.0f + (x - 128.0f) / kMaskableScale;
            y = 128.0f + (y - 128.0f) / kMaskableScale;
          }
          const Rgba c = colourAt(x, y, maskable);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      uint8_t* out = image.pixels.data() + (static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) * 4;
      // Colours weighted by coverage, so edges blend into transparency without a dark fringe.
      const float n = kSamples * kSamples;
      out[0] = static_cast<uint8_t>(a > 0 ? std::lround(r / a) : 0);
      out[1] = static_cast<uint8_t>(a > 0 ? std::lround(g / a) : 0);
      out[2] = static_cast<uint8_t>(a > 0 ? std::lround(b / a) : 0);
      out[3] = static_cast<uint8_t>(std::lround(a / n));
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  const bool maskable = argc == 4 && std::string(argv[1]) == "--maskable";
  const int first = maskable ? 2 : 1;
  const int size = argc == first + 2 ? std::atoi(argv[first]) : 0;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: roadcrew_icon [--maskable] SIZE FILE.png (SIZE from 16 to 1024)\n");
    return 2;
  }
  std::string why;
  if (!rc::writePngFile(argv[first + 1], draw(size, maskable), why)) {
    std::fprintf(stderr, "roadcrew_icon: %s\n", why.c_str());
    return 1;
  }
  return 0;
}
