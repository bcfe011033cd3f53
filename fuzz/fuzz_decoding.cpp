// Arbitrary bytes decoded as the CLI decodes files (the first byte picks the encoding): either a
// clean error at an offset inside the input, or valid UTF-8 that segments without fault. The
// UTF-8 check that goes by blocks finds the fault the check by character finds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cli/text_decoding.h"
#include "cli/utf8_check.h"
#include "counting/segmenter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr const char* kEncodings[] = {"UTF-8",  "GB18030",    "GBK",      "Big5",
                                               "UTF-16", "UTF-16BE",   "UTF-32",   "Shift_JIS",
                                               "EUC-KR", "ISO-8859-1", "UTF-16LE", "windows-1252"};
  if (size == 0) return 0;
  const char* encoding = kEncodings[data[0] % std::size(kEncodings)];
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (cipin::find_invalid_utf8(bytes) != cipin::find_invalid_utf8_by_character(bytes)) std::abort();
  const std::size_t length = bytes.size();
  cipin::decoded_text text = cipin::decode_to_utf8(std::move(bytes), encoding);
  if (!text.ok()) {
    if (text.bad_byte >= length && length > 0) std::abort();
    return 0;
  }
  if (cipin::find_invalid_utf8(text.utf8)) std::abort();
  static cipin::segmenter seg;
  std::size_t total = 0;
  seg.segment(text.utf8, [&](std::string_view token) { total += token.size(); });
  if (total != text.utf8.size()) std::abort();
  return 0;
}
