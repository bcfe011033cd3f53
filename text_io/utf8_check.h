// utf8_check: validation of UTF-8 input before it is segmented or counted.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace cipin {

// find_invalid_utf8: the 0-based byte offset of the first ill-formed sequence in `text` (overlong
// forms, surrogates and code points above U+10FFFF included), or nullopt when `text` is valid
// UTF-8. O(size); where the processor has SSSE3, 16 bytes are checked at once, and a text with
// an error is then read once more from shortly before it, one character at a time.
std::optional<std::size_t> find_invalid_utf8(std::string_view text);

// find_invalid_utf8_by_character: the same answer, one character at a time. What
// find_invalid_utf8 does without SSSE3, and the reference its faster path is checked against.
std::optional<std::size_t> find_invalid_utf8_by_character(std::string_view text);

}  // namespace cipin
