# Warnings for our own targets only; third-party headers come in as SYSTEM.
add_library(rc_warnings INTERFACE)
target_compile_options(rc_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
  -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
# GCC 12 reports false -Wrestrict hits inside std::string concatenation at -O2.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(rc_warnings INTERFACE -Wno-restrict)
endif()
if(RC_WERROR)
  # GCC 12 reports false null dereferences in libstdc++ code inlined from CLI11 at -O2.
  target_compile_options(rc_warnings INTERFACE -Werror -Wno-error=null-dereference)
endif()

if(RC_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
