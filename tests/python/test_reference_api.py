"""The reference segmenter's API, token for token: pinned results of python3-jieba 0.42.1
(reference_fixtures.json, written by pin_reference.py), and the installed reference itself on
longer and random texts and random user dictionaries."""
import json
import logging
import os
import pickle
import random

import pytest

import cipin
import cipin.analyse
import cipin.posseg

HERE = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(HERE, "reference_fixtures.json"), encoding="utf-8") as f:
    FIXTURES = json.load(f)


def results(tok, pos, text):
    """What pin_reference.py records for a text, from cipin."""
    return {
        "text": text,
        "lcut": tok.lcut(text),
        "lcut_no_hmm": tok.lcut(text, HMM=False),
        "lcut_all": tok.lcut(text, cut_all=True),
        "lcut_for_search": tok.lcut_for_search(text),
        "lcut_for_search_no_hmm": tok.lcut_for_search(text, HMM=False),
        "tokenize": [list(x) for x in tok.tokenize(text)],
        "tokenize_search": [list(x) for x in tok.tokenize(text, mode="search")],
        "posseg": [list(p) for p in pos.lcut(text)],
        "posseg_no_hmm": [list(p) for p in pos.lcut(text, HMM=False)],
    }


def user_tokenizer():
    tok = cipin.Tokenizer()
    tok.load_userdict(FIXTURES["user_lines"])
    tok.add_word("石墨烯")
    tok.add_word("凱特琳", 10, "nr")
    tok.del_word("自定义词")
    tok.del_word("中国科学院")
    return tok


@pytest.mark.parametrize("case", ["plain", "user"])
def test_every_cut_equals_the_pinned_reference(case):
    tok = cipin.Tokenizer() if case == "plain" else user_tokenizer()
    pos = cipin.posseg.POSTokenizer(tok)
    for expected in FIXTURES[case]:
        assert results(tok, pos, expected["text"]) == expected


def test_suggested_frequencies_equal_the_pinned_reference():
    tok = user_tokenizer()
    for segment, freq in FIXTURES["suggest"]:
        assert tok.suggest_freq(segment[0] if len(segment) == 1 else tuple(segment)) == freq


def test_keywords_equal_the_pinned_reference_to_the_last_bit():
    tfidf, textrank = cipin.analyse.TFIDF(), cipin.analyse.TextRank()
    for expected in FIXTURES["keywords"]:
        t = expected["text"]
        assert [list(x) for x in tfidf.extract_tags(t, topK=None, withWeight=True)] == \
            expected["tfidf"]
        assert [[list(p), w] for p, w in tfidf.extract_tags(
            t, topK=5, withWeight=True, allowPOS=("n", "nr", "ns", "v", "eng", "x"),
            withFlag=True)] == expected["tfidf_pos"]
        assert [list(x) for x in textrank.textrank(t, topK=None, withWeight=True)] == \
            expected["textrank"]
        assert [[list(p), w] for p, w in textrank.textrank(
            t, topK=None, withWeight=True, withFlag=True)] == expected["textrank_flag"]


def test_generators_lists_and_module_functions_agree():
    text = "我来到北京清华大学"
    assert type(cipin.cut(text)).__name__ == "generator"
    assert list(cipin.cut(text, cut_all=True)) == cipin.lcut(text, cut_all=True)
    assert list(cipin.cut_for_search(text)) == cipin.lcut_for_search(text)
    assert list(cipin.posseg.cut(text)) == cipin.posseg.lcut(text)
    assert cipin.lcut(text.encode("utf-8")) == cipin.lcut(text)
    assert cipin.lcut(text.encode("gbk")) == cipin.lcut(text)


def test_pairs_behave_as_the_references():
    p = cipin.posseg.lcut("我爱北京")[2]
    word, flag = p
    assert (word, flag) == (p.word, p.flag) == ("北京", "ns")
    assert str(p) == "北京/ns" and repr(p) == "pair('北京', 'ns')"
    assert p == cipin.posseg.pair("北京", "ns") and p != cipin.posseg.pair("北京", "n")
    assert p != ("北京", "ns") and hash(p) == hash("北京")
    assert sorted([cipin.posseg.pair("b", "x"), p, cipin.posseg.pair("a", "y")])[0].word == "a"
    assert pickle.loads(pickle.dumps(p)) == p
    assert p.encode("utf-8") == "北京/ns".encode("utf-8")


