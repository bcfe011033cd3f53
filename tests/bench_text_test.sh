#!/usr/bin/env bash
# The benchmark text is made from manpages-zh's own pages only: a page another package puts in
# the same folder leaves it as it is.
set -euo pipefail
script=${1:?usage: bench_text_test.sh MAKE_BENCH_TEXT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$script" "$work/plain.txt"
mkdir -p "$work/root"
dpkg-query -L manpages-zh | grep -E '^/usr/share/man/zh_CN/' | while IFS= read -r path; do
  if [[ -f $path && ! -L $path ]]; then
    mkdir -p "$work/root$(dirname "$path")"
    cp "$path" "$work/root$path"
  fi
done
printf '.TH 外来 6\n外来的页面不属于这个文本。\n' | gzip -n >"$work/root/usr/share/man/zh_CN/man1/aaa-foreign.1.gz"
CIPIN_MAN_ROOT="$work/root" "$script" "$work/with-foreign.txt"
cmp "$work/plain.txt" "$work/with-foreign.txt"
if grep -q '外来的页面' "$work/with-foreign.txt"; then
  echo "bench_text_test: the foreign page was read" >&2
  exit 1
fi
[[ -s $work/plain.txt ]]

# Pages of other packages already in the folder (man-db's, where it is installed) are left out
# too: the text is exactly as long as the package's own pages.
own=$(dpkg-query -L manpages-zh | grep -E '^/usr/share/man/zh_CN/.+\.gz$' | while IFS= read -r page; do
  if [[ -f $page && ! -L $page ]]; then zcat "$page"; fi
done | wc -c)
if [[ $own != "$(wc -c <"$work/plain.txt")" ]]; then
  echo "bench_text_test: the text is not made of manpages-zh's pages alone" >&2
  exit 1
fi
echo "bench_text_test: passed"
