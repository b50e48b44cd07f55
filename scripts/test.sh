#!/usr/bin/env bash
# Checks that every include in src/ follows the layers of docs/layers.md, then sets up, builds
# and runs every test suite: first the normal build (build/), then the
# ASan + UBSan + LeakSanitizer build (build-asan/), then a short run of each fuzzing harness
# (clang, build-fuzz/). Exits non-zero if any build, test or fuzz run fails.
# Without a DISPLAY the suites run under a virtual X server (xvfb-run).
# JOBS=N overrides the parallelism of builds and ctest (default: nproc).
# FUZZ_SECONDS=S sets the fuzzing time per harness (default 30; 0 skips the stage).
# Last, the browser stage builds the WebAssembly game (scripts/web.sh, into build-web/) and plays
# it in headless chromium (tests/web/, node's test runner). WEB=0 skips it for a local run; CI
# always runs it.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="${JOBS:-$(nproc)}"
export JOBS="$jobs"

python3 scripts/check-layers.py || { echo "test.sh: an include crosses the layers (docs/layers.md)" >&2; exit 1; }

bash scripts/setup.sh || { echo "test.sh: setup failed" >&2; exit 1; }

# Sanitizer settings; values already in the environment come last and so win.
export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

display=()
if [[ -z "${DISPLAY:-}" ]]; then
  display=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp")
fi

summary=()
total_passed=0
total_failed=0
failed=0

# fail_stage LABEL TEXT: records a stage that failed or could not run.
fail_stage() {
  summary+=("$(printf '%-12s %s' "$1" "$2")")
  failed=1
}

# run_stage LABEL DIR BUILD-ARGS...: builds, then runs ctest in DIR and records the counts.
run_stage() {
  local label="$1" dir="$2"
  shift 2
  echo
  echo "=== test.sh: $label: build ==="
  local t0=$SECONDS
  if ! bash scripts/build.sh "$@"; then
    fail_stage "$label" "build FAILED, tests not run"
    return
  fi
  echo
  echo "=== test.sh: $label: ctest ==="
  local log="$dir/ctest.log" rc t1=$SECONDS
  "${display[@]}" ctest --test-dir "$dir" --output-on-failure --no-tests=error \
    --parallel "$jobs" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  local times="build $((t1 - t0)) s, ctest $((SECONDS - t1)) s"

  # ctest's closing line: "100% tests passed, 0 tests failed out of 42"
  local line passed=0 bad=0 total=0
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [[ -n "$line" ]]; then
    bad=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$line")
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    passed=$((total - bad))
  fi
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + bad))
  if ((rc != 0)); then
    failed=1
    if [[ -z "$line" ]]; then
      summary+=("$(printf '%-12s ctest FAILED (exit %d, no tests ran; %s)' "$label" "$rc" "$times")")
    else
      summary+=("$(printf '%-12s FAILED: %d passed, %d failed (%s)' "$label" "$passed" "$bad" "$times")")
    fi
  else
    summary+=("$(printf '%-12s ok: %d passed (%s)' "$label" "$passed" "$times")")
  fi
}

# run_fuzz: builds the harnesses and fuzzes them side by side for FUZZ_SECONDS each.
run_fuzz() {
  local seconds="${FUZZ_SECONDS:-30}" t0=$SECONDS
  if ((seconds <= 0)); then
    summary+=("$(printf '%-12s skipped (FUZZ_SECONDS=0)' fuzz)")
    return
  fi
  echo
  echo "=== test.sh: fuzz: $seconds s per harness ==="
  if bash scripts/fuzz.sh --seconds "$seconds"; then
    summary+=("$(printf '%-12s ok: no crash in %d s per harness (%d s in all)' fuzz "$seconds" $((SECONDS - t0)))")
  else
    summary+=("$(printf '%-12s FAILED: see build-fuzz/crashes/ (%d s)' fuzz $((SECONDS - t0)))")
    failed=1
  fi
}

# run_web: builds the browser game and runs the browser tests against build-web/.
run_web() {
  local label=browser t0=$SECONDS
  if [[ "${WEB:-1}" == 0 ]]; then
    summary+=("$(printf '%-12s skipped (WEB=0)' "$label")")
    return
  fi
  echo
  echo "=== test.sh: $label: build (scripts/web.sh) ==="
  if [[ ! -f scripts/web.sh ]]; then
    fail_stage "$label" "FAILED: scripts/web.sh is missing, the browser game cannot be built"
    return
  fi
  if ! bash scripts/web.sh; then
    fail_stage "$label" "build FAILED (scripts/web.sh), tests not run"
    return
  fi
  if [[ ! -d tests/web/node_modules/chrome-remote-interface ]] || ! command -v node >/dev/null 2>&1; then
    fail_stage "$label" "FAILED: the test driver is not installed (scripts/setup.sh runs npm ci in tests/web)"
    return
  fi
  echo
  echo "=== test.sh: $label: node --test tests/web ==="
  local log="$root/build-web/node-test.log" rc t1=$SECONDS
  # Each test file runs its own browsers on the software renderer: two cores a file.
  local files=$((jobs / 2))
  ((files < 1)) && files=1
  ((files > 3)) && files=3
  mkdir -p "$root/build-web"
  (cd tests/web && ROADCREW_WEB_DIR="$root/build-web" node --test --test-concurrency="$files" --test-reporter=tap) 2>&1 |
    tee "$log"
  rc=${PIPESTATUS[0]}
  local times="build $((t1 - t0)) s, tests $((SECONDS - t1)) s"
  # The runner's closing lines: "# pass 20", "# fail 0".
  local passed bad
  passed=$(grep -E '^# pass [0-9]+$' "$log" | tail -n 1 | grep -oE '[0-9]+' || true)
  bad=$(grep -E '^# fail [0-9]+$' "$log" | tail -n 1 | grep -oE '[0-9]+' || true)
  total_passed=$((total_passed + ${passed:-0}))
  total_failed=$((total_failed + ${bad:-0}))
  if ((rc != 0)) && [[ -z "$passed" ]]; then
    fail_stage "$label" "tests FAILED (exit $rc, no results; $times)"
  elif ((rc != 0)); then
    fail_stage "$label" "FAILED: $passed passed, ${bad:-0} failed ($times)"
  elif [[ -z "$passed" || "$passed" == 0 ]]; then
    fail_stage "$label" "FAILED: no browser test ran ($times)"
  else
    summary+=("$(printf '%-12s ok: %d passed (%s)' "$label" "$passed" "$times")")
  fi
}

start=$SECONDS
run_stage "tests" "$root/build"
run_stage "asan+ubsan" "$root/build-asan" --sanitize
run_fuzz
run_web

echo
echo "=== test.sh: summary ($((SECONDS - start)) s) ==="
printf '%s\n' "${summary[@]}"
if ((failed)); then
  echo "test.sh: FAILED"
  exit 1
fi
echo "total: $total_passed passed, $total_failed failed"
