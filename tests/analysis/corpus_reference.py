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


def is_han(ch):
    c = ord(ch)
    return (0x2E80 <= c <= 0x2FDF or c in (0x3005, 0x3007) or 0x3021 <= c <= 0x3029 or
            0x3038 <= c <= 0x303B or 0x3400 <= c <= 0x4DBF or 0x4E00 <= c <= 0x9FFF or
            0xF900 <= c <= 0xFAFF or 0x20000 <= c <= 0x3FFFF)


def neighbour_bit(ch):
    return ((ord(ch) * 0x9E3779B97F4A7C15) % 2**64) >> 57


class _Seen:
    """A string's count, neighbours, run edges beside it, and how often it was cut after each of
    its code points."""
    __slots__ = ("count", "left", "right", "left_edges", "right_edges", "cuts")

    def __init__(self):
        self.count, self.left, self.right = 0, set(), set()
        self.left_edges = self.right_edges = 0
        self.cuts = [0] * 8

    @property
    def split(self):
        """The usual cut: the boundaries at least half the occurrences have."""
        return sum(1 << k for k in range(1, 8) if self.cuts[k] and 2 * self.cuts[k] >= self.count)


def new_word_strings(files, max_length=6, guessed=lambda token: False):
    """Every string of whole corpus tokens of a run, up to max_length code points: what it was
    seen with, each file's strings joining the total after it as new_word_counts joins them. A
    token guessed(token) is read a character at a time: strings may begin and end inside it,
    but none is one of its characters alone, and its characters are no boundaries of a cut."""
    total = {}
    for _, _, tokens in files:
        seen = {}
        runs, run = [], []
        for token, _, gap in corpus_tokens(tokens):
            if gap and run:
                runs.append(run)
                run = []
            if guessed(token):
                run.extend((ch, True, k > 0) for k, ch in enumerate(token))
            else:
                run.append((token, False, False))
        if run:
            runs.append(run)
        for run in runs:
            for j in range(len(run)):
                right = run[j + 1][0][0] if j + 1 < len(run) else None
                length = 0
                for i in range(j, -1, -1):
                    length += len(run[i][0])
                    if len(run[i][0]) > max_length or length > max_length:
                        break
                    if i == j and run[i][1]:
                        continue
                    word = "".join(unit[0] for unit in run[i:j + 1])
                    split, at = 0, 0
                    for k in range(i, j):
                        at += len(run[k][0])
                        if not run[k + 1][2]:
                            split |= 1 << at
                    s = seen.get(word)
                    if s is None:
                        s = seen[word] = _Seen()
                    s.count += 1
                    if i > 0:
                        s.left.add(neighbour_bit(run[i - 1][0][-1]))
                    else:
                        s.left_edges += 1
                    if right is not None:
                        s.right.add(neighbour_bit(right))
                    else:
                        s.right_edges += 1
                    for k in range(1, 8):
                        s.cuts[k] += split >> k & 1
        if not total:
            total = seen
            continue
        for word, o in seen.items():
            s = total.get(word)
            if s is None:
                s = total[word] = _Seen()
            s.count += o.count
            s.left |= o.left
            s.right |= o.right
            s.left_edges += o.left_edges
            s.right_edges += o.right_edges
            s.cuts = [a + b for a, b in zip(s.cuts, o.cuts)]
    return total


def _variety(bits, edges):
    zeros = max(128.0 - len(bits), 0.5)
    return math.log1p(128.0 * math.log(128.0 / zeros) + edges)


def hmm_tables():
    """The segmenter's HMM: the start, transition and emission log-probabilities of its states
    B, E, M, S, as python3-jieba ships them."""
    from jieba.finalseg.prob_emit import P as emit
    from jieba.finalseg.prob_start import P as start
    from jieba.finalseg.prob_trans import P as trans
    return start, trans, emit


MISSING = -3.14e100
# The states each state may follow, in the order the segmenter weighs them.
PREDECESSORS = {"B": "ES", "E": "BM", "M": "BM", "S": "ES"}


