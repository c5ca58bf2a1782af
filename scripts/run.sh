#!/usr/bin/env bash
# Installs what is needed, builds the suite and starts its main program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$ROOT"

bash scripts/install-deps.sh

BUILD="$ROOT/build"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMI_TESTS=OFF
cmake --build "$BUILD" -j "$JOBS"

EDITOR_BIN="$BUILD/editor/Lumicue_4"
if [ -x "$EDITOR_BIN" ]; then
  exec "$EDITOR_BIN" "$@"
else
  echo "Built every library of the suite in $BUILD."
  echo "The editor program (Lumicue_4) is not part of the suite yet, so there is nothing to start."
fi
