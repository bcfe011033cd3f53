// json_string: writes text as a JSON string literal.
#pragma once

#include <string>
#include <string_view>

namespace cipin {

// append_json_string: appends `utf8` to `out` as a JSON string literal (RFC 8259): quotes,
// backslash-escaped " and \, control characters U+0000..U+001F as \b \f \n \r \t or \u00XX,
// everything else as the UTF-8 it is. The literal never holds a raw line break. O(size).
// Throws std::bad_alloc when `out` cannot grow.
void append_json_string(std::string& out, std::string_view utf8);

}  // namespace cipin
