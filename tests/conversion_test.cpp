// The conversion from traditional to simplified Chinese: OpenCC's own command is the definition
// of the right answer, so every text here is also converted by it and compared; the way back to
// the original; the compiler's refusals; the detection of a text's script; and the cut of a
// converted text.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unicode/utf8.h>
#include <algorithm>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/conversion_tables.h"
#include "run_process.h"
#include "segment/script.h"
#include "segment/script_converter.h"
#include "segment/segmenter.h"
#include "tools/model_compiler/conversion_builder.h"

namespace cipin {
namespace {

using testing::run_process;
using testing::temp_dir;
using testing::write_file;

constexpr const char* kOpencc = "/usr/bin/opencc";

// opencc: what OpenCC's command makes of `text` with configuration `config`.
std::string opencc(std::string_view config, std::string_view text) {
  temp_dir dir;
  write_file(dir.file("in.txt"), text);
  const testing::process_result r = run_process({kOpencc, "-c", std::string(config) + ".json", "-i",
                                                 dir.file("in.txt"), "-o", dir.file("out.txt")});
  EXPECT_EQ(r.status, 0) << r.err;
  return testing::read_file(dir.file("out.txt"));
}

std::string ours(std::string_view config, std::string_view text) {
  const script_converter converter(config);
  converted_text converted;
  converter.convert(text, converted);
  return std::string(converted.text());
}

std::size_t code_points(std::string_view text) {
  std::size_t n = 0;
  for (std::int32_t i = 0, size = static_cast<std::int32_t>(text.size()); i < size; ++n) {
    U8_FWD_1(text.data(), i, size);
  }
  return n;
}

std::string read_whole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return std::move(buffer).str();
}

// Texts whose conversion differs from configuration to configuration, pinned from OpenCC's
// command (and checked against it again below).
struct pinned {
  std::string_view text, t2s, tw2s, hk2s;
};
const pinned kPinned[] = {
    {"一個軟體的檔案", "一个软体的档案", "一个软体的档案", "一个软体的档案"},
    // A character that leaves the BMP, and one outside it that stays there.
    {"二噁英", "二𫫇英", "二𫫇英", "二𫫇英"},
    {"𩀨", "𫕚", "𫕚", "𫕚"},
    // Phrases decide a character by its neighbours.
    {"乾隆皇帝把衣服曬乾了", "乾隆皇帝把衣服晒干了", "乾隆皇帝把衣服晒干了",
     "乾隆皇帝把衣服晒干了"},
    {"著名的著作，看著他", "著名的著作，看著他", "著名的著作，看着他", "著名的著作，看著他"},
    {"頭髮與發現", "头发与发现", "头发与发现", "头发与发现"},
    // Taiwan's and Hong Kong's variants, which t2s alone leaves or turns otherwise.
    {"顎骨與鯰魚", "颚骨与鲶鱼", "腭骨与鲇鱼", "颚骨与鲶鱼"},
    {"樹簷下抬頭，么兒", "树簷下抬头，么儿", "树檐下擡头，幺儿", "树簷下擡头，么儿"},
    {"衞生的枱面，粧容", "衞生的枱面，粧容", "衞生的枱面，粧容", "卫生的台面，妆容"},
    {"裡面和裏面", "里面和里面", "里面和里面", "里面和里面"},
    // The segment 李澤鉅 ends before 著: tw2s's 鉅著 may not reach across it, so 著 is left to
    // Taiwan's variants alone.
    {"李澤鉅著", "李泽钜著", "李泽钜着", "李泽钜著"},
    {"abc ＡＢＣ 123\n", "abc ＡＢＣ 123\n", "abc ＡＢＣ 123\n", "abc ＡＢＣ 123\n"},
};

TEST(script_converter, EqualsOpenccOnPinnedTexts) {
  for (const pinned& p : kPinned) {
    SCOPED_TRACE(p.text);
    EXPECT_EQ(ours("t2s", p.text), p.t2s);
    EXPECT_EQ(ours("tw2s", p.text), p.tw2s);
    EXPECT_EQ(ours("hk2s", p.text), p.hk2s);
    for (const std::string_view config : {"t2s", "tw2s", "hk2s"}) {
      EXPECT_EQ(ours(config, p.text), opencc(config, p.text)) << config;
    }
  }
}

TEST(script_converter, EqualsOpenccOnTheTraditionalManualPages) {
  const std::string text = read_whole(CIPIN_BENCH_TEXT_TW);
  if (text.empty()) GTEST_SKIP() << "no traditional benchmark text: build bench_text_tw";
  for (const std::string_view config : {"t2s", "tw2s", "hk2s"}) {
    SCOPED_TRACE(config);
    const std::string expected = opencc(config, text);
    const std::string converted = ours(config, text);
    EXPECT_EQ(converted.size(), expected.size());
    EXPECT_TRUE(converted == expected);  // not printed: 5 MB
  }
}

// Random texts drawn from the characters of the tables' keys (so that phrases, variants and
// segments meet in every way), simplified and ASCII characters, punctuation and characters
// above the BMP; one line each, converted by OpenCC in one run (no key holds a line end).
TEST(script_converter, EqualsOpenccOnRandomTexts) {
  const conversion_tables& tables = conversion_tables::builtin();
  std::vector<std::u32string> keys;
  for (std::uint32_t t = 0; t < tables.table_count(); ++t) {
    for (const conversion_tables::entry& e : tables.entries(t)) {
      keys.emplace_back(tables.key(e));
    }
  }
  const std::u32string others =
      U"的是了人我这个们来后里发干面台 ab1，。!?𠀾𫫇😀ＡＢ";
  std::mt19937 random(20261217);
  std::string lines;
  for (int line = 0; line < 3000; ++line) {
    const int pieces = 1 + static_cast<int>(random() % 12);
    std::u32string text;
    for (int p = 0; p < pieces; ++p) {
      const std::uint32_t pick = random() % 10;
      if (pick < 5) {
        text += keys[random() % keys.size()];  // a whole key
      } else if (pick < 8) {
        const std::u32string& key = keys[random() % keys.size()];
        text += key.substr(random() % key.size());  // the end of a key
      } else {
        text += others[random() % others.size()];
      }
    }
    for (const char32_t c : text) {
      char bytes[4];
      std::int32_t n = 0;
      U8_APPEND_UNSAFE(bytes, n, c);
      lines.append(bytes, static_cast<std::size_t>(n));
    }
    lines.push_back('\n');
  }
  for (const std::string_view config : {"t2s", "tw2s", "hk2s"}) {
    SCOPED_TRACE(config);
    const std::string expected = opencc(config, lines);
    const std::string converted = ours(config, lines);
    ASSERT_EQ(converted.size(), expected.size());
    // The first line that differs, if one does.
    std::size_t at = 0;
    while (at < converted.size() && converted[at] == expected[at]) ++at;
    if (at < converted.size()) {
      const std::size_t begin = lines.rfind('\n', at) + 1;
      FAIL() << "line: " << lines.substr(begin, lines.find('\n', begin) - begin);
    }
  }
}

// Every piece of the converted text maps back to the span of the original with as many
// characters, where a character's UTF-8 changes its length (噁 in 二噁英, not in 噁心), and past
// bytes that OpenCC would refuse (ill-formed UTF-8, NUL), which stay as they are.
TEST(script_converter, MapsEveryPieceBackToTheOriginal) {
  const script_converter t2s("t2s");
  const std::string text = std::string("二噁英\xff和檔案") + '\0' + "𩀨與噁心";
  converted_text converted;
  t2s.convert(text, converted);
  ASSERT_TRUE(converted.changed());
  EXPECT_EQ(converted.text(), std::string("二𫫇英\xff和档案") + '\0' + "𫕚与恶心");
  const std::string_view c = converted.text();
  struct span {
    std::string_view converted, original;
  };
  const std::size_t after_dioxin = std::strlen("二𫫇英");
  for (const span& s :
       {span{c.substr(0, after_dioxin), "二噁英"}, span{c.substr(3, 4), "噁"},
        span{c.substr(7, 3), "英"}, span{c.substr(after_dioxin, 1), "\xff"},
        span{c.substr(after_dioxin + 1, 9), "和檔案"},
        span{c.substr(after_dioxin + 10, 1), std::string_view("\0", 1)},
        span{c.substr(after_dioxin + 11, 4), "𩀨"}, span{c.substr(after_dioxin + 15), "與噁心"},
        span{c.substr(c.size() - 6, 3), "噁"}}) {
    EXPECT_EQ(converted.original(s.converted), s.original);
  }
  // A text that needs nothing is not copied.
  t2s.convert("简体中文", converted);
  EXPECT_FALSE(converted.changed());
  EXPECT_EQ(converted.text(), "简体中文");
  EXPECT_EQ(converted.original(converted.text().substr(3, 3)), "体");
}

// What the compiler refuses: above all an entry that changes the length, which would break the
// way back to the original.
TEST(conversion_builder, RefusesWhatWouldBreakTheMapping) {
  struct refused {
    std::string_view table;
    std::string_view error;
  };
  for (const refused& r : {
           refused{"網際網路\t互联网\n", "T:1: \"網際網路\" becomes \"互联网\", which has another"},
           refused{"個\t个\n個\t個\n", "T:2: \"個\" is in the table twice"},
           refused{"個 个\n", "T:1: expected \"KEY<TAB>VALUE...\""},
           refused{"\n", "T:1: expected"},
           refused{"個\t\xff\n", "T:1: invalid UTF-8"},
       }) {
    SCOPED_TRACE(r.table);
    const conversion_table_source table{"T", r.table};
    const conversion_config_source config{"c", "T", {{"T"}}};
    const compiled_conversion compiled = compile_conversion({&table, 1}, {&config, 1}, "");
    EXPECT_TRUE(compiled.bytes.empty());
    EXPECT_EQ(compiled.error.rfind(r.error, 0), 0u) << compiled.error;
  }
  // A value's other choices may have any length: only the first is used.
  const conversion_table_source table{"T", "乾\t干 乾坤\n"};
  const conversion_config_source unknown{"c", "T", {{"T", "U"}}};
  EXPECT_EQ(compile_conversion({&table, 1}, {&unknown, 1}, "").error, "c: no table is called U");
  const conversion_config_source config{"c", "T", {{"T"}}};
  const compiled_conversion compiled = compile_conversion({&table, 1}, {&config, 1}, "here");
  ASSERT_EQ(compiled.error, "");
  const std::optional<conversion_tables> viewed = conversion_tables::view(compiled.bytes);
  ASSERT_TRUE(viewed);
  EXPECT_EQ(viewed->source(), "here");
  EXPECT_EQ(script_converter("c", *viewed).convert_word("乾乾"), "干干");
}

// The rules that OpenCC's own tables never put to the test, on hand-made ones: in a step's group
// the first table with any key at a place wins, however long a later table's key; and no key
// reaches across the end of a segment.
TEST(script_converter, FirstTableOfAGroupWinsAndSegmentsBoundKeys) {
  const conversion_table_source tables[] = {
      {"S", "甲乙\t甲乙\n"}, {"A", "丙\t子\n"}, {"B", "丙丁\t寅卯\n乙丙\t辰巳\n"}};
  const conversion_config_source configs[] = {{"c", "S", {{"A", "B"}}}};
  const compiled_conversion compiled = compile_conversion(tables, configs, "");
  ASSERT_EQ(compiled.error, "");
  const std::optional<conversion_tables> viewed = conversion_tables::view(compiled.bytes);
  ASSERT_TRUE(viewed);
  const script_converter c("c", *viewed);
  EXPECT_EQ(c.convert_word("丙丁"), "子丁");          // A's 丙 before B's longer 丙丁
  EXPECT_EQ(c.convert_word("甲乙丙丁"), "甲乙子丁");  // B's 乙丙 would cross 甲乙's end
  EXPECT_EQ(c.convert_word("乙丙丁"), "辰巳丁");      // no segment ends inside 乙丙 here
}

// A key may hold ASCII in tables of one's own (OpenCC's hold none): the converter then reads
// ASCII as it reads anything else.
TEST(script_converter, ReadsAsciiWhenAKeyHoldsIt) {
  const conversion_table_source tables[] = {{"P", "ab\tcd\n"}, {"C", "甲\t乙\n"}};
  const conversion_config_source configs[] = {{"c", "P", {{"P", "C"}}}};
  const compiled_conversion compiled = compile_conversion(tables, configs, "");
  ASSERT_EQ(compiled.error, "");
  const std::optional<conversion_tables> viewed = conversion_tables::view(compiled.bytes);
  ASSERT_TRUE(viewed);
  EXPECT_EQ(script_converter("c", *viewed).convert_word("xxxxxxxxab甲ab"), "xxxxxxxxcd乙cd");
}

// Offsets are 64 bits: a text of 4 GiB is read through, not refused (its pages are reserved and
// only read; a text past 2 GiB with changes to write is long_inputs_test's).
TEST(script_converter, ReadsATextOf4GiB) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "4 GiB read under AddressSanitizer's checks takes minutes";
#endif
  constexpr std::size_t kSize = std::size_t{1} << 32;
  void* pages = mmap(nullptr, kSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (pages == MAP_FAILED) GTEST_SKIP() << "cannot reserve 4 GiB of address space";
  madvise(pages, kSize, MADV_HUGEPAGE);
  converted_text converted;
  const std::string_view text(static_cast<const char*>(pages), kSize);
  EXPECT_NO_THROW(converter_for(script::traditional)->convert(text, converted));
  EXPECT_FALSE(converted.changed());
  EXPECT_EQ(converted.text().size(), kSize);
  munmap(pages, kSize);
}

TEST(conversion_tables, VerifyFindsDamage) {
  const conversion_table_source table{"T", "乙\tA\n甲\tB\n"};
  const conversion_config_source config{"c", "T", {{"T"}}};
  const compiled_conversion compiled = compile_conversion({&table, 1}, {&config, 1}, "");
  ASSERT_EQ(compiled.error, "");
  const auto header = [](std::vector<std::byte>& bytes) {
    return reinterpret_cast<conversion_format::header*>(bytes.data());
  };
  struct damage {
    const char* what;
    void (*apply)(std::vector<std::byte>&, conversion_format::header&);
  };
  for (const damage& d : {
           damage{"a table's keys are out of order",
                  [](std::vector<std::byte>&b, conversion_format::header&h) {
                    auto* e =
                        reinterpret_cast<conversion_format::entry*>(b.data() + h.entries_offset);
                    std::swap(e[0], e[1]);
                  }},
           damage{
               "an entry lies outside",
               [](std::vector<std::byte>&b, conversion_format::header&h) {
                 reinterpret_cast<conversion_format::entry*>(b.data() + h.entries_offset)[1].value =
                     h.code_point_count;
               }},
           damage{"a value holds what is not a code point",
                  [](std::vector<std::byte>&b, conversion_format::header&h) {
                    auto* e =
                        reinterpret_cast<conversion_format::entry*>(b.data() + h.entries_offset);
                    reinterpret_cast<char32_t*>(b.data() + h.code_points_offset)[e[0].value] =
                        0xD800;
                  }},
           damage{"a table's index of first keys is wrong",
                  [](std::vector<std::byte>&b, conversion_format::header&h) {
                    const auto* t =
                        reinterpret_cast<conversion_format::table*>(b.data() + h.tables_offset);
                    const auto* blocks = reinterpret_cast<const std::uint16_t*>(
                        b.data() + t->first_keys.blocks_offset);
                    auto* values =
                        reinterpret_cast<std::uint32_t*>(b.data() + t->first_keys.values_offset);
                    values[std::size_t{blocks[U'甲' >> 8]} * 256 + (U'甲' & 0xFF)] = 1;  // 乙's
                  }},
           damage{"a configuration's flags are wrong",
                  [](std::vector<std::byte>&b, conversion_format::header&h) {
                    const auto* c =
                        reinterpret_cast<conversion_format::config*>(b.data() + h.configs_offset);
                    const auto* blocks =
                        reinterpret_cast<const std::uint16_t*>(b.data() + c->flags.blocks_offset);
                    auto* values =
                        reinterpret_cast<std::uint8_t*>(b.data() + c->flags.values_offset);
                    values[std::size_t{blocks[U'甲' >> 8]} * 256 + (U'甲' & 0xFF) + 1] = 1;
                  }},
           damage{"an index names a block it lacks",
                  [](std::vector<std::byte>&b, conversion_format::header&h) {
                    const auto* c =
                        reinterpret_cast<conversion_format::config*>(b.data() + h.configs_offset);
                    reinterpret_cast<std::uint16_t*>(b.data() + c->flags.blocks_offset)[7] = 99;
                  }},
           damage{"a step names no table",
                  [](std::vector<std::byte>&b, conversion_format::header&h) {
                    reinterpret_cast<conversion_format::config*>(b.data() + h.configs_offset)
                        ->steps[0][1] = 7;
                  }},
       }) {
    SCOPED_TRACE(d.what);
    std::vector<std::byte> bytes = compiled.bytes;
    d.apply(bytes, *header(bytes));
    const std::optional<conversion_tables> viewed = conversion_tables::view(bytes);
    ASSERT_TRUE(viewed);
    EXPECT_EQ(viewed->verify().rfind(d.what, 0), 0u) << viewed->verify();
  }
  std::vector<std::byte> short_bytes(compiled.bytes.begin(), compiled.bytes.end() - 16);
  EXPECT_FALSE(conversion_tables::view(short_bytes));
  EXPECT_EQ(conversion_tables::builtin().verify(), "");
}

// A text is traditional when t2s changes more than 1 % of its Han characters, judged on its
// first 64 KiB.
TEST(detect_script, JudgesByTheShareOfHanCharactersChanged) {
  const auto han = [](std::string_view one, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += one;
    return s;
  };
  struct judged {
    std::string text;
    script expected;
  };
  for (const judged& j : {
           judged{"", script::simplified},
           judged{"hello, world 123", script::simplified},
           judged{"一個", script::traditional},
           judged{"北京是中国的首都", script::simplified},
           // 1 changed of 100 is 1 %: not more.
           judged{han("中", 99) + "個", script::simplified},
           judged{han("中", 98) + "個", script::traditional},
           // Only the start counts.
           judged{han("a", kDetectionBytes) + "個個個個", script::simplified},
           judged{han("a", kDetectionBytes - 3) + "個個個個", script::traditional},
       }) {
    SCOPED_TRACE(j.text.substr(0, 40));
    EXPECT_EQ(detect_script(j.text), j.expected);
  }
}

// The traditional manual pages are cut exactly where their conversion is, and the tokens,
// spelt as the text spells them, tile it.
TEST(segmenter, CutsTraditionalTextWhereItsConversionIsCut) {
  const std::string text = read_whole(CIPIN_BENCH_TEXT_TW);
  if (text.empty()) GTEST_SKIP() << "no traditional benchmark text: build bench_text_tw";
  const std::string converted_text = ours("t2s", text);
  segmenter plain;
  const std::vector<std::string_view> expected = plain.segment(converted_text);
  segmenter seg;
  seg.set_conversion(converter_for(script::traditional), nullptr);
  std::size_t at = 0, i = 0;
  bool tiles = true;
  bool same_cut = true;
  seg.segment(text, [&](std::string_view token) {
    tiles = tiles && token.data() == text.data() + at;
    at += token.size();
    same_cut = same_cut && i < expected.size() && code_points(token) == code_points(expected[i]);
    ++i;
  });
  EXPECT_TRUE(tiles);
  EXPECT_EQ(at, text.size());
  EXPECT_EQ(i, expected.size());
  EXPECT_TRUE(same_cut);
}

// Tags are those of the converted words; the tokens keep the text's spelling.
TEST(segmenter, TagsTraditionalTextByItsConversion) {
  segmenter seg;
  seg.set_conversion(converter_for(script::traditional), nullptr);
  std::vector<std::pair<std::string, std::string>> traditional, simplified;
  seg.segment_tagged("臺灣的軟體", [&](std::string_view token, std::string_view tag) {
    traditional.emplace_back(token, tag);
  });
  segmenter plain;
  plain.segment_tagged("台湾的软体", [&](std::string_view token, std::string_view tag) {
    simplified.emplace_back(token, tag);
  });
  ASSERT_EQ(traditional.size(), simplified.size());
  for (std::size_t i = 0; i < traditional.size(); ++i) {
    EXPECT_EQ(traditional[i].second, simplified[i].second) << traditional[i].first;
  }
  EXPECT_EQ(traditional.front().first, "臺灣");
}

// Full mode over converted text: its tokens are those of the conversion, spelt as the text
// spells them, the runs it builds of words that need not adjoin too.
TEST(segmenter, FullModeOfConvertedTextKeepsTheTextsSpelling) {
  const std::string text = "穿T卹的人，穿T卹衫";
  segmenter plain;
  std::vector<std::string> expected;
  plain.segment_as_reference(ours("t2s", text), cut_mode::full,
                             [&](std::string_view token) { expected.emplace_back(token); });
  segmenter seg;
  seg.set_conversion(converter_for(script::traditional), nullptr);
  std::vector<std::string> got;
  EXPECT_NO_THROW(seg.segment_as_reference(
      text, cut_mode::full, [&](std::string_view token) { got.emplace_back(token); }));
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(code_points(got[i]), code_points(expected[i])) << i;
    EXPECT_EQ(ours("t2s", got[i]), expected[i]) << i;
    EXPECT_EQ(got[i].find("恤"), std::string::npos) << got[i];
  }
  EXPECT_NE(std::find(got.begin(), got.end(), "T卹"), got.end());
}

}  // namespace
}  // namespace cipin
