"""cipin: Chinese word segmentation and word counting.

The reference segmenter's API, token for token: cut, lcut, cut_for_search, lcut_for_search,
tokenize, load_userdict, add_word, del_word, suggest_freq and Tokenizer objects, with
cipin.posseg and cipin.analyse beside them; and counting: count() and Tally.

Every call that cuts releases the GIL, so threads cut in parallel. A Tokenizer pickles as the
user words added to it, a Tally as its words, counts and order, so both travel to the workers
of a cluster.
"""

import os
from _thread import allocate_lock

from . import _cipin

__all__ = [
    "Tokenizer", "Tally", "count", "cut", "lcut", "cut_for_search", "lcut_for_search",
    "tokenize", "load_userdict", "add_word", "del_word", "suggest_freq", "get_FREQ",
    "set_dictionary", "initialize", "keep_whole", "load_keep_whole", "dt",
]

# A user dictionary's line: the word, then a frequency and a tag, each optional. Compiled when
# a dictionary is first read: importing re would double the time `import cipin` takes.
_USER_LINE = None

_MODES = {"precise": 0, "no_hmm": 1, "full": 2}


def _text(sentence):
    """The text of `sentence`: a str as it is; bytes as UTF-8, else as GBK."""
    if isinstance(sentence, str):
        return sentence
    if isinstance(sentence, (bytes, bytearray)):
        try:
            return bytes(sentence).decode("utf-8")
        except UnicodeDecodeError:
            return bytes(sentence).decode("gbk", "ignore")
    raise TypeError("cipin cuts str (or UTF-8 bytes), not %s" % type(sentence).__name__)


def _abs_path(path):
    return os.path.normpath(os.path.join(os.getcwd(), path))


