#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, and only those missing.
# Usage: scripts/setup.sh [--check]
#   --check   only report what is missing (exit 1 if anything is), install nothing.
set -euo pipefail

packages=(
  # build tools
  cmake g++ make ninja-build pkg-config git
  # libraries
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libepoxy-dev libglm-dev libbullet-dev
  libsqlite3-dev nlohmann-json3-dev libfmt-dev libcli11-dev libfontconfig-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  # tests: a virtual X display with software GL, and .desktop file checks
  xvfb xauth libgl1-mesa-dri libegl-mesa0 desktop-file-utils
  # fuzzing and clang's sanitizer runtimes
  clang libclang-rt-14-dev
)

check_only=0
for arg in "$@"; do
  case "$arg" in
    --check) check_only=1 ;;
    -h|--help) sed -n '2,4p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "setup.sh: unknown argument '$arg'" >&2; exit 2 ;;
  esac
done

# --- browser tests (tests/web/): headless chromium, node and npm, and the driver's npm packages ---
# node and npm count as present when their commands are (a node from elsewhere brings its npm).
packages+=(chromium)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

# Installs tests/web's pinned packages from its lock file, only when the lock file changed since
# the last install. With --check, only says whether that is needed.
web_driver_deps() {
  local dir
  dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/web"
  [[ -f "$dir/package-lock.json" ]] || return 0
  cmp -s "$dir/package-lock.json" "$dir/node_modules/.installed-lock.json" 2>/dev/null && return 0
  if [[ "${1:-}" == --check ]]; then
    echo "setup.sh: tests/web needs 'npm ci'"
    return 1
  fi
  command -v npm >/dev/null 2>&1 || { echo "setup.sh: npm is missing, cannot install tests/web" >&2; return 1; }
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error) || {
    echo "setup.sh: 'npm ci' in tests/web failed" >&2; return 1; }
  cp "$dir/package-lock.json" "$dir/node_modules/.installed-lock.json"
  echo "setup.sh: installed the browser test driver (tests/web/node_modules)"
}

# Runs once the Debian packages are settled, whichever way the script ends: only after a
# success, since npm comes from those packages.
web_driver_on_exit() {
  local status=$?
  ((status == 0)) || exit "$status"
  if ((check_only)); then web_driver_deps --check; else web_driver_deps; fi
}
trap web_driver_on_exit EXIT
# --- end of browser tests ---

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "setup.sh: this is not a Debian-based system; install the equivalents of: ${packages[*]}" >&2
  exit 1
fi

# Fills "missing". One dpkg-query for all packages keeps the common case well under a second;
# a package counts only when fully installed ("ii"), not when just its config files are left.
find_missing() {
  local -A installed=()
  local name status p
  while read -r name status; do
    [[ "$status" == ii ]] && installed["$name"]=1
  done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null || true)
  missing=()
  for p in "${packages[@]}"; do
    [[ -n "${installed[$p]:-}" ]] || missing+=("$p")
  done
}

find_missing

if ((${#missing[@]} == 0)); then
  echo "setup.sh: all ${#packages[@]} packages present"
  exit 0
fi

echo "setup.sh: missing packages: ${missing[*]}"
if ((check_only)); then
  exit 1
fi

if [[ $(id -u) -eq 0 ]]; then
  apt=(apt-get)
elif command -v sudo >/dev/null 2>&1; then
  # Without a terminal, sudo must not wait for a password nobody can type.
  if [[ -t 0 ]]; then apt=(sudo); else apt=(sudo -n); fi
  apt+=(env DEBIAN_FRONTEND=noninteractive apt-get)
else
  apt=()
fi

give_up() {
  echo "setup.sh: could not install the missing packages ($1)." >&2
  echo "setup.sh: as root, run: apt-get update && apt-get install ${missing[*]}" >&2
  exit 1
}

((${#apt[@]} > 0)) || give_up "not root and no sudo"

export DEBIAN_FRONTEND=noninteractive
"${apt[@]}" update -q || give_up "apt-get update failed"
"${apt[@]}" install -y -q --no-install-recommends "${missing[@]}" </dev/null || give_up "apt-get install failed"
wanted=("${missing[@]}")
find_missing
((${#missing[@]} == 0)) || give_up "still not installed after apt-get"
echo "setup.sh: installed ${wanted[*]}"
