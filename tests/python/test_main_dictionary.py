"""A main dictionary of the user's own (Tokenizer(dictionary), set_dictionary): every cut, tag,
suggestion and keyword as the installed reference gives them with the same dictionary, on the
benchmark text and on random texts; and the files it refuses."""
import os
import random
import subprocess
import sys

import pytest

import cipin
import cipin.analyse
import cipin.posseg

jieba = pytest.importorskip("jieba")
import jieba.analyse  # noqa: E402
import jieba.posseg  # noqa: E402

REFERENCE_DICT = os.path.join(os.path.dirname(jieba.__file__), "dict.txt")
with open(REFERENCE_DICT, encoding="utf-8") as f:
    REFERENCE_LINES = f.read().splitlines()


@pytest.fixture(autouse=True)
def cache_folder(tmp_path, monkeypatch):
    """Compiled dictionaries are kept in a folder of the test's own."""
    monkeypatch.setenv("XDG_CACHE_HOME", str(tmp_path / "cache"))
    return tmp_path / "cache" / "cipin"


def write(path, lines, end="\n"):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(end.join(lines) + end)
    return str(path)


def fifth(tmp_path):
    rng = random.Random(11)
    return write(tmp_path / "fifth.txt", [l for l in REFERENCE_LINES if rng.random() < 0.2])


def odd(tmp_path):
    """Every line tagged (the reference's tagger reads a tag from each), frequencies as Python's
    int() reads them, words listed twice (the later line wins, the total counts both), CRLF
    line ends and blanks around lines."""
    rng = random.Random(12)
    lines = []
    for line in REFERENCE_LINES[::7]:
        word, freq, tag = line.split(" ")
        freq = rng.choice([freq, "0", "1", "+" + freq, freq + "_0", "１２３", " " * 0 + freq,
                           str(10 ** rng.randint(6, 12))])
        tag = rng.choice([tag, tag, "zz", "x", "nrfg"])
        lines.append("%s %s %s" % (word, freq, tag))
        if rng.random() < 0.05:
            lines.append("%s %d %s" % (word, rng.randint(0, 99), tag))
        if rng.random() < 0.02:
            lines[-1] = "  " + lines[-1] + " \t"
    return write(tmp_path / "odd.txt", lines, end="\r\n")


def untagged(tmp_path):
    """Lines without a tag and lines with fields past the tag, which the reference's cutter
    takes (its tagger does not)."""
    rng = random.Random(13)
    lines = []
    for line in REFERENCE_LINES[::3]:
        word, freq, tag = line.split(" ")
        lines.append(rng.choice(["%s %s" % (word, freq), "%s %s %s extra" % (word, freq, tag)]))
    return write(tmp_path / "untagged.txt", lines)


DICTIONARIES = {
    "builtin": lambda tmp_path: REFERENCE_DICT,
    "fifth": fifth,
    "odd": odd,
    "untagged": untagged,
}

PIECES = list("的一是了我不人在他有这个上们来到时大地为子中你说生国年着就那和要她出也得里后自以会"
              "北京清华大学计算机科研究所生命") + [
    "中国", "科学院", "研究生", "the", "C++", "3.14", "50%", " ", "\n", "，", "。", "１２", "𠀀"]


def random_texts(rng, count):
    return ["".join(rng.choice(PIECES) for _ in range(rng.randint(0, 80))) for _ in range(count)]


@pytest.fixture(scope="module")
def bench_start(bench_text):
    return bench_text[:120_000]


def cuts(tok, text, tagged):
    out = {
        "lcut": tok.lcut(text),
        "no_hmm": tok.lcut(text, HMM=False),
        "all": tok.lcut(text, cut_all=True),
        "search": tok.lcut_for_search(text),
        "tokenize": list(tok.tokenize(text)),
        "tokenize_search": list(tok.tokenize(text, mode="search")),
    }
    if tagged:
        pos = (cipin.posseg if isinstance(tok, cipin.Tokenizer) else jieba.posseg).POSTokenizer(tok)
        out["posseg"] = [tuple(p) for p in pos.lcut(text)]
        out["posseg_no_hmm"] = [tuple(p) for p in pos.lcut(text, HMM=False)]
    return out


def keywords(analyse, tok, text):
    tfidf = analyse.TFIDF()
    tfidf.tokenizer = tok
    tfidf.postokenizer = (cipin.posseg if analyse is cipin.analyse else jieba.posseg).POSTokenizer(tok)
    rank = analyse.TextRank()
    rank.tokenizer = rank.postokenizer = tfidf.postokenizer
    return (tfidf.extract_tags(text, topK=30, withWeight=True),
            tfidf.extract_tags(text, topK=30, withWeight=True, allowPOS=("n", "ns", "zz")),
            rank.textrank(text[:40_000], topK=30, withWeight=True))


