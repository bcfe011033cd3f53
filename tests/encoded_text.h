// encoded_text: UTF-8 test text in another encoding, converted by ICU.
#pragma once

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace cipin::testing {

// encoded: `utf8` in `encoding` (any name ICU knows); fails the test if ICU cannot convert it.
inline std::string encoded(std::string_view utf8, const char* encoding) {
  std::string out(utf8.size() * 4 + 16, '\0');
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t n =
      ucnv_convert(encoding, "UTF-8", out.data(), static_cast<std::int32_t>(out.size()),
                   utf8.data(), static_cast<std::int32_t>(utf8.size()), &status);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  out.resize(static_cast<std::size_t>(std::max(n, 0)));
  return out;
}

}  // namespace cipin::testing
