// well_formed: whether `text` is UTF-8 throughout, as every reader hands text over. The fuzzers
// read any bytes for crashes, but hold results to their promises only on such text.
#pragma once

#include <unicode/utf8.h>

#include <cstdint>
#include <string_view>

namespace cipin::fuzzing {

inline bool well_formed(std::string_view text) {
  for (std::int32_t i = 0, n = static_cast<std::int32_t>(text.size()); i < n;) {
    UChar32 c;
    U8_NEXT(text.data(), i, n, c);
    if (c < 0) return false;
  }
  return true;
}

}  // namespace cipin::fuzzing
