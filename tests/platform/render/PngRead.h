/*
 * The whole file is loaded into memory, and its chunks are walked once to take the size and
 * channel count from IHDR and to join the IDAT bodies. The joined stream is inflated in one call,
 * then unfiltered row by row from the top, because a prediction needs finished pixels to the left
 * and above. A wrong signature, an unsupported format or bad image data throws runtime_error with
 * the path.
 */
#pragma once
// Reads back the PNG files the game writes (8-bit RGB or RGBA, no interlace), so tests look at
// the pixels of a screenshot file rather than at the renderer's memory.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render/Png.h"

namespace rc::testing {

inline PixelImage readPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // PNG numbers are big-endian: bytes 0, 0, 5, 0 give 1280. Reading through at() turns a read past
  // the end into out_of_range.
  auto u32 = [&](size_t at) {
    return (uint32_t(b.at(at)) << 24) | (uint32_t(b.at(at + 1)) << 16) | (uint32_t(b.at(at + 2)) << 8) | b.at(at + 3);
  };
  // A file that cannot be opened reads as empty and ends here too.
  if (b.size() < 8 || b[0] != 0x89 || b[1] != 'P') throw std::runtime_error(path + ": not a PNG file");
  PixelImage img;
  std::vector<uint8_t> packed;
  for (size_t at = 8; at + 8 <= b.size();) {
    const uint32_t len = u32(at);
    const std::string type(b.begin() + static_cast<long>(at + 4), b.begin() + static_cast<long>(at + 8));
    const size_t data = at + 8;
    if (type == "IHDR") {
      img.width = static_cast<int>(u32(data));
      img.height = static_cast<int>(u32(data + 4));
      if (b.at(data + 8) != 8 || b.at(data + 12) != 0) throw std::runtime_error(path + ": unsupported PNG");
      img.channels = b.at(data + 9) == 6 ? 4 : 3;
    } else if (type == "IDAT") {
      packed.insert(packed.end(), b.begin() + static_cast<long>(data), b.begin() + static_cast<long>(data + len));
    }
    // The length counts the body only, so the 4 CRC bytes, left unchecked, are stepped over: IHDR
    // at 8 with length 13 has its body at 16 and the next chunk at 33.
    at = data + len + 4;
  }
  const size_t stride = static_cast<size_t>(img.width) * static_cast<size_t>(img.channels);
  // One filter byte precedes each row: 1280x720 RGB inflates to 3841 * 720 bytes.
  std::vector<uint8_t> raw((stride + 1) * static_cast<size_t>(img.height));
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || rawSize != raw.size())
    throw std::runtime_error(path + ": bad image data");
  img.pixels.resize(stride * static_cast<size_t>(img.height));
  const size_t bpp = static_cast<size_t>(img.channels);
  for (size_t y = 0; y < static_cast<size_t>(img.height); ++y) {
    const uint8_t filter = raw[y * (stride + 1)];
    const uint8_t* src = &raw[y * (stride + 1) + 1];
    uint8_t* row = &img.pixels[y * stride];
    const uint8_t* up = y ? row - stride : nullptr;
    for (size_t i = 0; i < stride; ++i) {
      // Neighbours outside the image count as 0; left means the same channel one pixel back, hence
      // bpp.
      const int a = i >= bpp ? row[i - bpp] : 0, bb = up ? up[i] : 0, c = (up && i >= bpp) ? up[i - bpp] : 0;
      int pred = 0;
      if (filter == 1) pred = a;
      if (filter == 2) pred = bb;
      if (filter == 3) pred = (a + bb) / 2;
      if (filter == 4) {
        // Paeth takes the neighbour nearest to a + bb - c. With a 10, bb 20, c 12, p is 18 and the
        // distances are 8, 2 and 6, so bb is used.
        const int p = a + bb - c, pa = std::abs(p - a), pb = std::abs(p - bb), pc = std::abs(p - c);
        pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? bb : c);
      }
      // The sum wraps at 256, as the filter expects: 200 + 100 is stored as 44.
      row[i] = static_cast<uint8_t>(src[i] + pred);
    }
  }
  return img;
}

}  // namespace rc::testing
