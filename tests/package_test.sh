#!/usr/bin/env bash
# The Debian package that scripts/package built into FOLDER: its control fields, and, unpacked
# into a temporary root, the files of an installed cipin in /usr, with programs that run.
set -euo pipefail
folder=$1
source "$(dirname "$0")/installed_tree.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

debs=("$folder"/cipin_*.deb)
((${#debs[@]} == 1)) || { echo "expected one cipin package in $folder, found: ${debs[*]}"; exit 1; }
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)

# The libraries come from dh_shlibdeps; the fonts are recommended so Chinese renders.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6svg6 libicu72 libpng16-16; do
  [[ $depends == *"$library"* ]] || { echo "Depends lacks $library: $depends"; exit 1; }
done
[[ $(dpkg-deb -f "$deb" Recommends) == *fonts-noto-cjk* ]] || { echo "fonts-noto-cjk not recommended"; exit 1; }

root=$scratch/root
dpkg-deb -x "$deb" "$root"
cli_version=$("$root/usr/bin/cipin-cli" --version)
[[ $(head -n 1 <<<"$cli_version") == "cipin-cli $version" ]] ||
  { echo "cipin-cli --version does not say $version"; exit 1; }
[[ $(sed -n 2p <<<"$cli_version") == "dictionary: python3-jieba "*", sha256 "*": "* ]] ||
  { echo "cipin-cli --version does not name the dictionary's source: $cli_version"; exit 1; }
printf '这里输入文字，这里输入。' | "$root/usr/bin/cipin-cli" --format tsv | head -n 1 |
  grep -qx $'这里\t2' || { echo "the packaged cipin-cli does not count"; exit 1; }
check_installed "$root" /usr
check_manual_pages "$root" /usr "$version"
check_cli_draws "$root" /usr "$scratch"
grep -q '^License: Expat' "$root/usr/share/doc/cipin/copyright" ||
  { echo "the copyright file does not carry the dictionary data's licence"; exit 1; }
check_window_starts "$root" "$scratch"
echo "package $deb checked"
