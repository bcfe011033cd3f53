"""Keywords: what a text is about, by TF-IDF (extract_tags) or TextRank (textrank), weighed
exactly as the reference weighs them; and new words, those the dictionary lacks, found in the
texts themselves (new_words, NewWords), ranked as cipin-cli --new-words ranks them."""

import os
import sys

from . import _LONGEST, _cipin, _text
from . import dt as _default_tokenizer
from . import posseg

__all__ = ["TFIDF", "TextRank", "extract_tags", "tfidf", "textrank", "set_idf_path",
           "set_stop_words", "default_tfidf", "default_textrank", "NewWords", "new_words"]


def _path_of(path):
    full = os.path.normpath(os.path.join(os.getcwd(), path))
    if not os.path.isfile(full):
        raise FileNotFoundError("cipin: file does not exist: " + full)
    return full


def _top(tags, topK):
    return tags[:topK] if topK else tags


class KeywordExtractor(object):
    # The reference's own; an extractor's stop_words start as these and are all it leaves out.
    STOP_WORDS = set(_cipin.keyword_stop_words())

    def set_stop_words(self, stop_words_path):
        """Adds the lines of a UTF-8 file to the stop words."""
        with open(_path_of(stop_words_path), "rb") as f:
            content = f.read().decode("utf-8")
        for line in content.splitlines():
            self.stop_words.add(line)

    def extract_tags(self, *args, **kwargs):
        raise NotImplementedError


class TFIDF(KeywordExtractor):
    def __init__(self, idf_path=None):
        self.tokenizer = _default_tokenizer
        self.postokenizer = posseg.dt
        self.stop_words = self.STOP_WORDS.copy()
        self.idf_path = None
        self._idf = None  # the built-in table
        if idf_path:
            self.set_idf_path(idf_path)

    def set_idf_path(self, idf_path):
        """Weighs by the table of a file, "word idf" a line, in place of the built-in one."""
        full = _path_of(idf_path)
        if full != self.idf_path:
            self._idf = _cipin.IdfTable(full)
            self.idf_path = full

    def extract_tags(self, sentence, topK=20, withWeight=False, allowPOS=(), withFlag=False):
        """The `topK` words of `sentence` by TF-IDF (all for None or 0), highest first; with
        allowPOS, only words with those parts of speech (as pairs with withFlag)."""
        flags = bool(allowPOS) and bool(withFlag)
        tokenizer = self.postokenizer.tokenizer if allowPOS else self.tokenizer
        top = topK if isinstance(topK, int) and topK > 0 else 0
        rows = tokenizer._core.tfidf(_text(sentence), list(allowPOS) if allowPOS else None,
                                     flags, self._idf, self.stop_words, top)
        keys = [posseg.pair(word, flag) if flags else word for word, flag, _ in rows]
        tags = [(k, row[2]) for k, row in zip(keys, rows)] if withWeight else keys
        return _top(tags, topK)


class TextRank(KeywordExtractor):
    def __init__(self):
        self.tokenizer = self.postokenizer = posseg.dt
        self.stop_words = self.STOP_WORDS.copy()
        self.pos_filt = frozenset(("ns", "n", "vn", "v"))
        self.span = 5

    def textrank(self, sentence, topK=20, withWeight=False, allowPOS=("ns", "n", "vn", "v"),
                 withFlag=False):
        """The `topK` words of `sentence` by TextRank over the words of the parts of speech
        allowPOS (all for None or 0), highest first; pairs with withFlag."""
        self.pos_filt = frozenset(allowPOS)
        if not self.pos_filt:
            return []
        text = _text(sentence)
        if withFlag or self.span != 5:
            tags = self._rank_in_python(text, bool(withFlag), withWeight)
            return _top(tags, topK)
        top = topK if isinstance(topK, int) and topK > 0 else 0
        rows = self.tokenizer.tokenizer._core.textrank(text, sorted(self.pos_filt),
                                                       self.stop_words, top)
        tags = rows if withWeight else [word for word, _ in rows]
        return _top(tags, topK)

    extract_tags = textrank

    def _keeps(self, p):
        return (p.flag in self.pos_filt and len(p.word.strip()) >= 2
                and p.word.lower() not in self.stop_words)

    def _rank_in_python(self, text, by_pair, withWeight):
        # The graph of tokens as pairs, which the compiled ranking (by word) does not keep apart.
        tokens = self.tokenizer.lcut(text)
        seen_together = {}
        for i, p in enumerate(tokens):
            if not self._keeps(p):
                continue
            for q in tokens[i + 1:i + self.span]:
                if self._keeps(q):
                    key = (p, q) if by_pair else (p.word, q.word)
                    seen_together[key] = seen_together.get(key, 0) + 1
        edges = {}
        for (a, b), weight in seen_together.items():
            edges.setdefault(a, []).append((b, weight))
            edges.setdefault(b, []).append((a, weight))
        d = 0.85
        ws = dict.fromkeys(edges, 1.0 / (len(edges) or 1.0))
        out_sum = {n: sum((w for _, w in out), 0.0) for n, out in edges.items()}
        order = sorted(edges)
        for _ in range(10):
            for n in order:
                s = 0
                for m, weight in edges[n]:
                    s += weight / out_sum[m] * ws[m]
                ws[n] = (1 - d) + d * s
        low, high = sys.float_info[0], sys.float_info[3]
        for w in ws.values():
            low = min(low, w)
            high = max(high, w)
        for n, w in ws.items():
            ws[n] = (w - low / 10.0) / (high - low / 10.0)
        ranked = sorted(ws.items(), key=lambda item: item[1], reverse=True)
        return ranked if withWeight else [n for n, _ in ranked]


