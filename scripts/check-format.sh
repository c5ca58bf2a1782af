#!/usr/bin/env bash
# Fails when a C++ file of the checkout does not follow the checked-in
# .clang-format (clang-format 14).
#   LUMI_SKIP_FORMAT_CHECK=1   skip the check (prints a note)
#   LUMI_FORMAT_BASE=<ref>     check only the files changed since <ref>
#                              (their merge base), instead of every file
# Files: the .h/.cpp files git tracks (plus new, untracked ones), except
# those under a folder holding a file named .clang-format-ignore.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

if [ "${LUMI_SKIP_FORMAT_CHECK:-0}" = "1" ]; then
  echo "Format check skipped (LUMI_SKIP_FORMAT_CHECK=1)."
  exit 0
fi
tool=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$tool" ]; then
  echo "clang-format 14 is not installed (scripts/install-deps.sh installs it)." >&2
  exit 1
fi

if [ -n "${LUMI_FORMAT_BASE:-}" ]; then
  base=$(git merge-base HEAD "$LUMI_FORMAT_BASE")
  mapfile -t files < <({ git diff --name-only --diff-filter=d "$base" -- '*.h' '*.cpp';
                         git ls-files --others --exclude-standard -- '*.h' '*.cpp'; } | sort -u)
else
  mapfile -t files < <({ git ls-files -- '*.h' '*.cpp';
                         git ls-files --others --exclude-standard -- '*.h' '*.cpp'; } | sort -u)
fi

checked=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  # Parent folders by parameter expansion: no process per file.
  dir="$f"
  skip=0
  while [[ "$dir" == */* ]]; do
    dir="${dir%/*}"
    if [ -e "$dir/.clang-format-ignore" ]; then skip=1; break; fi
  done
  [ "$skip" = 1 ] || checked+=("$f")
done

if [ "${#checked[@]}" -eq 0 ]; then
  echo "Format check: no files to check."
  exit 0
fi
mapfile -t bad < <(printf '%s\0' "${checked[@]}" |
  xargs -0 -n 40 -P 4 "$tool" --style=file --dry-run --Werror 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ "${#bad[@]}" -gt 0 ]; then
  echo "Not formatted per .clang-format (run: $tool -i <file>):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "Format check: ${#checked[@]} files follow .clang-format."
