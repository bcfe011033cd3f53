// A main dictionary of the user's own: read by the reference's rules, refused whole with its file
// and line when it is no dictionary, and kept compiled in a cache folder that is never trusted
// blindly.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/model_format.h"
#include "run_process.h"
#include "segment/segmenter.h"
#include "text_io/main_dictionary.h"

namespace cipin::testing {
namespace {

// Writes small dictionaries to a temporary folder, loads them with load_main_dictionary and checks
// the error, whether the words came from the cache, and how a sentence is cut with them. The cache
// tests load one file several times and change something on disk between the loads, so the order
// of the calls matters. The last test hands five million lines straight to compile_dictionary. In
// this table 北京大学 has 50 of the 160 counted, against 30 each for 北京 and 大学, so the longer word
// should win.
constexpr std::string_view kDictionary =
    "北京大学 50 nt\n北京 30 ns\n大学 30 n\n我 20 r\n在 20 p\n读书 10 v\n";

std::vector<std::string> cut(const main_dictionary& d, std::string_view text) {
  segmenter seg(d.words());
  std::vector<std::string> tokens;
  seg.segment(text, [&](std::string_view t) { tokens.emplace_back(t); });
  return tokens;
}

std::vector<std::filesystem::path> files_in(const std::string& folder) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path());
  return out;
}

TEST(main_dictionary, IsCompiledOnceThenTakenFromTheCache) {
  temp_dir dir;
  write_file(dir.file("d.txt"), kDictionary);
  const dictionary_cache cache{dir.file("cache/cipin"), ""};
  const main_dictionary_load first = load_main_dictionary(dir.file("d.txt"), "d.txt", cache);
  ASSERT_EQ(first.error, "");
  EXPECT_FALSE(first.dictionary->from_cache());
  EXPECT_EQ(cut(*first.dictionary, "我在北京大学读书"),
            (std::vector<std::string>{"我", "在", "北京大学", "读书"}));
  ASSERT_EQ(files_in(cache.folder).size(), 1u);
  const main_dictionary_load second = load_main_dictionary(dir.file("d.txt"), "d.txt", cache);
  ASSERT_EQ(second.error, "");
  EXPECT_TRUE(second.dictionary->from_cache());
  EXPECT_EQ(cut(*second.dictionary, "我在北京大学读书"),
            cut(*first.dictionary, "我在北京大学读书"));

  // Another dictionary is another file; a changed one is compiled again.
  write_file(dir.file("d.txt"), std::string(kDictionary) + "北京大学读书 100\n");
  // The path is the same as before and only the contents differ, so a cache that went by the path
  // would hand back the old words. The new line brings the total to 260: 北京大学读书 has 100/260, far
  // above 50/260 × 10/260 for 北京大学 and 读书.
  const main_dictionary_load changed = load_main_dictionary(dir.file("d.txt"), "d.txt", cache);
  EXPECT_FALSE(changed.dictionary->from_cache());
  EXPECT_EQ(cut(*changed.dictionary, "我在北京大学读书"),
            (std::vector<std::string>{"我", "在", "北京大学读书"}));
}

// A byte-order mark starts no word: the first line's word is the word written there (the
// reference would make the mark part of it, so that no text holds it).
TEST(main_dictionary, AByteOrderMarkIsNoPartOfTheFirstWord) {
  temp_dir dir;
  // The first word is 北京大学, the one the cut below turns on. With the mark left in it, the
  // dictionary would have no 北京大学 and the sentence would fall apart into 北京 and 大学.
  write_file(dir.file("d.txt"), "\xEF\xBB\xBF" + std::string(kDictionary));
  const main_dictionary_load got = load_main_dictionary(dir.file("d.txt"), "d.txt", {});
  ASSERT_EQ(got.error, "");
  EXPECT_EQ(cut(*got.dictionary, "我在北京大学读书"),
            (std::vector<std::string>{"我", "在", "北京大学", "读书"}));
}

