// import cipin against the reference segmenter it stands in for, both in one embedded
// interpreter, the reference warmed up first (its dictionary built, its tagger and keyword table
// loaded). Each iteration times the reference's call, then cipin's, on the benchmark text; the
// iteration time is cipin's and the counter `times_faster` the reference's time over it. The
// threads rows time cipin alone: two texts cut one after the other, over the same two cut on two
// threads at once. import_and_first_lcut starts a fresh interpreter per iteration and times
// `import cipin` and a first lcut inside it.
//
//   build/bench/python_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>

#include <string>

namespace py = pybind11;

namespace {

constexpr const char* kSetup = R"py(
import collections, concurrent.futures, logging, subprocess, sys, time
sys.path.insert(0, PYTHON_PATH)
import cipin, cipin.posseg, cipin.analyse
import jieba, jieba.posseg, jieba.analyse
jieba.setLogLevel(logging.ERROR)
with open(BENCH_TEXT, encoding="utf-8") as f:
    text = f.read()
# A second text of the same length, another object: its UTF-8 is made apart.
other_text = text[1:] + text[:1]
jieba.initialize()
jieba.posseg.lcut("预热")
jieba.analyse.extract_tags("预热")
cipin.lcut(text); cipin.lcut(other_text)

def seconds(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start

# Two threads kept from call to call, as a program that cuts on threads keeps a pool.
pool = concurrent.futures.ThreadPoolExecutor(2)
list(pool.map(lambda t: cipin.lcut(t), (text, other_text)))

def on_two_threads(call):
    start = time.perf_counter()
    list(pool.map(call, (text, other_text)))
    return time.perf_counter() - start

def lcut_and_counter(t):
    return collections.Counter(w for w in jieba.lcut(t) if len(w) > 1).most_common(10)

def tally(t):
    cipin.Tally().add(t)

def import_and_first_lcut():
    probe = ("import time; t0 = time.perf_counter(); import cipin; cipin.lcut('\\u6211\\u6765\\u5230\\u5317\\u4eac'); "
             "print(time.perf_counter() - t0)")
    out = subprocess.run(["/usr/bin/python3", "-c", probe], check=True, capture_output=True,
                         text=True, env={"PYTHONPATH": PYTHON_PATH}).stdout
    return float(out)
)py";

py::dict& context() {
  static py::scoped_interpreter interpreter;
  static py::dict globals = [] {
    py::dict g;
    g["__builtins__"] = py::module_::import("builtins");
    g["PYTHON_PATH"] = CIPIN_PYTHON_PATH;
    g["BENCH_TEXT"] = CIPIN_BENCH_TEXT;
    py::exec(kSetup, g);
    return g;
  }();
  return globals;
}

double seconds_of(const char* expression) {
  return py::eval("seconds(lambda: " + std::string(expression) + ")", context()).cast<double>();
}

// versus: the reference's `theirs` against cipin's `ours`.
void versus(benchmark::State& state, const char* theirs, const char* ours) {
  double their_seconds = 0, our_seconds = 0;
  for (auto _ : state) {
    their_seconds += seconds_of(theirs);
    const double s = seconds_of(ours);
    our_seconds += s;
    state.SetIterationTime(s);
  }
  state.counters["times_faster"] = their_seconds / our_seconds;
}

// threads: `call(t)` on both texts one after the other, then on a pool of two threads at once.
void threads(benchmark::State& state, const char* call) {
  const std::string one = std::string("[") + call + "(t) for t in (text, other_text)]";
  double one_seconds = 0, two_seconds = 0;
  for (auto _ : state) {
    one_seconds += seconds_of(one.c_str());
    const double s =
        py::eval(std::string("on_two_threads(") + call + ")", context()).cast<double>();
    two_seconds += s;
    state.SetIterationTime(s);
  }
  state.counters["times_faster"] = one_seconds / two_seconds;
}

void import_and_first_lcut(benchmark::State& state) {
  for (auto _ : state) {
    state.SetIterationTime(py::eval("import_and_first_lcut()", context()).cast<double>());
  }
}

#define CIPIN_VERSUS(name, theirs, ours)        \
  BENCHMARK_CAPTURE(versus, name, theirs, ours) \
      ->Iterations(1)                           \
      ->UseManualTime()                         \
      ->Unit(benchmark::kMillisecond)
CIPIN_VERSUS(lcut, "jieba.lcut(text)", "cipin.lcut(text)");
CIPIN_VERSUS(lcut_no_hmm, "jieba.lcut(text, HMM=False)", "cipin.lcut(text, HMM=False)");
CIPIN_VERSUS(lcut_all, "jieba.lcut(text, cut_all=True)", "cipin.lcut(text, cut_all=True)");
CIPIN_VERSUS(lcut_for_search, "jieba.lcut_for_search(text)", "cipin.lcut_for_search(text)");
CIPIN_VERSUS(posseg_lcut, "jieba.posseg.lcut(text)", "cipin.posseg.lcut(text)");
CIPIN_VERSUS(extract_tags, "jieba.analyse.extract_tags(text)", "cipin.analyse.extract_tags(text)");
CIPIN_VERSUS(textrank, "jieba.analyse.textrank(text)", "cipin.analyse.textrank(text)");
CIPIN_VERSUS(count_vs_lcut_and_counter, "lcut_and_counter(text)", "cipin.count(text)");
BENCHMARK_CAPTURE(threads, lcut_on_two_threads, "cipin.lcut")
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(threads, tally_on_two_threads, "tally")
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(import_and_first_lcut)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
