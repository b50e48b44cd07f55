#!/usr/bin/env bash
# Builds the browser version of the game into build-web/ (page, loader, WebAssembly, scene data).
# Usage: scripts/web.sh [--serve [PORT]]
#   --serve [PORT]  then serve build-web/ on 127.0.0.1 (port 8080 unless given; PORT env too).
# Environment: JOBS (parallel jobs), BUILD_WEB (the build folder, default build-web).
# The C/C++ libraries are built once from Debian's source packages into BUILD_WEB/deps/, one
# folder per package version; a new version in the archive rebuilds only that package.
set -Eeuo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=${BUILD_WEB:-build-web}
[[ "$out" = /* ]] || out="$root/$out"
jobs=${JOBS:-$(nproc)}
serve=0
port=${PORT:-8080}

while (($#)); do
  case "$1" in
    --serve) serve=1; if [[ "${2:-}" =~ ^[0-9]+$ ]]; then port=$2; shift; fi ;;
    -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift
done

step="starting"
# Descriptor 3 is the terminal's stderr, also while a build step writes into its log.
exec 3>&2
trap 'echo "web.sh: FAILED while $step" >&3' ERR
say() { echo "web.sh: $*"; }
fail() { echo "web.sh: FAILED: $*" >&2; trap - ERR; exit 1; }

step="installing what is missing"
if ! scripts/setup.sh --check >/dev/null 2>&1; then
  scripts/setup.sh || fail "scripts/setup.sh could not install the build's packages"
fi

# Debian's emcc runs its JavaScript tools under the system node, which finds acorn only here.
export NODE_PATH=/usr/share/nodejs
# Debian ships emscripten's system libraries prebuilt (and frozen) in its own cache.
command -v emcc >/dev/null || fail "emcc not found after setup"

deps="$out/deps"
prefix="$deps/prefix"
mkdir -p "$deps/src" "$prefix/include" "$prefix/lib"

# The newest version of a source package the archive offers.
src_version() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1
}

# Unpacks source package $1 (Debian's patches applied) and prints the folder; downloads only
# when the version is not there yet.
unpack() {
  local name=$1 version=$2 dir="$deps/src/$1-${2#*:}"
  if [[ ! -f "$dir/.unpacked" ]]; then
    rm -rf "$dir" "$deps/src/dl-$name"
    mkdir -p "$deps/src/dl-$name"
    (cd "$deps/src/dl-$name" && apt-get source --download-only "$name=$version" >/dev/null 2>&1) ||
      fail "cannot download the Debian source package $name $version (is the deb-src entry there? run scripts/setup.sh)"
    dpkg-source --no-check -x "$deps/src/dl-$name/"*.dsc "$dir" >/dev/null ||
      fail "cannot unpack the source package $name $version"
    rm -rf "$deps/src/dl-$name"
    rm -f "$deps/src/${name}_"*  # the tarballs dpkg-source leaves beside the tree
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# build_dep NAME FUNCTION: runs FUNCTION SRC_DIR once per version of NAME.
build_dep() {
  local name=$1 fn=$2 version stamp dir t0
  version=$(src_version "$name")
  [[ -n "$version" ]] || fail "the archive has no source package $name (run scripts/setup.sh for the deb-src entry)"
  stamp="$prefix/.$name-${version#*:}"
  [[ -f "$stamp" ]] && return 0
  say "building $name $version"
  t0=$SECONDS
  step="unpacking $name $version"
  dir=$(unpack "$name" "$version")
  rm -f "$prefix/.$name-"*
  # Not behind ||, so that set -e stops the build function at its first failing command.
  step="building $name $version (log: $deps/$name.log)"
  "$fn" "$dir" >"$deps/$name.log" 2>&1
  touch "$stamp"
  say "built $name in $((SECONDS - t0)) s"
}

cmake_dep() {  # SRC BUILD_DIR CMAKE_ARGS...
  local src=$1 bld=$2
  shift 2
  rm -rf "$bld"
  emcmake cmake -S "$src" -B "$bld" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
}

dep_sdl2() {
  # Known results of its configure checks, for the versions they were taken with.
  local upstream emver checks
  upstream=$(basename "$1" | sed -E 's/^libsdl2-([0-9.]+).*/\1/')
  emver=$(emcc --version | sed -nE '1s/.* ([0-9]+\.[0-9]+\.[0-9]+).*/\1/p')
  checks="$root/cmake/web/sdl2-$upstream-emscripten-$emver-checks.cmake"
  local preload=()
  [[ -f "$checks" ]] && preload=(-C "$checks")
  cmake_dep "$1" "$1/build-em" "${preload[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  cmake --build "$1/build-em" -j "$jobs"
  cp "$1/build-em/libSDL2.a" "$prefix/lib/"
  # The source tree's headers: its SDL_config.h picks the emscripten configuration.
  rm -rf "$prefix/include/SDL2"
  mkdir -p "$prefix/include/SDL2"
  cp "$1"/include/*.h "$prefix/include/SDL2/"
}

dep_bullet() {
  cmake_dep "$1" "$1/build-em" -DBUILD_SHARED_LIBS=OFF -DBUILD_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF
  cmake --build "$1/build-em" -j "$jobs" --target BulletDynamics BulletCollision LinearMath
  local lib
  for lib in BulletDynamics BulletCollision LinearMath; do
    cp "$(find "$1/build-em" -name "lib$lib.a" | head -n 1)" "$prefix/lib/"
  done
  rm -rf "$prefix/include/bullet"
  mkdir -p "$prefix/include/bullet"
  (cd "$1/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
}

dep_zlib() {
  # Its CMake file wants Windows resources the Debian source leaves out; the library is these
  # files (no gz* file functions: the game only deflates PNG data in memory).
  local objs=() f
  mkdir -p "$1/em-include"
  cp "$1/zconf.h.in" "$1/em-include/zconf.h"
  for f in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -c "$1/$f.c" -o "$1/$f.o" -I"$1/em-include" -I"$1"
    objs+=("$1/$f.o")
  done
  rm -f "$prefix/lib/libz.a"
  emar rcs "$prefix/lib/libz.a" "${objs[@]}"
  mkdir -p "$prefix/include/zlib"
  cp "$1/zlib.h" "$1/em-include/zconf.h" "$prefix/include/zlib/"
}

dep_freetype() {
  cmake_dep "$1" "$1/build-em" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  cmake --build "$1/build-em" -j "$jobs"
  cp "$1/build-em/libfreetype.a" "$prefix/lib/"
  rm -rf "$prefix/include/freetype2"
  mkdir -p "$prefix/include/freetype2"
  cp -r "$1/include/." "$prefix/include/freetype2/"
}

t_deps=$SECONDS
build_dep libsdl2 dep_sdl2
build_dep bullet dep_bullet
build_dep zlib dep_zlib
build_dep freetype dep_freetype
say "dependencies ready ($((SECONDS - t_deps)) s)"

# Header-only libraries from their Debian packages, copied so the host's /usr/include never is
# on the browser build's path.
step="copying the header-only libraries"
headers="$prefix/include/headers"
mkdir -p "$headers"
for h in nlohmann glm CLI fmt stb; do
  [[ -d /usr/include/$h ]] || fail "/usr/include/$h is missing (run scripts/setup.sh)"
  if [[ ! -d "$headers/$h" ]] || ! diff -rq "/usr/include/$h" "$headers/$h" >/dev/null 2>&1; then
    rm -rf "${headers:?}/$h"
    cp -r "/usr/include/$h" "$headers/$h"
  fi
done

step="configuring the game"
obj="$out/obj"
t_game=$SECONDS
# The game's code generation, compiling and linking (wasm-opt runs at the same level). -O3 as the
# desktop's Release build: a tenth off the warm frame against -O2 (bench/web/bench.mjs).
opt="-O3 -DNDEBUG"
configure=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=$opt" "-DCMAKE_C_FLAGS_RELEASE=$opt"
  -DRC_WEB_PREFIX="$prefix" -DRC_BUILD_TESTS=OFF -DRC_BUILD_BENCH=OFF)
# A tree configured with other settings is configured again, so a change here reaches the build.
if [[ ! -f "$obj/build.ninja" || "$(cat "$obj/.configured-with" 2>/dev/null)" != "${configure[*]}" ]]; then
  [[ -f "$obj/build.ninja" ]] || rm -f "$obj/CMakeCache.txt"
  emcmake cmake -S "$root" -B "$obj" -G Ninja "${configure[@]}" >"$out/obj-configure.log" 2>&1 ||
    { cat "$out/obj-configure.log" >&2; fail "configuring the game with emcmake (log: $out/obj-configure.log)"; }
  echo "${configure[*]}" >"$obj/.configured-with"
fi
step="building the game"
say "building the game"
cmake --build "$obj" -j "$jobs" --target roadcrew || fail "building the game"

step="laying out $out"
for f in roadcrew.js roadcrew.wasm roadcrew.data; do
  [[ -f "$obj/src/app/$f" ]] || fail "the build made no $f"
  cp -p "$obj/src/app/$f" "$out/$f"
done
cp web/index.html web/roadcrew-page.js "$out/"
if [[ -f web/pwa.sh ]]; then
  step="adding the installable web app (web/pwa.sh)"
  bash web/pwa.sh "$out" || fail "web/pwa.sh $out"
fi
say "built the game in $((SECONDS - t_game)) s: $out/index.html ($(du -k "$out/roadcrew.wasm" | cut -f1) KB wasm, $(du -k "$out/roadcrew.data" | cut -f1) KB data)"

if ((serve)); then
  trap - ERR
  say "serving $out on http://127.0.0.1:$port/ (Ctrl+C stops)"
  cd "$out"
  exec python3 -m http.server --bind 127.0.0.1 "$port"
fi