class Tokenizer(object):
    """A dictionary, the built-in one or a main dictionary of your own (`dictionary`, a file of
    "word frequency [tag]" lines), with words of its own (add_word, load_userdict).

    A main dictionary is compiled when first used and kept compiled in a cache folder
    ($XDG_CACHE_HOME/cipin or ~/.cache/cipin; `tmp_dir` and `cache_file` choose another, as
    the reference's do), so the next start takes milliseconds."""

    def __init__(self, dictionary=None):
        self.dictionary = None if dictionary is None else _abs_path(dictionary)
        self.tmp_dir = None
        self.cache_file = None
        # The words added, as (word, frequency given, tag), in order: what a pickle holds.
        self._added = []
        # The phrases kept whole, as (phrase, tag), in order: they outlive a change of dictionary.
        self._kept = []
        self._adding = allocate_lock()
        self._loading = allocate_lock()
        if self.dictionary is None:
            self._core = _cipin.TokenizerCore()
        # Else the core is made when first asked for (__getattr__), as the reference reads its
        # dictionary when first used.

    def __getattr__(self, name):
        # Called only while the core is missing: the first use after a dictionary was set.
        if name != "_core" or "_loading" not in self.__dict__:
            raise AttributeError(name)
        with self._loading:
            core = self.__dict__.get("_core")
            if core is None:
                core = self._load()
                self.__dict__["_core"] = core
            return core

    def _load(self):
        core = self._core_of_dictionary()
        for phrase, tag in self._kept:
            core.keep_whole(phrase, tag)
        return core

    def _core_of_dictionary(self):
        if self.dictionary is None:
            return _cipin.TokenizerCore()
        if self.cache_file:
            import tempfile
            kept = os.path.join(self.tmp_dir or tempfile.gettempdir(), self.cache_file)
            folder, name = os.path.dirname(kept), os.path.basename(kept)
        else:
            folder = self.tmp_dir or _cipin.TokenizerCore.default_cache_folder()
            name = ""
        return _cipin.TokenizerCore(self.dictionary, os.fspath(folder), name)

    def __repr__(self):
        if self.dictionary is None:
            return "<cipin.Tokenizer with %d words added>" % len(self._added)
        return "<cipin.Tokenizer dictionary=%r with %d words added>" % (
            self.dictionary, len(self._added))

    def __reduce__(self):
        with self._adding:
            return (_tokenizer_of, (list(self._added), self.dictionary, list(self._kept)))

    def set_dictionary(self, dictionary_path):
        """Cut by the dictionary at `dictionary_path` from now on, read when next used. The
        words added so far belonged to the dictionary before and are let go."""
        path = _abs_path(dictionary_path)
        if not os.path.isfile(path):
            raise FileNotFoundError("cipin: file does not exist: " + path)
        self._cut_by(path)

    def _cut_by(self, path):
        """The dictionary at `path` from the next use on, without the words added before."""
        with self._loading, self._adding:
            self.dictionary = path
            self._added = []
            self.__dict__.pop("_core", None)

    def initialize(self, dictionary=None):
        """Reads the dictionary now (`dictionary`: set it first) rather than when first used."""
        if dictionary:
            path = _abs_path(dictionary)
            if path != self.dictionary or "_core" not in self.__dict__:
                self._cut_by(path)
        self._core

    def check_initialized(self):
        self._core

    def cut(self, sentence, cut_all=False, HMM=True, use_paddle=False):
        """The tokens of `sentence`, a generator: precise mode with the HMM for words the
        dictionary lacks (HMM=False: without it), or every word the text holds (cut_all). The
        text is cut a stretch at a time, as the generator goes."""
        yield from _streamed(self._core, _text(sentence), _CUT, _mode(cut_all, HMM), HMM)

    def lcut(self, sentence, cut_all=False, HMM=True, use_paddle=False):
        return self._core.cut(_text(sentence), _mode(cut_all, HMM))

    def cut_for_search(self, sentence, HMM=True):
        """Precise mode's tokens, each longer than two characters preceded by its two- and
        three-character pieces that are words."""
        yield from _streamed(self._core, _text(sentence), _SEARCH, 1, HMM)

    def lcut_for_search(self, sentence, HMM=True):
        return self._core.search(_text(sentence), bool(HMM), True, False)

    def tokenize(self, unicode_sentence, mode="default", HMM=True):
        """(word, start, end) of each token, in characters; mode "search" as cut_for_search."""
        if not isinstance(unicode_sentence, str):
            raise ValueError("cipin: the input parameter should be unicode.")
        yield from _streamed(self._core, unicode_sentence, _TOKENIZE, int(mode != "default"),
                             HMM)

    def keep_whole(self, phrase, tag=None):
        """Keeps `phrase` whole from now on: wherever the text holds it, it is one token (tagged
        `tag`, or "x"), whatever characters it holds (C++, COVID-19, iPhone 15 Pro). Phrases are
        found first, left to right, the longest at each place; the text between them is cut as
        a text of its own. Not in the reference: its cut never keeps such a phrase whole."""
        phrase = _text(phrase)
        tag = "" if tag is None else str(tag)
        with self._adding:
            self._core.keep_whole(phrase, tag)
            self._kept.append((phrase, tag))

    def load_keep_whole(self, f):
        """Keeps whole each phrase of `f`, a path, a file object or lines: one phrase a line, the
        blanks at its ends left out, a tab and a tag after it if you like."""
        if isinstance(f, (str, os.PathLike)):
            with open(f, "rb") as file:
                lines = file.read().decode("utf-8").lstrip("\ufeff").splitlines()
        else:
            lines = f
        for line in lines:
            if not isinstance(line, str):
                line = bytes(line).decode("utf-8").lstrip("\ufeff")
            line = line.rstrip("\r\n").strip(" \t")
            phrase, tab, tag = line.partition("\t")
            phrase = phrase.strip(" \t")
            if phrase:
                self.keep_whole(phrase, tag.strip(" \t") or None)

    def load_userdict(self, f):
        """Adds the words of a user dictionary, a path or a file object: "word [freq] [tag]"
        a line, UTF-8."""
        if isinstance(f, (str, os.PathLike)):
            with open(f, "rb") as file:
                self._add_lines(file, os.fspath(f))
        else:
            self._add_lines(f, getattr(f, "name", repr(f)))

    def _add_lines(self, lines, name):
        global _USER_LINE
        if _USER_LINE is None:
            import re
            _USER_LINE = re.compile("^(.+?)( [0-9]+)?( [a-z]+)?$", re.U)
        for line in lines:
            line = line.strip()
            if not isinstance(line, str):
                try:
                    line = line.decode("utf-8").lstrip("\ufeff")
                except UnicodeDecodeError:
                    raise ValueError("dictionary file %s must be utf-8" % name)
            if not line:
                continue
            word, freq, tag = _USER_LINE.match(line).groups()
            if freq is not None:
                freq = freq.strip()
            if tag is not None:
                tag = tag.strip()
            self.add_word(word, freq, tag)

    def add_word(self, word, freq=None, tag=None):
        """Adds `word`, with `freq` or the frequency that lets it be cut out, and `tag`."""
        word = _text(word)
        freq = _frequency(freq) if freq is not None else None
        tag = str(tag) if tag else None
        with self._adding:
            got = self._core.add_word(word, freq, tag)
            self._added.append((word, got, tag))

    def del_word(self, word):
        """Makes `word` no word: it is never cut out."""
        self.add_word(word, 0)

    def suggest_freq(self, segment, tune=False):
        """The frequency that joins `segment` (a str) into one word, or splits a word into
        `segment` (a sequence of pieces); with tune=True, also gives the word that frequency."""
        if isinstance(segment, str):
            word = segment
            freq = self._core.suggest_word(word)
        else:
            pieces = [_text(piece) for piece in segment]
            word = "".join(pieces)
            freq = self._core.suggest_split(pieces)
        if tune:
            self.add_word(word, freq)
        return freq

    def get_FREQ(self, word, default=None):
        """The frequency of `word` (0: only the start of longer words), or `default`."""
        freq = self._core.frequency(_text(word))
        return default if freq is None else freq

    @property
    def total(self):
        return self._core.total


