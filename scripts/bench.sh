#!/usr/bin/env bash
# Builds every benchmark in Release (its own build folder, tests off) and runs
# them all. Prints one line per path: the path's figure, its baseline measured
# in the same run, their ratio, the target and whether it is met. Each path
# and its baseline run in turns and their medians are compared.
#
#   scripts/bench.sh [rounds]     rounds per comparison (default 7, at least 5)
#
# LUMI_BENCH_BUILD names the build folder (default build-bench), JOBS the
# build jobs (default 3), LUMI_BENCH_ONLY a regular expression of the
# benchmark programs to run. The PostgreSQL read needs a server: a throwaway
# one is started as for the tests (scripts/test-services.sh).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$ROOT"

ROUNDS="${1:-7}"
[ "$ROUNDS" -ge 5 ] 2>/dev/null || ROUNDS=5
BUILD="${LUMI_BENCH_BUILD:-$ROOT/build-bench}"
BUILD_JOBS="${JOBS:-3}"
[ "$BUILD_JOBS" -gt 3 ] && BUILD_JOBS=3
ONLY="${LUMI_BENCH_ONLY:-.}"

BENCHES=(scheduler_db_benchmark font_benchmark playfile_benchmark link_benchmark
         transmission_transfer_benchmark player_upload_benchmark player_render_benchmark
         converter_benchmark preview_benchmark eventlogger_benchmark text_entry_bench
         badword_benchmark master_schedule_benchmark file_search_benchmark
         engine_pass_benchmark document_fill_benchmark document_open_benchmark transmit_benchmark onboard_upload_benchmark
         packandgo_benchmark workbook_link_benchmark)
SELECTED=()
for b in "${BENCHES[@]}"; do [[ "$b" =~ $ONLY ]] && SELECTED+=("$b"); done
[ "${#SELECTED[@]}" -gt 0 ] || { echo "bench.sh: no benchmark matches $ONLY" >&2; exit 2; }

mkdir -p "$BUILD"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMI_TESTS=OFF \
  -DLUMI_BENCHMARKS=ON >"$BUILD/bench-configure.log" 2>&1 ||
  { cat "$BUILD/bench-configure.log" >&2; exit 1; }
cmake --build "$BUILD" -j "$BUILD_JOBS" --target "${SELECTED[@]}" ZQX >/dev/null ||
  { echo "bench.sh: the benchmarks did not build" >&2; exit 1; }

if [ -f scripts/test-services.sh ] && [ -z "${LUMI_TEST_PG:-}" ]; then
  source scripts/test-services.sh
  start_test_services >/dev/null
  trap stop_test_services EXIT
fi
export QT_QPA_PLATFORM=offscreen

program() { find "$BUILD" -type f -name "$1" -perm -u+x | head -n 1; }

# row NAME FIGURE BASELINE UNIT RATIO OP TARGET: one line as the benchmarks print it.
row() {
  awk -v n="$1" -v f="$2" -v b="$3" -v u="$4" -v r="$5" -v op="$6" -v t="$7" 'BEGIN {
    met = (op == "<=") ? (r + 0 <= t + 0) : (r + 0 >= t + 0)
    printf "%-58s %12.4g %12.4g %-10s ratio %7.3f (target %s %.2f) %s\n", n, f, b, u, r, op, t,
           met ? "met" : "NOT MET"
  }'
}

# budget NAME FIGURE BUDGET UNIT: a figure against a fixed allowance (ratio <= 1).
budget() {
  row "$1" "$2" "$3" "$4" "$(awk -v f="$2" -v b="$3" 'BEGIN { print f / b }')" "<=" 1.00
}

# The programs' own report lines pass through; the others are read here.
FAILED=0
run() {
  local name="$1"; shift
  local exe out
  exe="$(program "$name")"
  [ -n "$exe" ] || { echo "$name: not built" >&2; FAILED=1; return; }
  out="$("$exe" "$@" 2>&1)" || { printf '%s\n' "$out" | tail -n 5 >&2; echo "$name failed" >&2; FAILED=1; }
  printf '%s\n' "$out"
}

