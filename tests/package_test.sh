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

# The Python module, a package of its own from the same source, for Debian's python3.
pydebs=("$folder"/python3-cipin_"$version"_*.deb)
[[ -f ${pydebs[0]} ]] || { echo "no python3-cipin package in $folder"; exit 1; }
[[ $(dpkg-deb -f "${pydebs[0]}" Depends) == *"python3 (>= 3.11~)"* ]] ||
  { echo "python3-cipin does not depend on the python3 it was built for"; exit 1; }
dpkg-deb -x "${pydebs[0]}" "$root"
[[ $(PYTHONPATH="$root/usr/lib/python3/dist-packages" /usr/bin/python3 -c \
  'import cipin, cipin.posseg; print(cipin.lcut("我来到北京清华大学"), cipin.posseg.lcut("北京")[0], cipin.__file__)') == \
  "['我', '来到', '北京', '清华大学'] 北京/ns $root/usr/lib/python3/dist-packages/cipin/__init__.py" ]] ||
  { echo "the packaged module does not cut"; exit 1; }
grep -q '^License: BSD-3-Clause+CLA' "$root/usr/share/doc/python3-cipin/copyright" ||
  { echo "python3-cipin's copyright file does not carry pybind11's licence"; exit 1; }
echo "package $deb checked"
