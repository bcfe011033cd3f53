# Checks of an installed cipin, shared by the install test and the package test. Source it; each
# function prints what is wrong and exits 1.
#   ROOT   the folder the files were installed into (a DESTDIR, or a package unpacked)
#   PREFIX the prefix they were installed for, which the launcher must name

# check_installed ROOT PREFIX: every file where it belongs; the launcher names PREFIX and the
# theme icon, and it and the AppStream file pass Debian's validators; the icon at each size.
check_installed() {
  local root=$1 prefix=$2
  for f in bin/cipin bin/cipin-cli share/cipin/erweima.png share/cipin/logo.png \
           share/applications/cipin.desktop share/man/man1/cipin.1.gz \
           share/man/man1/cipin-cli.1.gz share/metainfo/io.github.cipin.metainfo.xml \
           share/doc/cipin/rules_dialog.png; do
    [[ -f $root$prefix/$f ]] || { echo "missing $prefix/$f under $root"; exit 1; }
  done
  local desktop=$root$prefix/share/applications/cipin.desktop
  grep -qx "Path=$prefix/share/cipin" "$desktop" || { echo "bad Path="; cat "$desktop"; exit 1; }
  grep -qx "Exec=$prefix/bin/cipin" "$desktop" || { echo "bad Exec="; cat "$desktop"; exit 1; }
  grep -qx "Icon=cipin" "$desktop" || { echo "bad Icon="; cat "$desktop"; exit 1; }
  desktop-file-validate "$desktop" || { echo "the launcher does not validate"; exit 1; }
  appstreamcli validate --no-net "$root$prefix/share/metainfo/io.github.cipin.metainfo.xml" \
    >/dev/null || { echo "the AppStream file does not validate"; exit 1; }
  for size in 48 64 128 256; do
    local icon=$root$prefix/share/icons/hicolor/${size}x${size}/apps/cipin.png
    [[ $(python3 -c 'import struct, sys; d = open(sys.argv[1], "rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$icon") == "$size $size" ]] ||
      { echo "no ${size}x${size} icon"; exit 1; }
  done
}

# check_manual_pages ROOT PREFIX VERSION: both pages are roff that man renders, titled with
# VERSION.
check_manual_pages() {
  local root=$1 prefix=$2 version=$3
  for page in cipin cipin-cli; do
    local file=$root$prefix/share/man/man1/$page.1.gz
    zcat "$file" | grep -q "^\.TH .* \"cipin $version\"" ||
      { echo "$page.1: no title line with version $version"; exit 1; }
    if command -v man >/dev/null; then
      man -l "$file" 2>/dev/null | grep -q "^EXIT STATUS" || { echo "$page.1 does not render"; exit 1; }
    fi
  done
}

# check_window_starts ROOT SCRATCH: the window, started as the launcher starts it (its Exec= in
# its Path=, both under ROOT), comes up on the offscreen platform and stays up.
check_window_starts() {
  local root=$1 scratch=$2
  local desktop
  desktop=$(find "$root" -path '*/share/applications/cipin.desktop')
  local exec path
  exec=$(sed -n 's/^Exec=//p' "$desktop")
  path=$(sed -n 's/^Path=//p' "$desktop")
  (
    cd "$root$path"
    export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$scratch
    "$root$exec" 2>"$scratch/window.err" &
    local pid=$!
    sleep 1.5
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "the installed window did not stay up:"; cat "$scratch/window.err"; exit 1
    fi
    kill "$pid"
  )
}

# check_cli_draws ROOT PREFIX SCRATCH: the installed cipin-cli finds its drawing module where it
# was installed beside it, and draws a word cloud and a bar chart.
check_cli_draws() {
  local root=$1 prefix=$2 scratch=$3
  printf '这里输入文字，这里输入。' |
    XDG_RUNTIME_DIR=$scratch "$root$prefix/bin/cipin-cli" --cloud "$scratch/cloud.png" \
      --chart "$scratch/chart.svg" >/dev/null ||
    { echo "the installed cipin-cli does not draw"; exit 1; }
  [[ $(head -c 4 "$scratch/cloud.png" | od -An -c | tr -d ' ') == '211PNG' ]] ||
    { echo "the installed cipin-cli wrote no PNG cloud"; exit 1; }
  grep -q '>这里</text>' "$scratch/chart.svg" ||
    { echo "the installed cipin-cli wrote no SVG chart"; exit 1; }
}