echo "Release benchmarks, $ROUNDS rounds each, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-58s %12s %12s\n" "path" "figure" "baseline"
for b in "${SELECTED[@]}"; do
  case "$b" in
    scheduler_db_benchmark | font_benchmark | playfile_benchmark | link_benchmark | badword_benchmark | \
      file_search_benchmark | master_schedule_benchmark | engine_pass_benchmark | document_fill_benchmark | \
      document_open_benchmark | \
      transmit_benchmark | onboard_upload_benchmark | packandgo_benchmark | workbook_link_benchmark)
      run "$b" "$ROUNDS" | grep -E '\(target (<=|>=)|skipped'
      ;;
    transmission_transfer_benchmark)
      # Transfer speed against a raw client to the same player; pacing against line rate.
      run "$b" | awk '
        /over loopback TCP/ { tcp = 1 } /pseudo-terminal/ { tcp = 0 }
        tcp && /^  by name, rounds/ {
          m = $9; sub(/,$/, "", m); l = $NF
          printf "transfer 1 MB over loopback TCP, by name, median of rounds|%s|1|x|%s|>=|0.90\n", m, m
          printf "transfer 1 MB over loopback TCP, by name, lowest round|%s|1|x|%s|>=|0.75\n", l, l
          next }
        tcp && /^  (by name|pipelined|buffered) / {
          name = $1 == "by" ? "by name" : $1; r = $NF
          printf "transfer 1 MB over loopback TCP, %s, speed to raw|%s|1|x|%s|>=|0.80\n", name, r, r }
        !tcp && /ratio to line rate/ {
          name = substr($0, 3, 10); sub(/ +$/, "", name); r = $NF
          printf "transfer 128 kB over pseudo-terminals, %s, speed to line|%s|1|x|%s|>=|0.90\n", name, r, r }' |
        while IFS='|' read -r n f bl u r op t; do row "$n" "$f" "$bl" "$u" "$r" "$op" "$t"; done
      ;;
    player_upload_benchmark)
      # The player's own cost per block against a peer that only answers.
      run "$b" | sed -n 's/.*player \([0-9.]*\) us\/block, echo peer \([0-9.]*\) us\/block, ratio \([0-9.]*\).*/\1 \2 \3/p' |
        while read -r f bl r; do
          row "player upload 1 MB, us a block (baseline: echo peer)" "$f" "$bl" "us" "$r" "<=" 1.30
        done
      ;;
    player_render_benchmark)
      run "$b" | sed -n 's/.*CPU \([0-9.]*\) % of one core (baseline waits \([0-9.]*\) %.*/\1 \2/p' |
        while read -r f bl; do budget "player 256x64 scroll, % of one core (baseline: 15 % budget)" "$f" 15 "%"; done
      ;;
    converter_benchmark)
      run "$b" | sed -n 's/^text playfile, 1,000 frames: *\([0-9.]*\) ms.*/\1/p' |
        while read -r f; do budget "converter, 1,000 text frames, ms (baseline: 1 s budget)" "$f" 1000 "ms"; done
      ;;
    preview_benchmark)
      run "$b" | sed -n 's/^real-time play: \([0-9.]*\) % of one core.*/\1/p' |
        while read -r f; do budget "preview real-time play, % of one core (baseline: 15 % budget)" "$f" 15 "%"; done
      ;;
    eventlogger_benchmark)
      # One write and one look at the path per event.
      run "$b" "$ROUNDS" | grep -E '\(target (<=|>=)|against an open'
      ;;
    text_entry_bench)
      # A keystroke's redraw against the 33.3 ms that 30 characters a second leave.
      run "$b" --benchmark_repetitions="$ROUNDS" --benchmark_report_aggregates_only=true |
        awk '$1 ~ /^BM_Keystroke\/1_median$/ { print $2 }' |
        while read -r f; do
          budget "text entry keystroke, ms (baseline: 33.3 ms at 30 chars/s)" "$(awk -v f="$f" 'BEGIN { print f / 1000 }')" 33.3 "ms"
        done
      ;;
  esac
done
exit "$FAILED"
