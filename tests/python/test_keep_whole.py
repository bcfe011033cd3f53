"""Phrases kept whole: found first, left to right, the longest at each place, never overlapping;
each one token, the stretches between cut as texts of their own. Held to a small implementation
of that rule over the reference's cut of each stretch (Python), and over cipin-cli's own cut of
each stretch (the command line), on texts full of phrases, across the places where long texts
are cut into parts and pieces, on one thread and two, traditional text included."""
import os
import random
import shutil
import subprocess

import pytest

import cipin
import cipin.posseg

jieba = pytest.importorskip("jieba")
import jieba.posseg  # noqa: E402

PHRASES = {"C++": None, "C#": "nz", "COVID-19": "nz", "奥巴马·侯赛因": "nr", "iPhone 15 Pro": "nz",
           "iPhone 15": None, "3.5%": "m", "北京大学": None, "北京": None, "学生会": "nt",
           "《红楼梦》": "nz", "A/B 测试": None, "😀": None, "𠀀𠀁": None}

FILLER = list("我们在北京大学的学生会里面用软件写代码研究生命起源和计算机科学，。 ") + [
    "\n", "the", "Pro", "15", "-", "19", "COVID", "奥巴马", "·", "侯赛因", "iPhone", "3.5", "%"]


def text_full_of_phrases(rng, n):
    parts = []
    for _ in range(n):
        parts.append(rng.choice(list(PHRASES)) if rng.random() < 0.2 else rng.choice(FILLER))
    return "".join(parts)


def kept_cut(text, phrases, cut):
    """The rule, written plainly: `cut` cuts each stretch between the phrases."""
    longest_first = sorted(phrases, key=len, reverse=True)
    out, start, i = [], 0, 0
    while i < len(text):
        found = next((p for p in longest_first if text.startswith(p, i)), None)
        if found is None:
            i += 1
            continue
        if start < i:
            out += cut(text[start:i])
        out.append((found, "phrase"))
        i += len(found)
        start = i
    if start < len(text):
        out += cut(text[start:])
    return out


def tokenizer():
    tok = cipin.Tokenizer()
    for phrase, tag in PHRASES.items():
        tok.keep_whole(phrase, tag)
    return tok


def plain(tokens):
    return [t for t, _ in tokens] if tokens and isinstance(tokens[0], tuple) else tokens


@pytest.mark.parametrize("seed", range(3))
def test_every_cut_of_the_module_keeps_the_phrases_as_the_rule_says(seed):
    rng = random.Random(seed)
    tok, pos = tokenizer(), None
    pos = cipin.posseg.POSTokenizer(tok)
    texts = [text_full_of_phrases(rng, rng.randint(0, 60)) for _ in range(60)]
    # Long enough to be cut a part at a time (about 65,536 characters each) by the generators.
    texts.append(text_full_of_phrases(rng, 40_000))
    for text in texts:
        for kw in ({}, {"HMM": False}, {"cut_all": True}):
            expected = plain([t if isinstance(t, tuple) else (t, None)
                              for t in kept_cut(text, PHRASES, lambda s: jieba.lcut(s, **kw))])
            assert tok.lcut(text, **kw) == expected, (text[:60], kw)
            assert list(tok.cut(text, **kw)) == expected, (text[:60], kw)
        expected = [(t, PHRASES[t] or "x") if kind == "phrase" else (t, kind)
                    for t, kind in kept_cut(text, PHRASES,
                                            lambda s: [tuple(p) for p in jieba.posseg.lcut(s)])]
        assert [tuple(p) for p in pos.lcut(text)] == expected, text[:60]
        assert [tuple(p) for p in pos.cut(text)] == expected, text[:60]
        spans = list(tok.tokenize(text))
        assert "".join(w for w, _, _ in spans) == text
        assert [w for w, _, _ in spans] == tok.lcut(text)


def test_a_generator_never_ends_a_part_inside_a_phrase():
    """Parts are about 65,536 characters; here one would end between 马 and ·, inside the
    phrase, where a block ends."""
    tok = tokenizer()
    text = "中" * 65_534 + "奥巴马·侯赛因" + "中" * 10
    assert list(tok.cut(text)).count("奥巴马·侯赛因") == 1
    assert [tuple(p) for p in cipin.posseg.POSTokenizer(tok).cut(text)].count(
        ("奥巴马·侯赛因", "nr")) == 1


def test_phrases_are_the_tokenizers_own_and_travel_with_it():
    import pickle
    tok = tokenizer()
    text = "我用C++写COVID-19的报告"
    assert cipin.Tokenizer().lcut(text) == cipin.lcut(text) == jieba.lcut(text)
    assert pickle.loads(pickle.dumps(tok)).lcut(text) == tok.lcut(text) == \
        ["我用", "C++", "写", "COVID-19", "的", "报告"]
    with pytest.raises(ValueError, match="line end"):
        tok.keep_whole("两\n行")
    with pytest.raises(ValueError, match="empty"):
        tok.keep_whole("")


def test_a_file_of_phrases(tmp_path):
    path = tmp_path / "keep.txt"
    path.write_bytes("\ufeffC++\r\n  iPhone 15 Pro \tnz \r\n\r\n奥巴马·侯赛因\rCOVID-19\n".encode())
    tok = cipin.Tokenizer()
    tok.load_keep_whole(str(path))
    assert [tuple(p) for p in cipin.posseg.POSTokenizer(tok).lcut("奥巴马·侯赛因买了iPhone 15 Pro")] == \
        [("奥巴马·侯赛因", "x"), ("买", "v"), ("了", "ul"), ("iPhone 15 Pro", "nz")]
    assert tok.lcut("C++和COVID-19") == ["C++", "和", "COVID-19"]


