// text_decoding: turns the bytes of a file in a named encoding into UTF-8 for counting.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cipin {

// is_known_encoding: whether ICU has a converter called `name` (GB18030, GBK, Big5, UTF-16, ...;
// names are matched as ICU matches them, ignoring case and punctuation).
bool is_known_encoding(std::string_view name);

struct decoded_text {
  std::string utf8;                 // the text, when ok()
  std::size_t bad_byte = kNoError;  // 0-based offset of the first sequence that does not decode

  static constexpr std::size_t kNoError = static_cast<std::size_t>(-1);
  bool ok() const { return bad_byte == kNoError; }
};

// decode_to_utf8: `bytes` decoded from `encoding`, which must be a known encoding. Nothing is
// replaced or skipped: input with a sequence that is invalid or cut short fails as a whole.
// UTF-8 input is only validated and moved, not copied. Cost: O(size); other encodings hold
// one UTF-16 copy of the text while converting. A failure to decode is a value; only memory
// running out throws (std::bad_alloc).
decoded_text decode_to_utf8(std::string bytes, std::string_view encoding);

// stream_decoder: decodes a text in a named encoding into UTF-8 a chunk at a time, so memory holds
// one chunk and its UTF-8, never the whole text. Each chunk may end anywhere, even inside a
// character: the converter keeps the bytes of a character cut short for the next chunk.
class stream_decoder {
 public:
  // `encoding` must be a known encoding (is_known_encoding).
  explicit stream_decoder(std::string_view encoding);
  ~stream_decoder();
  stream_decoder(const stream_decoder&) = delete;
  stream_decoder& operator=(const stream_decoder&) = delete;

  // decode: appends the UTF-8 of `bytes`, the next bytes of the text, to `out`; `last` tells
  // that no more follow (a character cut short then fails). Returns decoded_text::kNoError, or
  // the offset in the whole text of the first sequence that does not decode; nothing more is
  // decoded after one. Throws std::bad_alloc.
  std::size_t decode(std::string_view bytes, bool last, std::string& out);

 private:
  void* converter_;         // UConverter
  std::size_t passed_ = 0;  // bytes given to decode before this call
  std::u16string utf16_;    // scratch
  char16_t held_ = 0;       // a high surrogate whose low half comes with the next chunk
};

// likely_encoding: for bytes that are not UTF-8, the encoding they are most likely in, as ICU's
// charset detector names it (GB18030, Big5, ...), but only when it is confident (50 of 100 at
// least) and a trial decode of `sample` up to its last line feed is clean and holds Chinese (8
// Han characters at least); nullopt when unsure. Looks at the first 64 KiB of `sample`.
std::optional<std::string> likely_encoding(std::string_view sample);

}  // namespace cipin
