"""Cutting with parts of speech: cut and lcut give pair(word, flag) for each token, as the
reference's tagger cuts and tags."""

from . import _TAG, _cipin, Tokenizer, _streamed, _text
from . import dt as _default_tokenizer

__all__ = ["pair", "POSTokenizer", "cut", "lcut", "dt"]

pair = _cipin.pair


class POSTokenizer(object):
    """Tags with `tokenizer`'s words (a new Tokenizer when none is given)."""

    def __init__(self, tokenizer=None):
        self.tokenizer = tokenizer or Tokenizer()

    def __repr__(self):
        return "<POSTokenizer tokenizer=%r>" % self.tokenizer

    def __getattr__(self, name):
        if name == "tokenizer":
            raise AttributeError(name)
        if name in ("cut_for_search", "lcut_for_search", "tokenize"):
            raise NotImplementedError
        return getattr(self.tokenizer, name)

    def initialize(self, dictionary=None):
        self.tokenizer.initialize(dictionary)

    def cut(self, sentence, HMM=True):
        yield from _streamed(self.tokenizer._core, _text(sentence), _TAG, 0, HMM)

    def lcut(self, sentence, HMM=True):
        return self.tokenizer._core.tag(_text(sentence), bool(HMM))


dt = POSTokenizer(_default_tokenizer)


def initialize(dictionary=None):
    dt.initialize(dictionary)


def cut(sentence, HMM=True, use_paddle=False):
    yield from dt.cut(sentence, HMM)


def lcut(sentence, HMM=True, use_paddle=False):
    return dt.lcut(sentence, HMM)
