// The model compiler: what it reads from the dictionary and the tables, and how it rejects
// malformed sources.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "fixture_model.h"
#include "model/model.h"
#include "printers.h"

namespace cipin::testing {
namespace {

using testing::PrintTo;  // so the rows below print by name

// Compiles small dictionaries and Python-style tables held in memory into a model, opens the bytes
// with model::view and reads back symbols, nodes, weights and emissions. A source with a mistake
// has to give an error and no bytes. The later tests spoil good bytes instead: view() checks only
// the header, so verify() has to find faults in the sections behind it, before any walk over bytes
// from elsewhere. This table gives just one figure, -1.0 for 一 under S, and spells the character
// as an escape that the compiler has to decode.
constexpr std::string_view kEmit = "P={'B': {}, 'E': {}, 'M': {}, 'S': {'\\u4e00': -1.0}}";

// The model of `dict` with the plain fixture tables.
compiled_model compile_dict(std::string_view dict) {
  return compile_model({{"dict.txt", dict},
                        {"prob_start.py", kSinglesStart},
                        {"prob_trans.py", kPlainTrans},
                        {"prob_emit.py", kEmit}});
}

TEST(model_builder, RepeatedWordKeepsItsLastFigureWhileTheTotalCountsEveryLine) {
  // The blank line at the end is let pass, while the rejects below refuse one between two words.
  compiled_model compiled = compile_dict("甲 1 n\n乙 1\n甲 8 n\n");
  ASSERT_EQ(compiled.error, "");
  std::optional<model> m = model::view(compiled.bytes);
  ASSERT_TRUE(m);
  model::node_id jia = m->child(model::kRoot, m->symbol(U'甲'));
  ASSERT_NE(jia, model::kNoNode);
  EXPECT_TRUE(m->is_word(jia));
  // The total adds every line, 1 + 1 + 8 = 10, and 甲 keeps its last figure, 8. The comparison is
  // exact, so the compiler has to subtract two logarithms as here; log(0.8) could differ in the
  // last bit.
  EXPECT_EQ(m->weight(jia), std::log(8.0) - std::log(10.0));
  EXPECT_EQ(m->unknown_weight(), -std::log(10.0));
  EXPECT_EQ(m->symbol(U'丙'), 0u);
  EXPECT_EQ(m->emissions(U'一')[model_format::kS], -1.0);
  // A figure the table lacks reads as -3.14e100 and not as -infinity, both for a character listed
  // only under another state and for one listed nowhere.
  EXPECT_EQ(m->emissions(U'一')[model_format::kB], -3.14e100);
  EXPECT_EQ(m->emissions(U'丙')[model_format::kS], -3.14e100);
}

// A walk without branches goes to the dead node when a child is missing, stays there, and reads
// -infinity as its weight.
TEST(model_builder, AWalkThatLeavesTheTrieStaysDead) {
  compiled_model compiled = compile_dict("甲乙 3\n丙 2\n");
  ASSERT_EQ(compiled.error, "");
  std::optional<model> m = model::view(compiled.bytes);
  ASSERT_TRUE(m);
  const std::uint32_t jia = m->symbol(U'甲'), yi = m->symbol(U'乙'), bing = m->symbol(U'丙');
  const model::node_id first = m->step(model::kRoot, jia);
  EXPECT_EQ(first, m->child(model::kRoot, jia));
  // 甲 begins 甲乙 but is no word itself, so its node exists and still weighs -infinity.
  EXPECT_EQ(m->word_weight(first), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(m->word_weight(m->step(first, yi)), std::log(3.0) - std::log(5.0));
  // Both walks below are dead before this symbol is tried: 丙 does not follow 甲, and 乙 begins no
  // word. Symbol 0 is that of a character no word has.
  for (std::uint32_t symbol : {0u, jia, yi, bing}) {
    EXPECT_EQ(m->step(m->step(first, bing), symbol), m->dead());
    EXPECT_EQ(m->step(m->step(model::kRoot, yi), symbol), m->dead());
  }
  EXPECT_EQ(m->word_weight(m->dead()), -std::numeric_limits<double>::infinity());
}

struct ascii_case {
  const char* dict;
  bool ascii_alnum_words;
};

// A block of ASCII letters and digits is one token only when no word is spelt by them alone.
TEST(model_builder, NotesWhetherAWordIsSpeltByAsciiLettersAndDigits) {
  // A word of frequency 0 does not count, nor do full-width letters, a word with a sign in it such
  // as C++, or one that mixes in a Chinese character. One word like a1 is enough to set the flag.
  const ascii_case cases[] = {
      {"abc 3\n甲乙 3\n", true},  {"a1 3\n", true},        {"Z9 1\n", true},
      {"C++ 3\nAT&T 2\n", false}, {"ab 0\n甲 1\n", false}, {"甲乙 3\nＡＢ 3\n", false},
      {"a甲 3\n", false},
  };
  for (const ascii_case& c : cases) {
    SCOPED_TRACE(c.dict);
    compiled_model compiled = compile_dict(c.dict);
    ASSERT_EQ(compiled.error, "");
    EXPECT_EQ(model::view(compiled.bytes)->ascii_alnum_words(), c.ascii_alnum_words);
  }
}

// A null source stands for the plain one, so that a row spoils a single file and the error can
// only come from there.
struct bad_source {
  const char* name;
  const char* dict;
  const char* start;
  const char* trans;
  const char* emit;
  const char* error;
};

class rejects : public ::testing::TestWithParam<bad_source> {};

std::string too_long_word_dict() {
  std::string dict = "甲乙 3\n";
  for (int i = 0; i < 256; ++i) dict += "丙";
  return dict + " 1\n";
}
// bad_source holds bare pointers, so this string has to outlive the tests; c_str() of a temporary
// would dangle.
const std::string kTooLongWordDict = too_long_word_dict();

TEST_P(rejects, NamesFileAndLine) {
  const bad_source& c = GetParam();
  auto pick = [](const char* s, std::string_view fallback) {
    return s ? std::string_view(s) : fallback;
  };
  compiled_model compiled = compile_model({{"dict.txt", pick(c.dict, "甲乙 3 n\n")},
                                           {"prob_start.py", pick(c.start, kSinglesStart)},
                                           {"prob_trans.py", pick(c.trans, kPlainTrans)},
                                           {"prob_emit.py", pick(c.emit, kEmit)}});
  EXPECT_EQ(compiled.error, c.error);
  EXPECT_TRUE(compiled.bytes.empty());
}

// The last argument names each test after its row. GoogleTest takes only letters, digits and
// underscores there, so the row names have no spaces.
INSTANTIATE_TEST_SUITE_P(
    model_builder, rejects,
    ::testing::Values(
        bad_source{"missing_figure", "甲乙 3\n丙丁\n", nullptr, nullptr, nullptr,
                   "dict.txt:2: expected \"word frequency [tag]\""},
        bad_source{"blank_line", "甲乙 3\n\n丙 1\n", nullptr, nullptr, nullptr,
                   "dict.txt:2: expected \"word frequency [tag]\""},
        bad_source{"figure_not_a_number", "甲乙 3\n丙 3x n\n", nullptr, nullptr, nullptr,
                   "dict.txt:2: the frequency \"3x\" is not a whole number"},
        bad_source{"figure_below_zero", "甲乙 3\n丙 -1 n\n", nullptr, nullptr, nullptr,
                   "dict.txt:2: the frequency is below 0"},
        bad_source{"invalid_utf8", "甲乙 3\n\xff 1\n", nullptr, nullptr, nullptr,
                   "dict.txt:2: invalid UTF-8"},
        bad_source{"all_figures_zero", "甲乙 0\n", nullptr, nullptr, nullptr,
                   "dict.txt: no word has a frequency above 0"},
        bad_source{"word_of_256_characters", kTooLongWordDict.c_str(), nullptr, nullptr, nullptr,
                   "dict.txt:2: the word is 256 characters long; words of at most 255 are taken"},
        bad_source{"start_misses_a_state", nullptr, "P={'B': -1.0, 'E': -1.0, 'M': -1.0}", nullptr,
                   nullptr, "prob_start.py:1: a state is missing"},
        bad_source{"unknown_state", nullptr, "P={'B': -1.0,\n 'X': -1.0}", nullptr, nullptr,
                   "prob_start.py:2: states are B, E, M and S"},
        bad_source{"syntax_error", nullptr, nullptr, "P={'B': {'E': -0.5,\n 'M' -0.9}}", nullptr,
                   "prob_trans.py:2: expected ':'"},
        bad_source{"allowed_transition_missing", nullptr, nullptr,
                   "P={'B': {'E': -0.5, 'M': -0.9}, 'E': {'B': -0.6, 'S': -0.8}}", nullptr,
                   "prob_trans.py:1: a transition between allowed states is missing"},
        bad_source{"emission_key_of_two_characters", nullptr, nullptr, nullptr,
                   "P={'B': {},\n 'S': {'ab': -1.0}}",
                   "prob_emit.py:2: expected character: number"},
        bad_source{"not_a_table", nullptr, nullptr, nullptr, "import os\n",
                   "prob_emit.py:1: expected `P = {...}`"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(model, ViewRejectsBytesThatAreNoModel) {
  compiled_model compiled = compile_dict("甲乙 3\n");
  ASSERT_EQ(compiled.error, "");
  model_bytes bytes = compiled.bytes;
  EXPECT_TRUE(model::view(bytes));
  // The header is whole here and only the end is missing, so view() has to compare what the header
  // states with the length of the bytes.
  EXPECT_FALSE(model::view(std::span(bytes).first(bytes.size() - 16)));
  bytes[0] = std::byte{'X'};
  EXPECT_FALSE(model::view(bytes));
  EXPECT_FALSE(model::view({}));
}

// Sections that view() trusts, each spoiled in one place: verify() names the fault, so that a
// model from elsewhere can be refused before a walk reads outside it.
TEST(model, VerifyFindsEachCorruptSection) {
  // The two characters above U+FFFF give the astral section two entries, the least that can be put
  // out of order.
  compiled_model compiled = compile_dict("甲乙 3\n丙 2\n\U00020000丁 1\n\U00020001 1\n");
  ASSERT_EQ(compiled.error, "");
  namespace fmt = model_format;
  const auto header = [](model_bytes& bytes) {
    return reinterpret_cast<fmt::header*>(bytes.data());
  };
  const auto at = [&](model_bytes& bytes, std::uint64_t offset) { return bytes.data() + offset; };
  struct corruption {
    const char* what;
    // The rows capture header and at, which a plain function pointer could not hold.
    std::function<void(model_bytes&)> spoil;
    std::string_view fault;
  };
  const corruption cases[] = {
      {"a unit's base past the units",
       [&](auto& b) {
         auto* units = reinterpret_cast<fmt::unit*>(at(b, header(b)->units_offset));
         // The smallest base that is too large. With 100 units and 5 symbols it would be 95, and
         // the child by symbol 5 would be unit 100, while the last is 99.
         units[1] = fmt::make_unit(header(b)->unit_count - header(b)->symbol_count,
                                   fmt::check_of(units[1]), fmt::weight_index_of(units[1]));
       },
       "a unit's children would lie past the last unit"},
      {"a unit's weight index past the weights",
       [&](auto& b) {
         auto* units = reinterpret_cast<fmt::unit*>(at(b, header(b)->units_offset));
         units[0] = fmt::make_unit(fmt::base_of(units[0]), fmt::check_of(units[0]),
                                   header(b)->weight_count);
       },
       "a unit's weight is past the weights"},
      {"a positive weight",
       [&](auto& b) { reinterpret_cast<double*>(at(b, header(b)->weights_offset))[1] = 0.5; },
       "a word's weight is not a finite logarithm of a probability"},
      {"a NaN weight",
       [&](auto& b) {
         // NaN > 0 is false, so a check that asks only whether a weight is above 0 would let it
         // through.
         reinterpret_cast<double*>(at(b, header(b)->weights_offset))[1] = std::nan("");
       },
       "a word's weight is not a finite logarithm of a probability"},
      {"a weight for no word",
       [&](auto& b) { reinterpret_cast<double*>(at(b, header(b)->weights_offset))[0] = 0; },
       "the weight of no word is not -infinity"},
      {"the dead node with a parent",
       [&](auto& b) {
         auto* units = reinterpret_cast<fmt::unit*>(at(b, header(b)->units_offset));
         // The dead node is the last unit. The check of 0 written below makes it a child of unit
         // 0.
         fmt::unit& dead = units[header(b)->unit_count - 1];
         dead = fmt::make_unit(fmt::base_of(dead), 0, 0);
       },
       "the dead node is in the trie"},
      {"the dead node a word",
       [&](auto& b) {
         auto* units = reinterpret_cast<fmt::unit*>(at(b, header(b)->units_offset));
         fmt::unit& dead = units[header(b)->unit_count - 1];
         // Weight index 0 means no word, so 1 makes the dead node a word.
         dead = fmt::make_unit(fmt::base_of(dead), fmt::check_of(dead), 1);
       },
       "the dead node is in the trie"},
      {"a child of the dead node",
       [&](auto& b) {
         auto* units = reinterpret_cast<fmt::unit*>(at(b, header(b)->units_offset));
         // The check names the parent, so unit 1 now claims to be a child of the dead node; a walk
         // could then leave it again.
         units[1] = fmt::make_unit(fmt::base_of(units[1]), header(b)->unit_count - 1,
                                   fmt::weight_index_of(units[1]));
       },
       "the dead node has a child"},
      {"a BMP symbol past the symbols",
       [&](auto& b) {
         // 0x7532 is 甲. Symbols run from 1 to symbol_count, with 0 for none, so one more is the
         // first that is wrong.
         reinterpret_cast<std::uint16_t*>(at(b, header(b)->bmp_symbols_offset))[0x7532] =
             static_cast<std::uint16_t>(header(b)->symbol_count + 1);
       },
       "a character's symbol is past the last symbol"},
      {"an astral code point in the BMP",
       [&](auto& b) {
         // U+FFFF is the last code point of the BMP, which belongs in the other table.
         reinterpret_cast<fmt::astral_symbol*>(at(b, header(b)->astral_offset))->code_point =
             0xFFFF;
       },
       "the characters above the BMP are not in order"},
      {"astral code points out of order",
       [&](auto& b) {
         auto* astral = reinterpret_cast<fmt::astral_symbol*>(at(b, header(b)->astral_offset));
         std::swap(astral[0].code_point, astral[1].code_point);
       },
       "the characters above the BMP are not in order"},
      {"an astral symbol past the symbols",
       [&](auto& b) {
         reinterpret_cast<fmt::astral_symbol*>(at(b, header(b)->astral_offset))->symbol =
             header(b)->symbol_count + 1;
       },
       "a character's symbol is past the last symbol"},
  };
  // Without two entries the swap above would reach outside the section.
  ASSERT_EQ(header(compiled.bytes)->astral_count, 2u);
  EXPECT_EQ(model::view(compiled.bytes)->verify(), "");
  for (const corruption& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row spoils a fresh copy, so the fault reported is its own.
    model_bytes bytes = compiled.bytes;
    c.spoil(bytes);
    const std::optional<model> m = model::view(bytes);
    ASSERT_TRUE(m) << "only the header is checked by view()";
    EXPECT_EQ(m->verify(), c.fault);
  }
}

TEST(model, TheBuiltinModelIsSound) { EXPECT_EQ(model::builtin().verify(), ""); }

}  // namespace
}  // namespace cipin::testing
