#!/usr/bin/env bash
# cmake --install puts both programs, the pictures and a launcher that starts the window in the
# pictures' folder; started there, the installed window comes up. Installed with a prefix other
# than the configured one, the launcher names that prefix.
set -euo pipefail
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
source "$(dirname "$0")/installed_tree.sh"

DESTDIR="$dest/configured" cmake --install "$build" >/dev/null
prefix=$(grep -m1 '^CMAKE_INSTALL_PREFIX:' "$build/CMakeCache.txt" | cut -d= -f2)
check_installed "$dest/configured" "$prefix"
version=$("$dest/configured$prefix/bin/cipin-cli" --version | head -n 1 | cut -d' ' -f2)
check_manual_pages "$dest/configured" "$prefix" "$version"

DESTDIR="$dest/other" cmake --install "$build" --prefix /opt/cipin-elsewhere >/dev/null
check_installed "$dest/other" /opt/cipin-elsewhere
check_cli_draws "$dest/other" /opt/cipin-elsewhere "$dest"

check_window_starts "$dest/configured" "$dest"
echo "installed and started"