def _mode(cut_all, HMM):
    return _MODES["full"] if cut_all else _MODES["precise"] if HMM else _MODES["no_hmm"]


# What _streamed cuts: the cut of a mode, the search cut, tokenize's triples, posseg's pairs.
_CUT, _SEARCH, _TOKENIZE, _TAG = 0, 1, 2, 3


def _streamed(core, text, kind, mode, HMM):
    """The tokens of `text`, cut a part at a time as they are asked for."""
    at = 0
    while True:
        tokens, at = core.part(text, at, kind, mode, bool(HMM))
        if not tokens:
            return
        yield from tokens


# A frequency is counted in 63 bits, as every total of the dictionary is.
_MOST_FREQUENT = 2 ** 63 - 1


def _frequency(freq):
    freq = _whole_number(freq, "a frequency")
    if freq < 0:
        raise ValueError("a frequency is never below 0, not %d" % freq)
    if freq > _MOST_FREQUENT:
        raise OverflowError("a frequency is at most 2**63 - 1, not %d" % freq)
    return freq


def _whole_number(value, what):
    """`value` as an int, as int() takes it (a str of digits, say), or a one-line TypeError."""
    try:
        return int(value)
    except (TypeError, ValueError):
        raise TypeError("%s is a whole number, not %r" % (what, value)) from None


def _tokenizer_of(added, dictionary=None, kept=()):
    tokenizer = Tokenizer(dictionary)
    for phrase, tag in kept:
        tokenizer.keep_whole(phrase, tag)
    for word, freq, tag in added:
        tokenizer.add_word(word, freq, tag)
    return tokenizer


dt = Tokenizer()

set_dictionary = dt.set_dictionary
keep_whole = dt.keep_whole
load_keep_whole = dt.load_keep_whole
initialize = dt.initialize

cut = dt.cut
lcut = dt.lcut
cut_for_search = dt.cut_for_search
lcut_for_search = dt.lcut_for_search
tokenize = dt.tokenize
load_userdict = dt.load_userdict
add_word = dt.add_word
del_word = dt.del_word
suggest_freq = dt.suggest_freq
get_FREQ = dt.get_FREQ


def _tag_patterns(pos):
    if pos is None:
        return []
    if isinstance(pos, str):
        return [p for p in pos.split(",")]
    return [str(p) for p in pos]


def _words_and_files(words):
    """Words given as a list, or as a file (a path)."""
    if words is None:
        return [], []
    if isinstance(words, (str, os.PathLike)):
        return [], [os.fspath(words)]
    return [_text(w) for w in words], []


def _groups_and_files(merge):
    """Merge groups as lists (the word counted first), a mapping of word to the word it counts
    as, or a file (a path)."""
    if merge is None:
        return [], []
    if isinstance(merge, (str, os.PathLike)):
        return [], [os.fspath(merge)]
    if hasattr(merge, "items"):
        groups = {}
        for word, canonical in merge.items():
            word, canonical = _text(word), _text(canonical)
            group = groups.setdefault(canonical, [canonical])
            if word != canonical:
                group.append(word)
        return list(groups.values()), []
    return [[_text(w) for w in group] for group in merge], []


