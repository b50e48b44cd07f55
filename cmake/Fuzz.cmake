# RC_FUZZ: every target gets libFuzzer's coverage hooks with ASan and UBSan; fuzz/ adds the
# harnesses. Clang only (scripts/fuzz.sh configures build-fuzz/ with it).
if(RC_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "RC_FUZZ needs clang (CXX=clang++); this is ${CMAKE_CXX_COMPILER_ID}")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # The warning set is written for GCC; clang skips the options it does not know, quietly.
  target_compile_options(rc_warnings INTERFACE -Wno-unknown-warning-option)
endif()
