#include "platform/render/Png.h"
#include "platform/core/Files.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace rc {
namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
  put32(out, static_cast<uint32_t>(crc));
}

uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Each row gets the filter that leaves the smallest sum of signed residuals, the usual
// heuristic; it roughly halves the file of a rendered frame against no filtering.
void filterRows(const PixelImage& img, std::vector<uint8_t>& raw) {
  const size_t bpp = static_cast<size_t>(img.channels);
  const size_t stride = static_cast<size_t>(img.width) * bpp;
  std::vector<uint8_t> zero(stride, 0), trial(stride), best(stride);
  raw.reserve((stride + 1) * static_cast<size_t>(img.height));
  for (int y = 0; y < img.height; ++y) {
    const uint8_t* row = img.pixels.data() + static_cast<size_t>(y) * stride;
    const uint8_t* up = y > 0 ? row - stride : zero.data();
    uint64_t bestScore = UINT64_MAX;
    uint8_t bestType = 0;
    for (uint8_t type = 0; type < 5; ++type) {
      uint64_t score = 0;
      for (size_t i = 0; i < stride; ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int b = up[i];
        const int c = i >= bpp ? up[i - bpp] : 0;
        int pred = 0;
        switch (type) {
          case 1: pred = a; break;
          case 2: pred = b; break;
          case 3: pred = (a + b) / 2; break;
          case 4: pred = paeth(a, b, c); break;
          default: break;
        }
        const auto v = static_cast<uint8_t>(row[i] - pred);
        trial[i] = v;
        score += static_cast<uint64_t>(v < 128 ? v : 256 - v);
      }
      if (score < bestScore) {
        bestScore = score;
        bestType = type;
        best.swap(trial);
      }
    }
    raw.push_back(bestType);
    raw.insert(raw.end(), best.begin(), best.end());
  }
}

}  // namespace

std::vector<uint8_t> encodePng(const PixelImage& img) {
  if (img.width <= 0 || img.height <= 0 || (img.channels != 3 && img.channels != 4) ||
      img.pixels.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height) *
                               static_cast<size_t>(img.channels))
    throw std::invalid_argument("encodePng: the pixel buffer does not match the image size");

  std::vector<uint8_t> raw;
  filterRows(img, raw);
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
    throw std::runtime_error("encodePng: zlib failed");
  packed.resize(packedSize);

  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  put32(header, static_cast<uint32_t>(img.width));
  put32(header, static_cast<uint32_t>(img.height));
  header.push_back(8);                             // bits per channel
  header.push_back(img.channels == 4 ? 6 : 2);     // RGBA or RGB
  header.insert(header.end(), {0, 0, 0});          // deflate, adaptive filters, no interlace
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

bool writePngFile(const std::string& path, const PixelImage& image, std::string& why,
                  const std::vector<std::filesystem::path>& keep) {
  std::vector<uint8_t> bytes;
  try {
    bytes = encodePng(image);
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  return replaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), why, keep);
}

}  // namespace rc
