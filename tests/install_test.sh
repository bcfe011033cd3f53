#!/usr/bin/env bash
# cmake --install puts both programs, the pictures and a launcher that starts the window in the
# pictures' folder; started there, the installed window comes up. Installed with a prefix other
# than the configured one, the launcher names that prefix.
set -euo pipefail
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT

# check_launcher ROOT PREFIX: the files are under ROOT and the launcher names PREFIX.
check_launcher() {
  local root=$1 prefix=$2
  for f in bin/cipin bin/cipin-cli share/cipin/erweima.png share/cipin/logo.png \
           share/applications/cipin.desktop share/man/man1/cipin.1.gz \
           share/man/man1/cipin-cli.1.gz; do
    [[ -f $root/$f ]] || { echo "missing $f under $root"; exit 1; }
  done
  local desktop=$root/share/applications/cipin.desktop
  grep -qx "Path=$prefix/share/cipin" "$desktop" || { echo "bad Path="; cat "$desktop"; exit 1; }
  grep -qx "Exec=$prefix/bin/cipin" "$desktop" || { echo "bad Exec="; cat "$desktop"; exit 1; }
  grep -qx "Icon=cipin" "$desktop" || { echo "bad Icon="; cat "$desktop"; exit 1; }
  desktop-file-validate "$desktop" || { echo "the launcher does not validate"; exit 1; }
  appstreamcli validate --no-net "$root/share/metainfo/io.github.cipin.metainfo.xml" >/dev/null ||
    { echo "the AppStream file does not validate"; exit 1; }
  # The icon the launcher names, in the hicolor theme at each size, that many pixels square.
  for size in 48 64 128 256; do
    local icon=$root/share/icons/hicolor/${size}x${size}/apps/cipin.png
    [[ $(python3 -c 'import struct, sys; d = open(sys.argv[1], "rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$icon") == "$size $size" ]] ||
      { echo "no ${size}x${size} icon"; exit 1; }
  done
}

DESTDIR="$dest/configured" cmake --install "$build" >/dev/null
prefix=$(grep -m1 '^CMAKE_INSTALL_PREFIX:' "$build/CMakeCache.txt" | cut -d= -f2)
root="$dest/configured$prefix"
check_launcher "$root" "$prefix"

# The manual pages are roff that man reads, and they carry the program's version.
version=$("$root/bin/cipin-cli" --version | cut -d' ' -f2)
for page in cipin cipin-cli; do
  zcat "$root/share/man/man1/$page.1.gz" | grep -q "^\.TH .* \"cipin $version\"" ||
    { echo "$page.1: no title line with version $version"; exit 1; }
  if command -v man >/dev/null; then
    man -l "$root/share/man/man1/$page.1.gz" 2>/dev/null | grep -q "^EXIT STATUS" ||
      { echo "$page.1 does not render"; exit 1; }
  fi
done

DESTDIR="$dest/other" cmake --install "$build" --prefix /opt/cipin-elsewhere >/dev/null
check_launcher "$dest/other/opt/cipin-elsewhere" /opt/cipin-elsewhere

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
