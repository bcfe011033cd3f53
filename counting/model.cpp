#include "counting/model.h"

#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Delimit the model bytes embedded by builtin_model.S.in.
extern "C" const unsigned char cipin_builtin_model_begin[];
extern "C" const unsigned char cipin_builtin_model_end[];

namespace cipin {

namespace fmt = model_format;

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

std::optional<model> model::view(std::span<const std::byte> bytes) {
  if (bytes.size() < sizeof(fmt::header) ||
      reinterpret_cast<std::uintptr_t>(bytes.data()) % alignof(fmt::unit) != 0) {
    return std::nullopt;
  }
  const auto* h = reinterpret_cast<const fmt::header*>(bytes.data());
  if (std::memcmp(h->magic, fmt::kMagic, sizeof h->magic) != 0 || h->version != fmt::kVersion ||
      h->total_size != bytes.size()) {
    return std::nullopt;
  }
  auto section_fits = [&](std::uint64_t offset, std::uint64_t size) {
    return offset % 16 == 0 && offset <= bytes.size() && size <= bytes.size() - offset;
  };
  if (h->unit_count == 0 || h->unit_count > fmt::kMaxUnits || h->symbol_count == 0 ||
      h->symbol_count >= h->unit_count || h->symbol_count > 0xFFFF || h->weight_count == 0 ||
      h->max_word_length == 0 || h->max_word_length > fmt::kMaxWordLength ||
      !section_fits(h->units_offset, std::uint64_t{h->unit_count} * sizeof(fmt::unit)) ||
      !section_fits(h->weights_offset, std::uint64_t{h->weight_count} * sizeof(double)) ||
      !section_fits(h->bmp_symbols_offset, 0x10000 * sizeof(std::uint16_t)) ||
      !section_fits(h->astral_offset,
                    std::uint64_t{h->astral_count} * sizeof(fmt::astral_symbol)) ||
      !section_fits(h->emit_offset,
                    std::uint64_t{fmt::kHanCount} * fmt::kStates * sizeof(double))) {
    return std::nullopt;
  }
  model m;
  const std::byte* base = bytes.data();
  m.header_ = h;
  m.units_ = reinterpret_cast<const fmt::unit*>(base + h->units_offset);
  m.weights_ = reinterpret_cast<const double*>(base + h->weights_offset);
  m.bmp_symbols_ = reinterpret_cast<const std::uint16_t*>(base + h->bmp_symbols_offset);
  m.astral_ = reinterpret_cast<const fmt::astral_symbol*>(base + h->astral_offset);
  m.emit_ = reinterpret_cast<const double*>(base + h->emit_offset);
  return m;
}

std::uint16_t model::astral_symbol(std::int32_t c) const {
  if (c < 0) return 0;
  const fmt::astral_symbol* end = astral_ + header_->astral_count;
  const fmt::astral_symbol* it = std::lower_bound(
      astral_, end, static_cast<std::uint32_t>(c),
      [](const fmt::astral_symbol& a, std::uint32_t cp) { return a.code_point < cp; });
  return it != end && it->code_point == static_cast<std::uint32_t>(c)
             ? static_cast<std::uint16_t>(it->symbol)
             : 0;
}

}  // namespace cipin
