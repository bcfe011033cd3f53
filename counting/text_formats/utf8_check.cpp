/*
 * Walks the text from the front, stepping over ASCII byte by byte and decoding the rest with ICU,
 * until a sequence fails to decode.
 */
#include "counting/text_formats/utf8_check.h"

#include <unicode/utf8.h>
#include <algorithm>
#include <cstdint>

namespace cipin {

std::optional<std::size_t> find_invalid_utf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t pos = 0; pos < text.size();) {
    if (bytes[pos] < 0x80) {
      ++pos;
      continue;
    }
    UChar32 c;
    std::int32_t length = 0;
    // No sequence is longer than four bytes, and the cap keeps the length within int32_t however
    // long the text is.
    U8_NEXT(bytes + pos, length,
            static_cast<std::int32_t>(std::min<std::size_t>(text.size() - pos, 4)), c);
    if (c < 0) return pos;
    pos += static_cast<std::size_t>(length);
  }
  return std::nullopt;
}

}  // namespace cipin
