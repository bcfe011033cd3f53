/*
 * Decodes text through ICU converters, always by way of UTF-16, except that whole UTF-8 input is
 * just validated. Whole texts go through a loop that grows its output, and streams through a
 * scratch buffer sized so that a chunk cannot overflow it. Both stop at the first bad sequence and
 * work out its offset from how far ICU read. The guess at an encoding uses the same strict decode
 * to confirm what the detector proposes.
 */
#include "cli/text_decoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ucsdet.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "cli/utf8_check.h"
#include "counting/char_class.h"

namespace cipin {
namespace {

struct converter_closer {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using converter = std::unique_ptr<UConverter, converter_closer>;

converter open_converter(std::string_view name) {
  UErrorCode status = U_ZERO_ERROR;
  // ICU wants a terminated string, which a string_view does not promise.
  std::string terminated(name);
  converter conv(ucnv_open(terminated.c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  return conv;
}

// Runs a whole ICU conversion, growing `out` as needed; returns the failure status, if any.
template <class Out, class In, class Step>
UErrorCode convert_all(const In* begin, const In* end, Out& out, Step step) {
  // The extra 16 keeps the size above zero, so that doubling works for empty input too. 100 Han
  // units going to UTF-8 need 300 bytes: the buffer grows from 116 to 232 to 464.
  out.resize(static_cast<std::size_t>(end - begin) + 16);
  const In* source = begin;
  auto* target = out.data();
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    step(&target, out.data() + out.size(), &source, end, &status);
    std::size_t written = static_cast<std::size_t>(target - out.data());
    if (status != U_BUFFER_OVERFLOW_ERROR) {
      out.resize(written);
      return status;
    }
    out.resize(out.size() * 2);
    // Resizing may move the buffer, so the target is set again from the count written; the source
    // stays where the step left it, and conversion goes on from there.
    target = out.data() + written;
  }
}

// Decodes `bytes` strictly to UTF-16; on failure returns the offset of the first bad sequence.
std::size_t to_utf16(UConverter* conv, std::string_view bytes, std::u16string& out) {
  UErrorCode status = U_ZERO_ERROR;
  // ICU's default callback puts a substitute character for bad bytes and reports success; with the
  // stop callback the conversion fails there instead.
  ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  const char* consumed_to = bytes.data();
  status = convert_all(bytes.data(), bytes.data() + bytes.size(), out,
                       [&](UChar** target, UChar* target_end, const char** source,
                           const char* source_end, UErrorCode* error) {
                         ucnv_toUnicode(conv, target, target_end, source, source_end, nullptr,
                                        /*flush=*/true, error);
                         // The source pointer is local to convert_all, so each step copies it out
                         // for the offset below.
                         consumed_to = *source;
                       });
  if (!U_FAILURE(status)) return decoded_text::kNoError;
  char invalid[32];
  std::int8_t invalid_length = sizeof invalid;
  UErrorCode ignored = U_ZERO_ERROR;
  ucnv_getInvalidChars(conv, invalid, &invalid_length, &ignored);
  std::size_t consumed = static_cast<std::size_t>(consumed_to - bytes.data());
  // ICU has read past the bad bytes when it stops, so their length is taken off: 10 bytes consumed
  // with 2 invalid gives offset 8. The min keeps the unsigned subtraction from wrapping.
  return consumed - std::min<std::size_t>(consumed, static_cast<std::size_t>(invalid_length));
}

// How many Han characters `text` holds.
std::size_t han_count(const std::u16string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), is_han));
}

}  // namespace

bool is_known_encoding(std::string_view name) { return open_converter(name) != nullptr; }

std::optional<std::string> likely_encoding(std::string_view sample) {
  constexpr std::size_t kDetected = 1 << 16;  // what the detector looks at
  constexpr std::int32_t kConfident = 50;     // of ICU's 0..100
  constexpr std::size_t kChinese = 8;         // Han characters the trial decode must give
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status),
                                                                      &ucsdet_close);
  const std::string_view detected = sample.substr(0, kDetected);
  ucsdet_setText(detector.get(), detected.data(), static_cast<std::int32_t>(detected.size()),
                 &status);
  const UCharsetMatch* match = ucsdet_detect(detector.get(), &status);
  // ICU functions do nothing when handed a failed status, so this one check covers opening the
  // detector, setting the text and detecting.
  if (U_FAILURE(status) || !match) return std::nullopt;
  const char* name = ucsdet_getName(match, &status);
  const std::int32_t confidence = ucsdet_getConfidence(match, &status);
  // The sample is known not to be UTF-8, so that answer is of no use.
  if (U_FAILURE(status) || confidence < kConfident || std::string_view(name) == "UTF-8") {
    return std::nullopt;
  }
  // The trial ends at the sample's last line feed, which no multi-byte sequence of these
  // encodings contains, so a sample cut short does not fail it.
  const std::size_t line_end = detected.rfind('\n');
  const std::string_view trial =
      line_end == std::string_view::npos ? detected : detected.substr(0, line_end + 1);
  converter conv = open_converter(name);
  std::u16string text;
  if (!conv || to_utf16(conv.get(), trial, text) != decoded_text::kNoError ||
      han_count(text) < kChinese) {
    return std::nullopt;
  }
  // The name is copied because the detector that owns it closes on return.
  return std::string(name);
}

