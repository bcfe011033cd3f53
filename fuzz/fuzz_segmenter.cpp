// Any bytes through the segmenter: tokens are non-empty, tile the input exactly, and a second
// call (reusing the scratch of the first) gives the same tokens; segment_words gives those of
// more than one code point, and only those; and the shortcut for blocks of ASCII letters and
// digits cuts them as the route does; tagged tokens tile the input too, each with a tag, and the
// shortcut tags as the route does. The same again, for one input in sixteen, with the input's lines
// also read as a user dictionary (when they are one), whose words are walked beside the model's.
// The reference's own cuts in every mode: tokens of the precise modes and tagged tokens tile the
// input, and each cut is the same on the route.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "model/model_format.h"
#include "segment/count_rule.h"
#include "segment/segmenter.h"
#include "text_io/user_dictionary.h"

extern "C" const unsigned char cipin_builtin_model_begin[];
extern "C" const unsigned char cipin_builtin_model_end[];

namespace {

// The built-in model marked as holding a word of ASCII letters and digits: a segmenter with it
// takes the route through every block.
const cipin::model& routed_model() {
  static const std::size_t size = cipin_builtin_model_end - cipin_builtin_model_begin;
  static std::vector<std::uint64_t> copy = [] {
    std::vector<std::uint64_t> words((size + 7) / 8);
    std::memcpy(words.data(), cipin_builtin_model_begin, size);
    reinterpret_cast<cipin::model_format::header*>(words.data())->ascii_alnum_words = 1;
    return words;
  }();
  static const cipin::model m = *cipin::model::view(std::as_bytes(std::span(copy)).first(size));
  return m;
}

// The invariants above, for `seg` and `routed` (the same words, the route through every block).
void check(cipin::segmenter& seg, cipin::segmenter& routed, std::string_view text) {
  std::vector<std::string_view> first = seg.segment(text);
  std::size_t at = 0;
  for (std::string_view token : first) {
    if (token.empty() || token.data() != text.data() + at) std::abort();
    at += token.size();
  }
  if (at != text.size()) std::abort();
  if (seg.segment(text) != first) std::abort();
  if (routed.segment(text) != first) std::abort();
  std::vector<std::string_view> words;
  seg.segment_words(text, [&](std::string_view word) { words.push_back(word); });
  std::size_t next = 0;
  for (std::string_view token : first) {
    if (cipin::is_one_code_point(token)) continue;
    if (next == words.size() || words[next] != token || words[next].data() != token.data()) {
      std::abort();
    }
    ++next;
  }
  if (next != words.size()) std::abort();

  // Tagged tokens tile the text too, each with a tag, the same on a second call.
  std::vector<std::pair<std::string_view, std::string_view>> tagged;
  at = 0;
  seg.segment_tagged(text, [&](std::string_view token, std::string_view tag) {
    if (token.empty() || token.data() != text.data() + at || tag.empty()) std::abort();
    at += token.size();
    tagged.emplace_back(token, tag);
  });
  if (at != text.size()) std::abort();
  std::size_t again = 0;
  seg.segment_tagged(text, [&](std::string_view token, std::string_view tag) {
    if (again == tagged.size() || tagged[again] != std::pair{token, tag}) std::abort();
    ++again;
  });
  if (again != tagged.size()) std::abort();
  std::size_t routed_at = 0;
  routed.segment_tagged(text, [&](std::string_view token, std::string_view tag) {
    if (routed_at == tagged.size() || tagged[routed_at] != std::pair{token, tag}) std::abort();
    ++routed_at;
  });
  if (routed_at != tagged.size()) std::abort();

  for (const cipin::cut_mode mode :
       {cipin::cut_mode::precise, cipin::cut_mode::precise_no_hmm, cipin::cut_mode::full}) {
    std::vector<std::string> tokens, on_route;
    at = 0;
    seg.segment_as_reference(text, mode, [&](std::string_view token) {
      if (mode != cipin::cut_mode::full) {
        if (token.empty() || token.data() != text.data() + at) std::abort();
        at += token.size();
      }
      tokens.emplace_back(token);
    });
    if (mode != cipin::cut_mode::full && at != text.size()) std::abort();
    routed.segment_as_reference(text, mode,
                                [&](std::string_view token) { on_route.emplace_back(token); });
    if (on_route != tokens) std::abort();
  }
  for (const bool hmm : {true, false}) {
    at = 0;
    seg.tag_as_reference(text, hmm, [&](std::string_view token, std::string_view tag) {
      if (token.empty() || token.data() != text.data() + at || tag.empty()) std::abort();
      at += token.size();
    });
    if (at != text.size()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static cipin::segmenter seg;
  static cipin::segmenter routed(routed_model());
  check(seg, routed, text);

  // Making user words costs tables of the model's weights and of first characters (a few
  // hundred KiB of fresh pages): one input in sixteen also reads as a
  // dictionary, so the plain walk keeps most of the runs.
  if (size == 0 || data[0] % 16 != 0) return 0;
  cipin::user_words user;
  std::vector<std::string> warnings;
  cipin::memory_source source(text.substr(0, 128));
  if (cipin::add_dictionary_file(source, "fuzz", user, warnings).empty()) {
    cipin::user_words routed_user(routed_model());
    cipin::memory_source again(text.substr(0, 128));
    cipin::add_dictionary_file(again, "fuzz", routed_user, warnings);
    cipin::segmenter with(cipin::model::builtin(), &user);
    cipin::segmenter routed_with(routed_model(), &routed_user);
    check(with, routed_with, text);
  }
  return 0;
}
