// User dictionaries: each point of the reference segmenter's add_word semantics changes the
// tokens as it does there. The expected tokens were taken once from python3-jieba 0.42.1 with
// load_userdict of the same lines, and are pinned here.
#include "segment/user_words.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "count/word_counts.h"
#include "segment/segmenter.h"
#include "text_io/user_dictionary.h"

namespace cipin {
namespace {

std::string cut(std::string_view text, const user_words* user) {
  segmenter seg(model::builtin(), user);
  std::string joined;
  seg.segment(text, [&](std::string_view token) {
    if (!joined.empty()) joined += '/';
    joined += token;
  });
  return joined;
}

struct dictionary_case {
  const char* name;
  std::vector<std::string> files;  // each read with add_dictionary_file, in order
  std::string text;
  std::string before;  // the tokens without the dictionary
  std::string after;   // the tokens with it, as the reference gives them
};

const dictionary_case kCases[] = {
    {"an override with a smaller frequency",
     {"中国 1\n"},
     "我们都是中国人",
     "我们/都/是/中国/人",
     "我们/都/是/中/国人"},
    {"a missing frequency",
     {"台中\n"},
     "台中正确应该不会被切开",
     "台/中/正确/应该/不会/被/切开",
     "台中/正确/应该/不会/被/切开"},
    {"frequency 0 takes a word out of the walk",
     {"北京大学 0\n"},
     "他在北京大学读书",
     "他/在/北京大学/读书",
     "他/在/北京/大学/读书"},
    {"frequency 0 cuts what the HMM finds into characters",
     {"李小福 0\n"},
     "李小福是创新办主任也是云计算方面的专家",
     "李小福/是/创新/办/主任/也/是/云/计算/方面/的/专家",
     "李/小/福/是/创新/办/主任/也/是/云/计算/方面/的/专家"},
    {"words of three characters",
     {"创新办 3 i\n云计算 5\n"},
     "李小福是创新办主任也是云计算方面的专家",
     "李小福/是/创新/办/主任/也/是/云/计算/方面/的/专家",
     "李小福/是/创新办/主任/也/是/云计算/方面/的/专家"},
    {"a long word built of dictionary words",
     {"中华人民共和国国务院总理\n"},
     "中华人民共和国国务院总理李克强",
     "中华人民共和国国务院/总理/李克强",
     "中华人民共和国国务院总理/李克强"},
    {"a word whose prefixes were never in the dictionary",
     {"氪氩氪氩\n"},
     "看氪氩氪氩了",
     "看/氪/氩/氪/氩/了",
     "看/氪氩氪氩/了"},
    {"an entry that moves a cut elsewhere through the total",
     {"氪氩 1000000000000\n"},
     "并把列表写到标准输出上",
     "并/把/列表/写/到/标准/输出/上",
     "并/把/列表/写到/标准/输出/上"},
    {"two files, the later overriding",
     {"北京大学 0\n", "北京大学 3000\n"},
     "他在北京大学读书",
     "他/在/北京大学/读书",
     "他/在/北京大学/读书"},
    {"the reference's line format",
     {"\xEF\xBB\xBF孔明 5 nr\r\n\r\n  卧龙先生  \nNew York 10 ns\n"},
     "卧龙先生孔明在New York",
     "卧龙/先生/孔明/在/New/ /York",
     "卧龙先生/孔明/在/New/ /York"},
};

class user_dictionary : public ::testing::TestWithParam<dictionary_case> {};

TEST_P(user_dictionary, ChangesTheTokensAsTheReferenceDoes) {
  const dictionary_case& c = GetParam();
  EXPECT_EQ(cut(c.text, nullptr), c.before);
  user_words user;
  std::vector<std::string> warnings;
  for (std::size_t i = 0; i < c.files.size(); ++i) {
    memory_source source(c.files[i]);
    ASSERT_EQ(add_dictionary_file(source, "d" + std::to_string(i), user, warnings), "");
  }
  EXPECT_EQ(cut(c.text, &user), c.after);
  // The words alone, as the counts take them, are the tokens of more than one character.
  word_counts counts(model::builtin(), &user);
  counts.add_words(c.text);
  std::uint64_t words = 0;
  for (std::size_t at = 0; at <= c.after.size();) {
    const std::size_t end = std::min(c.after.find('/', at), c.after.size());
    std::string_view token = std::string_view(c.after).substr(at, end - at);
    std::size_t characters = 0;
    for (char b : token) characters += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
    words += characters > 1;
    at = end + 1;
  }
  EXPECT_EQ(counts.words(), words);
}

INSTANTIATE_TEST_SUITE_P(, user_dictionary, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (char c : std::string(info.param.name)) {
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return name;
});

// The numbers the reference gives: a suggested frequency, the total, the tags.
TEST(user_words, FrequenciesTotalAndTagsAreTheReferences) {
  user_words user;
  const std::uint64_t total = user.total();
  EXPECT_EQ(total, 60101967u);
  EXPECT_EQ(user.add("台中", std::nullopt, ""), 69u);
  EXPECT_EQ(user.add("孔明", 5, "nr"), 5u);
  EXPECT_EQ(user.add("孔明", 7, ""), 7u);
  EXPECT_EQ(user.total(), total + 69 + 5 + 7);
  EXPECT_EQ(user.frequency("孔明"), 7u);
  EXPECT_EQ(user.tag("孔明"), "nr");
  EXPECT_EQ(user.frequency("氪氩氪"), std::nullopt);
  user.add("氪氩氪氩", 3, "");
  EXPECT_EQ(user.frequency("氪氩氪"), 0u);  // a prefix only
}

// Words longer than any of the dictionary's (255 characters) are cut out whole, as the reference
// cuts them; their suggested frequencies and a word added again without one are the reference's
// (python3-jieba 0.42.1).
TEST(user_words, LongWordsAreCutWhole) {
  const std::string pattern = "天地玄黄宇宙洪荒";  // 8 characters of 3 bytes
  for (const std::size_t characters : {256u, 300u, 1000u, 10000u}) {
    SCOPED_TRACE(characters);
    std::string word;
    while (word.size() < 3 * characters) word += pattern;
    word.resize(3 * characters);
    user_words user;
    EXPECT_EQ(user.add(word, std::nullopt, ""), 1u);
    EXPECT_EQ(cut("前" + word + "后", &user), "前/" + word + "/后");
  }
  std::string han;
  for (int i = 0; i < 300; ++i) han += "汉";
  user_words user;
  user.add(han, 5, "");
  EXPECT_EQ(user.add(han, std::nullopt, ""), 6u);
  EXPECT_EQ(user.total(), 60101978u);
}

// The one word that cannot be added: none at all.
TEST(user_words, AnEmptyWordIsRefused) {
  user_words user;
  EXPECT_THROW(user.add("", std::nullopt, ""), std::invalid_argument);
  EXPECT_THROW(user.add("", 3, "n"), std::invalid_argument);
  EXPECT_TRUE(user.empty());
}

TEST(user_words, DictionaryFaultsNameTheFileAndLine) {
  struct row {
    const char* what;
    std::string text;
    std::string error;
    std::vector<std::string> warnings;
  };
  const row rows[] = {
      {"not UTF-8", "北京 3\n上\xFF海 4\n", "d:2: invalid UTF-8 at byte 12", {}},
      {"a frequency past 64 bits",
       "北京 3\n\n上海 99999999999999999999\n",
       "d:3: the frequency 99999999999999999999 is past what a 64-bit count holds",
       {}},
      {"a total past 2^63",
       "北京 9000000000000000000\n上海 9000000000000000000\n",
       "d:2: the frequency 9000000000000000000 is past what a 64-bit count holds",
       {}},
      {"a word that can never be cut out",
       "New York 10 ns\n北京 3\n",
       "",
       {"d:1: New York can never be cut out: it holds a character that is never part of a word"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    user_words user;
    std::vector<std::string> warnings;
    memory_source source(r.text);
    EXPECT_EQ(add_dictionary_file(source, "d", user, warnings), r.error);
    EXPECT_EQ(warnings, r.warnings);
  }
}

}  // namespace
}  // namespace cipin
