#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang into build-fuzz/ and fuzzes each for a while.
# Usage: scripts/fuzz.sh [--seconds S] [--jobs N] [HARNESS...]
#   --seconds S  fuzzing time per harness (default 60); the harnesses run side by side
#   --jobs N     fuzzing processes per harness (default 1; more uses libFuzzer's -fork=N)
#   HARNESS      fuzz_scene, fuzz_scenario (default: both)
# Seeds are the scene and scenario files of scenes/ and tests/, and a few made here: inputs
# nested as deep and files as large as -max_len allows. The corpus grows in
# build-fuzz/corpus/<harness>/ and is kept between runs. A crash, leak or timeout is saved in
# build-fuzz/crashes/<harness>/ and fails the run; replay one with
#   build-fuzz/fuzz/<harness> build-fuzz/crashes/<harness>/<file>
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
seconds=60
forks=1
harnesses=()
while (($#)); do
  case "$1" in
    --seconds) seconds="${2:?--seconds needs a value}"; shift 2 ;;
    --jobs) forks="${2:?--jobs needs a value}"; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    fuzz_scene|fuzz_scenario) harnesses+=("$1"); shift ;;
    *) echo "fuzz.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz.sh: --seconds wants a whole number above 0" >&2; exit 2; }
[[ "$forks" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz.sh: --jobs wants a whole number above 0" >&2; exit 2; }
((${#harnesses[@]})) || harnesses=(fuzz_scene fuzz_scenario)

dir="$root/build-fuzz"
jobs="${JOBS:-$(nproc)}"
args=()
[[ -f "$dir/CMakeCache.txt" ]] || args+=(-G Ninja)
echo "fuzz.sh: configuring $dir with clang"
# As in scripts/build.sh, CI builds join files into unity builds and keep only line tables.
if [[ -n "${CI:-}" ]]; then
  args+=(-DCMAKE_UNITY_BUILD=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
else
  args+=(-DCMAKE_UNITY_BUILD=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g -DNDEBUG")
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" "${args[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRC_FUZZ=ON -DRC_BUILD_TESTS=OFF -DRC_BUILD_BENCH=OFF -DRC_WERROR=OFF >/dev/null ||
  { echo "fuzz.sh: configure failed" >&2; exit 1; }
echo "fuzz.sh: building ${harnesses[*]} with $jobs jobs"
cmake --build "$dir" --parallel "$jobs" --target "${harnesses[@]}" ||
  { echo "fuzz.sh: build failed" >&2; exit 1; }

# seeds HARNESS: prints the seed files, one a line.
seeds() {
  case "$1" in
    fuzz_scene)
      find scenes tests -name '*.json' ! -name build.json ! -path '*/playbooks/*' \
        ! -path 'tests/scenarios/*' 2>/dev/null ;;
    fuzz_scenario)
      { find tests/scenarios -name '*.json'; find scenes tests -path '*/playbooks/*.json'; } \
        2>/dev/null | sort -u ;;
  esac
}

# repeat TEXT N: TEXT N times.
repeat() {
  local out
  printf -v out '%*s' "$2" ''
  printf '%s' "${out// /$1}"
}

# made HARNESS DIR: writes the made seeds into DIR. Each stays within -max_len (65536 bytes).
made() {
  local d="$2"
  case "$1" in
    fuzz_scene)
      { printf '{"objects": [{"name": "A", "tag": '; repeat '[' 32000; repeat ']' 32000; printf '}]}'; } >"$d/made_deep_arrays.json"
      { printf '{"objects": ['; repeat '{"name": "A", "children": [' 2000; repeat ']}' 2000; printf ']}'; } >"$d/made_deep_objects.json"
      { printf '{"objects": [{"name": "Top"}'; for ((i = 0; i < 1200; ++i)); do
          printf ', {"name": "B%d", "rigidbody": {}, "collider": {}}' "$i"; done; printf ']}'; } >"$d/made_many_bodies.json" ;;
    fuzz_scenario)
      { printf '{"steps": [{"expect": '; repeat '[' 32000; repeat ']' 32000; printf '}]}'; } >"$d/made_deep_expect.json"
      { printf '{"steps": [{"expect": '; repeat '{"kind": ' 6500; printf '1'; repeat '}' 6500; printf '}]}'; } >"$d/made_deep_objects.json"
      { printf '{"steps": [{"wait": 0}'; for ((i = 0; i < 4900; ++i)); do printf ', {"wait": 1}'; done; printf ']}'; } >"$d/made_many_steps.json" ;;
  esac
}

dict() {
  case "$1" in
    fuzz_scene) echo "$root/fuzz/scene.dict" ;;
    fuzz_scenario) echo "$root/fuzz/scenario.dict" ;;
  esac
}

pids=()
for h in "${harnesses[@]}"; do
  rm -rf "$dir/seeds/$h"
  mkdir -p "$dir/seeds/$h" "$dir/corpus/$h" "$dir/crashes/$h" "$dir/logs"
  n=0
  while IFS= read -r f; do
    cp "$f" "$dir/seeds/$h/$(echo "$f" | tr / _)"
    n=$((n + 1))
  done < <(seeds "$h")
  made "$h" "$dir/seeds/$h"
  n=$(ls "$dir/seeds/$h" | wc -l)
  echo "fuzz.sh: $h: $n seed files, $seconds s"
  fork=()
  ((forks > 1)) && fork=(-fork="$forks" -ignore_crashes=0)
  # The corpus folder comes first: libFuzzer writes the inputs it finds there.
  "$dir/fuzz/$h" "$dir/corpus/$h" "$dir/seeds/$h" -dict="$(dict "$h")" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=65536 \
    -artifact_prefix="$dir/crashes/$h/" -print_final_stats=1 "${fork[@]}" \
    >"$dir/logs/$h.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!harnesses[@]}"; do
  h="${harnesses[$i]}"
  if wait "${pids[$i]}"; then
    # One process ends with its stats; fork mode with its last "#N:" status line.
    runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$dir/logs/$h.log" | grep -Eo '[0-9]+$' | tail -n 1)
    [[ -n "$runs" ]] || runs=$(grep -Eo '^#[0-9]+:' "$dir/logs/$h.log" | tr -d '#:' | tail -n 1)
    echo "fuzz.sh: $h: ok, ${runs:-?} inputs run, corpus $(ls "$dir/corpus/$h" | wc -l) files"
  else
    failed=1
    echo "fuzz.sh: $h: FAILED; the end of $dir/logs/$h.log:" >&2
    tail -n 60 "$dir/logs/$h.log" >&2
    echo "fuzz.sh: $h: saved inputs: $(ls "$dir/crashes/$h" | tr '\n' ' ')" >&2
  fi
done
exit "$failed"
