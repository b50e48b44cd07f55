#include "platform/render/FontFiles.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace rc {
namespace {

constexpr const char* kFamily = "DejaVu Sans";

#ifdef __EMSCRIPTEN__
// The browser build packages the Debian files at their Debian paths; there is no fontconfig.
using FcConfig = void;
std::optional<std::string> ask(FcConfig*, const char*) { return std::nullopt; }
FcConfig* FcInitLoadConfigAndFonts() { return nullptr; }
void FcConfigDestroy(FcConfig*) {}
#else

// fontconfig answers every question with some font; only a real DejaVu Sans file counts.
std::optional<std::string> ask(FcConfig* config, const char* style) {
  if (!config) return std::nullopt;
  std::optional<std::string> found;
  FcPattern* want = FcPatternCreate();
  FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
  FcPatternAddString(want, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
  FcConfigSubstitute(config, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, want, &result)) {
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    FcChar8* gotStyle = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_STYLE, 0, &gotStyle) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(family)) == kFamily &&
        std::string(reinterpret_cast<char*>(gotStyle)) == style)
      found = std::string(reinterpret_cast<char*>(file));
    FcPatternDestroy(match);
  }
  FcPatternDestroy(want);
  return found;
}
#endif

std::string locate(FcConfig* config, const char* style, const char* debianFile) {
  if (auto f = ask(config, style); f && std::filesystem::is_regular_file(*f)) return *f;
  const std::string fallback = std::string("/usr/share/fonts/truetype/dejavu/") + debianFile;
  std::error_code ec;
  if (std::filesystem::is_regular_file(fallback, ec)) return fallback;
  throw std::runtime_error(std::string("the font ") + kFamily + " (" + style +
                           ") is not installed; install the package fonts-dejavu-core");
}

}  // namespace

FontFiles findDejaVuSans() {
  // The Debian files first: asking fontconfig costs a scan of its cache on every start.
  const std::string dir = "/usr/share/fonts/truetype/dejavu/";
  std::error_code ec;
  if (std::filesystem::is_regular_file(dir + "DejaVuSans.ttf", ec) &&
      std::filesystem::is_regular_file(dir + "DejaVuSans-Bold.ttf", ec))
    return FontFiles{dir + "DejaVuSans.ttf", dir + "DejaVuSans-Bold.ttf"};
  FcConfig* config = FcInitLoadConfigAndFonts();
  try {
    FontFiles files{locate(config, "Book", "DejaVuSans.ttf"), locate(config, "Bold", "DejaVuSans-Bold.ttf")};
    if (config) FcConfigDestroy(config);
    return files;
  } catch (...) {
    if (config) FcConfigDestroy(config);
    throw;
  }
}

}  // namespace rc
