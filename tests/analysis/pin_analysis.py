#!/usr/bin/python3
"""Writes analysis_fixtures.json: what corpus_reference.py computes over python3-jieba's tokens of
the texts in texts/, for each command line below.

Run by hand when a case is added (never by the suite, which compares with the file):
    /usr/bin/python3 tests/analysis/pin_analysis.py
"""
import json
import logging
import os
import sys

import jieba

import corpus_reference as ref

jieba.setLogLevel(logging.ERROR)
HERE = os.path.dirname(os.path.abspath(__file__))
NAMES = ["a.txt", "b.txt", "ref.txt"]

CASES = [
    ["--kwic", "北京"],
    ["--kwic", "北京", "--context", "4", "--sort", "left"],
    ["--kwic", "北京", "--context", "4", "--sort", "right"],
    ["--kwic", "大学", "--context", "0"],
    ["--kwic", "上海", "--context", "30"],
    ["--collocates", "北京"],
    ["--collocates", "北京", "--measure", "mi"],
    ["--collocates", "北京", "--measure", "mi3"],
    ["--collocates", "北京", "--measure", "t"],
    ["--collocates", "北京", "--measure", "dice"],
    ["--collocates", "北京", "--span", "2,1", "--min-count", "1", "--top", "0"],
    ["--collocates", "上海", "--span", "0,3", "--min-count", "1", "--top", "0", "--measure", "t"],
    ["--collocates", "大学", "--span", "3,0", "--min-count", "1", "--top", "3"],
    ["--ngrams", "2"],
    ["--ngrams", "2", "--min-count", "1", "--top", "0"],
    ["--ngrams", "3", "--min-count", "1", "--top", "5"],
    ["--ngrams", "6", "--min-count", "1", "--top", "0"],
    ["--keyness", "texts/ref.txt", "--min-count", "1", "--top", "0"],
    ["--keyness", "texts/ref.txt"],
    ["--keyness", "builtin", "--min-count", "1", "--top", "0"],
    ["--keyness", "builtin", "--min-count", "2", "--top", "4"],
    ["--by-file", "--top", "0"],
    ["--by-file"],
    ["--per-million", "--top", "0"],
]
# Each case reads these files, in this order.
INPUTS = ["a.txt", "b.txt"]


def main():
    texts = {}
    for name in NAMES:
        with open(os.path.join(HERE, "texts", name), encoding="utf-8", newline="") as f:
            texts[name] = f.read()
    tokens = {name: jieba.lcut(text) for name, text in texts.items()}
    for name, t in tokens.items():
        assert "".join(t) == texts[name], name
    files = [("texts/" + n, texts[n], tokens[n]) for n in INPUTS]
    builtin = {w: f for w, f in jieba.dt.FREQ.items() if f > 0 and len(w) >= 2}
    cases = []
    for args in CASES:
        mode, value = args[0], args[1] if len(args) > 1 else None
        options = dict(zip(args[2::2], args[3::2])) if mode not in ("--by-file", "--per-million") \
            else dict(zip(args[1::2], args[2::2]))
        top = int(options.get("--top", 20 if mode in ("--collocates", "--keyness") else 10))
        if mode == "--kwic":
            out = ref.kwic(files, value, int(options.get("--context", 20)),
                           options.get("--sort", "position"))
        elif mode == "--collocates":
            left, right = map(int, options.get("--span", "5,5").split(","))
            out = ref.collocates(files, value, left, right, options.get("--measure", "ll"),
                                 int(options.get("--min-count", 2)), top)
        elif mode == "--ngrams":
            out = ref.ngrams(files, int(value), int(options.get("--min-count", 2)), top)
        elif mode == "--keyness":
            if value == "builtin":
                reference = builtin
            else:
                reference = ref.words([(value, texts["ref.txt"], tokens["ref.txt"])])[0]
            out = ref.keyness(files, reference, int(options.get("--min-count", 3)), top)
        elif mode == "--by-file":
            out = ref.by_file(files, top)
        else:
            out = ref.ranking_per_million(files, top)
        cases.append({"args": args, "files": ["texts/" + n for n in INPUTS], "tsv": out})
    fixtures = {"source": "python3-jieba " + jieba.__version__, "tokens": tokens, "cases": cases}
    with open(os.path.join(HERE, "analysis_fixtures.json"), "w", encoding="utf-8") as f:
        json.dump(fixtures, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    sys.exit(main())
