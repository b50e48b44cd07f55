#include "platform/render/Png.h"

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
  if (img.width <= 0 || img.height <= 0 || (img.channels != 3 && img.channels != 4) ||
      img.pixels.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height) *
                               static_cast<size_t>(img.channels))
    throw std::invalid_argument("encodePng: the pixel buffer does not match the image size");
  std::vector<uint8_t> out;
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

bool writePngFile(const std::string& path, const PixelImage& image, std::string& why) {
  std::vector<uint8_t> bytes;
  try {
    bytes = encodePng(image);
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  const std::string temp = path + ".part";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    why = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int writeErr = errno;
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    why = std::strerror(written ? errno : writeErr);
    std::remove(temp.c_str());
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    why = ec.message();
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace rc
