/*
 * Finds the regular and bold DejaVu Sans files, trying the fixed Debian paths first and fontconfig
 * only if either is missing. In that case locate settles each style on its own: fontconfig's
 * answer, then the Debian path, then an exception. The fontconfig library is opened at run time
 * through function pointers, and its wrapper lives only for the duration of that search.
 */
#include "platform/render/FontFiles.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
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
struct Fontconfig {
  // Having no answer sends locate straight on to the packaged path.
  std::optional<std::string> ask(const char*) { return std::nullopt; }
};
#else

// fontconfig is loaded only when the Debian files are missing: linked, it cost every start the
// loading of two libraries.
class Fontconfig {
 public:
  // config_ is set only after every function has been found, so a non-null config_ means all the
  // pointers can be called. A missing library or symbol leaves it null, and ask then finds
  // nothing.
  Fontconfig() {
    lib_ = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib_) return;
    if (!find(init_, "FcInitLoadConfigAndFonts") || !find(destroy_, "FcConfigDestroy") ||
        !find(create_, "FcPatternCreate") || !find(addString_, "FcPatternAddString") ||
        !find(substitute_, "FcConfigSubstitute") || !find(defaults_, "FcDefaultSubstitute") ||
        !find(match_, "FcFontMatch") || !find(getString_, "FcPatternGetString") ||
        !find(destroyPattern_, "FcPatternDestroy"))
      return;
    config_ = init_();
  }
  // The configuration goes before the library, because destroy_ points into the library's code.
  ~Fontconfig() {
    if (config_) destroy_(config_);
    if (lib_) dlclose(lib_);
  }
  // A copy would destroy the same configuration twice.
  Fontconfig(const Fontconfig&) = delete;
  Fontconfig& operator=(const Fontconfig&) = delete;

  // fontconfig answers every question with some font; only a real DejaVu Sans file counts.
  std::optional<std::string> ask(const char* style) {
    if (!config_) return std::nullopt;
    std::optional<std::string> found;
    FcPattern* want = create_();
    addString_(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
    addString_(want, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
    // fontconfig expects both substitutions on the pattern before FcFontMatch.
    substitute_(config_, want, FcMatchPattern);
    defaults_(want);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = match_(config_, want, &result)) {
      FcChar8* family = nullptr;
      FcChar8* file = nullptr;
      FcChar8* gotStyle = nullptr;
      // Family and style must both match exactly, so a substitute family, or a Bold answer to a
      // request for Book, is refused.
      if (getString_(match, FC_FAMILY, 0, &family) == FcResultMatch &&
          getString_(match, FC_FILE, 0, &file) == FcResultMatch &&
          getString_(match, FC_STYLE, 0, &gotStyle) == FcResultMatch &&
          std::string(reinterpret_cast<char*>(family)) == kFamily &&
          std::string(reinterpret_cast<char*>(gotStyle)) == style)
        found = std::string(reinterpret_cast<char*>(file));
      // The strings read above belong to the match, so the path is copied into found before this
      // frees them.
      destroyPattern_(match);
    }
    destroyPattern_(want);
    return found;
  }

 private:
  template <typename F>
  bool find(F*& f, const char* name) {
    f = reinterpret_cast<F*>(dlsym(lib_, name));
    return f != nullptr;
  }

  void* lib_ = nullptr;
  FcConfig* config_ = nullptr;
  // decltype takes only the type from the header, so nothing here has to be linked against
  // fontconfig.
  decltype(FcInitLoadConfigAndFonts)* init_ = nullptr;
  decltype(FcConfigDestroy)* destroy_ = nullptr;
  decltype(FcPatternCreate)* create_ = nullptr;
  decltype(FcPatternAddString)* addString_ = nullptr;
  decltype(FcConfigSubstitute)* substitute_ = nullptr;
  decltype(FcDefaultSubstitute)* defaults_ = nullptr;
  decltype(FcFontMatch)* match_ = nullptr;
  decltype(FcPatternGetString)* getString_ = nullptr;
  decltype(FcPatternDestroy)* destroyPattern_ = nullptr;
};
#endif

// With the regular file installed but the bold one missing, for instance, the first call can still
// succeed through the fallback and the second throws, naming the style.
std::string locate(Fontconfig& fontconfig, const char* style, const char* debianFile) {
  if (auto f = fontconfig.ask(style); f && std::filesystem::is_regular_file(*f)) return *f;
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
  // Both files must be there. With the error code, a path that cannot be examined counts as
  // missing instead of throwing.
  if (std::filesystem::is_regular_file(dir + "DejaVuSans.ttf", ec) &&
      std::filesystem::is_regular_file(dir + "DejaVuSans-Bold.ttf", ec))
    return FontFiles{dir + "DejaVuSans.ttf", dir + "DejaVuSans-Bold.ttf"};
  Fontconfig fontconfig;
  return FontFiles{locate(fontconfig, "Book", "DejaVuSans.ttf"), locate(fontconfig, "Bold", "DejaVuSans-Bold.ttf")};
}

}  // namespace rc
