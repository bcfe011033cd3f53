#include "text_io/text_decoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>

namespace cipin {
namespace {

UConverter* open_converter(std::string_view name) {
  UErrorCode status = U_ZERO_ERROR;
  const std::string terminated(name);
  UConverter* conv = ucnv_open(terminated.c_str(), &status);
  if (U_FAILURE(status)) {
    ucnv_close(conv);
    return nullptr;
  }
  return conv;
}

}  // namespace

bool is_known_encoding(std::string_view name) {
  UConverter* conv = open_converter(name);
  ucnv_close(conv);
  return conv != nullptr;
}

bool is_utf8_name(std::string_view name) {
  // The name nearly every text is read by, asked once a file, needs no call.
  return name == "UTF-8" || ucnv_compareNames(std::string(name).c_str(), "UTF-8") == 0;
}

stream_decoder::stream_decoder(std::string_view encoding) : converter_(open_converter(encoding)) {
  if (!converter_) throw std::invalid_argument("unknown encoding " + std::string(encoding));
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setToUCallBack(static_cast<UConverter*>(converter_), UCNV_TO_U_CALLBACK_STOP, nullptr,
                      nullptr, nullptr, &status);
}

stream_decoder::~stream_decoder() { ucnv_close(static_cast<UConverter*>(converter_)); }

std::size_t stream_decoder::fault_in(void* before, std::string_view bytes, bool last) const {
  // Fed a byte at a time from the state before the chunk, the converter holds no byte exactly
  // where a character (or a shift sequence) has ended: the fault is in the character begun there.
  auto* conv = static_cast<UConverter*>(before);
  UErrorCode status = U_ZERO_ERROR;
  const auto held = static_cast<std::size_t>(std::max(ucnv_toUCountPending(conv, &status), 0));
  std::size_t begun = passed_ - std::min(passed_, held);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    UChar out[16];
    UChar* target = out;
    const char* source = bytes.data() + i;
    status = U_ZERO_ERROR;
    ucnv_toUnicode(conv, &target, out + std::size(out), &source, source + 1, nullptr,
                   last && i + 1 == bytes.size(), &status);
    if (U_FAILURE(status)) return begun;
    if (ucnv_toUCountPending(conv, &status) <= 0) begun = passed_ + i + 1;
  }
  return begun;
}

std::size_t stream_decoder::decode(std::string_view bytes, bool last, std::string& out) {
  auto* conv = static_cast<UConverter*>(converter_);
  // No converter but those of tables mapping one byte to a string writes more than two units a
  // byte (SCSU and BOCU-1 write a character above the BMP from one byte), plus what a character
  // begun in the chunk before adds. The room is made first, not when ICU asks for it: SCSU,
  // stopped by a full buffer between the two halves of a quoted character, forgets that the
  // quote has ended and reads the next byte as quoted too.
  if (utf16_.size() < 2 * bytes.size() + 8) {
    utf16_.resize(2 * bytes.size() + 8);
    offsets_.resize(utf16_.size());
  }
  std::size_t units = 0;
  if (held_) {
    utf16_[0] = held_;
    offsets_[0] = -2;  // held_at_
    units = 1;
  }
  held_ = 0;
  const char* source = bytes.data();
  UErrorCode counted = U_ZERO_ERROR;
  const std::size_t held_bytes =
      static_cast<std::size_t>(std::max(ucnv_toUCountPending(conv, &counted), 0));
  // Where ICU's fault begins. Its account of the bytes is exact when the converter held none
  // from the chunk before; when it did, the fault is found again from a copy of the state before
  // this chunk, made only then.
  std::unique_ptr<UConverter, decltype(&ucnv_close)> before(nullptr, &ucnv_close);
  if (held_bytes > 0) {
    UErrorCode cloned = U_ZERO_ERROR;
    before.reset(ucnv_clone(conv, &cloned));
    if (U_FAILURE(cloned)) throw std::bad_alloc();
  }
  const auto icu_fault = [&]() -> std::size_t {
    if (held_bytes > 0) return fault_in(before.get(), bytes, last);
    char invalid[32];
    std::int8_t invalid_length = sizeof invalid;
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidChars(conv, invalid, &invalid_length, &ignored);
    // Converters that keep a character's first bytes in a state of their own (HZ) count them
    // among the invalid bytes, though they came with the chunk before.
    const std::size_t consumed = passed_ + static_cast<std::size_t>(source - bytes.data());
    return consumed - std::min(consumed, static_cast<std::size_t>(invalid_length));
  };
  std::size_t fault = kNoError;
  for (;;) {
    UChar* const begin = reinterpret_cast<UChar*>(utf16_.data());
    UChar* target = begin + units;
    UErrorCode status = U_ZERO_ERROR;
    // Offsets are kept only from where this round writes; ICU gives each unit the offset in
    // `bytes` of the character it came from, -1 for one begun in the chunk before.
    std::int32_t* offsets = offsets_.data() + units;
    const char* const round_start = source;
    ucnv_toUnicode(conv, &target, begin + utf16_.size(), &source, bytes.data() + bytes.size(),
                   offsets, last, &status);
    for (std::size_t u = static_cast<std::size_t>(offsets - offsets_.data()),
                     end = static_cast<std::size_t>(target - begin);
         u < end; ++u) {
      if (offsets_[u] >= 0) offsets_[u] += static_cast<std::int32_t>(round_start - bytes.data());
    }
    units = static_cast<std::size_t>(target - begin);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      utf16_.resize(utf16_.size() * 2);
      offsets_.resize(utf16_.size());
      continue;
    }
    if (U_FAILURE(status)) fault = icu_fault();
    break;
  }
  // Converters that write UTF-16 as they read it (SCSU, BOCU-1, UTF-7) may give half a surrogate
  // pair alone, which is no character: a fault where its bytes begin, as ICU tells them, before
  // any fault ICU found after it.
  const auto source_of = [&](std::size_t u) {
    if (offsets_[u] == -2) return held_at_;
    if (offsets_[u] < 0) return passed_ - std::min(passed_, held_bytes);
    return passed_ + static_cast<std::size_t>(offsets_[u]);
  };
  // The characters before a fault are written all the same: the text ends there.
  const auto write = [&](std::size_t whole) {
    const std::size_t at = out.size();
    out.resize(at + whole * 3);
    std::int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data() + at, static_cast<std::int32_t>(whole * 3), &written,
                reinterpret_cast<const UChar*>(utf16_.data()), static_cast<std::int32_t>(whole),
                &status);
    out.resize(at + static_cast<std::size_t>(written));
  };
  for (std::size_t u = 0; u < units; ++u) {
    const char16_t c = utf16_[u];
    if (U16_IS_LEAD(c)) {
      if (u + 1 < units && U16_IS_TRAIL(utf16_[u + 1])) {
        ++u;
      } else if (u + 1 < units || last || fault != kNoError) {
        write(u);
        return source_of(u);
      }
    } else if (U16_IS_TRAIL(c)) {
      write(u);
      return source_of(u);
    }
  }
  if (fault != kNoError) {
    write(units);
    return fault;
  }
  if (!last && units > 0 && U16_IS_LEAD(utf16_[units - 1])) {
    held_at_ = source_of(units - 1);
    held_ = utf16_[--units];
  }
  passed_ += bytes.size();
  write(units);
  return kNoError;
}

}  // namespace cipin
