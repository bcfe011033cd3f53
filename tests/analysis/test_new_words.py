"""cipin-cli --new-words held to its definition (corpus_reference.new_words) over cipin's own
tokens, on any number of threads; what its options and formats do; its round trip into --dict."""
import json
import os

import pytest

import corpus_reference as ref
from test_corpus_analysis import bench_files, cipin_tokens, run  # noqa: F401 (a fixture)


def dictionary_words():
    import jieba
    jieba.setLogLevel(60)
    jieba.initialize()
    return {w for w, f in jieba.dt.FREQ.items() if f > 0}


@pytest.fixture(scope="module")
def held():
    words = dictionary_words()
    return lambda w: w in words


@pytest.mark.parametrize("args", [[], ["--max-length", "4", "--min-count", "3"],
                                  ["--max-length", "8", "--min-count", "20"]], ids=" ".join)
def test_the_benchmark_text_as_the_definition_gives_it_on_any_threads(bench_files, held, args):
    paths = [f[0] for f in bench_files]
    one, _, _ = run("--new-words", "--top", "0", "--format", "tsv", "-j", "1", *args, *paths)
    two, _, _ = run("--new-words", "--top", "0", "--format", "tsv", "-j", "2", *args, *paths)
    assert one == two
    options = dict(zip(args[::2], args[1::2]))
    expected = ref.new_words(bench_files, held, min_count=int(options.get("--min-count", 5)),
                             top=0, max_length=int(options.get("--max-length", 6)))
    assert one == expected
    assert len(one.splitlines()) > 1000


def write(path, text):
    path.write_text(text, encoding="utf-8", newline="")
    return str(path)


# An invented name, met in many places; a phrase of two common words, always in one place.
STORY = "".join(
    f"{who}{verb}阿蕾莎{what}。" for who in ("我", "他", "老师", "妈妈", "朋友", "同学")
    for verb in ("说", "看见", "叫", "找", "帮", "等")
    for what in ("来了", "笑了", "走了", "哭了", "病了", "赢了")) + "我们去学校上课。" * 30


def test_a_name_met_everywhere_comes_first_and_the_top_is_cut_at_top(tmp_path):
    path = write(tmp_path / "story.txt", STORY)
    out, _, _ = run("--new-words", "--format", "tsv", "--top", "3", path)
    rows = [line.split("\t") for line in out.splitlines()]
    assert len(rows) == 3
    assert rows[0][0] == "阿蕾莎"
    assert out == ref.new_words([(path, STORY, cipin_tokens(path))], lambda w: w in WORDS,
                                top=3)


WORDS = set()


@pytest.fixture(autouse=True, scope="module")
def _dictionary():
    WORDS.update(dictionary_words())


def test_formats_carry_the_same_rows(tmp_path):
    path = write(tmp_path / "story.txt", STORY)
    tsv, _, _ = run("--new-words", "--format", "tsv", path)
    rows = [line.split("\t") for line in tsv.splitlines()]
    js, _, _ = run("--new-words", "--format", "json", path)
    assert [[r["word"], str(r["count"]), repr(r["cohesion"]), repr(r["left_variety"]),
             repr(r["right_variety"]), repr(r["likeness"]), repr(r["score"])]
            for r in json.loads(js)] == rows
    csv, _, _ = run("--new-words", "--format", "csv", path)
    assert [line.split(",") for line in csv.lstrip("\ufeff").splitlines()] == rows
    lines, _, _ = run("--new-words", path)
    header, *body = lines.splitlines()
    assert header.split() == ["word", "count", "cohesion", "left", "right", "likeness", "score"]
    assert [line.split() for line in body] == rows


