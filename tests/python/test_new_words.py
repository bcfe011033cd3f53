"""cipin.analyse.new_words and NewWords rank as cipin-cli --new-words ranks the same texts as
files; counts made apart, pickled and merged rank as counts made together."""
import os
import pickle
import subprocess

import pytest

import cipin.analyse

CLI = os.environ.get("CIPIN_CLI")
BENCH_TEXT = os.environ.get("CIPIN_BENCH_TEXT")
needs_cli = pytest.mark.skipif(not (CLI and BENCH_TEXT), reason="needs CIPIN_CLI and the text")


def tsv(rows):
    return "".join("%s\t%d\t%r\t%r\t%r\t%r\t%r\n" % row for row in rows)


def cli(*args):
    return subprocess.run([CLI, "--new-words", "--format", "tsv", *args], check=True,
                          capture_output=True, text=True).stdout


@pytest.fixture(scope="module")
def parts(tmp_path_factory):
    """The benchmark text in four files cut at line ends, and a traditional one."""
    with open(BENCH_TEXT, encoding="utf-8") as f:
        lines = f.read().splitlines(keepends=True)
    folder = tmp_path_factory.mktemp("new_words")
    cuts = [0, 3_000, 40_000, 41_000, len(lines)]
    texts = ["".join(lines[a:b]) for a, b in zip(cuts, cuts[1:])]
    texts.append("".join(f"{x}的電腦{y}。電腦{y}。阿蕾莎{y}了。" for x in "我你他她它"
                         for y in ("壞了", "好了", "來了")))
    paths = []
    for i, text in enumerate(texts):
        path = folder / ("part%d.txt" % i)
        path.write_text(text, encoding="utf-8")
        paths.append(str(path))
    return texts, paths


@needs_cli
@pytest.mark.parametrize("options", [{}, {"max_length": 4, "min_count": 3}], ids=str)
def test_python_ranks_as_the_command_line(parts, options):
    texts, paths = parts
    max_length, min_count = options.get("max_length", 6), options.get("min_count", 5)
    expected = cli("--top", "0", "--max-length", str(max_length), "--min-count", str(min_count),
                   *paths)
    counts = cipin.analyse.NewWords(max_length)
    for text in texts:
        counts.add(text)
    assert tsv(counts.rows(0, min_count)) == expected
    files = cipin.analyse.NewWords(max_length)
    for path in paths:
        files.add_file(path)
    assert tsv(files.rows(0, min_count)) == expected
    words = cipin.analyse.new_words(texts, top=0, min_count=min_count, max_length=max_length)
    assert words == [line.split("\t")[0] for line in expected.splitlines()]
    weighted = cipin.analyse.new_words(texts, top=20, min_count=min_count,
                                       max_length=max_length, withWeight=True)
    assert weighted == [(r[0], r[6]) for r in counts.rows(20, min_count)]


@needs_cli
def test_counts_made_apart_pickled_and_merged_rank_as_made_together(parts):
    texts, paths = parts
    together = cipin.analyse.NewWords()
    for text in texts:
        together.add(text)
    first, second = cipin.analyse.NewWords(), cipin.analyse.NewWords()
    for text in texts[:2]:
        first.add(text)
    for text in texts[2:]:
        second.add(text)
    # Merged in another grouping than the files' one by one: sums do not care.
    merged = pickle.loads(pickle.dumps(first)).merge(pickle.loads(pickle.dumps(second)))
    assert merged.rows(0) == together.rows(0)
    assert tsv(merged.rows(0)) == cli("--top", "0", *paths)


@needs_cli
def test_stop_words_as_a_list_or_a_file(parts, tmp_path):
    texts, paths = parts
    stop = tmp_path / "stop.txt"
    stop.write_text("的\n文件\n", encoding="utf-8")
    counts = cipin.analyse.NewWords()
    for text in texts:
        counts.add(text)
    expected = cli("--top", "0", "--stopwords", str(stop), *paths)
    assert tsv(counts.rows(0, stopwords=["的", "文件"])) == expected
    assert tsv(counts.rows(0, stopwords=str(stop))) == expected


def test_refusals(tmp_path):
    with pytest.raises(ValueError, match="max_length is at least 2"):
        cipin.analyse.NewWords(1)
    with pytest.raises(ValueError, match="max_length is 2 to 8"):
        cipin.analyse.NewWords(9)
    with pytest.raises(ValueError, match="no such script"):
        cipin.analyse.NewWords(script="klingon")
    with pytest.raises(TypeError):
        cipin.analyse.NewWords().merge(cipin.Tally())
    counts = cipin.analyse.NewWords()
    with pytest.raises(ValueError, match="cannot merge themselves"):
        counts.merge(counts)
    with pytest.raises(ValueError, match="different longest words"):
        counts.merge(cipin.analyse.NewWords(4))
    with pytest.raises(ValueError, match="min_count is at least 1"):
        counts.rows(min_count=0)
    bad = tmp_path / "bad.txt"
    bad.write_bytes(b"\xe4\xb8\xad\xff")
    with pytest.raises(ValueError, match="bad.txt"):
        counts.add_file(bad)
    state = counts.__getstate__()
    state["counts"] = b"not counts"
    with pytest.raises(ValueError, match="not new-word counts"):
        cipin.analyse.NewWords().__setstate__(state)
