// Any bytes through the segmenter: tokens are non-empty, tile the input exactly, and a second
// call (reusing the scratch of the first) gives the same tokens.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "counting/segmenter.h"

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
  return 0;
}