// The converter is held as a plain pointer, so the destructor must close it. When opening fails
// the pointer is null and the destructor does not run after the throw, so nothing leaks.
stream_decoder::stream_decoder(std::string_view encoding)
    : converter_(open_converter(encoding).release()) {
  if (!converter_) throw std::invalid_argument("unknown encoding");
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setToUCallBack(static_cast<UConverter*>(converter_), UCNV_TO_U_CALLBACK_STOP, nullptr,
                      nullptr, nullptr, &status);
}

stream_decoder::~stream_decoder() { ucnv_close(static_cast<UConverter*>(converter_)); }

std::size_t stream_decoder::decode(std::string_view bytes, bool last, std::string& out) {
  auto* conv = static_cast<UConverter*>(converter_);
  utf16_.resize(bytes.size() + 8);
  UChar* target = reinterpret_cast<UChar*>(utf16_.data());
  // The high surrogate held back last time goes first, so that its low half follows it directly in
  // the buffer.
  if (held_) *target++ = held_;
  held_ = 0;
  const char* source = bytes.data();
  UErrorCode status = U_ZERO_ERROR;
  // A chunk of n bytes gives at most n + 2 UTF-16 units: a character begun in the chunk before
  // may end in its first byte, and one unit may be held back from then.
  ucnv_toUnicode(conv, &target, reinterpret_cast<UChar*>(utf16_.data() + utf16_.size()), &source,
                 bytes.data() + bytes.size(), nullptr, last, &status);
  if (U_FAILURE(status)) {
    char invalid[32];
    std::int8_t invalid_length = sizeof invalid;
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidChars(conv, invalid, &invalid_length, &ignored);
    const auto consumed = static_cast<std::size_t>(source - bytes.data());
    // At this point passed_ counts only the chunks before this one: with 1000 bytes passed, 10
    // consumed here and 2 of them invalid, the offset is 1008. Nothing of this chunk has reached
    // the output.
    return passed_ + consumed - std::min<std::size_t>(consumed, std::size_t(invalid_length));
  }
  passed_ += bytes.size();
  std::size_t units = static_cast<std::size_t>(target - reinterpret_cast<UChar*>(utf16_.data()));
  // UTF-8 cannot encode half a surrogate pair, so a high half at the end waits for the next chunk.
  // After the last chunk there is nothing to wait for.
  if (!last && units > 0 && U16_IS_LEAD(utf16_[units - 1])) held_ = utf16_[--units];
  const std::size_t at = out.size();
  // Three bytes a unit is the most UTF-8 needs, since a surrogate pair takes four for its two
  // units. 5 units reserve 15 bytes, and the resize after the conversion cuts off what was not
  // written.
  out.resize(at + units * 3);
  std::int32_t written = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data() + at, static_cast<std::int32_t>(units * 3), &written,
              reinterpret_cast<const UChar*>(utf16_.data()), static_cast<std::int32_t>(units),
              &status);
  out.resize(at + static_cast<std::size_t>(written));
  return decoded_text::kNoError;
}

decoded_text decode_to_utf8(std::string bytes, std::string_view encoding) {
  decoded_text result;
  converter conv = open_converter(encoding);
  if (!conv) {
    // An unknown encoding is reported as a fault at offset 0, so ok() is false.
    result.bad_byte = 0;
    return result;
  }
  UErrorCode status = U_ZERO_ERROR;
  // The converter's own name is compared, not the caller's, so an alias such as utf8 takes this
  // path too.
  if (std::string_view(ucnv_getName(conv.get(), &status)) == "UTF-8") {
    if (auto bad = find_invalid_utf8(bytes)) {
      result.bad_byte = *bad;
    } else {
      result.utf8 = std::move(bytes);
    }
    return result;
  }

  std::u16string utf16;
  result.bad_byte = to_utf16(conv.get(), bytes, utf16);
  if (!result.ok()) return result;
  // Frees the input before the UTF-8 is allocated; clear() would keep its capacity.
  std::string().swap(bytes);
  // A strict decode yields no lone surrogates, so encoding the result as UTF-8 cannot fail.
  converter utf8 = open_converter("UTF-8");
  convert_all(utf16.data(), utf16.data() + utf16.size(), result.utf8,
              [&](char** target, char* target_end, const UChar** source, const UChar* source_end,
                  UErrorCode* error) {
                ucnv_fromUnicode(utf8.get(), target, target_end, source, source_end, nullptr,
                                 /*flush=*/true, error);
              });
  return result;
}

}  // namespace cipin
