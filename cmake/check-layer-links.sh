#!/usr/bin/env bash
# Fails when a built library loads a shared library it must not.
#   check-layer-links.sh <library>=<forbidden pattern> ...
# The pattern is an extended regular expression over the names ldd lists.
set -uo pipefail
status=0
for rule in "$@"; do
  lib=${rule%%=*}
  forbidden=${rule#*=}
  if ! deps=$(ldd "$lib"); then
    echo "cannot list what $lib loads" >&2
    status=1
    continue
  fi
  bad=$(awk '{print $1}' <<<"$deps" | grep -E "$forbidden" || true)
  if [ -n "$bad" ]; then
    echo "$(basename "$lib") loads what it must not:" $bad >&2
    status=1
  else
    echo "$(basename "$lib"): none of $forbidden"
  fi
done
exit $status
