#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (every library instrumented) and
# runs each for a while, printing the coverage it reached.
#   bash scripts/fuzz.sh [seconds per target, default 60] [target ...]
# FUZZ_AT_ONCE=n runs at most n targets at a time (default: all at once).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$ROOT"

SECONDS_EACH="${1:-60}"
shift || true
BUILD="$ROOT/build-fuzz"
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMI_FUZZ=ON -DLUMI_TESTS=OFF >/dev/null
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
  mapfile -t TARGETS < <(ninja -C "$BUILD" -t targets all | grep -oE '^[A-Za-z0-9_]+_fuzz(er)?:' | tr -d : |
                         grep -v '^cmake_' | sort -u)
fi
cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]}"

# Undefined behaviour stops a target like a crash, with the input kept.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$BUILD/corpus"
AT_ONCE="${FUZZ_AT_ONCE:-${#TARGETS[@]}}"
for t in "${TARGETS[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$AT_ONCE" ]; do wait -n || true; done
  exe="$(find "$BUILD" -type f -name "$t" -perm -u+x | head -n 1)"
  mkdir -p "$BUILD/corpus/$t"
  # Seeds kept beside a target's code (<folder>/fuzz/seeds/<target>) start its corpus.
  seeds=()
  while IFS= read -r d; do seeds+=("$d"); done < <(find "$ROOT" -path "$BUILD" -prune -o \
      -type d -path "*/fuzz/seeds/$t" -print)
  # The target's memory limit (lumi_add_fuzzer's MEMORY_LIMIT_MB): a run that
  # takes more, at once or in one allocation, is a fault with its input kept.
  limit="$(cat "$exe.memory_limit_mb" 2>/dev/null || echo 2048)"
  ( "$exe" -max_total_time="$SECONDS_EACH" -print_final_stats=1 -artifact_prefix="$BUILD/$t-" \
      -rss_limit_mb="$limit" -malloc_limit_mb="$limit" \
      "$BUILD/corpus/$t" "${seeds[@]}" > "$BUILD/$t.log" 2>&1 ||
      echo "$t: FAILED (see $BUILD/$t.log)" ) &
done
wait
for t in "${TARGETS[@]}"; do
  cov="$(grep -a -o 'cov: [0-9]*' "$BUILD/$t.log" | tail -n 1 || true)"
  echo "$t: ${cov:-no coverage line}"
done
