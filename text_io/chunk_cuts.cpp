/*
 * Both cut searches run backwards from the chunk's end, so they stop at the latest possible cut,
 * and return the offset one past what they found.
 */
#include "text_io/chunk_cuts.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "segment/char_class.h"

namespace cipin {

std::size_t last_cut(std::string_view chunk, std::size_t from) {
  const std::uint8_t* ascii = ascii_class_bits();
  // The test comes before the decrement, so from itself is visited and i never wraps below zero.
  for (std::size_t i = chunk.size(); i-- > from;) {
    const auto byte = static_cast<std::uint8_t>(chunk[i]);
    if (byte < 0x80) {
      if ((ascii[byte] & kBlockBit) == 0) return i + 1;
    } else if (byte >= 0xC0) {  // the first byte of a longer sequence
      std::int32_t end = 0;
      UChar32 c;
      // Continuation bytes match neither branch, so a sequence is decoded only at its first byte;
      // one cut short gives a negative c and is passed over.
      U8_NEXT(chunk.data() + i, end,
              static_cast<std::int32_t>(std::min<std::size_t>(chunk.size() - i, 4)), c);
      if (c >= 0 && !is_block_char(c)) return i + static_cast<std::size_t>(end);
    }
  }
  return 0;
}

std::size_t whole_characters(std::string_view text) {
  const std::size_t n = text.size();
  for (std::size_t back = 1; back <= std::min<std::size_t>(n, 3); ++back) {
    const auto byte = static_cast<std::uint8_t>(text[n - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: the start is further back
    // C0, C1 and F5..FF begin no character: whole, and ill-formed.
    const std::size_t length = byte >= 0xF5   ? 1
                               : byte >= 0xF0 ? 4
                               : byte >= 0xE0 ? 3
                               : byte >= 0xC2 ? 2
                                              : 1;
    // Text ending in E4 B8 has back 2 and length 3, so the result is n - 2; ending in E4 B8 AD,
    // back is 3 and the result is n.
    return length > back ? n - back : n;
  }
  return n;
}

std::size_t last_line_end(std::string_view chunk, std::size_t from) {
  if (from >= chunk.size()) return 0;
  const void* lf = memrchr(chunk.data() + from, '\n', chunk.size() - from);
  return lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - chunk.data()) + 1 : 0;
}

}  // namespace cipin