@pytest.mark.parametrize("name", sorted(DICTIONARIES))
def test_every_mode_cuts_as_the_reference_with_the_same_dictionary(name, tmp_path, bench_start):
    path = DICTIONARIES[name](tmp_path)
    ours, theirs = cipin.Tokenizer(path), jieba.Tokenizer(path)
    tagged = name != "untagged"
    rng = random.Random(len(name))
    for text in [bench_start] + random_texts(rng, 60):
        assert cuts(ours, text, tagged) == cuts(theirs, text, tagged), text[:80]
    for word in ("北京", "清华大学", "中国科学院", "的人", "研究生命", "计算机"):
        assert ours.suggest_freq(word) == theirs.suggest_freq(word), word
        assert ours.suggest_freq((word[:1], word[1:])) == theirs.suggest_freq((word[:1], word[1:]))
        assert ours.get_FREQ(word) == theirs.FREQ.get(word)
    assert ours.total == theirs.total
    if tagged:
        assert keywords(cipin.analyse, ours, bench_start) == keywords(jieba.analyse, theirs, bench_start)


def test_the_built_in_dictionarys_own_file_cuts_as_today(bench_start):
    ours = cipin.Tokenizer(REFERENCE_DICT)
    plain = cipin.Tokenizer()
    assert cuts(ours, bench_start, True) == cuts(plain, bench_start, True)


def test_user_words_on_top_of_a_main_dictionary(tmp_path, bench_start):
    path = fifth(tmp_path)
    ours, theirs = cipin.Tokenizer(path), jieba.Tokenizer(path)
    user = ["云计算 5 n", "清华大 100", "研究所生 nz", "C++编程 3"]
    for tok in (ours, theirs):
        tok.load_userdict(user)
        tok.add_word("石墨烯", 10, "nz")
        tok.add_word("大学生命")
        tok.suggest_freq(("研究", "生命"), tune=True)
        tok.suggest_freq("计算机科学", tune=True)
    rng = random.Random(3)
    for text in [bench_start[:60_000]] + random_texts(rng, 60):
        assert cuts(ours, text, True) == cuts(theirs, text, True), text[:80]


def test_the_module_level_dictionary_and_its_cache(tmp_path, cache_folder):
    """set_dictionary changes what every module function and the tagger cut by; the next
    process takes the compiled dictionary from the cache. Run apart: the module's dictionary is
    the process's."""
    path = fifth(tmp_path)
    script = (
        "import sys, cipin, cipin.posseg, jieba, jieba.posseg, logging\n"
        "jieba.setLogLevel(logging.ERROR)\n"
        "text = '我来到北京清华大学，研究生命起源和计算机科学。'\n"
        "cipin.set_dictionary(sys.argv[1]); jieba.set_dictionary(sys.argv[1])\n"
        "reference_tags = jieba.posseg.POSTokenizer(jieba.dt).lcut(text)\n"
        "assert cipin.lcut(text) == jieba.lcut(text)\n"
        "assert [tuple(p) for p in cipin.posseg.lcut(text)] == "
        "[tuple(p) for p in reference_tags]\n"
        "print(cipin.dt)\n")
    env = dict(os.environ)
    for run in range(2):
        done = subprocess.run([sys.executable, "-c", script, path], env=env,
                              capture_output=True, text=True, timeout=120)
        assert done.returncode == 0, done.stderr
        assert "dictionary=" in done.stdout
        assert len(os.listdir(cache_folder)) == 1


def test_tmp_dir_and_cache_file_choose_where_it_is_kept(tmp_path, cache_folder):
    path = fifth(tmp_path)
    tok = cipin.Tokenizer(path)
    tok.tmp_dir = str(tmp_path / "kept")
    tok.initialize()
    assert len(os.listdir(tmp_path / "kept")) == 1
    named = cipin.Tokenizer(path)
    named.tmp_dir = str(tmp_path / "kept")
    named.cache_file = "mine.cache"
    named.check_initialized()
    assert os.path.isfile(tmp_path / "kept" / "mine.cache")
    assert not os.path.exists(cache_folder)
    assert named.lcut("北京大学") == tok.lcut("北京大学")


def test_a_bad_dictionary_says_where_and_why(tmp_path):
    with pytest.raises(FileNotFoundError, match="file does not exist"):
        cipin.Tokenizer().set_dictionary(str(tmp_path / "none.txt"))
    bad = write(tmp_path / "bad.txt", ["北京 3", "大学 x"])
    tok = cipin.Tokenizer(bad)
    with pytest.raises(ValueError, match=r"bad\.txt:2: the frequency \"x\" is not a whole number"):
        tok.lcut("北京大学")
    with pytest.raises(ValueError, match="bad.txt at Line 2"):
        jieba.Tokenizer(bad).lcut("北京大学")  # the reference stops there too


def test_a_tokenizer_with_a_main_dictionary_travels_with_it(tmp_path):
    import pickle
    path = fifth(tmp_path)
    tok = cipin.Tokenizer(path)
    tok.add_word("清华大", 10 ** 7, "nz")
    copy = pickle.loads(pickle.dumps(tok))
    assert copy.dictionary == tok.dictionary
    assert copy.lcut("我来到北京清华大学") == tok.lcut("我来到北京清华大学")
