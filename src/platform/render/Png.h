#pragma once
// PNG files of the frame, encoded by stb_image_write (SDL itself writes only BMP).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rc {

// 8-bit pixels, rows from the top, `channels` 3 (RGB) or 4 (RGBA).
struct PixelImage {
  int width = 0;
  int height = 0;
  int channels = 3;
  std::vector<uint8_t> pixels;
  const uint8_t* at(int x, int y) const {
    return pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                               static_cast<size_t>(channels);
  }
};

// The whole file. Throws std::invalid_argument for an image whose sizes do not add up.
std::vector<uint8_t> encodePng(const PixelImage& image);
// Writes through replaceFile (platform/core/Files.h): never over anything but a regular file,
// nor over any of `keep`. Returns false with a one-line reason.
bool writePngFile(const std::string& path, const PixelImage& image, std::string& why,
                  const std::vector<std::filesystem::path>& keep = {});

}  // namespace rc
