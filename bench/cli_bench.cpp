// cipin-cli as a whole process: against segmentation on the benchmark text, on 1 GB (the
// benchmark text repeated) with one thread against two, with its peak memory, new words on
// 100 MB, on the benchmark text cut into many small files against the one file, on one long
// block, and each corpus analysis against plain counting.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "segment/script.h"
#include "segment/segmenter.h"

extern char** environ;

namespace cipin::bench {
namespace {

// Runs cipin-cli with `args`, its output to /dev/null; times it and reads its peak memory.
run_result run_cli(std::vector<std::string> args, const char* program = CIPIN_CLI) {
  return run_program(program, std::move(args));
}

// The whole process on the benchmark text, one thread, each run right after segmenting the same
// text in this process. "share" is segmentation time over the process's time: the median of the
// runs' shares, as this machine's speed drifts between one run and the next and a sum of times
// would carry a slow spell on one side only.
void cli_vs_segmentation(benchmark::State& state) {
  const std::string& text = bench_text();
  segmenter seg;
  std::size_t tokens = 0;
  std::vector<double> shares;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    seg.segment(text, [&](std::string_view) { ++tokens; });
    const double segmenting =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const run_result r = run_cli({"-j1", CIPIN_BENCH_TEXT});
    if (!r.ok) return state.SkipWithError("cipin-cli failed");
    shares.push_back(segmenting / r.seconds);
    state.SetIterationTime(r.seconds);
  }
  benchmark::DoNotOptimize(tokens);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  std::nth_element(shares.begin(), shares.begin() + shares.size() / 2, shares.end());
  state.counters["share"] = shares[shares.size() / 2];
}
BENCHMARK(cli_vs_segmentation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

// This build's cipin-cli against another build of it, named by CIPIN_CLI_BASELINE (skipped
// without), on the benchmark text with `-j N`: the two run in turn, so a slow spell of the
// machine falls on both. "vs_baseline" is the median of this build's time over the baseline's.
void cli_vs_baseline(benchmark::State& state) {
  const char* baseline = std::getenv("CIPIN_CLI_BASELINE");
  if (!baseline) return state.SkipWithError("CIPIN_CLI_BASELINE is not set");
  const std::string threads = "-j" + std::to_string(state.range(0));
  std::vector<double> ratios;
  for (auto _ : state) {
    const run_result before = run_cli({threads, CIPIN_BENCH_TEXT}, baseline);
    const run_result now = run_cli({threads, CIPIN_BENCH_TEXT});
    if (!before.ok || !now.ok) return state.SkipWithError("a cipin-cli failed");
    ratios.push_back(now.seconds / before.seconds);
    state.SetIterationTime(now.seconds);
  }
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  state.counters["vs_baseline"] = ratios[ratios.size() / 2];
}
BENCHMARK(cli_vs_baseline)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(41);

// The traditional manual pages against their simplified conversion (written once next to them,
// by t2s, which is OpenCC's own output), each through the whole process on one thread, in turn.
// "vs_conversion" is the median of the traditional run's time over the converted one's.
void cli_traditional_vs_its_conversion(benchmark::State& state) {
  static const std::string converted = [] {
    const std::string text = read_text_file(CIPIN_BENCH_TEXT_TW);
    const std::string name = std::string(CIPIN_BENCH_TEXT_TW) + ".t2s";
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << converter_for(script::traditional)->convert_word(text);
    return name;
  }();
  std::vector<double> ratios;
  for (auto _ : state) {
    const run_result simplified = run_cli({"-j1", converted});
    const run_result traditional = run_cli({"-j1", CIPIN_BENCH_TEXT_TW});
    if (!simplified.ok || !traditional.ok) return state.SkipWithError("a cipin-cli failed");
    ratios.push_back(traditional.seconds / simplified.seconds);
    state.SetIterationTime(traditional.seconds);
  }
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  state.counters["vs_conversion"] = ratios[ratios.size() / 2];
}
BENCHMARK(cli_traditional_vs_its_conversion)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(21);

// Each corpus analysis against plain counting, on the benchmark text through the whole process
// with `-j threads`, in turn. "vs_counting" is the median of the analysis's time over counting's.
void cli_analysis_vs_counting(benchmark::State& state, std::vector<std::string> mode, int threads) {
  const std::string j = "-j" + std::to_string(threads);
  std::vector<std::string> args = mode;
  args.push_back(j);
  args.emplace_back(CIPIN_BENCH_TEXT);
  std::vector<double> ratios;
  for (auto _ : state) {
    const run_result counting = run_cli({j, CIPIN_BENCH_TEXT});
    const run_result analysis = run_cli(args);
    if (!counting.ok || !analysis.ok) return state.SkipWithError("a cipin-cli failed");
    ratios.push_back(analysis.seconds / counting.seconds);
    state.SetIterationTime(analysis.seconds);
  }
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  state.counters["vs_counting"] = ratios[ratios.size() / 2];
}
#define CIPIN_ANALYSIS_BENCHMARK(name, threads, ...)                \
  BENCHMARK_CAPTURE(cli_analysis_vs_counting, name##_j##threads,    \
                    std::vector<std::string>{__VA_ARGS__}, threads) \
      ->UseManualTime()                                             \
      ->Unit(benchmark::kMillisecond)                               \
      ->Iterations(21)
CIPIN_ANALYSIS_BENCHMARK(kwic, 1, "--kwic", "文件");
CIPIN_ANALYSIS_BENCHMARK(kwic, 2, "--kwic", "文件");
CIPIN_ANALYSIS_BENCHMARK(kwic_sorted, 1, "--kwic", "文件", "--sort", "left");
CIPIN_ANALYSIS_BENCHMARK(kwic_sorted, 2, "--kwic", "文件", "--sort", "left");
CIPIN_ANALYSIS_BENCHMARK(collocates, 1, "--collocates", "文件");
CIPIN_ANALYSIS_BENCHMARK(collocates, 2, "--collocates", "文件");
CIPIN_ANALYSIS_BENCHMARK(ngrams2, 1, "--ngrams", "2");
CIPIN_ANALYSIS_BENCHMARK(ngrams2, 2, "--ngrams", "2");
CIPIN_ANALYSIS_BENCHMARK(ngrams6, 1, "--ngrams", "6");
CIPIN_ANALYSIS_BENCHMARK(ngrams6, 2, "--ngrams", "6");
CIPIN_ANALYSIS_BENCHMARK(keyness_builtin, 1, "--keyness", "builtin");
CIPIN_ANALYSIS_BENCHMARK(keyness_builtin, 2, "--keyness", "builtin");
CIPIN_ANALYSIS_BENCHMARK(by_file, 1, "--by-file");
CIPIN_ANALYSIS_BENCHMARK(by_file, 2, "--by-file");
CIPIN_ANALYSIS_BENCHMARK(per_million, 1, "--per-million");
CIPIN_ANALYSIS_BENCHMARK(per_million, 2, "--per-million");
CIPIN_ANALYSIS_BENCHMARK(new_words, 1, "--new-words");
CIPIN_ANALYSIS_BENCHMARK(new_words, 2, "--new-words");

// 1 GB: the benchmark text repeated, written once next to it.
const std::string& gigabyte_file() {
  static const std::string path = [] {
    const std::string name = std::string(CIPIN_BENCH_TEXT) + ".1gb";
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    for (std::size_t written = 0; written < 1'000'000'000; written += bench_text().size()) {
      out.write(bench_text().data(), static_cast<std::streamsize>(bench_text().size()));
    }
    return name;
  }();
  return path;
}

// One and two threads alternately on the same file, so the machine's drift between runs falls
// on both alike. "speedup" is the time of -j1 over that of -j2; the time shown is -j2's.
void cli_one_gigabyte_threads(benchmark::State& state) {
  const std::string& file = gigabyte_file();
  double one = 0, two = 0, peak_one = 0, peak_two = 0;
  for (auto _ : state) {
    const run_result r1 = run_cli({"-j1", file});
    const run_result r2 = run_cli({"-j2", file});
    if (!r1.ok || !r2.ok) return state.SkipWithError("cipin-cli failed");
    one += r1.seconds;
    two += r2.seconds;
    peak_one = std::max(peak_one, r1.peak_mb);
    peak_two = std::max(peak_two, r2.peak_mb);
    state.SetIterationTime(r2.seconds);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1'000'000'000);
  state.counters["speedup"] = one / two;
  state.counters["j1_seconds"] = one / static_cast<double>(state.iterations());
  state.counters["peak_mb_j1"] = peak_one;
  state.counters["peak_mb_j2"] = peak_two;
}
BENCHMARK(cli_one_gigabyte_threads)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

// 100 MB: the benchmark text repeated, written once next to it.
const std::string& hundred_megabyte_file() {
  static const std::string path = [] {
    const std::string name = std::string(CIPIN_BENCH_TEXT) + ".100mb";
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    for (std::size_t written = 0; written < 100'000'000; written += bench_text().size()) {
      out.write(bench_text().data(), static_cast<std::streamsize>(bench_text().size()));
    }
    return name;
  }();
  return path;
}

// New words over 100 MB on one thread (argument 1) or two (2): its speed in MB/s ("mb_per_s",
// the median of the runs) and its peak memory.
void cli_new_words_100mb(benchmark::State& state) {
  const std::string& file = hundred_megabyte_file();
  const auto size = static_cast<double>(std::filesystem::file_size(file));
  std::vector<double> speeds;
  double peak = 0;
  for (auto _ : state) {
    const run_result r = run_cli({"--new-words", "-j" + std::to_string(state.range(0)), file});
    if (!r.ok) return state.SkipWithError("cipin-cli failed");
    speeds.push_back(size / 1e6 / r.seconds);
    peak = std::max(peak, r.peak_mb);
    state.SetIterationTime(r.seconds);
  }
  std::sort(speeds.begin(), speeds.end());
  state.counters["mb_per_s"] = speeds[speeds.size() / 2];
  state.counters["peak_mb"] = peak;
}
BENCHMARK(cli_new_words_100mb)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(5);

// cut_into_files: the benchmark text cut where `end_of(at)` says a file that starts at `at`
// ends, written once into the folder beside it called by `suffix`: the files' paths.
template <class End>
std::vector<std::string> cut_into_files(const std::string& suffix, End end_of) {
  const std::string folder = std::string(CIPIN_BENCH_TEXT) + suffix;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  std::vector<std::string> written;
  const std::string& text = bench_text();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = end_of(at, written.size());
    written.push_back(folder + "/" + std::to_string(written.size()) + ".txt");
    std::ofstream(written.back(), std::ios::binary)
        .write(text.data() + at, static_cast<std::streamsize>(end - at));
    at = end;
  }
  return written;
}

// The benchmark text in files of about 4 KB (whole lines): a corpus of small files.
const std::vector<std::string>& small_files() {
  static const std::vector<std::string> paths =
      cut_into_files(".small", [](std::size_t at, std::size_t) {
        const std::string& text = bench_text();
        const std::size_t end = text.find('\n', std::min(text.size(), at + 4000));
        return end == std::string::npos ? text.size() : end + 1;
      });
  return paths;
}

// The same text as many small files and as one, alternately, with one thread. "vs_one_file" is
// the time for the small files over that for the one file: what each file costs beyond its text.
void cli_small_files(benchmark::State& state) {
  std::vector<std::string> args = {"-j1", "--top", "3"};
  args.insert(args.end(), small_files().begin(), small_files().end());
  double many = 0, one = 0;
  for (auto _ : state) {
    const run_result r1 = run_cli({"-j1", "--top", "3", CIPIN_BENCH_TEXT});
    const run_result rn = run_cli(args);
    if (!r1.ok || !rn.ok) return state.SkipWithError("cipin-cli failed");
    one += r1.seconds;
    many += rn.seconds;
    state.SetIterationTime(rn.seconds);
  }
  state.counters["files"] = static_cast<double>(small_files().size());
  state.counters["vs_one_file"] = many / one;
}
BENCHMARK(cli_small_files)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The benchmark text cut into 20,000 files of about 280 bytes (at whole characters): a corpus
// of tweets.
const std::vector<std::string>& tweet_files() {
  static const std::vector<std::string> paths =
      cut_into_files(".tweets", [](std::size_t at, std::size_t made) {
        constexpr std::size_t kFiles = 20000;
        const std::string& text = bench_text();
        std::size_t end =
            made + 1 == kFiles ? text.size() : std::min(text.size(), at + text.size() / kFiles);
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        return end;
      });
  return paths;
}

// N-grams of the tweets and of the one file they were cut from, alternately, on one thread, a
// ranking written after each file. "vs_one_file": the tweets' time over the one file's, what
// 20,000 files cost beyond their text.
void cli_ngrams_tweets(benchmark::State& state) {
  std::vector<std::string> args = {"-j1", "--ngrams", "2", "--top", "3"};
  args.insert(args.end(), tweet_files().begin(), tweet_files().end());
  std::vector<double> ratios;
  for (auto _ : state) {
    const run_result r1 = run_cli({"-j1", "--ngrams", "2", "--top", "3", CIPIN_BENCH_TEXT});
    const run_result rn = run_cli(args);
    if (!r1.ok || !rn.ok) return state.SkipWithError("cipin-cli failed");
    ratios.push_back(rn.seconds / r1.seconds);
    state.SetIterationTime(rn.seconds);
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["files"] = static_cast<double>(tweet_files().size());
  state.counters["vs_one_file"] = ratios[ratios.size() / 2];
}
BENCHMARK(cli_ngrams_tweets)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// One block of 60 MB with no place to cut: the Han characters of the benchmark text, repeated,
// written once next to it.
const std::string& long_block_file() {
  static const std::string path = [] {
    std::string han;
    const std::string& text = bench_text();
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
      const auto lead = static_cast<unsigned char>(text[i]);
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (lead >= 0xE4 && lead <= 0xE9 && !(lead == 0xE4 && next < 0xB8)) {
        han.append(text, i, 3);  // U+4E00..U+9FFF
      }
    }
    const std::string name = std::string(CIPIN_BENCH_TEXT) + ".block";
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    for (std::size_t written = 0; written < 60'000'000; written += han.size()) {
      out.write(han.data(), static_cast<std::streamsize>(han.size()));
    }
    return name;
  }();
  return path;
}

// The long block and the benchmark text, alternately, with one thread. "vs_text" is the time a
// byte of the block takes over the time a byte of the text takes: a block read over many chunks
// must not be looked through again for each of them.
void cli_one_long_block(benchmark::State& state) {
  const std::string& file = long_block_file();
  const double block_bytes = static_cast<double>(std::filesystem::file_size(file));
  double block = 0, text = 0;
  for (auto _ : state) {
    const run_result rb = run_cli({"-j1", file});
    const run_result rt = run_cli({"-j1", CIPIN_BENCH_TEXT});
    if (!rb.ok || !rt.ok) return state.SkipWithError("cipin-cli failed");
    block += rb.seconds;
    text += rt.seconds;
    state.SetIterationTime(rb.seconds);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block_bytes));
  state.counters["vs_text"] =
      (block / block_bytes) / (text / static_cast<double>(bench_text().size()));
}
BENCHMARK(cli_one_long_block)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace cipin::bench

BENCHMARK_MAIN();
