// Any bytes through the segmenter: tokens are non-empty, tile the input exactly, and a second
// call (reusing the scratch of the first) gives the same tokens; segment_words gives those of
// more than one code point, and only those.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "counting/segmenter.h"
#include "counting/word_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static cipin::segmenter seg;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> first = seg.segment(text);
  std::size_t at = 0;
  for (std::string_view token : first) {
    if (token.empty() || token.data() != text.data() + at) std::abort();
    at += token.size();
  }
  if (at != size) std::abort();
  if (seg.segment(text) != first) std::abort();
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
  return 0;
}
