"""Keywords: what a text is about, by TF-IDF (extract_tags) or TextRank (textrank), weighed
exactly as the reference weighs them."""

import os
import sys

from . import _cipin, _text
from . import dt as _default_tokenizer
from . import posseg

__all__ = ["TFIDF", "TextRank", "extract_tags", "tfidf", "textrank", "set_idf_path",
           "set_stop_words", "default_tfidf", "default_textrank"]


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
