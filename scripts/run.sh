#!/usr/bin/env bash
# Installs what is needed, builds the suite and starts its main program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$ROOT"

bash scripts/install-deps.sh

BUILD="$ROOT/build"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMI_TESTS=OFF
cmake --build "$BUILD" -j "$JOBS"

# Every plug-in module of the build registered for this user and listed in the
# Plug-in Manager; already registered ones stay as they are. A module that
# breaks the module rules is reported and left out.
"$BUILD/pluginhost/lumiplugins" "$BUILD/plugins" ||
  echo "Some modules of $BUILD/plugins were not registered (see above)." >&2

EDITOR_BIN="$BUILD/editor/Lumicue_4"
if [ -x "$EDITOR_BIN" ]; then
  exec "$EDITOR_BIN" "$@"
else
  echo "Built the suite in $BUILD. The editor program (Lumicue_4) is not part of it yet;"
  echo "these programs can be started (each prints its usage with --help):"
  echo "  $BUILD/player/ZQX --folder /tmp/zqx --port 3001 --serial none"
  echo "      the PC display player, answering the display protocol on TCP port 3001"
  echo "  $BUILD/tools/LinkTester/LinkTester"
  echo "      the link tester: connect to 127.0.0.1 (network) and send texts, pictures, play orders"
  echo "  $BUILD/platform/com/lumiregsvr [-u] MODULE...   registers plug-in and control modules"
  echo "  $BUILD/player/zqx-sign --help                   signs player upgrades"
  echo "  $BUILD/player/zqx-launcher --help               restarts the player, installs upgrades"
  echo "README.md walks through a first session with the player and the link tester."
fi
