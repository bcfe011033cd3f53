"""Counting in Python: count() and Tally rank as cipin-cli ranks, merge in order, pickle,
and cut on several threads at once."""
import os
import pickle
import subprocess
import threading

import pytest

import cipin

CLI = os.environ.get("CIPIN_CLI")


def cli_ranking(paths, *options):
    """The last table cipin-cli --top 0 --format tsv writes for `paths`: the ranking of all."""
    if not CLI:
        pytest.skip("CIPIN_CLI names no cipin-cli")
    out = subprocess.run([CLI, "--top", "0", "--format", "tsv", *options, *map(str, paths)],
                         check=True, capture_output=True, text=True).stdout
    last = out.rstrip("\n").split("\n\n")[-1]
    return [(w, int(c)) for w, c in (line.split("\t") for line in last.split("\n") if line)]


TEXTS = [
    "我们在这里输入文字，这里的文字会被统计。我们喜欢统计。",
    "天安門廣場上的人們，讀書寫字。人們喜歡讀書。",  # traditional: cut converted
    "孔明与卧龙是一个人。诸葛亮，字孔明，号卧龙。English words and 2024年 too.",
    "北京欢迎你\r\n北京欢迎你……我们爱北京",
]


@pytest.fixture
def files(tmp_path):
    paths = []
    for i, text in enumerate(TEXTS):
        path = tmp_path / ("%d.txt" % i)
        path.write_text(text, encoding="utf-8")
        paths.append(path)
    return paths


@pytest.mark.parametrize("options, kwargs", [
    ([], {}),
    (["--min-length", "1"], {"min_length": 1}),
    (["--pos", "n*,v"], {"pos": "n*,v"}),
    (["--script", "simplified"], {"script": "simplified"}),
    (["--script", "traditional"], {"script": "traditional"}),
])
def test_count_ranks_as_the_command_line_ranks(files, options, kwargs):
    assert cipin.count([p.read_text(encoding="utf-8") for p in files], top=0, **kwargs) == \
        cli_ranking(files, *options)


def test_stop_words_and_merge_groups_as_lists_and_as_files(files, tmp_path):
    stop = tmp_path / "stop.txt"
    stop.write_text("# words left out\n我们\n人們\n", encoding="utf-8")
    merge = tmp_path / "merge.txt"
    merge.write_text("诸葛亮 孔明 卧龙\n", encoding="utf-8")
    texts = [p.read_text(encoding="utf-8") for p in files]
    expected = cli_ranking(files, "--stopwords", str(stop), "--merge", str(merge))
    assert cipin.count(texts, top=0, stopwords=str(stop), merge=str(merge)) == expected
    assert cipin.count(texts, top=0, stopwords=["我们", "人們"],
                       merge=[["诸葛亮", "孔明", "卧龙"]]) == expected
    assert cipin.count(texts, top=0, stopwords={"我们", "人們"},
                       merge={"孔明": "诸葛亮", "卧龙": "诸葛亮"}) == expected
    # A traditional spelling of a stop word is left out by its conversion.
    assert "人們" not in dict(cipin.count(texts, top=0, stopwords=["人们"]))


def test_a_tally_adds_merges_and_travels_in_order():
    whole = cipin.Tally()
    for text in TEXTS:
        whole.add(text)
    first, second = cipin.Tally(), cipin.Tally()
    first.add(TEXTS[0]).add(TEXTS[1])
    second.add(TEXTS[2]).add(TEXTS[3])
    first.merge(second)
    assert first.top(0) == whole.top(0) == cipin.count(TEXTS, top=0)
    assert second.top(0) == cipin.count(TEXTS[2:], top=0)  # merged from, not emptied
    # Ties keep first occurrence across the merge: the other's new words come later.
    a, b = cipin.Tally().add("苹果香蕉"), cipin.Tally().add("橘子苹果")
    assert [w for w, _ in a.merge(b).top(0)] == ["苹果", "香蕉", "橘子"]
    copy = pickle.loads(pickle.dumps(whole))
    assert copy.top(0) == whole.top(0)
    copy.add(TEXTS[0])
    whole.add(TEXTS[0])
    assert copy.top(5) == whole.top(5)