def test_what_the_module_does_not_do_says_so():
    with pytest.raises(NotImplementedError):
        cipin.posseg.dt.tokenize("你好")
    with pytest.raises(ValueError, match="unicode"):
        list(cipin.tokenize(b"bytes"))
    with pytest.raises(TypeError):
        cipin.lcut(42)
    with pytest.raises(ValueError, match="must be utf-8"):
        cipin.Tokenizer().load_userdict([b"\xff\xfe 3"])
    with pytest.raises(FileNotFoundError):
        cipin.analyse.TFIDF().set_idf_path("/no/such/idf.txt")


# The installed reference is the definition: it is compared with directly on what pinning
# every token would make too long a file.
jieba = pytest.importorskip("jieba")
import jieba.analyse  # noqa: E402
import jieba.posseg  # noqa: E402

jieba.setLogLevel(logging.ERROR)


@pytest.fixture
def reference_deletions():
    """The reference keeps deleted words (frequency 0) for all its tokenizers at once; each
    test starts and ends without them."""
    import jieba.finalseg
    kept = set(jieba.finalseg.Force_Split_Words)
    yield
    jieba.finalseg.Force_Split_Words.clear()
    jieba.finalseg.Force_Split_Words.update(kept)


def test_the_benchmark_text_is_cut_and_tagged_as_the_reference_cuts_it(bench_text):
    text = bench_text[:400_000]
    assert cipin.lcut(text) == jieba.lcut(text)
    assert cipin.lcut(text, HMM=False) == jieba.lcut(text, HMM=False)
    assert cipin.lcut(text, cut_all=True) == jieba.lcut(text, cut_all=True)
    assert cipin.lcut_for_search(text) == jieba.lcut_for_search(text)
    assert list(cipin.tokenize(text, mode="search")) == list(jieba.tokenize(text, mode="search"))
    assert [tuple(p) for p in cipin.posseg.lcut(text)] == \
        [tuple(p) for p in jieba.posseg.lcut(text)]


def test_generators_cut_a_long_text_a_stretch_at_a_time_as_the_reference_cuts_it(bench_text):
    """The generators cut in batches; a long text crosses many, in every mode."""
    rng = random.Random(7)
    texts = [bench_text[:140_000], random_text(rng, 50_000)]  # three parts, and two
    for text in texts:
        for cut_all, hmm in ((False, True), (False, False), (True, True)):
            assert list(cipin.cut(text, cut_all=cut_all, HMM=hmm)) == \
                list(jieba.cut(text, cut_all=cut_all, HMM=hmm))
        assert list(cipin.cut_for_search(text)) == list(jieba.cut_for_search(text))
        for mode in ("default", "search"):
            assert list(cipin.tokenize(text, mode=mode)) == list(jieba.tokenize(text, mode=mode))
        assert [tuple(p) for p in cipin.posseg.cut(text)] == \
            [tuple(p) for p in jieba.posseg.cut(text)]


def test_keywords_of_the_benchmark_text_weigh_as_the_references(bench_text):
    text = bench_text[:400_000]
    assert cipin.analyse.extract_tags(text, topK=50, withWeight=True) == \
        jieba.analyse.extract_tags(text, topK=50, withWeight=True)
    assert cipin.analyse.extract_tags(text, topK=50, withWeight=True, allowPOS=("n", "eng")) == \
        jieba.analyse.extract_tags(text, topK=50, withWeight=True, allowPOS=("n", "eng"))
    assert cipin.analyse.textrank(text[:100_000], topK=50, withWeight=True) == \
        jieba.analyse.textrank(text[:100_000], topK=50, withWeight=True)


# Characters that random texts are made of: Han characters that start and end many words, ASCII
# letters, digits and the block punctuation, whitespace, full-width forms and other scripts.
PIECES = (list("的一是了我不人在他有这个上们来到时大地为子中你说生国年着就那和要她出也得里后自以会"
               "北京清华大学计算机科研究所生命") +
          ["中国", "科学院", "研究生", "命令", "the", "Ok", "C++", "3.14", "50%", "a_b", "-", ".",
           "...", "#", "&", " ", "  ", "\t", "\r\n", "\n", "\r", "，", "。", "１２", "Ж", "é", "𠀀",
           "\u3000", "\u00a0", "T恤", "A股"])


