"""What the module must survive: arguments out of range or of the wrong type, memory that runs
out inside a call, threads that pickle a tally while another adds to it, pairs kept across many
texts, and generators over texts larger than memory should hold twice."""
import gc
import os
import pickle
import subprocess
import sys
import textwrap
import threading
import time

import pytest

import cipin
import cipin.analyse
import cipin.posseg
from cipin import _cipin

BENCH = os.environ.get("CIPIN_BENCH_TEXT")


def bench_text():
    if not BENCH:
        pytest.skip("CIPIN_BENCH_TEXT names no benchmark text")
    with open(BENCH, encoding="utf-8") as f:
        return f.read()


def rss():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


@pytest.mark.parametrize("call, error, says", [
    (lambda: cipin.Tokenizer().add_word("词语", 2 ** 63), OverflowError, "at most 2**63 - 1"),
    (lambda: cipin.Tokenizer().add_word("词语", -1), ValueError, "never below 0"),
    (lambda: cipin.Tokenizer().add_word("词语", "many"), TypeError, "a whole number"),
    (lambda: cipin.Tokenizer().load_userdict(["词语 " + "9" * 20 + " n"]), OverflowError,
     "at most 2**63 - 1"),
    (lambda: cipin.count("这里", top=-1), ValueError, "top is at least 0"),
    (lambda: cipin.count("这里", top="ten"), TypeError, "a whole number"),
    (lambda: cipin.count("这里", min_length=0), ValueError, "min_length is at least 1"),
    (lambda: cipin.Tally().top(-1), ValueError, "top is at least 0"),
    (lambda: cipin.Tally().merge(None), TypeError, "not NoneType"),
    (lambda: cipin.Tally(script="cyrillic"), ValueError, "no such script"),
    (lambda: cipin.Tally(merge=[["發展", "進步"], ["发展", "成长"]]), ValueError,
     "group 2: 发展 is also in the group of group 1 (both are 发展 converted)"),
    (lambda: cipin.posseg.pair(1, "n"), TypeError, "str"),
])
def test_bad_arguments_get_one_line(call, error, says):
    with pytest.raises(error) as raised:
        call()
    assert says in str(raised.value)
    assert "\n" not in str(raised.value)


def test_arguments_the_reference_takes_are_taken():
    t = cipin.Tokenizer()
    t.add_word("云计算服务", 5, tag=5)  # the reference keeps any tag; a str here
    assert cipin.posseg.POSTokenizer(t).lcut("云计算服务")[0].flag == "5"
    assert cipin.count("这里这里", min_length=10 ** 30) == []
    assert cipin.count("这里这里", top=10 ** 30) == [("这里", 2)]


def test_pairs_hold_strings_only_so_no_cycle_runs_through_them():
    p = cipin.posseg.lcut("我爱北京")[2]
    with pytest.raises(TypeError):
        p.word = [p]
    p.flag = "n"
    assert (p.word, p.flag) == ("北京", "n")


def test_memory_follows_the_pairs_kept():
    text = bench_text()
    docs = [text[i * 20000:(i + 1) * 20000] for i in range(200)]
    cipin.posseg.lcut(docs[0])
    before = rss()
    kept = []
    for i in range(2000):
        kept += cipin.posseg.lcut(docs[i % len(docs)])[::100]
    grown = rss() - before
    # What the pairs kept need: themselves (32 bytes each), their strings and the list.
    need = sum(32 + sys.getsizeof(p.word) + sys.getsizeof(p.flag) for p in kept) + \
        sys.getsizeof(kept)
    assert grown < 2 * need + (32 << 20), (grown, need)


# cut over 48 MB as UTF-8; the others, cut the same way a part at a time, over 8 MB.
@pytest.mark.parametrize("generator, characters", [
    (lambda t: cipin.cut(t), 16_000_000), (lambda t: cipin.cut(t, cut_all=True), 2_700_000),
    (lambda t: cipin.cut_for_search(t), 2_700_000), (lambda t: cipin.tokenize(t), 2_700_000),
    (lambda t: cipin.posseg.cut(t), 2_700_000)])
