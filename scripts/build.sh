#!/usr/bin/env bash
# Configures and builds the project.
# Usage: scripts/build.sh [--sanitize] [--release]
#   (default)   RelWithDebInfo into build/
#   --sanitize  ASan + UBSan into build-asan/ (Debug at -O1, no benchmarks)
#   --release   Release instead of RelWithDebInfo
# CI=... turns warnings into errors. JOBS=N overrides the parallelism (default: nproc).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sanitize=0
release=0
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=1 ;;
    --release) release=1 ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "build.sh: unknown argument '$arg'" >&2; exit 2 ;;
  esac
done

# CI keeps only line tables (-g1): enough for sanitizer reports and backtraces, and a fifth
# less build time than full debug information.
# CI also joins each target's files into unity builds, which halves the build's CPU time.
debug=-g
unity=OFF
if [[ -n "${CI:-}" ]]; then
  debug=-g1
  unity=ON
fi

args=()
if ((sanitize)); then
  dir="$root/build-asan"
  args+=(-DRC_SANITIZE=ON -DRC_BUILD_BENCH=OFF)
  if ((release)); then
    args+=(-DCMAKE_BUILD_TYPE=Release)
  else
    # -O1 keeps sanitized tests quick while leaving asserts on.
    args+=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=$debug -O1" "-DCMAKE_C_FLAGS_DEBUG=$debug -O1")
  fi
else
  dir="$root/build"
  args+=(-DRC_SANITIZE=OFF)
  if ((release)); then
    args+=(-DCMAKE_BUILD_TYPE=Release)
  else
    args+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 $debug -DNDEBUG"
      "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 $debug -DNDEBUG")
  fi
fi

args+=(-DCMAKE_UNITY_BUILD=$unity)

# Set explicitly every time, so a value cached by an earlier CI run does not stick.
if [[ -n "${CI:-}" ]]; then
  args+=(-DRC_WERROR=ON)
else
  args+=(-DRC_WERROR=OFF)
fi

# An existing build folder keeps the generator it was made with; CMake refuses to switch.
if [[ ! -f "$dir/CMakeCache.txt" ]]; then
  if command -v ninja >/dev/null 2>&1; then
    args+=(-G Ninja)
  else
    args+=(-G "Unix Makefiles")
  fi
fi

jobs="${JOBS:-$(nproc)}"

echo "build.sh: configuring $dir"
cmake -S "$root" -B "$dir" "${args[@]}"
echo "build.sh: building $dir with $jobs jobs"
cmake --build "$dir" --parallel "$jobs"