default_tfidf = TFIDF()
default_textrank = TextRank()

extract_tags = tfidf = default_tfidf.extract_tags
set_idf_path = default_tfidf.set_idf_path
textrank = default_textrank.extract_tags


def set_stop_words(stop_words_path):
    default_tfidf.set_stop_words(stop_words_path)
    default_textrank.set_stop_words(stop_words_path)


def _count(n, name, least):
    if isinstance(n, bool) or not isinstance(n, int):
        raise TypeError("%s is a whole number, not %s" % (name, type(n).__name__))
    if n < least:
        raise ValueError("%s is at least %d, not %d" % (name, least, n))
    return min(n, _LONGEST)


class NewWords(object):
    """Counts of the strings of whole tokens in texts added one by one (each text, like each
    file of cipin-cli, apart from the others), from which the words the built-in dictionary
    lacks are ranked as cipin-cli --new-words ranks them.

    max_length: the longest string counted, 2 to 8 characters; script: "auto" (each text by its
    start), "simplified", "traditional", "tw" or "hk", as cipin-cli's --script. A NewWords
    merges another and pickles, so that counts made on many machines (a Dask or Spark job) come
    together into one ranking.
    """

    def __init__(self, max_length=6, script="auto"):
        self._core = _cipin.NewWordsCore(_count(max_length, "max_length", 2), str(script))

    def add(self, text):
        """Counts the strings of one text."""
        self._core.add(_text(text))
        return self

    def add_file(self, path, encoding="UTF-8"):
        """Counts the strings of the text file at `path` as cipin-cli reads it (Tally.add_file
        says how); a file that cannot be read or decoded raises ValueError and adds nothing."""
        warning = self._core.add_file(os.fspath(path), str(encoding))
        if warning:
            import warnings
            warnings.warn("%s: %s" % (os.fspath(path), warning), stacklevel=2)
        return self

    def merge(self, other):
        """Adds what `other` counted, as if its texts came after these."""
        if not isinstance(other, NewWords):
            raise TypeError("NewWords merges another NewWords, not %s" % type(other).__name__)
        self._core.merge(other._core)
        return self

    def rows(self, top=50, min_count=5, stopwords=None):
        """The `top` new words (every one for 0) as (word, count, cohesion, left_variety,
        right_variety, likeness, score), best first; stopwords (a list, or a file of one a
        line) leaves out those that begin or end with one."""
        if stopwords is None:
            words, files = [], []
        elif isinstance(stopwords, (str, os.PathLike)):
            words, files = [], [os.fspath(stopwords)]
        else:
            words, files = [_text(w) for w in stopwords], []
        return self._core.rank(_count(top, "top", 0), _count(min_count, "min_count", 1), words,
                               files)

    def top(self, n=50, min_count=5, withWeight=False, stopwords=None):
        """The `n` best new words, or (word, score) with withWeight."""
        rows = self.rows(n, min_count, stopwords)
        return [(r[0], r[-1]) for r in rows] if withWeight else [r[0] for r in rows]

    def __getstate__(self):
        return {"max_length": self._core.max_length, "script": self._core.script,
                "counts": self._core.state()}

    def __setstate__(self, state):
        self._core = _cipin.NewWordsCore(state["max_length"], state["script"])
        self._core.restore(state["counts"])

    def __repr__(self):
        return "<cipin.analyse.NewWords up to %d characters>" % self._core.max_length


def new_words(texts, top=50, min_count=5, max_length=6, withWeight=False):
    """The `top` words the dictionary lacks, found in `texts` (one str, or an iterable of them,
    each apart from the others), best first: [word, ...], or [(word, score), ...] with
    withWeight; the ranking of cipin-cli --new-words over the same texts as files."""
    counts = NewWords(max_length=max_length)
    if isinstance(texts, (str, bytes, bytearray)):
        texts = [texts]
    for text in texts:
        counts.add(text)
    return counts.top(top, min_count, withWeight)

