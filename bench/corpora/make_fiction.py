#!/usr/bin/python3
"""Writes the fiction corpus of bench/new_words_quality.py: the Simplified Chinese translation of
The Battle for Wesnoth's campaigns (their stories, dialogue and objectives) and of its units'
descriptions, as Debian's wesnoth-1.16 packages ship them. Modern narrative prose, full of the
names of people, places and creatures that no general dictionary holds.

usage: make_fiction.py LC_MESSAGES_DIR > fiction.txt
    (LC_MESSAGES_DIR: usr/share/games/wesnoth/1.16/locale/zh_CN/LC_MESSAGES of
    wesnoth-1.16-data and the campaign packages wesnoth-1.16-{did,dm,dw,ei,httt,l,low,nr,sof,
    sota,sotbe,thot,trow,tsg,ttb,utbs}, `apt-get download` each and `dpkg -x` them into one tree)
"""
import gettext
import glob
import os
import re
import sys

# Catalogs of menus, help pages and the editor: no narrative.
NOT_STORIES = ("editor", "lib", "help", "multiplayer", "tutorial", "anl", "wc")
MARKUP = re.compile(r"<[^>]*>")
VARIABLES = re.compile(r"\$[A-Za-z_.|]+\|?")


def main():
    kept = []
    for path in sorted(glob.glob(os.path.join(sys.argv[1], "wesnoth-*.mo"))):
        if os.path.basename(path)[len("wesnoth-"):-len(".mo")] in NOT_STORIES:
            continue
        with open(path, "rb") as f:
            catalog = gettext.GNUTranslations(f)._catalog
        for source, translation in sorted(catalog.items(), key=lambda kv: str(kv[0])):
            if not source or not isinstance(translation, str):
                continue  # the catalog's header
            text = VARIABLES.sub("", MARKUP.sub("", translation)).strip()
            if text:
                kept.append(text)
    sys.stdout.write("\n\n".join(kept) + "\n")


if __name__ == "__main__":
    main()
