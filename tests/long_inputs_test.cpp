// Long and odd inputs through the segmenter, the tally and cipin-cli: nothing fails, memory stays
// in proportion to the input, and odd characters are cut as the rules say.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "allocation_probe.h"
#include "count/word_counts.h"
#include "count/word_tally.h"
#include "encoded_text.h"
#include "formats/diagnostic_lines.h"
#include "formats/ranking_formats.h"
#include "printers.h"
#include "run_process.h"
#include "segment/script.h"
#include "segment/script_converter.h"
#include "segment/segmenter.h"
#include "token_fingerprint.h"

namespace cipin::testing {
namespace {

using testing::PrintTo;  // so the rows below print by name

using namespace std::string_literals;

const std::string kCli = CIPIN_CLI;

struct odd_case {
  const char* name;
  std::string text;
  std::vector<std::string_view> tokens;
};

class odd_text : public ::testing::TestWithParam<odd_case> {};

TEST_P(odd_text, IsCutCharacterByCharacterWhereItIsNoWord) {
  segmenter seg;
  EXPECT_EQ(seg.segment(GetParam().text), GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(
    long_inputs, odd_text,
    ::testing::Values(
        odd_case{"nul_characters",
                 "北京\0上海\0\0"s,
                 {"北京", std::string_view("\0", 1), "上海", std::string_view("\0", 1),
                  std::string_view("\0", 1)}},
        // Joiners and variation selectors are format/mark characters: a ZWJ sequence falls
        // apart into its code points, none of which is a word.
        odd_case{"emoji_with_joiners",
                 "👩‍👩‍👧北京",
                 {"👩", "\u200d", "👩", "\u200d", "👧", "北京"}},
        odd_case{"right_to_left_marks",
                 "\u200fعربي\u200f北京\u202e",
                 {"\u200f", "عربي", "\u200f", "北京", "\u202e"}},
        odd_case{"replacement_characters", "北京\ufffd\ufffd", {"北京", "\ufffd", "\ufffd"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(long_inputs, OddCharactersNeverMakeWordsOfTheirOwn) {
  word_tally tally;
  tally.add_words("👩‍👩‍👧 \u200f\u202e \0\0 \ufffd\ufffd 北京"s);
  EXPECT_EQ(tally.rank_top_10(), (ranking{{"北京", 1}}));
}

// Writes `count` copies of `piece` to `path`.
void write_repeated(const std::string& path, std::string_view piece, std::size_t count) {
  std::ofstream out(path, std::ios::binary);
  for (std::size_t i = 0; i < count; ++i) out.write(piece.data(), piece.size());
}

// One Han character repeated is one block the dictionary barely cuts: memory must grow with the
// text by a few bytes a character, measured as the difference between one and two million.
TEST(long_inputs, OneHanCharacterRepeatedKeepsMemoryLinear) {
  temp_dir dir;
  long peak_kb[2][2] = {};  // [million characters - 1][--tokens, count]
  for (std::size_t millions : {1, 2}) {
    const std::size_t n = millions * 1'000'000;
    write_repeated(dir.file("han.txt"), "的", n);
    process_result tokens = run_process({kCli, "--tokens", dir.file("han.txt")});
    ASSERT_EQ(tokens.status, 0) << tokens.err;
    // Every token is the character alone or a run of it, and together they are the whole input.
    std::size_t characters = 0;
    for (std::size_t at = 0; at < tokens.out.size();) {
      const std::size_t end = tokens.out.find('\n', at);
      const std::string_view line(tokens.out.data() + at, end - at);
      ASSERT_GE(line.size(), 5u);
      characters += (line.size() - 2) / 3;
      at = end + 1;
    }
    EXPECT_EQ(characters, n);
    process_result count = run_process({kCli, dir.file("han.txt")});
    ASSERT_EQ(count.status, 0);
    peak_kb[millions - 1][0] = tokens.peak_rss_kb;
    peak_kb[millions - 1][1] = count.peak_rss_kb;
  }
  for (int mode : {0, 1}) {
    const long per_million_kb = peak_kb[1][mode] - peak_kb[0][mode];
    std::cout << (mode == 0 ? "--tokens" : "count") << ": peak " << peak_kb[0][mode] / 1024
              << " MiB at 1,000,000 x 的, " << peak_kb[1][mode] / 1024
              << " MiB at 2,000,000: " << per_million_kb * 1024 / 1'000'000
              << " bytes a character\n";
    // Measured: 7 bytes a character (the text is 3, the scratch 4); the segmenter's scratch
    // alone was about 28 before it was bounded.
    EXPECT_LT(per_million_kb, 16 * 1024);
  }
}

// Ten million Han characters with no punctuation or space between them: one block. Made of the
// Han characters of the benchmark text, in order, so its words are real ones.
std::string ten_million_han_block() {
  const std::string text = read_file(CIPIN_BENCH_TEXT);
  std::string han;
  for (std::size_t at = 0; at + 3 <= text.size(); ++at) {
    const auto b0 = static_cast<unsigned char>(text[at]);
    // U+4E00..U+9FD5 are the three-byte sequences E4 B8 80 .. E9 BF 95.
    if (b0 >= 0xE4 && b0 <= 0xE9 &&
        !(b0 == 0xE4 && static_cast<unsigned char>(text[at + 1]) < 0xB8)) {
      han.append(text, at, 3);
      at += 2;
    }
  }
  std::string block;
  block.reserve(30'000'000);
  while (block.size() < 30'000'000)
    block.append(han, 0, std::min(han.size(), 30'000'000 - block.size()));
  return block;
}

TEST(long_inputs, ABlockOfTenMillionHanCharactersNeedsLittleScratch) {
  const std::string block = ten_million_han_block();
  ASSERT_EQ(block.size(), 30'000'000u);
  segmenter seg;
  token_fingerprint print;
  reset_peak();
  const std::size_t before = live_bytes();
  seg.segment(block, [&](std::string_view token) { print.add(token); });
  const std::size_t scratch = peak_bytes() - before;
  std::cout << "segmenter scratch for one block of 10,000,000 Han characters: " << scratch
            << " bytes (" << static_cast<double>(scratch) / 10'000'000 << " a character)\n";
  EXPECT_LE(scratch, 8 * 10'000'000u);
  EXPECT_EQ(print.tokens, 5732741u);
  EXPECT_EQ(print.hash, 14325563193215892897uLL);
}

TEST(long_inputs, OrdinaryTextNeedsUnderAMegabyteOfScratch) {
  const std::string text = read_file(CIPIN_BENCH_TEXT);
  segmenter seg;
  std::size_t tokens = 0;
  reset_peak();
  const std::size_t before = live_bytes();
  seg.segment(text, [&](std::string_view) { ++tokens; });
  EXPECT_GT(tokens, 0u);
  EXPECT_LT(peak_bytes() - before, 1u << 20);
}

TEST(long_inputs, HundredMegabytesThroughTheCliCountsLikeItsParts) {
  std::string text = read_file(CIPIN_BENCH_TEXT);
  ASSERT_GT(text.size(), 1'000'000u);
  const std::size_t copies = 100'000'000 / text.size() + 1;
  temp_dir dir;
  write_repeated(dir.file("big.txt"), text, copies);
  write_file(dir.file("one.txt"), text);

  process_result one = run_process({kCli, "-j2", dir.file("one.txt")});
  process_result big = run_process({kCli, "-j2", dir.file("big.txt")});
  ASSERT_EQ(one.status, 0);
  ASSERT_EQ(big.status, 0) << big.err;
  std::cout << "peak RSS, " << copies * text.size() / 1'000'000
            << " MB through cipin-cli: " << big.peak_rss_kb / 1024 << " MiB\n";

  // The same words in the same order, every count multiplied by the number of copies.
  const std::regex count_line("^\\[('\\d+'(, )?)*\\]$");
  auto lines = [](const std::string& out) {
    std::vector<std::string> l;
    for (std::size_t at = 0, end; at < out.size(); at = end + 1) {
      end = out.find('\n', at);
      l.push_back(out.substr(at, end - at));
    }
    return l;
  };
  std::vector<std::string> one_lines = lines(one.out), big_lines = lines(big.out);
  ASSERT_EQ(one_lines.size(), 3u);
  ASSERT_EQ(big_lines.size(), 3u);
  EXPECT_EQ(big_lines[1], one_lines[1]);
  ASSERT_TRUE(std::regex_match(one_lines[2], count_line));
  std::string scaled = "[";
  for (std::size_t at = 0; (at = one_lines[2].find('\'', at)) != std::string::npos;) {
    std::size_t end = one_lines[2].find('\'', at + 1);
    if (scaled.size() > 1) scaled += ", ";
    const std::uint64_t count = std::stoull(one_lines[2].substr(at + 1, end - at - 1));
    scaled.append("'").append(std::to_string(count * copies)).append("'");
    at = end + 1;
  }
  scaled += "]";
  EXPECT_EQ(big_lines[2], scaled);
  // Read a chunk at a time and counted, not held: once the pieces in flight are as many as they
  // get (a few chunks of 4 MiB), a longer file takes no more memory.
  write_repeated(dir.file("four.txt"), text, 4);
  process_result four = run_process({kCli, "-j2", dir.file("four.txt")});
  ASSERT_EQ(four.status, 0);
  std::cout << "peak RSS, four copies: " << four.peak_rss_kb / 1024 << " MiB\n";
  EXPECT_LT(big.peak_rss_kb - four.peak_rss_kb, 8 * 1024);

  // --tokens goes through the same reading by chunks: 100 MB takes what one copy takes.
  const auto tokens = [&](const std::string& file) {
    return run_process({"/bin/sh", "-c", "exec " + kCli + " --tokens " + file + " >/dev/null"});
  };
  const process_result tokens_one = tokens(dir.file("one.txt"));
  const process_result tokens_big = tokens(dir.file("big.txt"));
  ASSERT_EQ(tokens_big.status, 0) << tokens_big.err;
  std::cout << "peak RSS of --tokens, one copy: " << tokens_one.peak_rss_kb / 1024
            << " MiB, 100 MB: " << tokens_big.peak_rss_kb / 1024 << " MiB\n";
  EXPECT_LT(tokens_big.peak_rss_kb - tokens_one.peak_rss_kb, 8 * 1024);
}

// The first `size` bytes of `text`, cut back to the end of a line.
std::string whole_lines(const std::string& text, std::size_t size) {
  return text.substr(0, text.rfind('\n', size) + 1);
}

// cipin-cli reads a file a chunk at a time (256 KiB on one thread, 4 MiB on several) and cuts
// between blocks; its counts are those of the window's tally over the same presses, also when a
// block runs on across a chunk's end, and whatever the number of threads that count the pieces.
TEST(long_inputs, TheCommandLineCountsAsTheWindowAcrossChunks) {
  const std::string text = read_file(CIPIN_BENCH_TEXT);
  ASSERT_GT(text.size(), std::size_t{5} << 20);
  const std::string han = ten_million_han_block().substr(0, 6'000'000);  // one block of 6 MB
  const std::string second = whole_lines(text, 3 << 20) + han + "\n" + whole_lines(text, 1 << 20);
  temp_dir dir;
  write_file(dir.file("a.txt"), text);
  write_file(dir.file("b.txt"), second);
  word_tally window;
  window.add_words(text);
  std::string expected = diagnostic_lines(window.rank_top_10());
  window.add_words(second);
  expected += diagnostic_lines(window.rank_top_10());
  process_result cli = run_process({kCli, dir.file("a.txt"), dir.file("b.txt")});
  ASSERT_EQ(cli.status, 0) << cli.err;
  EXPECT_EQ(cli.out, expected);

  // Every count, not only the ten best: one word cut in two at a chunk's end would show here.
  word_counts whole;
  whole.add_words(text);
  whole.add_words(second);
  const std::string expected_table = format_ranking(whole.rank(0), ranking_format::tsv, true);
  // On any number of threads: pieces counted apart are merged in text order.
  for (const char* threads : {"-j1", "-j2", "-j4"}) {
    process_result table = run_process(
        {kCli, threads, "--top", "0", "--format", "tsv", dir.file("a.txt"), dir.file("b.txt")});
    ASSERT_EQ(table.status, 0);
    const std::string last = table.out.substr(table.out.find("\n\n") + 2);
    EXPECT_TRUE(last == expected_table) << "the counts differ with " << threads;
  }
}

// Text with no ASCII at all, its blocks parted by full-width punctuation, is cut there too: its
// counts are those of the whole text on any number of threads, and one thread holds a chunk of
// it, not the file. The first comma begins in the first chunk's last byte.
TEST(long_inputs, TextWithoutAsciiIsCutAtItsPunctuation) {
  const std::string han = ten_million_han_block();
  std::string text = han.substr(0, 262'143);  // 256 KiB less one, in whole characters
  for (std::size_t at = 262'143; text.size() < 48'000'000; at += 21) {
    text += (at / 21) % 5 == 0 ? "。" : "，";
    text.append(han, at % 29'999'979, 21);  // seven characters
  }
  temp_dir dir;
  write_file(dir.file("no_ascii.txt"), text);
  word_counts whole;
  whole.add_words(text);
  const std::string expected = format_ranking(whole.rank(0), ranking_format::tsv, true);
  for (const char* threads : {"-j1", "-j2"}) {
    const process_result r =
        run_process({kCli, threads, "--top", "0", "--format", "tsv", dir.file("no_ascii.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == expected) << "the counts differ with " << threads;
  }
  // Counted on one thread in 100 MB of address space, of which the program and ICU's data take
  // half: the 48 MB text does not fit beside them.
  const process_result limited = run_process(
      {"/bin/sh", "-c", "ulimit -v 100000 && exec " + kCli + " -j1 " + dir.file("no_ascii.txt")});
  EXPECT_EQ(limited.status, 0) << limited.err;
}

// Other encodings are decoded a chunk at a time too, with characters cut at a chunk's end: the
// counts are those of the same text in UTF-8, and a bad byte far in is reported at its offset.
TEST(long_inputs, OtherEncodingsAreDecodedAChunkAtATime) {
  const std::string text = read_file(CIPIN_BENCH_TEXT) + read_file(CIPIN_BENCH_TEXT);
  temp_dir dir;
  write_file(dir.file("utf8.txt"), text);
  const std::string gb = encoded(text, "GB18030");
  ASSERT_GT(gb.size(), std::size_t{8} << 20);
  write_file(dir.file("gb.txt"), gb);
  write_file(dir.file("utf16.txt"), "\xFF\xFE" + encoded(text, "UTF-16LE"));
  const std::vector<std::string> table = {"--top", "0", "--format", "tsv"};
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), kCli);
    args.insert(args.begin() + 1, table.begin(), table.end());
    return run_process(args);
  };
  const process_result expected = run({dir.file("utf8.txt")});
  ASSERT_EQ(expected.status, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--encoding", "GB18030", dir.file("gb.txt")},
        std::vector<std::string>{dir.file("utf16.txt")}}) {
    SCOPED_TRACE(args.back());
    const process_result r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == expected.out) << "the counts differ";
  }
  const std::size_t bad_at = gb.rfind('\n', 6'000'000) + 1;
  write_file(dir.file("bad.txt"), gb.substr(0, bad_at) + "\x81\x20" + gb.substr(bad_at));
  const process_result bad = run({"--encoding", "GB18030", dir.file("bad.txt")});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "cipin-cli: " + dir.file("bad.txt") + ": invalid GB18030 at byte " +
                         std::to_string(bad_at) + "\n");
}

// Odd inputs end a count at once, with one line: a bad byte far into a file, random bytes, and
// too little memory for a long block.
TEST(long_inputs, BadInputAndLowMemoryEndWithOneLine) {
  const std::string text = read_file(CIPIN_BENCH_TEXT);
  temp_dir dir;
  const std::string head = whole_lines(text, 5'000'000);
  write_file(dir.file("bad.txt"), head + "\xff" + text.substr(head.size()));
  write_repeated(dir.file("block.txt"), ten_million_han_block().substr(0, 3'000'000), 20);

  // The bad file adds nothing, not even the pieces read before its fault, to the file after it.
  write_file(dir.file("good.txt"), "北京北京");
  process_result bad = run_process({kCli, "-j2", dir.file("bad.txt"), dir.file("good.txt")});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "[('北京', 2)]\n['北京']\n['2']\n");
  EXPECT_EQ(bad.err, "cipin-cli: " + dir.file("bad.txt") + ": invalid UTF-8 at byte " +
                         std::to_string(head.size()) + "\n");

  process_result random = run_process({kCli, "/dev/urandom"}, "", "", {}, 10'000);
  EXPECT_FALSE(random.still_running);
  EXPECT_EQ(random.status, 1);
  EXPECT_EQ(random.err.rfind("cipin-cli: /dev/urandom: invalid UTF-8 at byte ", 0), 0u)
      << random.err;

  // 60 MB in one block, under 150 MB of address space.
  process_result low = run_process(
      {"/bin/sh", "-c", "ulimit -v 150000 && exec " + kCli + " " + dir.file("block.txt")});
  EXPECT_EQ(low.status, 1);
  EXPECT_EQ(low.err, "cipin-cli: out of memory while counting " + dir.file("block.txt") + "\n");

  // More threads than the address space has stacks for: it counts on the threads it gets.
  write_file(dir.file("small.txt"), "北京北京");
  process_result many = run_process(
      {"/bin/sh", "-c", "ulimit -v 1000000 && exec " + kCli + " -j 1024 " + dir.file("small.txt")});
  EXPECT_EQ(many.status, 0) << many.err;
  EXPECT_EQ(many.out, "[('北京', 2)]\n['北京']\n['2']\n");
}

// A stop list too large for memory ends the run with one line and status 1, as a text does.
TEST(long_inputs, AStopListThatDoesNotFitIsOneLine) {
  process_result r = run_process(
      {"/bin/sh", "-c", "ulimit -v 400000 && exec " + kCli + " --stopwords /dev/zero"}, "北京");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "cipin-cli: out of memory while reading the stop words of /dev/zero\n");
}

// A bad byte is reported at its offset when it is read, wherever it falls against the end of
// a chunk (256 KiB on one thread, 4 MiB on two), also inside a block that runs on past it, and
// bytes that can never be counted are not held in memory until the file ends.
TEST(long_inputs, BadBytesAreReportedWhenTheyAreRead) {
  const std::string block = ten_million_han_block().substr(0, 12'000'000);  // no place to cut
  temp_dir dir;
  struct fault {
    std::size_t at;       // where it goes into the block, at a character's start
    std::string bytes;    // what goes in
    std::size_t bad = 0;  // where in `bytes` the fault is
  };
  // 262,143 and 4,194,303 are the last bytes of the first 256 KiB and 4 MiB, each the start of a
  // character of the block.
  const std::vector<fault> faults = {
      {999'999, "\xff"},            // within a chunk
      {262'143, "\xff"},            // a chunk's last byte
      {262'143, "\x80"},            // a lone continuation byte as a chunk's last
      {262'143, "\xe5\x8c"},        // a character cut short, begun as a chunk's last byte
      {4'194'303, "\xf0\x9f\x98"},  // the same for four bytes, at the end of 4 MiB
      // A whole four-byte character whose first three bytes end a chunk, and a fault after it.
      {262'137, "éé𠀀\xff", 8},
  };
  for (const fault& f : faults) {
    const std::string path = dir.file("bad.txt");
    write_file(path, block.substr(0, f.at) + f.bytes + block.substr(f.at));
    for (const char* threads : {"-j1", "-j2"}) {
      SCOPED_TRACE(std::to_string(f.at) + " " + threads);
      const process_result r = run_process({kCli, threads, path});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "cipin-cli: " + path + ": invalid UTF-8 at byte " +
                           std::to_string(f.at + f.bad) + "\n");
    }
  }

  // 64 MiB that are never part of a block: reported at byte 0, without reading them all in. A
  // child's peak memory includes what it had from this process before it started cipin-cli, so
  // it is compared with that of a one-byte file.
  write_repeated(dir.file("ff.bin"), std::string(1 << 20, '\xff'), 64);
  write_file(dir.file("one.bin"), "\xff");
  for (const char* threads : {"-j1", "-j2"}) {
    const process_result one = run_process({kCli, threads, dir.file("one.bin")});
    const process_result r = run_process({kCli, threads, dir.file("ff.bin")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cipin-cli: " + dir.file("ff.bin") + ": invalid UTF-8 at byte 0\n");
    EXPECT_LT(r.peak_rss_kb - one.peak_rss_kb, 16 * 1024) << threads;
  }
}

// available_memory: what /proc/meminfo says the system can give without swapping, in bytes.
std::size_t available_memory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  std::size_t kb = 0;
  std::string unit;
  while (meminfo >> name >> kb >> unit) {
    if (name == "MemAvailable:") return kb << 10;
  }
  return 0;
}

// A traditional text past 2 GiB, where 32-bit offsets turn negative, is converted whole, and its
// spans lead back to the text. It needs twice its size in memory and skips, saying so, where
// that is not there.
TEST(long_inputs, ATraditionalTextPastTwoGibibytesIsConverted) {
  constexpr std::size_t kSize = (std::size_t{9} << 28) + 12;  // 2.25 GiB
  const std::size_t needed = 2 * kSize + (std::size_t{1} << 30);
  if (available_memory() < needed) {
    GTEST_SKIP() << "needs " << (needed >> 20) << " MiB of free memory; this machine has "
                 << (available_memory() >> 20) << " MiB";
  }
  const std::string sentence = "臺灣的軟體與資訊。";  // every character three bytes, as converted
  std::string text;
  text.reserve(kSize);
  text = sentence;
  while (2 * text.size() <= kSize) text += text;
  while (text.size() + sentence.size() <= kSize) text += sentence;
  const script_converter& t2s = *converter_for(script::traditional);
  converted_text converted;
  t2s.convert(text, converted);
  ASSERT_TRUE(converted.changed());
  ASSERT_EQ(converted.text().size(), text.size());
  const std::string simplified = t2s.convert_word(sentence);
  EXPECT_EQ(simplified, "台湾的软体与资讯。");
  const std::string_view last = converted.text().substr(text.size() - sentence.size());
  EXPECT_EQ(last, simplified);
  EXPECT_EQ(converted.original(last), sentence);
  // Past 2 GiB and past 4 GiB's half: a sentence there is converted as the first one is.
  const std::size_t past = ((std::size_t{1} << 31) / sentence.size() + 1) * sentence.size();
  EXPECT_EQ(converted.text().substr(past, sentence.size()), simplified);
  EXPECT_EQ(converted.text().substr(0, sentence.size()), simplified);
}

}  // namespace
}  // namespace cipin::testing
