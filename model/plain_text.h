// plain_text: the facts about plain UTF-8 text that every reader here shares, named once: the
// byte-order mark and what counts as a space in the files people write by hand. The segmenter's
// own classes are segment/char_class.h.
#pragma once

#include <string_view>

namespace cipin {

// kUtf8ByteOrderMark: U+FEFF in UTF-8. A text may start with it (and files joined by an editor
// hold it mid-text); it is never part of a word.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// is_ascii_space: the six ASCII whitespace characters (those Python's bytes.strip() takes): what
// is trimmed from the lines of every file a person writes by hand (a CR of a CRLF line end among
// them), and what parts a line's fields.
inline bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// trim_ascii_space: `text` without the ASCII whitespace at its ends.
inline std::string_view trim_ascii_space(std::string_view text) {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  return text;
}

// kIdeographicSpace: U+3000 in UTF-8, the space a Chinese input method types: it parts the
// words of a merge table's line as an ASCII space does.
inline constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

}  // namespace cipin