def test_stop_words_take_out_what_begins_or_ends_with_one(tmp_path, held):
    text = "".join(f"{x}的阿蕾莎{y}。阿蕾莎{y}了。" for x in "我你他她它" for y in "说笑走哭跑")
    path = write(tmp_path / "t.txt", text)
    stop = write(tmp_path / "stop.txt", "的\n阿蕾莎\n")
    out, _, _ = run("--new-words", "--top", "0", "--format", "tsv", "--min-count", "2",
                    "--stopwords", stop, path)
    stops = {"的", "阿蕾莎"}
    expected = ref.new_words([(path, text, cipin_tokens(path))], held, stop=stops.__contains__,
                             min_count=2, top=0)
    assert out == expected
    assert "阿蕾莎" not in [line.split("\t")[0] for line in out.splitlines()]
    plain, _, _ = run("--new-words", "--top", "0", "--format", "tsv", "--min-count", "2", path)
    assert "阿蕾莎" in [line.split("\t")[0] for line in plain.splitlines()]


def test_traditional_text_is_judged_by_its_conversion(tmp_path):
    # 電腦 is no word of the (simplified) dictionary as written; converted it is 电脑, which is.
    text = "".join(f"{x}的電腦{y}。電腦{y}。" for x in "我你他她它" for y in ("壞了", "好了"))
    path = write(tmp_path / "t.txt", text)
    auto, _, _ = run("--new-words", "--top", "0", "--format", "tsv", path)
    assert "電腦" not in [line.split("\t")[0] for line in auto.splitlines()]
    simplified, _, _ = run("--new-words", "--top", "0", "--format", "tsv", "--script",
                           "simplified", path)
    assert "電腦" in [line.split("\t")[0] for line in simplified.splitlines()]


def test_dictionary_lines_make_each_word_a_counted_word(bench_files, tmp_path):
    paths = [f[0] for f in bench_files]
    found, _, _ = run("--new-words", "--top", "100", "--format", "dict", *paths)
    words = [line.split(" ")[0] for line in found.splitlines()]
    assert len(words) == 100
    assert all(int(line.split(" ")[1]) > 0 for line in found.splitlines())
    dictionary = write(tmp_path / "new.txt", found)
    counted, _, _ = run("--dict", dictionary, "--top", "0", "--format", "tsv", *paths)
    last = counted.split("\n\n")[-1]
    assert {w for w in words} <= {line.split("\t")[0] for line in last.splitlines()}
    before, _, _ = run("--top", "0", "--format", "tsv", *paths)
    before_words = {line.split("\t")[0] for line in before.split("\n\n")[-1].splitlines()}
    # Some are counted only through the lines: the HMM had cut out the others already (the more,
    # as likeness ranks what it reads as one word first), so the round trip is no formality.
    assert len(set(words) - before_words) > 0


def test_a_bad_file_adds_nothing_and_the_others_go_on(tmp_path):
    good = write(tmp_path / "good.txt", STORY)
    bad = tmp_path / "bad.txt"
    bad.write_bytes(STORY.encode() + b"\xff\xfe" + STORY.encode())
    alone, _, _ = run("--new-words", "--format", "tsv", good)
    out, err, status = run("--new-words", "--format", "tsv", str(bad), good, check=False)
    assert status == 1
    assert "bad.txt" in err
    assert out == alone


@pytest.mark.parametrize("args, reason", [
    (["--new-words", "--max-length", "9"], "--max-length needs a number from 2 to 8"),
    (["--new-words", "--max-length", "1"], "--max-length needs a number from 2 to 8"),
    (["--max-length", "4"], "--max-length is for --new-words"),
    (["--format", "dict"], "--format dict is for --new-words"),
    (["--ngrams", "2", "--format", "dict"], "--format dict is for --new-words"),
    (["--new-words", "--merge", "m.txt"], "--merge does not apply to --new-words"),
    (["--new-words", "--ngrams", "2"], "--new-words and --ngrams cannot go together"),
])
def test_usage_errors(args, reason):
    _, err, status = run(*args, check=False)
    assert status == 2
    assert err.splitlines()[0] == "cipin-cli: " + reason
