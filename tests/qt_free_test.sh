#!/usr/bin/env bash
# A cipin-cli built without Qt (CIPIN_BUILD_GUI=OFF, CIPIN_BUILD_PICTURES=OFF) links no Qt
# library, counts as any build does, and refuses to draw in one line with status 2.
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "qt_free_test: $*" >&2; exit 1; }

if ldd "$cli" | grep -i 'libqt'; then fail "cipin-cli links Qt"; fi

printf '长江大桥长江大桥长江\n' >"$work/a.txt"
out=$("$cli" --format tsv "$work/a.txt")
[[ $out == $'长江大桥\t2\n长江\t1' ]] || fail "unexpected counts: $out"

status=0
"$cli" --cloud "$work/c.png" "$work/a.txt" >"$work/out" 2>"$work/err" || status=$?
((status == 2)) || fail "--cloud exited with $status, not 2"
[[ $(wc -l <"$work/err") == 1 ]] || fail "--cloud wrote $(wc -l <"$work/err") lines"
grep -q 'draws no pictures' "$work/err" || fail "--cloud said: $(cat "$work/err")"
[[ ! -s $work/out && ! -e $work/c.png ]] || fail "--cloud counted or drew"
echo "the Qt-free cipin-cli counts and draws nothing"
