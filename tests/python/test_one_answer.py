"""One answer per text, whichever door it comes in by: cipin-cli on one, two and three threads,
cipin.count, Tally.add and Tally.add_file, and the window's tally (pasted, opened as a file, or
counted straight from the file) give the same ranking of the
same files; and every corpus mode of cipin-cli writes the same bytes on any number of threads.

The files are those where the doors used to part: simplified, traditional, mixed, a file whose
first line is simplified and whose traditional rest is one block longer than a piece (its start
decides, not its first piece), a UTF-16 file with a byte-order mark, and a file with a bad byte
past the first pieces."""
import os
import subprocess

import pytest

import cipin

CLI = os.environ.get("CIPIN_CLI")
PROBE = os.environ.get("CIPIN_WINDOW_PROBE")
BENCH = os.environ.get("CIPIN_BENCH_TEXT")
BENCH_TW = os.environ.get("CIPIN_BENCH_TEXT_TW")

if not CLI or not BENCH or not BENCH_TW or not os.path.exists(BENCH_TW):
    pytest.skip("CIPIN_CLI, CIPIN_BENCH_TEXT and CIPIN_BENCH_TEXT_TW name what these tests read",
                allow_module_level=True)


def han_only(text):
    return "".join(c for c in text if "\u4e00" <= c <= "\u9fff")


@pytest.fixture(scope="module")
def corpus(tmp_path_factory):
    """(name, path, text as a user would paste it, or None for a file that cannot be pasted)."""
    root = tmp_path_factory.mktemp("one_answer")
    with open(BENCH, encoding="utf-8") as f:
        simplified = f.read()
    with open(BENCH_TW, encoding="utf-8") as f:
        traditional = f.read()
    texts = {
        "simplified": simplified[:150000],
        "traditional": traditional[:150000],
        "mixed": simplified[:40000] + traditional[:40000] + simplified[40000:60000],
        # Past 256 KiB without a place to cut: the first piece of one thread is "中文\n" alone.
        "first_piece": "中文\n" + han_only(traditional)[:110000],
    }
    files = []
    for name, text in texts.items():
        path = root / (name + ".txt")
        path.write_bytes(text.encode("utf-8"))
        files.append((name, path, text))
    marked = root / "utf16.txt"
    marked.write_bytes(texts["mixed"].encode("utf-16"))  # with its byte-order mark
    files.append(("utf16", marked, texts["mixed"]))
    bad = root / "bad_byte.txt"
    data = simplified.encode("utf-8")
    bad.write_bytes(data[:5 * 1024 * 1024] + b"\xff" + data[5 * 1024 * 1024:])
    files.append(("bad_byte", bad, None))
    return files


def run_cli(*args, status=None):
    done = subprocess.run([CLI, *map(str, args)], capture_output=True)
    if status is not None:
        assert done.returncode == status, done.stderr.decode()
    return done


def tsv_ranking(out):
    last = out.decode("utf-8").rstrip("\n").split("\n\n")[-1]
    return [(w, int(c)) for w, c in (line.split("\t") for line in last.split("\n") if line)]


def cli_ranking(path, threads):
    done = run_cli("-j", threads, "--top", "0", "--format", "tsv", path)
    return tsv_ranking(done.stdout) if done.returncode == 0 else None