def test_a_generator_holds_a_stretch_not_the_whole_text(generator, characters):
    text = (bench_text() * 9)[:characters]
    gc.collect()
    before = rss()
    most = before
    for i, _ in enumerate(generator(text)):
        if i % 50_000 == 0:
            most = max(most, rss())
    # A list of the whole text's tokens would take hundreds of megabytes (tens for 8 MB).
    assert most - before < (16 << 20), most - before


def test_memory_that_runs_out_inside_a_call_leaves_no_hole_and_no_leak():
    """Every allocation in turn fails once: each call either raises MemoryError or gives a
    whole result (no empty place in a list), and what a failed call made is given back."""
    script = textwrap.dedent("""
        import sys, _testcapi
        import cipin, cipin.posseg, cipin.analyse
        text = "我爱北京天安门，天安门上太阳升。" * 3
        tally = cipin.Tally().add(text * 100)  # counts past the small ints Python keeps made
        calls = {"pairs": lambda: cipin.posseg.lcut(text), "top": lambda: tally.top(0),
                 "tokenize": lambda: list(cipin.tokenize(text)),
                 "search": lambda: cipin.lcut_for_search(text),
                 "keywords": lambda: cipin.analyse.extract_tags(text, withWeight=True)}
        for call in calls.values():
            call()
        for name, call in calls.items():
            for round in range(2):  # the first fills what Python keeps for later
                blocks = sys.getallocatedblocks()
                for n in range(1, 300):
                    _testcapi.set_nomemory(n, n + 1)
                    try:
                        result = call()
                    except MemoryError:
                        result = None
                    except RuntimeError as e:  # pybind11's own, from a MemoryError
                        assert isinstance(e.__cause__, MemoryError), e
                        result = None
                    finally:
                        _testcapi.remove_mem_hooks()
                    repr(result)
            print(name, sys.getallocatedblocks() - blocks)
    """)
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr[-2000:]
    grown = {name: int(n) for name, n in (line.split() for line in done.stdout.splitlines())}
    assert all(n < 5 for n in grown.values()), grown


def test_a_tally_is_pickled_while_another_thread_adds_without_stopping_the_others():
    """Pickling waits for the adding thread's lock without the GIL: every other thread runs."""
    text = bench_text() * 4
    tally = cipin.Tally().add("这里")
    adding = threading.Thread(target=tally.add, args=(text,))
    adding.start()
    time.sleep(0.05)
    pickling = threading.Thread(target=pickle.dumps, args=(tally,))
    pickling.start()
    time.sleep(0.05)
    # This thread runs while the pickling one waits: the add is not over yet.
    assert adding.is_alive()
    adding.join()
    pickling.join()


def test_tfidf_with_flags_and_no_parts_of_speech_is_the_plain_ranking():
    core = _cipin.TokenizerCore()
    plain = core.tfidf("我爱北京天安门，天安门很大", None, False, None, set(), 0)
    assert core.tfidf("我爱北京天安门，天安门很大", None, True, None, set(), 0) == plain


def test_keywords_leave_out_the_extractors_stop_words_only():
    jieba_analyse = pytest.importorskip("jieba.analyse")
    text = "the cat and the dog: the cat sat, the dog ran. 猫和狗"
    for ours, theirs in ((cipin.analyse.TFIDF(), jieba_analyse.TFIDF()),
                         (cipin.analyse.TextRank(), jieba_analyse.TextRank())):
        ours.stop_words = set()
        theirs.stop_words = set()
        assert ours.extract_tags(text, withWeight=True, allowPOS=("eng", "n")) == \
            theirs.extract_tags(text, withWeight=True, allowPOS=("eng", "n"))
    assert "the" in cipin.analyse.TFIDF().STOP_WORDS
    extractor = cipin.analyse.TFIDF()
    extractor.stop_words = set()
    assert "the" in extractor.extract_tags(text)
