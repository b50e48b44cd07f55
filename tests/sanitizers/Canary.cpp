// Does one thing each sanitizer must report, so a run where a sanitizer is off (an option in the
// environment, a flag lost from the build) fails instead of passing quietly.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
void* volatile kept;
volatile int big = INT_MAX;
volatile int zero = 0;
}  // namespace

int main(int argc, char** argv) {
  const char* what = argc > 1 ? argv[1] : "";
  if (std::strcmp(what, "leak") == 0) {
    kept = std::malloc(48);
    kept = nullptr;
    return 0;
  }
  if (std::strcmp(what, "freed") == 0) {
    char* volatile bytes = static_cast<char*>(std::malloc(8));
    std::free(bytes);
    return bytes[zero];
  }
  if (std::strcmp(what, "signed") == 0) {
    std::printf("%d\n", big + 1);
    return 0;
  }
  std::fprintf(stderr, "usage: sanitizer_canary leak|freed|signed\n");
  return 2;
}
