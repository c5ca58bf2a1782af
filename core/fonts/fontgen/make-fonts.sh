#!/usr/bin/env bash
# Rebuilds the built-in LED font files in core/fonts/bin from the
# public-domain "fixed" bitmap fonts of Debian's xfonts-base (needs pcf2bdf).
#   core/fonts/fontgen/make-fonts.sh <build folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
out="$here/../bin"
src=/usr/share/fonts/X11/misc
cmake --build "$build" --target lumi_fontgen
gen="$build/core/lumi_fontgen"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for f in 4x6 5x8 6x9 9x15B 8x13B; do pcf2bdf -o "$tmp/$f.bdf" "$src/$f.pcf.gz"; done
mkdir -p "$out"
"$gen" "$out/4x8.cmd" "$tmp/4x6.bdf" --cell 4x8 --pad-top 2
for n in 5x8 Fstnd5x8; do "$gen" "$out/$n.cmd" "$tmp/5x8.bdf" --cell 5x8; done
for n in 6x8 Fstnd08; do "$gen" "$out/$n.cmd" "$tmp/6x9.bdf" --cell 6x8 --skip-top 1; done
for n in 6x8fb Fstnd68b Fszph68b; do "$gen" "$out/$n.cmd" "$tmp/5x8.bdf" --cell 6x8 --bold; done
for n in 16x16 Fstnd16; do "$gen" "$out/$n.cmd" "$tmp/9x15B.bdf" --cell 16x16 --pad-top 1 --proportional 6; done
"$gen" "$out/24x24.cmd" "$tmp/8x13B.bdf" --cell 24x24 --skip-top 1 --scale 2 --proportional 8
"$gen" "$out/24x32.cmd" "$tmp/9x15B.bdf" --cell 24x32 --pad-top 2 --scale 2 --proportional 9
ls -l "$out"
