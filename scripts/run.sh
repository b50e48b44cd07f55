#!/usr/bin/env bash
# Sets up, builds and starts the game (windowed unless --headless is given).
# Usage: scripts/run.sh [roadcrew options...]   e.g. scripts/run.sh --level 3
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh" >&2
bash "$root/scripts/build.sh" >&2
exec "$root/build/src/app/roadcrew" "$@"
