// Arbitrary bytes read as cipin-cli reads a file (the first byte picks the encoding, the second
// the chunk size): the pieces must be exactly ICU's decoding of the whole, or end in a fault at
// the offset where ICU's whole decoding fails (less the byte-order mark the text may start with,
// which is no text); pieces are UTF-8 that segments without fault. The
// UTF-8 check that goes by blocks finds the fault the check by character finds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "segment/segmenter.h"
#include "segment/text_cut.h"
#include "tests/whole_decode.h"
#include "text_io/text_input.h"
#include "text_io/utf8_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr const char* kEncodings[] = {
      "UTF-8",    "GB18030",      "GBK",         "Big5", "UTF-16", "UTF-16BE",
      "UTF-32",   "Shift_JIS",    "EUC-KR",      "SCSU", "BOCU-1", "UTF-7",
      "UTF-16LE", "windows-1252", "ISO-2022-CN", "HZ",   "EUC-TW", "UTF-32LE"};
  if (size < 2) return 0;
  const char* encoding = kEncodings[data[0] % std::size(kEncodings)];
  const std::size_t chunk = 1 + data[1] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  if (cipin::find_invalid_utf8(bytes) != cipin::find_invalid_utf8_by_character(bytes)) std::abort();

  cipin::memory_source source(bytes);
  cipin::text_input input(source, encoding, chunk);
  std::string piece;
  std::string pieces;
  cipin::text_input::status status;
  static cipin::segmenter seg;
  while ((status = input.next(piece)) == cipin::text_input::status::piece) {
    if (piece.empty() || cipin::find_invalid_utf8(piece)) std::abort();
    std::size_t total = 0;
    seg.segment(piece, [&](std::string_view token) { total += token.size(); });
    if (total != piece.size()) std::abort();
    pieces += piece;
  }
  // UTF-8 is read as it is, a byte-order mark of UTF-16 or UTF-32 choosing that encoding; the
  // reference is the same choice made by hand.
  std::string_view reference_encoding = encoding;
  if (reference_encoding == "UTF-8") {
    if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4))) {
      reference_encoding = "UTF-32LE";
    } else if (bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
      reference_encoding = "UTF-32BE";
    } else if (bytes.starts_with("\xFF\xFE")) {
      reference_encoding = "UTF-16LE";
    } else if (bytes.starts_with("\xFE\xFF")) {
      reference_encoding = "UTF-16BE";
    }
  }
  const cipin::testing::whole_decoded whole =
      cipin::testing::whole_decode(bytes, std::string(reference_encoding).c_str());
  if (status == cipin::text_input::status::fault) {
    if (whole.bad_byte == std::string::npos) std::abort();
    const std::size_t at = input.fault().rfind("at byte ");
    if (at == std::string::npos) std::abort();
    const std::size_t reported = std::stoull(input.fault().substr(at + 8));
    // Converters that write UTF-16 as they read it may write half a surrogate pair where the
    // whole decoding stops at a bad byte a little later (or the other way round), and ICU's
    // offsets of their units can be a unit early: both must fail, not at the same byte.
    const std::string_view name = encoding;
    const bool writes_utf16 = name == "SCSU" || name == "BOCU-1" || name == "UTF-7";
    if (!writes_utf16 && reported != whole.bad_byte) std::abort();
  } else if (whole.bad_byte != std::string::npos ||
             pieces != cipin::without_byte_order_mark(whole.utf8)) {
    // The text is the whole decoding but for the byte-order mark it may start with.
    std::abort();
  }
  return 0;
}
