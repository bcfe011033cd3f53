#!/usr/bin/python3
"""Writes the classical corpus of bench/new_words_quality.py: the quotations, proverbs and poems
of Debian's fortunes-zh (all but those about Debian and computing), its Tang and Song poems, and
Lu Xun's 祝福 as texlive-lang-chinese's zhlipsum holds it.

usage: make_classical.py FORTUNES_DIR ZHLIPSUM_UTF8_DEF > classical.txt
    (FORTUNES_DIR: /usr/share/games/fortunes; ZHLIPSUM_UTF8_DEF:
    /usr/share/texlive/texmf-dist/tex/latex/zhlipsum/zhlipsum-utf8.def)
"""
import os
import re
import sys

COLOURS = re.compile(r"\x1b\[[0-9;]*m")
COMPUTING = ("Debian", "Osamu", "RMS", "UNIX", "Linux")


def main():
    fortunes, zhlipsum = sys.argv[1], sys.argv[2]
    with open(os.path.join(fortunes, "chinese"), encoding="utf-8") as f:
        chinese = COLOURS.sub("", f.read())
    kept = [q for q in chinese.split("\n%\n") if not any(k in q for k in COMPUTING)]
    text = "\n\n".join(kept)
    for name in ("tang300", "song100"):
        with open(os.path.join(fortunes, name), encoding="utf-8") as f:
            text += "\n\n" + COLOURS.sub("", f.read()).replace("\n%\n", "\n\n")
    with open(zhlipsum, encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = next(i for i, line in enumerate(lines) if "newzhlipsum < zhufu >" in line)
    end = next(i for i in range(start + 1, len(lines)) if "newzhlipsum" in lines[i])
    story = "\n".join(re.sub(r"[<>+*]", "", line.lstrip(" <")) for line in lines[start:end])
    sys.stdout.write(text + "\n\n" + story + "\n")


if __name__ == "__main__":
    main()
