"""cipin-cli's corpus analysis held to its definitions: tables pinned from python3-jieba's tokens
(analysis_fixtures.json, written by pin_analysis.py), the same definitions computed here over
cipin's own tokens of the benchmark text, every thread count alike, and the options' refusals."""
import csv
import io
import json
import os
import re
import subprocess
import unicodedata

import pytest

import corpus_reference as ref

HERE = os.path.dirname(os.path.abspath(__file__))
CLI = os.environ.get("CIPIN_CLI")
BENCH_TEXT = os.environ.get("CIPIN_BENCH_TEXT")
with open(os.path.join(HERE, "analysis_fixtures.json"), encoding="utf-8") as f:
    FIXTURES = json.load(f)


def run(*args, cwd=HERE, check=True):
    """cipin-cli's standard output and error as text (line ends kept) and its exit status."""
    if not CLI:
        pytest.skip("CIPIN_CLI names no cipin-cli")
    done = subprocess.run([CLI, *args], cwd=cwd, capture_output=True)
    if check and done.returncode != 0:
        raise AssertionError(done.stderr.decode())
    return done.stdout.decode(), done.stderr.decode(), done.returncode


def cipin_tokens(path):
    out, _, _ = run("--tokens", path)
    return [json.loads(line) for line in out.splitlines()]


def test_the_fixture_texts_cut_into_the_references_corpus_tokens():
    # The pinned tables hold for cipin only while its cut keeps the same corpus tokens.
    for name, tokens in FIXTURES["tokens"].items():
        ours = cipin_tokens(os.path.join("texts", name))
        assert [t for t in ours if ref.is_corpus_token(t)] == \
            [t for t in tokens if ref.is_corpus_token(t)], name
        assert [t for t in ours if len(t) >= 2] == \
            [t for t in tokens if len(t) >= 2 and t != "\r\n"], name


@pytest.mark.parametrize("case", FIXTURES["cases"], ids=lambda c: " ".join(c["args"]))
@pytest.mark.parametrize("threads", ["1", "2"])
def test_pinned_tables(case, threads):
    out, _, _ = run(*case["args"], "--format", "tsv", "-j", threads, *case["files"])
    assert out == case["tsv"]


def unescaped(field):
    """A tsv field as the text it stands for."""
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m[1], m[1]), field)


def rows_of(fmt, text):
    """The rows of a table as lists of strings, in any of tsv, csv and json."""
    if fmt == "tsv":
        return [[unescaped(f) for f in line.split("\t")] for line in text.split("\n") if line]
    if fmt == "csv":
        assert text.startswith("\ufeff")
        return [row for row in csv.reader(io.StringIO(text[1:], newline="")) if row]
    value = json.loads(text)
    if isinstance(value, dict):  # the per-file table
        return [["word", *value["files"], "total", "range", "per_million"]] + \
            [[r["word"], *map(str, r["counts"]), str(r["total"]), str(r["range"]),
              repr(float(r["per_million"]))] for r in value["rows"]]
    return [[str(v) if not isinstance(v, float) else repr(v) for v in row.values()]
            for row in value]


@pytest.mark.parametrize("args,fields", [
    (["--kwic", "北京", "--context", "6"], ["file", "offset", "left", "word", "right"]),
    (["--collocates", "北京", "--min-count", "1"],
     ["collocate", "observed", "frequency", "score"]),
    (["--keyness", "builtin", "--min-count", "1"],
     ["word", "count", "reference_count", "g2", "log_ratio"]),
    (["--by-file", "--top", "0"], None),
])
def test_csv_and_json_carry_the_tsv_fields(args, fields):
    files = ["texts/a.txt", "texts/b.txt"]
    tsv, _, _ = run(*args, "--format", "tsv", *files)
    for fmt in ("csv", "json"):
        out, _, _ = run(*args, "--format", fmt, *files)
        assert rows_of(fmt, out) == rows_of("tsv", tsv), fmt
        if fmt == "json" and fields:
            assert all(list(row) == fields for row in json.loads(out))
    out, _, _ = run(*args, "--format", "csv", *files)
    assert "\r\n" in out


