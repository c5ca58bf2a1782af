#!/usr/bin/env bash
# Parses the C++ translation units of a configured g++ build with clang
# (syntax and meaning only, no code made), so that the tree keeps compiling
# with the fuzz build's compiler (clang 14) while the tests build with g++.
#   bash scripts/check-clang.sh [build folder, default build-test]
#   LUMI_CLANG_ONLY=<part of a path> checks only the units whose path holds it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
BUILD="${1:-$ROOT/build-test}"
command -v clang++ >/dev/null || { echo "check-clang: no clang++" >&2; exit 1; }
python3 - "$BUILD" "$JOBS" <<'PY'
import json, os, shlex, shutil, subprocess, sys, tempfile
from concurrent.futures import ThreadPoolExecutor
build, jobs = sys.argv[1], int(sys.argv[2])
units = json.load(open(os.path.join(build, "compile_commands.json")))
only = os.environ.get("LUMI_CLANG_ONLY")  # a part of the paths to check, for a quick look
if only:
    units = [u for u in units if only in u["file"]]
# The fuzz build compiles the libraries and programs, not the test programs
# (LUMI_CLANG_TESTS=1 checks those too).
if os.environ.get("LUMI_CLANG_TESTS") != "1":
    units = [u for u in units if "_tests.dir/" not in u["file"] and "_tests_autogen/" not in u["file"]
             and "/tests/" not in u["file"].replace(build, "")]
# clang takes a g++ precompiled header beside an included header for its own
# and fails: such headers are read from a copy without it.
copies = tempfile.mkdtemp(prefix="check-clang-")
def readable(header):
    if not os.path.exists(header + ".gch"):
        return header
    copy = os.path.join(copies, header.strip("/").replace("/", "_"))
    if not os.path.exists(copy):
        shutil.copyfile(header, copy)
    return copy
def command(e):
    args = shlex.split(e["command"])
    out = ["clang++"]
    skip = False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if out[-1] == "-include":
            a = readable(a)
        if a in ("-c", "-MD", "-MMD", "-Werror", "-Winvalid-pch") or a.startswith("-Wno-error") \
                or a == "-Wno-subobject-linkage" or a.startswith("-fsanitize") \
                or a.startswith("-fno-sanitize") or a.startswith("-fuse-ld"):
            continue
        if a.endswith("ccache"):
            continue
        out.append(a)
    return out + ["-fsyntax-only", "-w", "-Wno-everything"]
def run(e):
    r = subprocess.run(command(e), cwd=e["directory"], capture_output=True, text=True)
    return e["file"], r.returncode, r.stderr
failed = 0
with ThreadPoolExecutor(jobs) as pool:
    for f, rc, err in pool.map(run, units):
        if rc != 0:
            failed += 1
            print(err, end="")
            print(f"check-clang: {f} does not compile with clang", file=sys.stderr)
print(f"check-clang: {len(units) - failed} of {len(units)} translation units compile with clang")
shutil.rmtree(copies, ignore_errors=True)
sys.exit(1 if failed else 0)
PY