def one_word_margin(word, tables):
    """ln P(word labelled B M... E) - ln P(its most probable labelling), at most 0."""
    start, trans, emit = tables
    e = lambda state, ch: emit[state].get(ch, MISSING)  # noqa: E731
    t = lambda a, b: trans[a].get(b, MISSING)  # noqa: E731
    best = {y: start.get(y, MISSING) + e(y, word[0]) for y in "BEMS"}
    whole = best["B"]
    for k in range(1, len(word)):
        state = "M" if k + 1 < len(word) else "E"
        whole += t("M" if k > 1 else "B", state) + e(state, word[k])
        best = {y: max(best[p] + t(p, y), best[q] + t(q, y)) + e(y, word[k])
                for y, (p, q) in PREDECESSORS.items()}
    return min(0.0, whole - max(best["E"], best["S"]))


def is_hmm_han(ch):
    return "\u4e00" <= ch <= "\u9fd5"


def new_words(files, held, stop=None, min_count=5, top=50, max_length=6):
    """The rows of --new-words: word, count, cohesion, left and right variety, likeness,
    score. held: whether the dictionary holds a word (and so does not guess it)."""
    guessed = lambda token: (len(token) >= 2 and all(map(is_hmm_han, token))  # noqa: E731
                             and not held(token))
    strings = new_word_strings(files, max_length, guessed)
    count_of = lambda x: float(strings[x].count) if x in strings else 0.0  # noqa: E731
    # The most a string one piece longer was seen, for the string the rest of it: the piece its
    # first or last token, or, for a string the dictionary does not hold, its first or last
    # character where its usual cut puts no boundary; the longer string must hold 1 in 20 of
    # the piece's count.
    inside = {}
    for word, s in strings.items():
        if s.count < min_count:
            continue
        n = len(word)
        rests = []
        if s.split:
            bounds = [k for k in range(1, n) if s.split >> k & 1]
            rests += [(bounds[0], n), (0, bounds[-1])]
        if n >= 3 and not held(word):
            if not s.split >> 1 & 1:
                rests.append((1, n))
            if not s.split >> (n - 1) & 1:
                rests.append((0, n - 1))
        for a, b in rests:
            added = word[b:] if a == 0 else word[:a]
            if s.count < 0.05 * count_of(added):
                continue
            part = word[a:b]
            if part in strings:
                inside[part] = max(inside.get(part, 0), s.count)
    tables = hmm_tables()
    rows = []
    for word, s in strings.items():
        if s.count < min_count or len(word) < 2 or not any(is_han(ch) for ch in word):
            continue
        if inside.get(word, 0) * 10 >= s.count * 9:
            continue
        if held(word):
            continue
        bounds = [k for k in range(1, len(word)) if s.split >> k & 1]
        cuts = [0, *bounds, len(word)]
        parts = [word[a:b] for a, b in zip(cuts, cuts[1:])]
        if stop and (stop(parts[0]) or stop(parts[-1])):
            continue
        c = float(s.count)
        at_bounds = anywhere = 1.0
        for k in range(1, len(word)):
            larger = max(count_of(word[:k]), count_of(word[k:]))
            boundary = k in bounds
            h = c / (max(larger, c) if boundary else larger + c)
            if boundary:
                at_bounds = min(at_bounds, h)
            anywhere = min(anywhere, h)
        cohesion = at_bounds ** 0.7 * anywhere ** 0.3
        left = _variety(s.left, s.left_edges)
        right = _variety(s.right, s.right_edges)
        margin = one_word_margin(word, tables) if all(map(is_hmm_han, word)) else 0.0
        likeness = math.exp(max(margin, -8.0))
        score = cohesion ** 1.3 * min(left, right) * likeness
        rows.append((word, s.count, cohesion, left, right, likeness, score))
    rows.sort(key=lambda r: (-r[6], -r[1], r[0].encode()))
    if top:
        rows = rows[:top]
    return "".join(f"{field(w)}\t{n}\t{number(co)}\t{number(l)}\t{number(r)}\t{number(lk)}"
                   f"\t{number(sc)}\n" for w, n, co, l, r, lk, sc in rows)