def display_width(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def test_plain_kwic_lines_put_the_word_in_one_column():
    out, _, _ = run("--kwic", "北京", "--context", "8", "texts/a.txt", "texts/b.txt")
    lines = out.splitlines()
    tsv = [r.split("\t") for r in FIXTURES["cases"][0]["tsv"].splitlines()]
    assert len(lines) == len(tsv)
    for line, (name, offset, _, _, _) in zip(lines, tsv):
        # The left context is padded to 2 · 8 columns: the word starts two spaces after them,
        # whatever the widths of the characters before it.
        width, i = 0, 0
        while width < 16 + 2:
            width += display_width(line[i])
            i += 1
        assert line[i:i + 2] == "北京", line
        assert line.endswith("  %s:%s" % (name, offset))


def test_plain_tables_have_a_header_and_aligned_columns():
    out, _, _ = run("--collocates", "北京", "--measure", "dice", "texts/a.txt", "texts/b.txt")
    lines = out.splitlines()
    assert lines[0].split() == ["collocate", "O", "f_c", "dice"]
    # Numbers are right-aligned: every line ends at the same column.
    assert len({display_width(line) for line in lines}) == 1


@pytest.mark.parametrize("encoding", ["GB18030", "UTF-16"])
def test_other_encodings_give_the_same_places_and_contexts(tmp_path, encoding):
    for name in ("a.txt", "b.txt"):
        with open(os.path.join(HERE, "texts", name), encoding="utf-8", newline="") as f:
            (tmp_path / name).write_bytes(f.read().encode(encoding))
    for args in (["--kwic", "北京"], ["--collocates", "北京"], ["--ngrams", "2"], ["--by-file"]):
        expected, _, _ = run(*args, "--format", "tsv", "texts/a.txt", "texts/b.txt")
        out, _, _ = run(*args, "--format", "tsv", "--encoding", encoding, "a.txt", "b.txt",
                        cwd=tmp_path)
        assert out == expected.replace("texts/", ""), args


def test_traditional_text_keeps_its_spelling_and_meets_the_dictionary_by_conversion(tmp_path):
    import jieba
    path = tmp_path / "tw.txt"
    text = "臺灣的電腦很多。我們喜歡電腦，電腦很好用。學習電腦。"
    path.write_text(text, encoding="utf-8")
    out, err, _ = run("--kwic", "電腦", "--context", "3", "--format", "tsv", str(path))
    assert [line.split("\t")[1:] for line in out.splitlines()] == [
        ["3", "臺灣的", "電腦", "很多。"], ["12", "們喜歡", "電腦", "，電腦"],
        ["15", "電腦，", "電腦", "很好用"], ["23", "。學習", "電腦", "。"]]
    assert [text.find("電腦", i) for i in (0, 4, 13, 16)] == [3, 12, 15, 23]
    assert "cut as traditional" in err
    out, _, _ = run("--keyness", "builtin", "--min-count", "1", "--format", "tsv", str(path))
    rows = {r[0]: r[1:3] for r in rows_of("tsv", out)}
    jieba.setLogLevel(60)
    jieba.initialize()
    assert rows["電腦"] == ["4", str(jieba.get_FREQ("电脑"))]
    out, _, _ = run("--kwic", "電腦", "--script", "simplified", "--format", "tsv", str(path))
    assert len(out.splitlines()) == 4


def test_user_words_are_tokens_of_every_mode(tmp_path):
    words = tmp_path / "user.txt"
    words.write_text("喜欢北京 100 v\n", encoding="utf-8")
    text = os.path.join(HERE, "texts", "a.txt")
    out, _, _ = run("--kwic", "喜欢北京", "--dict", str(words), "--format", "tsv", text)
    with open(text, encoding="utf-8", newline="") as f:
        place = f.read().find("喜欢北京")
    assert [line.split("\t")[1] for line in out.splitlines()] == [str(place)]
    out, _, _ = run("--ngrams", "2", "--min-count", "1", "--top", "0", "--dict", str(words),
                    "--format", "tsv", text)
    assert "我们 喜欢北京\t1\n" in out


def test_a_bad_file_adds_nothing_and_the_others_go_on(tmp_path):
    bad = tmp_path / "bad.txt"
    bad.write_bytes("北京欢迎你。北京北京。".encode() + b"\xff\xfe" + "北京。".encode())
    files = ["texts/a.txt", str(bad), "texts/b.txt"]
    for args in (["--collocates", "北京"], ["--ngrams", "2"], ["--by-file"], ["--keyness", "builtin"]):
        expected, _, _ = run(*args, "--format", "tsv", "texts/a.txt", "texts/b.txt")
        out, err, status = run(*args, "--format", "tsv", *files, check=False)
        assert status == 1 and str(bad) in err, args
        if args[0] == "--by-file":  # the bad file keeps its column, at 0
            expected_rows = [r[:2] + ["0"] + r[2:] for r in rows_of("tsv", expected)]
            expected_rows[0][2] = str(bad)
            assert rows_of("tsv", out) == expected_rows
        elif args[0] == "--ngrams":  # a table after each good file
            assert out.split("\n\n")[-1] == expected.split("\n\n")[-1]
        else:
            assert out == expected, args


@pytest.mark.parametrize("threads", ["1", "2"])
def test_kwic_lines_before_a_fault_stand(tmp_path, threads):
    # As --tokens writes the tokens before a fault: the text ends at its fault, and every line
    # of the text before it is written, however many threads read it. The fault lies past the
    # first piece read on one thread.
    good = "北京欢迎你。" * 20000
    bad = tmp_path / "bad.txt"
    bad.write_bytes(good.encode() + b"\xff" + "北京。".encode())
    out, err, status = run("--kwic", "北京", "--format", "tsv", "-j", threads, str(bad),
                           "texts/b.txt", check=False)
    assert status == 1 and "invalid UTF-8" in err
    places = [(line.split("\t")[0], int(line.split("\t")[1])) for line in out.splitlines()]
    ours = [o for f, o in places if f == str(bad)]
    assert ours == list(range(0, len(good), 6))
    assert [p for p in places if p[0] == "texts/b.txt"] == [
        ("texts/b.txt", o) for o in (12, 29, 52, 61)]


@pytest.mark.parametrize("args,reason", [
    (["--kwic", "北京", "--ngrams", "2"], "--kwic and --ngrams cannot go together"),
    (["--kwic", "北京", "--keywords", "tfidf"], "--keywords and --kwic cannot go together"),
    (["--kwic", "北京", "--top", "3"], "--top does not apply to --kwic"),
    (["--kwic", "北京", "--stopwords", "x"], "--stopwords does not apply to --kwic"),
    (["--collocates", "北京", "--pos", "n"], "--pos does not apply to --collocates"),
    (["--ngrams", "2", "--context", "3"], "--context does not apply to --ngrams"),
    (["--ngrams", "7"], "--ngrams needs a number from 2 to 6"),
    (["--ngrams", "1"], "--ngrams needs a number from 2 to 6"),
    (["--kwic", ""], "--kwic needs a WORD"),
    (["--collocates", "北京", "--span", "0,0"], "--span needs L,R"),
    (["--collocates", "北京", "--span", "5"], "--span needs L,R"),
    (["--collocates", "北京", "--measure", "chi2"], "--measure needs ll, mi, mi3, t or dice"),
    (["--collocates", "北京", "--min-count", "0"], "--min-count needs a number from 1"),
    (["--kwic", "北京", "--sort", "middle"], "--sort needs position, left or right"),
    (["--kwic", "北京", "--context", "-1"], "--context needs a number from 0 to 1000"),
    (["--keyness", "builtin", "--keyness", "x.txt"], "not both"),
    (["--keyness", "builtin", "--cloud", "a.png"], "--cloud does not apply to --keyness"),
    (["--context", "3"], "--context is for --kwic"),
    (["--min-count", "3"], "--min-count is for"),
    (["--by-file", "--keywords", "textrank"], "--by-file does not apply to --keywords"),
    (["--by-file", "--chart", "a.png"], "--chart does not apply to --by-file"),
    (["--tokens", "--per-million"], "--tokens writes every token"),
    (["--by-file", "--per-million"], "--per-million does not apply to it"),
])
def test_usage_errors(args, reason):
    out, err, status = run(*args, "texts/a.txt", check=False)
    assert status == 2 and out == ""
    assert reason in err


@pytest.fixture(scope="module")
def bench_files(tmp_path_factory):
    """The benchmark text in three files of unequal length, cut at line ends, with cipin's
    tokens of each."""
    if not BENCH_TEXT or not os.path.exists(BENCH_TEXT):
        pytest.skip("no benchmark text")
    with open(BENCH_TEXT, encoding="utf-8", newline="") as f:
        text = f.read()
    folder = tmp_path_factory.mktemp("bench")
    cuts = [0, text.index("\n", len(text) // 6) + 1, text.index("\n", len(text) // 2) + 1,
            len(text)]
    files = []
    for i in range(3):
        path = folder / ("part%d.txt" % i)
        part = text[cuts[i]:cuts[i + 1]]
        path.write_text(part, encoding="utf-8", newline="")
        files.append((str(path), part, cipin_tokens(str(path))))
    for name, part, tokens in files:
        assert "".join(tokens) == part
    return files


BENCH_MODES = [
    ["--kwic", "文件"],
    ["--kwic", "文件", "--sort", "left", "--context", "7"],
    ["--kwic", "选项", "--sort", "right"],
    ["--collocates", "文件"],
    ["--collocates", "命令", "--span", "3,2", "--measure", "mi3", "--min-count", "5"],
    ["--ngrams", "2", "--top", "50"],
    ["--ngrams", "4", "--top", "50"],
    ["--keyness", "builtin", "--top", "50"],
    ["--by-file", "--top", "50"],
    ["--per-million", "--top", "50"],
]


@pytest.mark.parametrize("args", BENCH_MODES, ids=" ".join)
def test_the_benchmark_text_as_the_definitions_give_it_on_any_threads(bench_files, args):
    # Pieces of 256 KiB on one thread, of 4 MiB on two: the places where a context, a window or
    # a gram crosses from one piece to the next differ, and nothing may show it.
    paths = [f[0] for f in bench_files]
    one, _, _ = run(*args, "--format", "tsv", "-j", "1", *paths)
    two, _, _ = run(*args, "--format", "tsv", "-j", "2", *paths)
    assert one == two
    names = [(p, t, tokens) for p, t, tokens in bench_files]
    mode = args[0]
    options = dict(zip(args[2::2], args[3::2])) if mode in ("--kwic", "--collocates",
                                                            "--ngrams", "--keyness") \
        else dict(zip(args[1::2], args[2::2]))
    if mode == "--kwic":
        expected = ref.kwic(names, args[1], int(options.get("--context", 20)),
                            options.get("--sort", "position"))
    elif mode == "--collocates":
        left, right = map(int, options.get("--span", "5,5").split(","))
        expected = ref.collocates(names, args[1], left, right, options.get("--measure", "ll"),
                                  int(options.get("--min-count", 2)))
    elif mode == "--ngrams":
        expected = ref.ngrams(names, int(args[1]), 2, int(options["--top"]))
    elif mode == "--keyness":
        import jieba
        jieba.setLogLevel(60)
        jieba.initialize()
        builtin = {w: f for w, f in jieba.dt.FREQ.items() if f > 0 and len(w) >= 2}
        expected = ref.keyness(names, builtin, 3, int(options["--top"]))
    elif mode == "--by-file":
        expected = ref.by_file(names, int(options["--top"]))
    else:
        expected = ref.ranking_per_million(names, int(options["--top"]))
    assert one == expected


def test_keyness_takes_stop_words_and_groups_on_both_sides(tmp_path):
    # Against the dictionary as against a text: a group counts as its canonical word (the
    # dictionary's figures of its members added up), and stop words go from both totals.
    import jieba
    jieba.setLogLevel(60)
    jieba.initialize()
    stop = tmp_path / "stop.txt"
    stop.write_text("北京\n", encoding="utf-8")
    merge = tmp_path / "merge.txt"
    merge.write_text("上海 大城市\n", encoding="utf-8")
    out, _, _ = run("--keyness", "builtin", "--min-count", "1", "--top", "0", "--stopwords",
                    str(stop), "--merge", str(merge), "--format", "tsv", "texts/a.txt",
                    "texts/b.txt")
    canonical = {"大城市": "上海"}
    files = [(n, t, [canonical.get(w, w) for w in tokens if w != "北京"])
             for n, t, tokens in
             [(n, None, FIXTURES["tokens"][n[6:]]) for n in ("texts/a.txt", "texts/b.txt")]]
    builtin = {}
    for w, f in jieba.dt.FREQ.items():
        if f > 0 and len(w) >= 2 and w != "北京":
            builtin[canonical.get(w, w)] = builtin.get(canonical.get(w, w), 0) + f
    assert out == ref.keyness(files, builtin, 1, 0)
    rows = {r[0]: r for r in rows_of("tsv", out)}
    assert "北京" not in rows and "大城市" not in rows
    assert rows["上海"][1:3] == ["8", str(jieba.get_FREQ("上海") + jieba.get_FREQ("大城市"))]


def test_collocates_where_windows_overlap(tmp_path):
    # Occurrences close together share window places: O exceeds f_c, and cells of the table go
    # below 0. They add nothing to G², as an empty cell does; no score is a NaN.
    path = tmp_path / "dense.txt"
    path.write_text("北京北京北京，北京上海北京北京。上海北京。", encoding="utf-8")
    tokens = cipin_tokens(str(path))
    files = [(str(path), path.read_text(encoding="utf-8"), tokens)]
    for measure in ("ll", "mi", "mi3", "t", "dice"):
        out, _, _ = run("--collocates", "北京", "--measure", measure, "--min-count", "1",
                        "--format", "tsv", str(path))
        assert out == ref.collocates(files, "北京", 5, 5, measure, 1), measure
        assert "nan" not in out
    rows = {r[0]: r for r in rows_of("tsv", out)}
    assert int(rows["北京"][1]) > int(rows["北京"][2])


def test_a_file_name_never_breaks_a_tsv_row(tmp_path):
    named = tmp_path / "a\tb\\c.txt"
    named.write_text("北京欢迎你。北京。", encoding="utf-8")
    escaped = str(tmp_path) + "/a\\tb\\\\c.txt"
    out, _, _ = run("--by-file", "--format", "tsv", str(named), "texts/a.txt")
    assert out.split("\n")[0].split("\t") == ["word", escaped, "texts/a.txt", "total", "range",
                                                "per_million"]
    out, _, _ = run("--kwic", "北京", "--format", "tsv", str(named))
    assert [line.split("\t")[:2] for line in out.splitlines()] == [[escaped, "0"], [escaped, "6"]]
    assert rows_of("tsv", out)[0][0] == str(named)


def test_keyness_against_a_reference_with_no_words_is_refused(tmp_path):
    empty = tmp_path / "empty.txt"
    empty.write_text("。，！\n", encoding="utf-8")
    out, err, status = run("--keyness", str(empty), "texts/a.txt", check=False)
    assert (out, status) == ("", 1)
    assert err == "cipin-cli: the reference files hold no word to weigh against\n"


def test_ngrams_ranked_after_each_of_many_files_as_if_counted_afresh(tmp_path):
    """After each file the ranking is that of every good file so far, whatever files came
    before, bad ones among them (they add nothing)."""
    if not BENCH_TEXT:
        pytest.skip("CIPIN_BENCH_TEXT names no benchmark text")
    with open(BENCH_TEXT, encoding="utf-8") as f:
        text = f.read()[:60_000]
    paths = []
    for i in range(12):
        path = tmp_path / ("%02d.txt" % i)
        path.write_text(text[i * 5000:(i + 1) * 5000], encoding="utf-8")
        paths.append(str(path))
    bad = tmp_path / "bad.txt"
    bad.write_bytes(text[:5000].encode("utf-8") + b"\xff")
    paths.insert(5, str(bad))
    for top in ("3", "40"):
        out, _, status = run("--ngrams", "2", "--top", top, "--format", "tsv", *paths,
                             check=False)
        assert status == 1
        tables = out.split("\n\n")
        good = [p for p in paths if p != str(bad)]
        assert len(tables) == len(good)
        for k, table in enumerate(tables):
            afresh, _, _ = run("--ngrams", "2", "--top", top, "--format", "tsv", *good[:k + 1])
            assert table.rstrip("\n") == afresh.split("\n\n")[-1].rstrip("\n"), (top, k)
