#include <cstdio>
#include <cstdlib>

#include "model/conversion_tables.h"

// Delimit the bytes embedded by builtin_conversion.S.in.
extern "C" const unsigned char cipin_builtin_conversion_begin[];
extern "C" const unsigned char cipin_builtin_conversion_end[];

namespace cipin {

const conversion_tables& conversion_tables::builtin() {
  static const conversion_tables tables = [] {
    std::optional<conversion_tables> viewed = view(
        std::as_bytes(std::span(cipin_builtin_conversion_begin,
                                cipin_builtin_conversion_end - cipin_builtin_conversion_begin)));
    if (!viewed) {
      // Only a broken build gets here: the bytes were written by our own compiler.
      std::fputs("cipin: the embedded conversion tables are damaged\n", stderr);
      std::abort();
    }
    return *viewed;
  }();
  return tables;
}

}  // namespace cipin