// Each way a kept file can be wrong: it is compiled again, cuts as it should, and is replaced.
TEST(main_dictionary, ADamagedOrForeignKeptFileIsCompiledAgain) {
  struct spoil {
    const char* name;
    void (*apply)(const std::string& kept, const std::string& foreign);
  };
  const spoil spoils[] = {
      {"a byte of the model flipped",
       [](const std::string& kept, const std::string&) {
         std::string bytes = read_file(kept);
         bytes[bytes.size() / 2] ^= 0x20;
         write_file(kept, bytes);
       }},
      {"cut short",
       [](const std::string& kept, const std::string&) {
         std::string bytes = read_file(kept);
         write_file(kept, bytes.substr(0, bytes.size() - 100));
       }},
      {"empty", [](const std::string& kept, const std::string&) { write_file(kept, ""); }},
      {"another dictionary's model",
       [](const std::string& kept, const std::string& foreign) {
         // This file is whole and consistent in itself; what is wrong is that it was compiled from
         // other.txt. Only comparing it with the contents of d.txt can turn it down.
         write_file(kept, read_file(foreign));
       }},
      {"the header's key changed",
       [](const std::string& kept, const std::string&) {
         std::string bytes = read_file(kept);
         bytes[9] ^= 1;
         write_file(kept, bytes);
       }},
      {"no model at all",
       [](const std::string& kept, const std::string&) {
         write_file(kept, std::string(1 << 16, '\x7f'));
       }},
  };
  for (const spoil& s : spoils) {
    SCOPED_TRACE(s.name);
    temp_dir dir;
    write_file(dir.file("d.txt"), kDictionary);
    write_file(dir.file("other.txt"), "别的 5\n");
    const dictionary_cache mine{dir.file("mine"), "kept.model"};
    const dictionary_cache theirs{dir.file("theirs"), "kept.model"};
    ASSERT_EQ(load_main_dictionary(dir.file("d.txt"), "d.txt", mine).error, "");
    ASSERT_EQ(load_main_dictionary(dir.file("other.txt"), "other.txt", theirs).error, "");
    s.apply(dir.file("mine/kept.model"), dir.file("theirs/kept.model"));
    const main_dictionary_load again = load_main_dictionary(dir.file("d.txt"), "d.txt", mine);
    ASSERT_EQ(again.error, "");
    EXPECT_FALSE(again.dictionary->from_cache());
    EXPECT_EQ(cut(*again.dictionary, "我在北京大学读书"),
              (std::vector<std::string>{"我", "在", "北京大学", "读书"}));
    // A third load that hits the cache shows that the second one wrote a good file over the spoilt
    // one.
    EXPECT_TRUE(load_main_dictionary(dir.file("d.txt"), "d.txt", mine).dictionary->from_cache());
  }
}

// A kept file made to pass every fingerprint, its trie spoilt: the model's own check finds it.
TEST(main_dictionary, AKeptFileForgedToPassItsFingerprintIsCheckedAll) {
  temp_dir dir;
  write_file(dir.file("d.txt"), kDictionary);
  const dictionary_cache cache{dir.file("kept"), "kept.model"};
  ASSERT_EQ(load_main_dictionary(dir.file("d.txt"), "d.txt", cache).error, "");
  std::string file = read_file(dir.file("kept/kept.model"));
  constexpr std::size_t kHeader = 64;  // then the model
  model_format::header h;
  // Copied out, not cast, because the bytes of a string need not be aligned for a header. Its
  // offsets count from the start of the model, hence kHeader is added again below.
  std::memcpy(&h, file.data() + kHeader, sizeof h);
  // A unit whose children would lie past the last unit.
  const model_format::unit bad = model_format::make_unit(h.unit_count, 0, 0);
  // Adding sizeof bad skips unit 0 and overwrites unit 1.
  std::memcpy(file.data() + kHeader + h.units_offset + sizeof bad, &bad, sizeof bad);
  // Taken after the unit is spoilt and over everything past the header. Computed earlier, it would
  // not match, and the file could be refused for its fingerprint without the trie being looked at.
  const auto [a, b] = fingerprint_of(std::string_view(file).substr(kHeader));
  std::memcpy(file.data() + 40, &a, 8);
  std::memcpy(file.data() + 48, &b, 8);
  write_file(dir.file("kept/kept.model"), file);
  const main_dictionary_load again = load_main_dictionary(dir.file("d.txt"), "d.txt", cache);
  ASSERT_EQ(again.error, "");
  EXPECT_FALSE(again.dictionary->from_cache());
  EXPECT_EQ(cut(*again.dictionary, "我在北京大学读书"),
            (std::vector<std::string>{"我", "在", "北京大学", "读书"}));
}

TEST(main_dictionary, ACacheFolderThatCannotBeWrittenCostsTimeNotTheRun) {
  temp_dir dir;
  write_file(dir.file("d.txt"), kDictionary);
  write_file(dir.file("file"), "");
  // The first path runs through a regular file; the second lies in Linux's /proc, where no folder
  // can be made even by root.
  for (const std::string& folder : {dir.file("file/cipin"), std::string("/proc/cipin")}) {
    const main_dictionary_load got =
        load_main_dictionary(dir.file("d.txt"), "d.txt", dictionary_cache{folder, ""});
    ASSERT_EQ(got.error, "");
    EXPECT_EQ(cut(*got.dictionary, "北京大学"), (std::vector<std::string>{"北京大学"}));
  }
  const main_dictionary_load none = load_main_dictionary(dir.file("d.txt"), "d.txt", {});
  ASSERT_EQ(none.error, "");
  EXPECT_FALSE(none.dictionary->from_cache());
}

