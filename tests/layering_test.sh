#!/usr/bin/env bash
# A room's internals are its own: no other room includes a header under ROOM/internal/ (the
# build already refuses a header of a room a target does not link). Tests, benchmarks and
# fuzzers, which look inside every room, may.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
while IFS= read -r -d '' file; do
  room=${file%%/*}
  case $room in tests | bench | fuzz) continue ;; esac
  while IFS= read -r include; do
    target=${include%%/internal/*}
    if [[ $target != "$room" ]]; then
      echo "$file includes $include, which is $target's own"
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\/internal\/[^"]*\)".*/\1/p' "$file")
done < <(git ls-files -z '*.h' '*.cpp')
exit $status
