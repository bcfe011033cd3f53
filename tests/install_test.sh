#!/usr/bin/env bash
# cmake --install puts both programs, the pictures and a launcher that starts the window in the
# pictures' folder; started there, the installed window comes up.
set -euo pipefail
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" >/dev/null
prefix=$(grep -m1 '^CMAKE_INSTALL_PREFIX:' "$build/CMakeCache.txt" | cut -d= -f2)
root="$dest$prefix"
for f in bin/cipin bin/cipin-cli share/cipin/erweima.png share/cipin/logo.png \
         share/applications/cipin.desktop; do
  [[ -f $root/$f ]] || { echo "missing $f"; exit 1; }
done
desktop=$root/share/applications/cipin.desktop
grep -qx "Path=$prefix/share/cipin" "$desktop" || { echo "bad Path= in launcher"; cat "$desktop"; exit 1; }
grep -qx "Exec=$prefix/bin/cipin" "$desktop" || { echo "bad Exec= in launcher"; exit 1; }
cd "$root/share/cipin"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$dest
"$root/bin/cipin" 2>"$dest/err" &
pid=$!
sleep 1.5
if ! kill -0 "$pid" 2>/dev/null; then
  echo "the installed window did not stay up:"; cat "$dest/err"; exit 1
fi
kill "$pid"
echo "installed and started"