CLI = os.environ.get("CIPIN_CLI")
needs_cli = pytest.mark.skipif(not CLI, reason="CIPIN_CLI names no cipin-cli")


def cli(*args, cwd=None):
    done = subprocess.run([CLI, *args], capture_output=True, cwd=cwd, timeout=300)
    assert done.returncode == 0, done.stderr.decode()
    return done.stdout.decode("utf-8")


def json_lines(out):
    import json
    return [json.loads(line) for line in out.splitlines()]


def phrase_file(tmp_path):
    path = tmp_path / "keep.txt"
    path.write_text("".join("%s\t%s\n" % (p, t) if t else p + "\n" for p, t in PHRASES.items()),
                    encoding="utf-8")
    return str(path)


def cli_stretch_cut(tmp_path, stretches, *args):
    """cipin-cli's tokens of each stretch as a text of its own: the stretches one a line in one
    file, since no token spans a line end."""
    path = tmp_path / "stretches.txt"
    path.write_text("\n".join(stretches), encoding="utf-8")
    tokens = json_lines(cli("--tokens", *args, str(path)))
    out, current = [], []
    for t in tokens + ["\n"]:
        if t == "\n" and "".join(current).count("\n") < "".join(stretches[len(out)]).count("\n"):
            current.append(t)
        elif t == "\n":
            out.append(current)
            current = []
            if len(out) == len(stretches):
                break
        else:
            current.append(t)
    return out


def expected_cli_tokens(tmp_path, text, *args):
    stretches = []
    kept_cut(text, PHRASES, lambda s: stretches.append(s) or [(s, "stretch")])
    cut = iter(cli_stretch_cut(tmp_path, stretches, *args))
    out = []
    for t, kind in kept_cut(text, PHRASES, lambda s: [(s, "stretch")]):
        out += [t] if kind == "phrase" else next(cut)
    return out


@needs_cli
def test_the_command_line_keeps_the_phrases_in_every_mode_on_any_number_of_threads(tmp_path):
    rng = random.Random(5)
    # Several pieces of 256 KiB (corpus modes) and 4 MiB (counting) and a phrase across each
    # place where a piece could end.
    text = text_full_of_phrases(rng, 1_400_000)
    path = tmp_path / "a.txt"
    path.write_text(text, encoding="utf-8")
    keep = phrase_file(tmp_path)
    tokens = json_lines(cli("--keep-whole", keep, "--tokens", str(path)))
    assert tokens == expected_cli_tokens(tmp_path, text)
    for args in (["--format", "tsv", "--top", "0"], ["--kwic", "iPhone 15 Pro", "--format", "tsv"],
                 ["--ngrams", "2", "--format", "tsv", "--top", "50"],
                 ["--format", "tsv", "--pos", "nz,nr", "--top", "0"]):
        one, two = (cli(j, "--keep-whole", keep, *args, str(path)) for j in ("-j1", "-j2"))
        assert one == two, args
    counts = dict(line.split("\t") for line in
                  cli("--keep-whole", keep, "--format", "tsv", "--top", "0", str(path)).splitlines())
    assert int(counts["iPhone 15 Pro"]) == tokens.count("iPhone 15 Pro")
    assert int(counts["奥巴马·侯赛因"]) == tokens.count("奥巴马·侯赛因")
    kwic = cli("--keep-whole", keep, "--kwic", "iPhone 15 Pro", "--format", "tsv", str(path))
    assert len(kwic.splitlines()) == tokens.count("iPhone 15 Pro")


@needs_cli
@pytest.mark.skipif(not shutil.which("opencc"), reason="OpenCC's command is not installed")
def test_traditional_text_keeps_the_phrases_found_in_its_conversion(tmp_path):
    """A phrase kept as written in simplified characters is found in a traditional text's
    conversion; the token is the text's own span. The text is chosen so that OpenCC converts
    it character for character, so the spans line up."""
    rng = random.Random(9)
    words = ["軟件", "學生會", "北京大學", "我們", "的", "計算機", "，", "。", "C++", " ", "\n", "研究"]
    text = "".join(rng.choice(words) for _ in range(30_000))
    converted = subprocess.run(["opencc", "-c", "t2s"], input=text.encode(), capture_output=True,
                               check=True).stdout.decode()
    assert len(converted) == len(text)
    path = tmp_path / "tw.txt"
    path.write_text(text, encoding="utf-8")
    keep = phrase_file(tmp_path)
    tokens = json_lines(cli("--keep-whole", keep, "--tokens", str(path)))
    conv_path = tmp_path / "conv.txt"
    conv_path.write_text(converted, encoding="utf-8")
    expected_converted = expected_cli_tokens(tmp_path, converted, "--script", "simplified")
    expected, at = [], 0
    for t in expected_converted:
        expected.append(text[at:at + len(t)])
        at += len(t)
    assert tokens == expected
    assert "學生會" in tokens and "北京大學" in tokens
    for args in (["--format", "tsv", "--top", "0"], ["--kwic", "學生會", "--format", "tsv"]):
        one, two = (cli(j, "--keep-whole", keep, *args, str(path)) for j in ("-j1", "-j2"))
        assert one == two, args
