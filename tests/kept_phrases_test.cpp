// Phrases kept whole, against the rule taken literally: find the phrases first (left to right,
// the longest at each place, compared byte for byte), then cut each stretch between them with no
// phrases at all. Texts are byte soup (Han words, letters, digits, blanks, punctuation, the
// phrases themselves and ill-formed bytes), long enough that the phrase search crosses its
// sixteen- and sixty-four-byte steps.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "segment/kept_phrases.h"
#include "segment/segmenter.h"

namespace cipin::testing {
namespace {

// The defaulted equality compares text and tag together, so the tagged check below fails on a
// wrong tag even where the cut itself is right.
struct token {
  std::string text;
  std::string tag;
  bool operator==(const token&) const = default;
};

void PrintTo(const token& t, std::ostream* os) { *os << '"' << t.text << "\"/" << t.tag; }

// An empty `tag` is allowed: by_the_rule then expects the phrase to come out tagged "x".
struct phrase {
  std::string text;
  std::string tag;
};

// The phrases are picked to compete: "中华人民" is a prefix of "中华人民共和国", "·" also stands inside
// "奥巴马·侯赛因", and "a" matches inside a word such as "abc".
const std::vector<phrase>& phrases() {
  static const std::vector<phrase> kept = {
      {"C++", "nz"}, {"COVID-19", ""},  {"iPhone 15 Pro", "nz"},   {"奥巴马·侯赛因", "nr"},
      {"3.5%", "m"}, {"中华人民", ""},  {"中华人民共和国", "ns"},  {"·", ""},
      {"a", "x"},    {"研究生命", "n"}, {"\xF0\x9F\x98\x80!", ""},
  };
  return kept;
}

// by_the_rule: the tokens of `text` as the rule defines them; `cut` gives a stretch's tokens.
template <class Cut>
std::vector<token> by_the_rule(const std::string& text, Cut cut) {
  std::vector<token> tokens;
  // Start of the bytes not yet handed to `cut`; it moves only when a phrase is taken.
  std::size_t stretch = 0;
  for (std::size_t at = 0; at < text.size();) {
    const phrase* longest = nullptr;
    // A byte of the form 10xxxxxx continues a UTF-8 character, so no phrase is looked for there.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
      for (const phrase& p : phrases()) {
        // `compare` stops at the end of the text, so a phrase that would run past it is unequal.
        // At "中华人民共和国" both the 12-byte and the 21-byte phrase match, and the longer wins in
        // whatever order they are listed.
        if (text.compare(at, p.text.size(), p.text) == 0 &&
            (!longest || p.text.size() > longest->text.size())) {
          longest = &p;
        }
      }
    }
    if (!longest) {
      ++at;
      continue;
    }
    // The stretch goes out before the phrase to keep text order. It is empty when two phrases
    // touch or the text opens with one, so `cut` has to accept an empty view.
    cut(std::string_view(text).substr(stretch, at - stretch), tokens);
    tokens.push_back({longest->text, longest->tag.empty() ? "x" : longest->tag});
    // The search resumes behind the phrase, so matches never overlap: "C+++" gives "C++", then the
    // stretch "+".
    at += longest->text.size();
    stretch = at;
  }
  // The rest after the last phrase, or the whole text when none was found.
  cut(std::string_view(text).substr(stretch), tokens);
  return tokens;
}

// About one piece in five is a whole phrase. Pieces are joined with nothing between them, so
// phrases also arise across joins, as "C" and "++" make "C++".
std::string soup(std::mt19937& rng, std::size_t pieces) {
  static const std::vector<std::string> parts = {"我们",   "研究",   "生命",
                                                 "中华",   "人民",   "共和国",
                                                 "的",     "起源",   "，",
                                                 "。",     " ",      "\n",
                                                 "C",      "+",      "++",
                                                 "COVID",  "-19",    "-",
                                                 "19",     "iPhone", "15",
                                                 "Pro",    "奥巴马", "·",
                                                 "侯赛因", "3.5",    "%",
                                                 "abc",    "x1",     "\xE4\xB8",
                                                 "\xFF",   "\x80",   "\xF0\x9F\x98\x80",
                                                 "!"};
  std::string text;
  for (std::size_t i = 0; i < pieces; ++i) {
    if (rng() % 5 == 0) {
      text += phrases()[rng() % phrases().size()].text;
    } else {
      text += parts[rng() % parts.size()];
    }
  }
  return text;
}

TEST(kept_phrases, EveryCutFindsThePhrasesFirstAndCutsTheStretchesAlone) {
  kept_phrases kept;
  for (const phrase& p : phrases()) kept.add(p.text, p.tag);
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 rng(20261218);
  for (int round = 0; round < 300; ++round) {
    const std::string text = soup(rng, 1 + rng() % 120);
    // `plain` never gets the phrases: it cuts the stretches for by_the_rule, while `with` has to
    // find the phrases by itself.
    segmenter with, plain;
    with.set_conversion(nullptr, nullptr, &kept);

    std::vector<token> got;
    with.segment(text, [&](std::string_view t) { got.push_back({std::string(t), "x"}); });
    const auto want = by_the_rule(text, [&](std::string_view s, std::vector<token>& out) {
      plain.segment(s, [&](std::string_view t) { out.push_back({std::string(t), "x"}); });
    });
    // A plain cut tags nothing: compare the tokens alone.
    std::vector<std::string> got_texts, want_texts;
    for (const token& t : got) got_texts.push_back(t.text);
    for (const token& t : want) want_texts.push_back(t.text);
    ASSERT_EQ(got_texts, want_texts) << "text: " << text;

    got.clear();
    with.segment_tagged(text, [&](std::string_view t, std::string_view tag) {
      got.push_back({std::string(t), std::string(tag)});
    });
    // Here tags count too, including the "x" of phrases added without one.
    ASSERT_EQ(got, by_the_rule(text,
                               [&](std::string_view s, std::vector<token>& out) {
                                 plain.segment_tagged(
                                     s, [&](std::string_view t, std::string_view tag) {
                                       out.push_back({std::string(t), std::string(tag)});
                                     });
                               }))
        << "text: " << text;

    // Both sides use the same mode, so only the handling of phrases can make them differ.
    for (const cut_mode mode : {cut_mode::precise, cut_mode::precise_no_hmm, cut_mode::full}) {
      std::vector<std::string> got_ref, want_ref;
      with.segment_as_reference(text, mode, [&](std::string_view t) { got_ref.emplace_back(t); });
      for (const token& t : by_the_rule(text, [&](std::string_view s, std::vector<token>&out) {
             plain.segment_as_reference(s, mode, [&](std::string_view t) {
               out.push_back({std::string(t), "x"});
             });
           })) {
        want_ref.push_back(t.text);
      }
      ASSERT_EQ(got_ref, want_ref) << "mode " << static_cast<int>(mode) << ", text: " << text;
    }
  }
}

}  // namespace
}  // namespace cipin::testing