// What the reference stops at, and what it would go on with and then fail or cut wrongly: one
// line naming the file and line, nothing kept.
TEST(main_dictionary, ABadDictionaryIsRefusedWithItsFileAndLine) {
  const std::string long_word = [] {
    std::string w;
    // Three bytes each in UTF-8, so 3,000 bytes; the error expected below says 1000, as the limit
    // counts characters.
    for (int i = 0; i < 1000; ++i) w += "字";
    return w;
  }();
  // The errors are compared whole and name the file by the second argument of the load, not by its
  // real path. In the 2^63 - 1 row each frequency fits by itself; it is the sum,
  // 9223372036854775807 + 1, that goes over.
  const struct {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"blank line", "北京 3\n\n大学 2\n", "d.txt:2: expected \"word frequency [tag]\""},
      {"a word alone", "北京 3\n大学\n", "d.txt:2: expected \"word frequency [tag]\""},
      {"two spaces", "北京  3\n", "d.txt:1: the frequency \"\" is not a whole number"},
      {"no number", "北京 three\n", "d.txt:1: the frequency \"three\" is not a whole number"},
      {"underscore at the end", "北京 3_\n", "d.txt:1: the frequency \"3_\" is not a whole number"},
      {"below zero", "北京 3\n大学 -2\n", "d.txt:2: the frequency is below 0"},
      {"not UTF-8", "北京 3\n\xB1\xB1\xBE\xA9 2\n", "d.txt:2: invalid UTF-8"},
      {"past 2^63 - 1", "北京 9223372036854775807\n大学 1\n",
       "d.txt:2: the frequencies add up to more than 2^63 - 1"},
      {"empty", "", "d.txt: no word has a frequency above 0"},
      {"every frequency 0", "北京 0\n大学 0\n", "d.txt: no word has a frequency above 0"},
      {"a word of 1,000 characters", "北京 3\n" + long_word + " 1\n",
       "d.txt:2: the word is 1000 characters long; words of at most 255 are taken"},
      {"a tag of 8 bytes", "北京 3 abcdefgh\n",
       "d.txt:1: the tag \"abcdefgh\" is longer than 7 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    write_file(dir.file("d.txt"), c.text);
    const main_dictionary_load got =
        load_main_dictionary(dir.file("d.txt"), "d.txt", dictionary_cache{dir.file("cache"), ""});
    EXPECT_EQ(got.error, c.error);
    EXPECT_EQ(got.dictionary, nullptr);
    // The folder itself must be missing: a refused dictionary may not leave even an empty cache.
    EXPECT_FALSE(std::filesystem::exists(dir.file("cache")));
  }
  temp_dir dir;
  const main_dictionary_load missing = load_main_dictionary(dir.file("none.txt"), "none.txt", {});
  EXPECT_EQ(missing.error, "none.txt: No such file or directory");
}

// Five million lines: the reference's own words over and over compile (each keeps its last
// frequency); five million distinct words outgrow a model and say so.
TEST(main_dictionary, FiveMillionLines) {
  std::string repeated, distinct;
  const std::string_view words[] = {"北京", "大学", "北京大学", "读书", "我们"};
  // 5 and 7 share no factor, so each word meets all the frequencies from 0 to 6 in turn; a sum or
  // the largest would not equal the last one.
  for (int i = 0; i < 5'000'000; ++i) {
    repeated += words[i % 5];
    repeated += " " + std::to_string(i % 7) + "\n";
  }
  auto compiled = compile_dictionary(model::builtin(), {"d.txt", repeated}, "");
  ASSERT_EQ(compiled.error, "");
  const std::optional<model> m = model::view(compiled.bytes);
  // The last lines: 北京大学 4999997 % 7 = 3, 读书 4999998 % 7 = 4; 北京 4999995 % 7 = 1.
  EXPECT_EQ(m->frequency(m->find("北京大学")), 4'999'997u % 7);
  EXPECT_EQ(m->frequency(m->find("北京")), 4'999'995u % 7);
  // clear() keeps the capacity, so shrink_to_fit() asks for the memory back before distinct grows
  // to 60 MB, at 12 bytes a line.
  repeated.clear();
  repeated.shrink_to_fit();
  for (std::uint32_t i = 0; i < 5'000'000; ++i) {
    // Writes i in base 3000, lowest digit first, one character to a digit: 3001 gives the digits
    // 1, 1, 0 and so 丁丁一. Three digits reach 27 billion, so no two lines share a word.
    std::uint32_t n = i;
    for (int k = 0; k < 3; ++k, n /= 3000) {
      // Stays within U+4E00 to U+59B7, where UTF-8 takes exactly three bytes, as the lines below
      // assume: U+4E00 becomes E4 B8 80.
      const char32_t c = U'\u4E00' + n % 3000;
      distinct += static_cast<char>(0xE0 | (c >> 12));
      distinct += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      distinct += static_cast<char>(0x80 | (c & 0x3F));
    }
    distinct += " 1\n";
  }
  // Each distinct word needs an end node of its own, so five million cannot fit whatever prefixes
  // they share.
  compiled = compile_dictionary(model::builtin(), {"d.txt", distinct}, "");
  EXPECT_EQ(compiled.error,
            "d.txt: its 5000000 distinct words need more than the 2097151 places a model's "
            "trie has");
  EXPECT_TRUE(compiled.bytes.empty());
}

}  // namespace
}  // namespace cipin::testing
