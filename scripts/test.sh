#!/usr/bin/env bash
# Installs what is needed, builds everything with the sanitizers and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$ROOT"

bash scripts/install-deps.sh

# Every C++ file follows .clang-format (LUMI_SKIP_FORMAT_CHECK=1 skips this).
bash scripts/check-format.sh

BUILD="$ROOT/build-test"
# Line tables only (-g1): sanitizer reports and debuggers keep file and line.
# -Og compiles the libraries about as fast as -O0 (a third faster than -O1)
# and keeps the warnings only an optimising compile gives (-Wmaybe-uninitialized).
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" \
  -DLUMI_TESTS=ON -DLUMI_SANITIZE=ON -DLUMI_WERROR=ON
cmake --build "$BUILD" -j "$JOBS"
# LUMI_CLANG_CHECK=1: the libraries and programs also parse with clang 14, the
# fuzz build's compiler. Off by default: it costs about a fifth of a cold build.
if [ -n "${LUMI_CLANG_CHECK:-}" ]; then
  bash scripts/check-clang.sh "$BUILD"
fi

# What runs beside the tests is stopped on exit.
LOAD_PIDS=()
stop_beside() {
  if [ ${#LOAD_PIDS[@]} -gt 0 ]; then
    kill "${LOAD_PIDS[@]}" 2>/dev/null || true
    wait "${LOAD_PIDS[@]}" 2>/dev/null || true
  fi
  if declare -F stop_test_services >/dev/null; then stop_test_services; fi
}
trap stop_beside EXIT

# Services the tests talk to (a loopback PostgreSQL server).
if [ -x scripts/test-services.sh ]; then
  source scripts/test-services.sh
  start_test_services
  if [ -n "${CI:-}" ] && [ -z "${LUMI_TEST_PG:-}" ]; then
    echo "The PostgreSQL test server did not start; CI runs the database tests on both engines." >&2
    exit 1
  fi
fi

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
# LUMI_TEST_LOAD=1: the tests run on a busy machine, beside a CPU hog on
# every core this script may use (stress-ng), as CI may. A test that fails
# only then waits for a time instead of for the event it needs.
if [ -n "${LUMI_TEST_LOAD:-}" ] && [ "${LUMI_TEST_LOAD}" != "0" ]; then
  cores="$(nproc)"
  stress-ng --cpu "$cores" --cpu-method all --quiet &
  LOAD_PIDS+=("$!")
  echo "LUMI_TEST_LOAD: stress-ng on $cores core(s) beside the tests"
fi

# Most tests wait on peers (the player, sockets, databases) rather than compute:
# three jobs a core keep the cores busy.
ctest --test-dir "$BUILD" --output-on-failure -j "$((JOBS * 3))"
