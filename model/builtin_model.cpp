#include "model/model.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// Delimit the model bytes embedded by builtin_model.S.in.
extern "C" const unsigned char cipin_builtin_model_begin[];
extern "C" const unsigned char cipin_builtin_model_end[];

namespace cipin {
namespace {

// Maps every page of the embedded model in one call. Faulting them in one by one during the
// first press costs far more (each fault is a trap), and the pages are shared page cache, so
// this adds no private memory. Where the kernel lacks the call, pages fault in as used.
void prefault(std::span<const std::byte> bytes) {
#ifdef MADV_POPULATE_READ
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data()) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(bytes.data() + bytes.size());
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_READ);
#else
  (void)bytes;
#endif
}

}  // namespace

const model& model::builtin() {
  static const model m = [] {
    auto bytes = std::as_bytes(
        std::span(cipin_builtin_model_begin, cipin_builtin_model_end - cipin_builtin_model_begin));
    std::optional<model> viewed = view(bytes);
    if (!viewed) {
      // Only a broken build gets here: the bytes were written by our own compiler.
      std::fputs("cipin: the embedded model is damaged\n", stderr);
      std::abort();
    }
    prefault(bytes);
    return *viewed;
  }();
  return m;
}

}  // namespace cipin