def window_ranking(path, how=None):
    """The window's ranking of `path`: pasted (how None), opened ("--open") or counted straight
    from the file ("--count")."""
    if not PROBE:
        pytest.skip("the window is not built")
    done = subprocess.run([PROBE, *([how] if how else []), str(path)], capture_output=True,
                          check=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    return tsv_ranking(done.stdout)


@pytest.mark.parametrize("name", ["simplified", "traditional", "mixed", "first_piece", "utf16",
                                  "bad_byte"])
def test_every_door_ranks_a_file_alike(corpus, name):
    _, path, text = next(f for f in corpus if f[0] == name)
    by_threads = {j: cli_ranking(path, j) for j in (1, 2, 3)}
    assert by_threads[1] == by_threads[2] == by_threads[3]
    expected = by_threads[1]
    if text is None:
        # Not text: the command line reports it and counts nothing, and so does Tally.add_file.
        assert expected is None
        tally = cipin.Tally()
        with pytest.raises(ValueError, match="invalid UTF-8 at byte 5242880"):
            tally.add_file(path)
        assert tally.top(0) == []
        # The window refuses it, opened or counted from the file, and counts nothing either.
        assert window_ranking(path, "--open") == []
        assert window_ranking(path, "--count") == []
        return
    assert expected
    assert cipin.count(text, top=0) == expected
    assert cipin.Tally().add(text).top(0) == expected
    assert cipin.Tally().add_file(path).top(0) == expected
    # The window ranks by the same rule; its tally keeps no merge groups or stop words.
    utf8 = path.with_suffix(".utf8")
    utf8.write_text(text, encoding="utf-8")
    assert window_ranking(utf8) == expected
    # Opened as 打开文件… opens it (in its own encoding), and counted straight from the file as a
    # file too large for the box is.
    assert window_ranking(path, "--open") == expected
    assert window_ranking(path, "--count") == expected


def test_the_start_decides_not_the_first_piece(corpus):
    """The file whose first line is simplified is cut as the traditional text it is."""
    _, path, _ = next(f for f in corpus if f[0] == "first_piece")
    for j in (1, 2, 3):
        done = run_cli("-j", j, "--top", "3", "--format", "tsv", path, status=0)
        assert "cut as traditional Chinese" in done.stderr.decode()


CORPUS_MODES = [
    ["--kwic", "文件"],
    ["--kwic", "文件", "--sort", "left", "--format", "json"],
    ["--collocates", "文件", "--format", "tsv"],
    ["--ngrams", "2", "--top", "20", "--format", "csv"],
    ["--keyness", "builtin", "--format", "tsv"],
    ["--by-file", "--top", "20", "--format", "tsv"],
    ["--tokens"],
]


@pytest.mark.parametrize("mode", CORPUS_MODES, ids=lambda m: " ".join(m))
def test_corpus_modes_write_the_same_bytes_on_any_number_of_threads(corpus, mode):
    paths = [path for _, path, _ in corpus]
    if mode == ["--tokens"]:
        threads = [[]]  # one thread always: the mode writes as it cuts
    else:
        threads = [["-j", "1"], ["-j", "2"], ["-j", "3"]]
    written = [run_cli(*mode, *j, *paths) for j in threads]
    for done in written:
        assert done.returncode == 1  # the file with a bad byte
        assert done.stdout == written[0].stdout
        assert done.stderr == written[0].stderr
    assert written[0].stdout


def test_kwic_writes_every_line_before_a_fault(corpus, tmp_path):
    """The lines before a bad byte are those of the text before it, however the file is read."""
    _, path, _ = next(f for f in corpus if f[0] == "bad_byte")
    before = tmp_path / "bad_byte.txt"
    before.write_bytes(path.read_bytes()[:5 * 1024 * 1024])
    whole = run_cli("--kwic", "文件", "--format", "tsv", before, status=0).stdout
    expected = whole.replace(str(before).encode(), str(path).encode())
    for j in (1, 2, 3, 4):
        assert run_cli("--kwic", "文件", "--format", "tsv", "-j", j, path, status=1).stdout == \
            expected


def test_a_byte_order_mark_is_no_text_however_the_encoding_was_chosen(tmp_path):
    text = "国家发布了国家的数据。"
    path = tmp_path / "marked.txt"
    path.write_bytes(b"\xff\xfe" + text.encode("utf-16-le"))
    for encoding in ([], ["--encoding", "UTF-16"], ["--encoding", "UTF-16LE"]):
        kwic = run_cli("--kwic", "国家", "--format", "tsv", *encoding, path, status=0)
        rows = [line.split("\t") for line in kwic.stdout.decode("utf-8").splitlines()]
        assert [(r[1], r[2]) for r in rows] == [("0", ""), ("5", "国家发布了")]
        tokens = run_cli("--tokens", *encoding, path, status=0).stdout.decode("utf-8")
        assert "\\ufeff" not in tokens and "\ufeff" not in tokens
    utf8 = tmp_path / "marked8.txt"
    utf8.write_bytes(b"\xef\xbb\xbf" + text.encode("utf-8"))
    tokens = run_cli("--tokens", utf8, status=0).stdout.decode("utf-8")
    assert tokens.splitlines()[0] == '"国家"'
    # Text given whole: the window's concordance counts places from the first character too.
    assert cipin.count("\ufeff" + text, min_length=1) == cipin.count(text, min_length=1)
