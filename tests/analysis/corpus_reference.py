"""Corpus analysis computed from the definitions alone, over given token streams: the yardstick
that cipin-cli's --kwic, --collocates, --ngrams, --keyness, --by-file and --per-million are held
to. Each function takes `files`: a list of (name, text, tokens), the tokens tiling the text, and
returns what cipin-cli writes with --format tsv."""
import math
import re
import unicodedata

LINE_END = re.compile("\r\n|[\r\n\t\v\f\x85\u2028\u2029]")
SORT_TOKENS = 3


def is_corpus_token(token):
    return any(unicodedata.category(ch)[0] in "LN" for ch in token)


def corpus_tokens(tokens):
    """(token, code point offset, gap before it) for each token holding a letter or number."""
    kept, offset, gap = [], 0, False
    for t in tokens:
        if is_corpus_token(t):
            kept.append((t, offset, gap))
            gap = False
        else:
            gap = True
        offset += len(t)
    return kept


def number(x):
    return repr(float(x))


def field(text):
    """`text` as one tsv field: a backslash, tab, line feed or carriage return escaped."""
    return (text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")
            .replace("\r", "\\r"))


def kwic(files, word, context=20, sort="position"):
    lines = []
    for index, (name, text, tokens) in enumerate(files):
        kept = corpus_tokens(tokens)
        for i, (t, offset, _) in enumerate(kept):
            if t != word:
                continue
            left = LINE_END.sub(" ", text[max(0, offset - context):offset])
            end = offset + len(t)
            right = LINE_END.sub(" ", text[end:end + context])
            before = [k[0] for k in reversed(kept[max(0, i - SORT_TOKENS):i])]
            after = [k[0] for k in kept[i + 1:i + 1 + SORT_TOKENS]]
            lines.append(((index, offset), before, after, "\t".join(
                [field(name), str(offset), field(left), field(t), field(right)])))
    if sort == "left":
        lines.sort(key=lambda l: (l[1], l[0]))
    elif sort == "right":
        lines.sort(key=lambda l: (l[2], l[0]))
    return "".join(l[3] + "\n" for l in lines)


def g2_term(o, e):
    return o * math.log(o / e) if o > 0 and e > 0 else 0.0


def collocates(files, word, left=5, right=5, measure="ll", min_count=2, top=20):
    observed, frequency, first = {}, {}, {}
    places = n = 0
    for _, _, tokens in files:
        kept = [k[0] for k in corpus_tokens(tokens)]
        for t in kept:
            frequency[t] = frequency.get(t, 0) + 1
            first.setdefault(t, len(first))
        n += len(kept)
        for i, t in enumerate(kept):
            if t != word:
                continue
            window = kept[max(0, i - left):i] + kept[i + 1:i + 1 + right]
            places += len(window)
            for c in window:
                observed[c] = observed.get(c, 0) + 1
    fn = frequency.get(word, 0)
    rows = []
    for c, o in observed.items():
        if o < min_count:
            continue
        O, W, fc, N = float(o), float(places), float(frequency[c]), float(n)
        e = W * fc / N
        if measure == "mi":
            score = math.log2(O / e)
        elif measure == "mi3":
            score = math.log2(O * O * O / e)
        elif measure == "t":
            score = (O - e) / math.sqrt(O)
        elif measure == "dice":
            score = 2.0 * O / (float(fn) + fc)
        else:
            o11, o12, o21, o22 = O, W - O, fc - O, N - W - fc + O
            r1, r2, c1, c2 = W, N - W, fc, N - fc
            score = 2.0 * (g2_term(o11, r1 * c1 / N) + g2_term(o12, r1 * c2 / N) +
                           g2_term(o21, r2 * c1 / N) + g2_term(o22, r2 * c2 / N))
        rows.append((-score, -o, first[c], c, o, frequency[c], score))
    rows.sort()
    if top:
        rows = rows[:top]
    return "".join("%s\t%d\t%d\t%s\n" % (r[3], r[4], r[5], number(r[6])) for r in rows)


def rank(counts, first, top):
    """Words by count, then first occurrence; `top` of them (0: all)."""
    order = sorted(counts, key=lambda w: (-counts[w], first[w]))
    return order[:top] if top else order


def ngrams(files, n, min_count=2, top=10):
    """The table after each file, as the plain ranking writes them."""
    counts, first, tables = {}, {}, []
    for _, _, tokens in files:
        kept = corpus_tokens(tokens)
        for i in range(n - 1, len(kept)):
            if any(kept[k][2] for k in range(i - n + 2, i + 1)):
                continue
            gram = " ".join(k[0] for k in kept[i - n + 1:i + 1])
            counts[gram] = counts.get(gram, 0) + 1
            first.setdefault(gram, len(first))
        tables.append("".join("%s\t%d\n" % (g, counts[g]) for g in rank(counts, first, top)
                              if counts[g] >= min_count))
    return "\n".join(tables)


def words(files, min_length=2):
    """The words cipin-cli counts: tokens of at least `min_length` characters."""
    counts, first = {}, {}
    for _, _, tokens in files:
        for t in tokens:
            # A line end is two characters to the reference's cut, never a word to cipin's.
            if len(t) >= min_length and t != "\r\n":
                counts[t] = counts.get(t, 0) + 1
                first.setdefault(t, len(first))
    return counts, first


def keyness(files, reference, min_count=3, top=20):
    """`reference`: a mapping of word to count."""
    a_counts, first = words(files)
    n1, n2 = sum(a_counts.values()), sum(reference.values())
    rows = []
    for w, a in a_counts.items():
        b = reference.get(w, 0)
        if a < min_count or not a / n1 > b / n2:
            continue
        A, B, N1, N2 = float(a), float(b), float(n1), float(n2)
        e1, e2 = N1 * (A + B) / (N1 + N2), N2 * (A + B) / (N1 + N2)
        g2 = 2.0 * (g2_term(A, e1) + g2_term(B, e2))
        ratio = math.log2((A / N1) / ((B if b else 0.5) / N2))
        rows.append((-g2, first[w], w, a, b, g2, ratio))
    rows.sort()
    if top:
        rows = rows[:top]
    return "".join("%s\t%d\t%d\t%s\t%s\n" % (r[2], r[3], r[4], number(r[5]), number(r[6]))
                   for r in rows)


def per_million(count, total):
    return float(count) * 1e6 / float(total)


def by_file(files, top=10):
    counts, first = words(files)
    total = sum(counts.values())
    per_file = [words([f])[0] for f in files]
    out = "\t".join(["word"] + [field(f[0]) for f in files] + ["total", "range", "per_million"])
    out += "\n"
    for w in rank(counts, first, top):
        cells = [str(p.get(w, 0)) for p in per_file]
        out += "\t".join([w] + cells + [str(counts[w]), str(sum(1 for p in per_file if w in p)),
                                        number(per_million(counts[w], total))]) + "\n"
    return out


def ranking_per_million(files, top=10):
    tables = []
    for i in range(len(files)):
        counts, first = words(files[:i + 1])
        total = sum(counts.values())
        tables.append("".join("%s\t%d\t%s\n" % (w, counts[w], number(per_million(counts[w], total)))
                              for w in rank(counts, first, top)))
    return "\n".join(tables)
