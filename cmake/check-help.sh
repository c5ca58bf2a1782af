#!/usr/bin/env bash
# Fails unless each program prints its usage on --help and exits 0.
#   check-help.sh <program> ...
set -uo pipefail
status=0
for program in "$@"; do
  name=$(basename "$program")
  out=$(QT_QPA_PLATFORM=offscreen timeout 30 "$program" --help 2>/dev/null)
  rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "$name --help exits $rc" >&2
    status=1
  elif ! grep -q '^usage: ' <<<"$out"; then
    echo "$name --help prints no usage" >&2
    status=1
  else
    echo "$name: $(head -n 1 <<<"$out")"
  fi
done
exit $status
