// text_decoding: the bytes of a text in a named encoding turned into UTF-8 a chunk at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cipin {

// is_known_encoding: whether ICU has a converter called `name` (GB18030, GBK, Big5, UTF-16, ...;
// names are matched as ICU matches them, ignoring case and punctuation).
bool is_known_encoding(std::string_view name);

// is_utf8_name: whether `name` is a name of UTF-8 ("UTF-8", "utf8", ...).
bool is_utf8_name(std::string_view name);

// stream_decoder: decodes a text in a named encoding into UTF-8 a chunk at a time, so memory holds
// one chunk and its UTF-8, never the whole text. Each chunk may end anywhere, even inside a
// character or a surrogate pair: the converter keeps what is cut short for the next chunk, so
// the UTF-8 of the chunks is exactly that of decoding the whole text at once, for every
// converter ICU has (those that write more than one UTF-16 unit a byte, SCSU and BOCU-1 among
// them, too). Nothing is replaced or skipped: half a surrogate pair alone, which those may write,
// is a fault like a bad byte. Not shareable between threads; one per text.
class stream_decoder {
 public:
  static constexpr std::size_t kNoError = static_cast<std::size_t>(-1);

  // `encoding` must be a known encoding (is_known_encoding); throws std::invalid_argument when it
  // is not.
  explicit stream_decoder(std::string_view encoding);
  ~stream_decoder();
  stream_decoder(const stream_decoder&) = delete;
  stream_decoder& operator=(const stream_decoder&) = delete;

  // decode: appends the UTF-8 of `bytes`, the next bytes of the text, to `out`; `last` tells
  // that no more follow (a character cut short then fails). Returns kNoError, or the offset in
  // the whole text of the first byte of the first sequence that does not decode, even when that
  // sequence began in an earlier chunk; the characters before it are appended, nothing after
  // it is decoded. Only whole characters are appended. O(bytes); scratch of about two bytes a byte
  // of the largest chunk, kept. Throws std::bad_alloc.
  std::size_t decode(std::string_view bytes, bool last, std::string& out);

 private:
  // fault_in: where the fault found in `bytes` begins, decoding them again from `before`, the
  // converter's state before them.
  std::size_t fault_in(void* before, std::string_view bytes, bool last) const;

  void* converter_;                    // UConverter
  std::size_t passed_ = 0;             // bytes given to decode before this call
  std::u16string utf16_;               // scratch
  std::vector<std::int32_t> offsets_;  // of each unit of utf16_, the offset of its character
  char16_t held_ = 0;                  // a high surrogate whose low half comes with the next chunk
  std::size_t held_at_ = 0;            // where held_'s character begins in the whole text
};

}  // namespace cipin
