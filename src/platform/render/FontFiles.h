#pragma once
// Where DejaVu Sans lives on this system: the Debian path of fonts-dejavu-core, else wherever
// fontconfig knows of it. Throws std::runtime_error saying what to install when it is missing.
#include <string>

namespace rc {

struct FontFiles {
  std::string regular;
  std::string bold;
};

FontFiles findDejaVuSans();

}  // namespace rc
