// utf8_check: validation of UTF-8 input before it is segmented or counted.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace cipin {

// find_invalid_utf8: the 0-based byte offset of the first ill-formed sequence in `text` (overlong
// forms, surrogates and code points above U+10FFFF included), or nullopt when `text` is valid
// UTF-8. O(size).
std::optional<std::size_t> find_invalid_utf8(std::string_view text);

}  // namespace cipin