_LONGEST = 2 ** 63 - 1


def _top_count(n):
    n = _whole_number(n, "top")
    if n < 0:
        raise ValueError("top is at least 0 (0: every word), not %d" % n)
    return min(n, _LONGEST)


class Tally(object):
    """How often each word occurs in texts added one by one, ranked as cipin-cli ranks them.

    pos: parts of speech to count ("n*,v", or a list of such tags); stopwords: words to leave
    out (a list, or a file of one word a line); min_length: the fewest characters a word has;
    merge: groups of words counted as their first (lists, a mapping, or a file as cipin-cli
    --merge reads it); script: "auto" (each text by itself), "simplified", "traditional",
    "tw" or "hk".
    """

    def __init__(self, pos=None, stopwords=None, min_length=2, merge=None, script="auto"):
        stop_words, stop_files = _words_and_files(stopwords)
        groups, merge_files = _groups_and_files(merge)
        min_length = _whole_number(min_length, "min_length")
        if min_length < 1:
            raise ValueError("min_length is at least 1, not %d" % min_length)
        # No token is longer than a text can be: past that, a bound counts nothing either way.
        min_length = min(min_length, _LONGEST)
        self._core = _cipin.TallyCore(_tag_patterns(pos), stop_words, stop_files, min_length,
                                      groups, merge_files, str(script))

    def add(self, text):
        """Counts the words of one text (a file, an article)."""
        self._core.add(_text(text))
        return self

    def add_file(self, path, encoding="UTF-8"):
        """Counts the words of the text file at `path` as cipin-cli reads it: UTF-8, or UTF-16
        or UTF-32 with a byte-order mark, or `encoding` (any name ICU knows: "GB18030",
        "Big5", ...). A file that cannot be read or decoded raises ValueError ("PATH: REASON")
        and adds nothing."""
        warning = self._core.add_file(os.fspath(path), str(encoding))
        if warning:
            import warnings
            warnings.warn("%s: %s" % (os.fspath(path), warning), stacklevel=2)
        return self

    def top(self, n=10):
        """The `n` most frequent words (every word for 0) as (word, count), highest first,
        equal counts in order of first occurrence."""
        return self._core.top(_top_count(n))

    def merge(self, other):
        """Adds what `other` counted, as if its texts came after this tally's."""
        if not isinstance(other, Tally):
            raise TypeError("a Tally merges another Tally, not %s" % type(other).__name__)
        self._core.merge(other._core)
        return self

    def to_pandas(self):
        """Every word and its count, ranked, as a pandas DataFrame (columns word and count)."""
        import pandas
        return pandas.DataFrame(self.top(0), columns=["word", "count"])

    def __getstate__(self):
        # The rules as read, files included, so that a worker without the files counts alike.
        return {"rules": self._core.rules(), "counts": self._core.state()}

    def __setstate__(self, state):
        pos, stop_words, min_length, groups, script = state["rules"]
        self._core = _cipin.TallyCore(pos, stop_words, [], min_length, groups, [], script)
        self._core.restore(*state["counts"])

    def __repr__(self):
        return "<cipin.Tally of %d distinct words>" % len(self._core.state()[0])


def count(texts, top=10, pos=None, stopwords=None, min_length=2, merge=None, script="auto"):
    """The `top` most frequent words of `texts` (one str, or an iterable of them) as
    [(word, count), ...], ranked as cipin-cli ranks them; Tally says what the options do."""
    top = _top_count(top)
    tally = Tally(pos=pos, stopwords=stopwords, min_length=min_length, merge=merge,
                  script=script)
    if isinstance(texts, (str, bytes, bytearray)):
        texts = [texts]
    for text in texts:
        tally.add(text)
    return tally.top(top)


def __getattr__(name):
    # cipin.posseg and cipin.analyse without importing them by name, imported when first used.
    if name in ("posseg", "analyse"):
        import importlib
        return importlib.import_module("." + name, __name__)
    raise AttributeError("module 'cipin' has no attribute %r" % name)