def random_text(rng, n):
    return "".join(rng.choice(PIECES) for _ in range(n))


@pytest.mark.parametrize("seed", range(4))
def test_random_texts_with_random_dictionaries_cut_as_the_reference_cuts_them(
        seed, reference_deletions):
    rng = random.Random(seed)
    ours, theirs = cipin.Tokenizer(), jieba.Tokenizer()
    for _ in range(60):
        word = random_text(rng, rng.randint(1, 4)).strip() or "词"
        freq = rng.choice([None, 0, 1, 3, 50, 10_000, 3_000_000])
        tag = rng.choice([None, "", "nz", "x"])
        ours.add_word(word, freq, tag)
        theirs.add_word(word, freq, tag)
    ours_pos, theirs_pos = cipin.posseg.POSTokenizer(ours), jieba.posseg.POSTokenizer(theirs)
    for _ in range(40):
        text = random_text(rng, rng.randint(0, 60))
        for kw in ({}, {"HMM": False}, {"cut_all": True}):
            assert ours.lcut(text, **kw) == theirs.lcut(text, **kw), (text, kw)
        assert ours.lcut_for_search(text) == theirs.lcut_for_search(text), text
        assert list(ours.tokenize(text, mode="search")) == \
            list(theirs.tokenize(text, mode="search")), text
        for hmm in (True, False):
            assert [tuple(p) for p in ours_pos.lcut(text, HMM=hmm)] == \
                [tuple(p) for p in theirs_pos.lcut(text, HMM=hmm)], (text, hmm)
    for word in ("北京", "清华大学", "中国科学院", "的人", "研究生命"):
        assert ours.suggest_freq(word) == theirs.suggest_freq(word)
        assert ours.suggest_freq((word[:1], word[1:])) == theirs.suggest_freq((word[:1], word[1:]))
    assert ours.suggest_freq("北京大学", tune=True) == theirs.suggest_freq("北京大学", tune=True)
    text = random_text(rng, 200)
    assert ours.lcut(text) == theirs.lcut(text)


def test_a_tokenizer_travels_with_its_words(reference_deletions):
    tok = cipin.Tokenizer()
    tok.add_word("清华大", 10 ** 7, "nz")
    tok.del_word("北京")
    tok.suggest_freq(("来", "到"), tune=True)
    copy = pickle.loads(pickle.dumps(tok))
    text = "我来到北京清华大学"
    assert copy.lcut(text) == tok.lcut(text) != cipin.lcut(text)
    assert cipin.posseg.POSTokenizer(copy).lcut(text) == cipin.posseg.POSTokenizer(tok).lcut(text)
    # Another tokenizer's words are its own.
    assert cipin.Tokenizer().lcut(text) == cipin.lcut(text) == jieba.lcut(text)


@pytest.mark.parametrize("text", [
    "常见问题……答案在这里！！！问题？？？还是问题——答案。。。",
    "１１０１年到１２００年，宋词三百首：第１１０１首。。。词牌名：水调歌头！！",
    "版本 3.14.15 的发布说明...修复了 C++ 与 C# 的问题;;; 100% 完成\r\n\r\n下一个版本",
])
def test_the_command_lines_tfidf_weighs_the_references_own_tokens(text, tmp_path):
    cli = os.environ.get("CIPIN_CLI")
    if not cli:
        pytest.skip("CIPIN_CLI names no cipin-cli")
    path = tmp_path / "text.txt"
    path.write_bytes(text.encode("utf-8"))
    import subprocess
    out = subprocess.run([cli, "--keywords", "tfidf", "--top", "0", "--format", "tsv", str(path)],
                         check=True, capture_output=True, text=True).stdout
    rows = [line.split("\t") for line in out.splitlines() if line]
    expected = jieba.analyse.extract_tags(text, topK=None, withWeight=True)
    assert [(w, float(weight)) for w, weight, *_ in rows] == expected
