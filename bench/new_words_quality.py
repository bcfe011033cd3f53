#!/usr/bin/python3
"""How well cipin-cli --new-words finds words a dictionary lacks, on a corpus.

Hides a random tenth of the dictionary's words (two characters or more) that the full
dictionary's cut of the corpus yields at least five times as tokens, writes the rest as a main
dictionary, runs --new-words on the corpus with it, and reports:
  recall     the share of hidden words among the top 3 x (number hidden)
  precision  the share of the top 100 that are words of the full dictionary (strict: a true new
             word the dictionary also lacks counts as wrong)

usage: new_words_quality.py CIPIN_CLI DICT.TXT CORPUS [--seed N] [--show N]
"""
import argparse
import collections
import os
import random
import subprocess
import sys
import tempfile


def tokens_of(cli, corpus, args):
    out = subprocess.run([cli, '--tokens', *args, corpus], check=True, capture_output=True,
                         text=True).stdout
    import json
    return [json.loads(line) for line in out.splitlines()]


def main():
    p = argparse.ArgumentParser()
    p.add_argument('cli')
    p.add_argument('dictionary')
    p.add_argument('corpus')
    p.add_argument('--seed', type=int, default=1)
    p.add_argument('--show', type=int, default=0)
    p.add_argument('--extra', action='append', default=[])
    a = p.parse_args()
    lines = open(a.dictionary, encoding='utf-8').read().splitlines()
    full = {line.split(' ')[0] for line in lines}
    counts = collections.Counter(t for t in tokens_of(a.cli, a.corpus, [])
                                 if len(t) >= 2 and t in full)
    eligible = sorted(w for w, c in counts.items() if c >= 5)
    random.seed(a.seed)
    hidden = set(random.sample(eligible, max(1, len(eligible) // 10)))
    with tempfile.TemporaryDirectory() as tmp:
        reduced = os.path.join(tmp, 'reduced.txt')
        with open(reduced, 'w', encoding='utf-8') as f:
            for line in lines:
                if line.split(' ')[0] not in hidden:
                    f.write(line + '\n')
        env = dict(os.environ, XDG_CACHE_HOME=tmp)
        out = subprocess.run([a.cli, '--new-words', '--top', '0', '--format', 'tsv',
                              '--main-dict', reduced, *a.extra, a.corpus],
                             check=True, capture_output=True, text=True, env=env).stdout
    ranked = [line.split('\t')[0] for line in out.splitlines()]
    k = 3 * len(hidden)
    recall = sum(1 for w in ranked[:k] if w in hidden) / len(hidden)
    top = ranked[:100]
    precision = sum(1 for w in top if w in full) / max(1, len(top))
    print(f'{os.path.basename(a.corpus)}\teligible {len(eligible)}\thidden {len(hidden)}'
          f'\tcandidates {len(ranked)}\trecall {recall:.3f}\tprecision {precision:.2f}')
    if a.show:
        print('not in the full dictionary, in the top 100:',
              ' '.join(w for w in top if w not in full))
        missed = [w for w in hidden if w not in ranked[:k]]
        print('hidden and missed:', ' '.join(sorted(missed)[:a.show]))


if __name__ == '__main__':
    sys.exit(main())