def test_a_pickled_tally_keeps_rules_read_from_files(tmp_path):
    stop = tmp_path / "stop.txt"
    stop.write_text("这里\n", encoding="utf-8")
    tally = cipin.Tally(stopwords=str(stop), merge=[["诸葛亮", "孔明"]], pos="n*,v,nr",
                        min_length=2, script="auto")
    tally.add(TEXTS[2] + "这里")
    blob = pickle.dumps(tally)
    stop.unlink()
    copy = pickle.loads(blob)
    copy.add("这里孔明")
    tally.add("这里孔明")
    assert copy.top(0) == tally.top(0)
    assert "这里" not in dict(copy.top(0))


def test_a_tally_as_a_data_frame():
    pandas = pytest.importorskip("pandas")
    frame = cipin.Tally().add(TEXTS[0]).to_pandas()
    assert isinstance(frame, pandas.DataFrame)
    assert list(frame.columns) == ["word", "count"]
    assert list(frame.itertuples(index=False, name=None)) == cipin.count(TEXTS[0], top=0)


@pytest.mark.parametrize("kwargs, message", [
    ({"pos": "N"}, "part of speech"),
    ({"script": "klingon"}, "script"),
    ({"min_length": 0}, "min_length"),
    ({"stopwords": "/no/such/stop.txt"}, "stop.txt"),
    ({"merge": [["孔明"], ["诸葛亮", "孔明"]]}, "also in the group"),
])
def test_bad_rules_are_refused_with_the_reason(kwargs, message):
    with pytest.raises(ValueError, match=message):
        cipin.Tally(**kwargs)


def test_threads_cut_while_others_run_and_agree_with_one_thread():
    text = "".join(TEXTS) * 20_000
    alone = cipin.lcut(text)
    tallies = [cipin.Tally(), cipin.Tally()]
    results = [None, None]
    started = threading.Event()

    def cut(i):
        started.set()
        results[i] = cipin.lcut(text)
        tallies[i].add(text)

    threads = [threading.Thread(target=cut, args=(i,)) for i in range(2)]
    for t in threads:
        t.start()
    started.wait()
    # Were the GIL held while cutting, this thread would not run until both were done.
    turns = 0
    while any(t.is_alive() for t in threads):
        turns += 1
    for t in threads:
        t.join()
    assert results[0] == results[1] == alone
    assert tallies[0].top(0) == tallies[1].top(0) == cipin.count(text, top=0)
    assert turns > 1000


def test_words_added_while_other_threads_cut():
    tok = cipin.Tokenizer()
    text = "我来到北京清华大学" * 2000
    done = threading.Event()
    seen = set()

    def cut():
        while not done.is_set():
            seen.add(tuple(tok.lcut(text)[:4]))

    reader = threading.Thread(target=cut)
    reader.start()
    for i in range(200):
        tok.add_word("京清%d" % i, 5)
    tok.del_word("清华大学")
    done.set()
    reader.join()
    assert tok.lcut(text) == pickle.loads(pickle.dumps(tok)).lcut(text) != cipin.lcut(text)
    assert seen and all(text.startswith("".join(tokens)) for tokens in seen)


def test_guards_of_the_compiled_half():
    with pytest.raises(ValueError, match="below 0"):
        cipin.Tokenizer().add_word("词语", -1)
    with pytest.raises(ValueError, match="mode"):
        cipin.dt._core.cut("文字", 3)
    tally = cipin.Tally().add(TEXTS[0])
    with pytest.raises(ValueError, match="itself"):
        tally.merge(tally)
    with pytest.raises(ValueError, match="number"):
        tally._core.restore(["词语"], [], False)


def test_a_cut_inside_a_cut_keeps_both_apart():
    # The collector, set off by the result's own allocation, calls back into cipin while the
    # result is built.
    import gc
    text = "".join(TEXTS) * 50
    expected = list(cipin.tokenize(text, mode="search"))
    inner = []

    def cut_again(phase, info):
        if phase == "start" and len(inner) < 100:
            inner.append([w for w, _, _ in cipin.tokenize("我来到北京清华大学", mode="search")])

    threshold = gc.get_threshold()
    gc.callbacks.append(cut_again)
    gc.set_threshold(1)
    try:
        results = [list(cipin.tokenize(text, mode="search")) for _ in range(5)]
    finally:
        gc.set_threshold(*threshold)
        gc.callbacks.remove(cut_again)
    assert all(r == expected for r in results)
    assert inner and all(cut == ["我", "来到", "北京", "清华", "华大", "大学", "清华大学"]
                         for cut in inner)
