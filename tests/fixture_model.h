// fixture_model: a small model compiled from hand-made sources, so that a segmentation rule can
// be pinned where its right answer is worked out by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "segment/segmenter.h"
#include "tools/model_compiler/model_builder.h"

namespace cipin::testing {

// HMM tables that make every character of a run its own word: S is likely from everywhere.
inline constexpr std::string_view kSinglesStart =
    "P={'B': -3.0, 'E': -3.14e+100, 'M': -3.14e+100, 'S': -0.1}";
inline constexpr std::string_view kPlainTrans =
    "P={'B': {'E': -0.5, 'M': -0.9},\n 'E': {'B': -0.6, 'S': -0.8},\n"
    " 'M': {'E': -0.3, 'M': -1.2},\n 'S': {'B': -0.7, 'S': -0.6}}";

class fixture_model {
 public:
  fixture_model(std::string_view dict, std::string_view start, std::string_view trans,
                std::string_view emit)
      : compiled_(compile_model({{"dict.txt", dict},
                                 {"prob_start.py", start},
                                 {"prob_trans.py", trans},
                                 {"prob_emit.py", emit}})) {}

  const std::string& error() const { return compiled_.error; }

  // The tokens of `text` under this model, copied out.
  std::vector<std::string> cut(std::string_view text) const { return tokens_of(text, false); }

  // The tokens of `text` that segment_words gives under this model, copied out.
  std::vector<std::string> words(std::string_view text) const { return tokens_of(text, true); }

 private:
  std::vector<std::string> tokens_of(std::string_view text, bool words_only) const {
    EXPECT_EQ(compiled_.error, "");
    std::optional<model> m = model::view(compiled_.bytes);
    EXPECT_TRUE(m.has_value());
    if (!m) return {};
    segmenter seg(*m);
    std::vector<std::string> tokens;
    auto keep = [&](std::string_view t) { tokens.emplace_back(t); };
    if (words_only) {
      seg.segment_words(text, keep);
    } else {
      seg.segment(text, keep);
    }
    return tokens;
  }

  compiled_model compiled_;
};

}  // namespace cipin::testing
