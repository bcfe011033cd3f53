// whole_decode: a text decoded by ICU in one call, the reference the decoding by chunks is
// checked against.
#pragma once

#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cipin::testing {

struct whole_decoded {
  std::string utf8;  // when bad_byte is npos
  std::size_t bad_byte = std::string::npos;
  // The fault is half a surrogate pair; ICU's offsets of such units in SCSU's Unicode mode may be
  // a unit early, so bad_byte can be two bytes before the fault.
  bool lone_surrogate = false;
};

// whole_decode: `bytes` decoded from `encoding` strictly (ICU's stop callback): the UTF-8, or
// the offset of the first byte of the first sequence that does not decode, or of the character
// that decodes to half a surrogate pair alone.
inline whole_decoded whole_decode(std::string_view bytes, const char* encoding) {
  whole_decoded result;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> conv(ucnv_open(encoding, &status),
                                                          &ucnv_close);
  if (U_FAILURE(status)) {
    result.bad_byte = 0;
    return result;
  }
  ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  std::u16string utf16(bytes.size() * 4 + 16, u'\0');  // room for every converter at once
  std::vector<std::int32_t> offsets(utf16.size());
  UChar* target = reinterpret_cast<UChar*>(utf16.data());
  const char* source = bytes.data();
  ucnv_toUnicode(conv.get(), &target, target + utf16.size(), &source, bytes.data() + bytes.size(),
                 offsets.data(), /*flush=*/true, &status);
  // Half a surrogate pair alone comes before any fault that stopped ICU after it.
  utf16.resize(static_cast<std::size_t>(target - reinterpret_cast<UChar*>(utf16.data())));
  for (std::size_t u = 0; u < utf16.size(); ++u) {
    if (U16_IS_LEAD(utf16[u]) && u + 1 < utf16.size() && U16_IS_TRAIL(utf16[u + 1])) {
      ++u;
    } else if (U16_IS_SURROGATE(utf16[u])) {
      result.bad_byte = static_cast<std::size_t>(offsets[u]);
      result.lone_surrogate = true;
      return result;
    }
  }
  if (U_FAILURE(status)) {
    char invalid[32];
    std::int8_t length = sizeof invalid;
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidChars(conv.get(), invalid, &length, &ignored);
    result.bad_byte =
        static_cast<std::size_t>(source - bytes.data()) - static_cast<std::size_t>(length);
    return result;
  }
  result.utf8.resize(utf16.size() * 3);
  std::int32_t written = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(result.utf8.data(), static_cast<std::int32_t>(result.utf8.size()), &written,
              reinterpret_cast<const UChar*>(utf16.data()), static_cast<std::int32_t>(utf16.size()),
              &status);
  result.utf8.resize(static_cast<std::size_t>(written));
  return result;
}

}  // namespace cipin::testing
