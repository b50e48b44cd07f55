/*
 * Turns pixels into PNG bytes with stb_image_write and writes them to a file through
 * replaceFile().
 */
#include "platform/render/Png.h"
#include "platform/core/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace rc {

std::vector<uint8_t> encodePng(const PixelImage& img) {
  // The size must match exactly, as the encoder reads width * height * channels bytes without
  // knowing the buffer's length. Multiplying as size_t avoids int overflow: 30000 x 30000 x 4 is
  // 3.6 billion.
  if (img.width <= 0 || img.height <= 0 || (img.channels != 3 && img.channels != 4) ||
      img.pixels.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height) *
                               static_cast<size_t>(img.channels))
    throw std::invalid_argument("encodePng: the pixel buffer does not match the image size");
  std::vector<uint8_t> out;
  // The encoder hands over its output through this callback; appending keeps the bytes in order
  // however many calls it makes.
  auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<const uint8_t*>(data);
    static_cast<std::vector<uint8_t>*>(context)->insert(static_cast<std::vector<uint8_t>*>(context)->end(), bytes,
                                                        bytes + size);
  };
  if (!stbi_write_png_to_func(append, &out, img.width, img.height, img.channels, img.pixels.data(),
                              img.width * img.channels))
    throw std::runtime_error("encodePng: the image could not be encoded");
  return out;
}

bool writePngFile(const std::string& path, const PixelImage& image, std::string& why,
                  const std::vector<std::filesystem::path>& keep) {
  std::vector<uint8_t> bytes;
  // An encoding error becomes false with its reason in why, before the file at path is touched.
  try {
    bytes = encodePng(image);
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  return replaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), why, keep);
}

}  // namespace rc
