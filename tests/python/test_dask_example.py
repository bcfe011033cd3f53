"""examples/dask_count.py on a local Dask cluster of two worker processes ranks as cipin-cli
ranks the same files, ties and order included."""
import os
import subprocess
import sys

import pytest

pytest.importorskip("distributed")

EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples",
                       "dask_count.py")
CLI = os.environ.get("CIPIN_CLI")
BENCH_TEXT = os.environ.get("CIPIN_BENCH_TEXT")


def run_example(*args, status=0):
    # Workers are processes started afresh: they find cipin by the same PYTHONPATH.
    done = subprocess.run([sys.executable, EXAMPLE, *args], capture_output=True, text=True,
                          timeout=300)
    assert done.returncode == status, done.stderr
    return done.stdout


@pytest.mark.skipif(not (CLI and BENCH_TEXT), reason="needs CIPIN_CLI and CIPIN_BENCH_TEXT")
def test_a_two_worker_cluster_ranks_as_the_command_line(tmp_path):
    with open(BENCH_TEXT, encoding="utf-8") as f:
        lines = f.read().splitlines(keepends=True)
    # Seven files of unequal length, one of them traditional Chinese.
    cuts = [0, 100, 5_000, 20_000, 21_000, 60_000, len(lines)]
    paths = []
    for i, (a, b) in enumerate(zip(cuts, cuts[1:])):
        path = tmp_path / ("part%d.txt" % i)
        path.write_text("".join(lines[a:b]), encoding="utf-8")
        paths.append(str(path))
    traditional = tmp_path / "zz_traditional.txt"
    traditional.write_text("天安門廣場上的人們，讀書寫字。人們喜歡讀書。" * 3, encoding="utf-8")
    paths.append(str(traditional))
    # Read as cipin-cli reads files: a byte-order mark chooses UTF-16.
    marked = tmp_path / "zz_utf16.txt"
    marked.write_bytes("北京欢迎你。我们爱北京。".encode("utf-16"))
    paths.append(str(marked))
    expected = subprocess.run([CLI, "--top", "0", "--format", "tsv", *paths], check=True,
                              capture_output=True, text=True).stdout
    last_table = expected.rstrip("\n").split("\n\n")[-1] + "\n"
    assert run_example(*paths, "--workers", "2", "--top", "0") == last_table
    top3 = run_example(*paths, "--workers", "2", "--top", "3")
    assert top3 == "".join(last_table.splitlines(keepends=True)[:3])


@pytest.mark.skipif(not (CLI and BENCH_TEXT), reason="needs CIPIN_CLI and CIPIN_BENCH_TEXT")
def test_a_two_worker_cluster_finds_the_new_words_of_the_command_line(tmp_path):
    with open(BENCH_TEXT, encoding="utf-8") as f:
        lines = f.read().splitlines(keepends=True)
    cuts = [0, 2_000, 30_000, 31_000, 80_000, len(lines)]
    paths = []
    for i, (a, b) in enumerate(zip(cuts, cuts[1:])):
        path = tmp_path / ("part%d.txt" % i)
        path.write_text("".join(lines[a:b]), encoding="utf-8")
        paths.append(str(path))
    for args in (["--top", "0"], ["--top", "30", "--min-count", "8", "--max-length", "4"]):
        expected = subprocess.run([CLI, "--new-words", "--format", "tsv", *args, *paths],
                                  check=True, capture_output=True, text=True).stdout
        assert run_example(*paths, "--workers", "2", "--new-words", *args) == expected


def test_the_example_says_how_it_is_used():
    usage = run_example("--help")
    for option in ("--scheduler ADDRESS", "--workers N", "--top N", "FILE", "--new-words",
                   "--min-count N", "--max-length N"):
        assert option in usage


@pytest.mark.skipif(not CLI, reason="needs CIPIN_CLI")
def test_a_file_that_cannot_be_decoded_is_reported_and_the_others_counted(tmp_path):
    good = tmp_path / "good.txt"
    good.write_text("北京欢迎你。我们爱北京。", encoding="utf-8")
    bad = tmp_path / "bad.txt"
    bad.write_bytes("北京".encode("utf-8") + b"\xff")
    cli = subprocess.run([CLI, "--top", "0", "--format", "tsv", str(bad), str(good)],
                         capture_output=True, text=True)
    assert cli.returncode == 1
    done = subprocess.run([sys.executable, EXAMPLE, str(bad), str(good), "--workers", "1",
                           "--top", "0"], capture_output=True, text=True, timeout=300)
    assert done.returncode == 1
    assert done.stdout == cli.stdout
    assert "dask_count.py: %s: invalid UTF-8 at byte 6" % bad in done.stderr
