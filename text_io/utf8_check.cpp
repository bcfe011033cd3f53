#include "text_io/utf8_check.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define CIPIN_UTF8_SSSE3 1
#endif

namespace cipin {
namespace {

std::optional<std::size_t> find_from(std::string_view text, std::size_t pos) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  while (pos < text.size()) {
    if (bytes[pos] < 0x80) {
      ++pos;
      continue;
    }
    UChar32 c;
    std::int32_t length = 0;
    U8_NEXT(bytes + pos, length,
            static_cast<std::int32_t>(std::min<std::size_t>(text.size() - pos, 4)), c);
    if (c < 0) return pos;
    pos += static_cast<std::size_t>(length);
  }
  return std::nullopt;
}

#ifdef CIPIN_UTF8_SSSE3
// Sixteen bytes at once, by table lookups on the nibbles of each byte and of the byte before it:
// each kind of fault is a bit, set in all three tables only for the pairs that show it, so a
// byte pair is faulty when the three lookups share a bit. Continuations are then matched to the
// three- and four-byte leads two and three bytes back.
enum fault : std::uint8_t {
  kTooShort = 1 << 0,      // a lead not followed by a continuation
  kTooLong = 1 << 1,       // a continuation after an ASCII byte
  kOverlong3 = 1 << 2,     // E0 80..9F
  kTooLarge = 1 << 3,      // F4 90..BF, F5..FF
  kSurrogate = 1 << 4,     // ED A0..BF
  kOverlong2 = 1 << 5,     // C0, C1
  kTooLarge1000 = 1 << 6,  // F5..FF 80..8F
  kOverlong4 = 1 << 6,     // F0 80..8F
  kTwoConts = 1 << 7,      // a continuation after a continuation: right only as the 3rd or 4th
};
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;
constexpr std::uint8_t kLarge = kCarry | kTooLarge | kTooLarge1000;

alignas(16) constexpr std::uint8_t kByOneHigh[16] = {
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTwoConts,
    kTwoConts,
    kTwoConts,
    kTwoConts,
    kTooShort | kOverlong2,
    kTooShort,
    kTooShort | kOverlong3 | kSurrogate,
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
alignas(16) constexpr std::uint8_t kByOneLow[16] = {kCarry | kOverlong3 | kOverlong2 | kOverlong4,
                                                    kCarry | kOverlong2,
                                                    kCarry,
                                                    kCarry,
                                                    kCarry | kTooLarge,
                                                    kLarge,
                                                    kLarge,
                                                    kLarge,
                                                    kLarge,
                                                    kLarge,
                                                    kLarge,
                                                    kLarge,
                                                    kLarge,
                                                    kLarge | kSurrogate,
                                                    kLarge,
                                                    kLarge};
alignas(16) constexpr std::uint8_t kByTwoHigh[16] = {
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort};

[[gnu::target("ssse3")]] inline __m128i table(const std::uint8_t (&t)[16]) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(t));
}

// The faults of the 16 bytes of `input`, given the 16 before them: nonzero bytes where one is.
[[gnu::target("ssse3")]] inline __m128i faults(__m128i input, __m128i previous) {
  const __m128i low_nibble = _mm_set1_epi8(0x0F);
  const __m128i before1 = _mm_alignr_epi8(input, previous, 15);
  const __m128i special = _mm_and_si128(
      _mm_and_si128(_mm_shuffle_epi8(table(kByOneHigh),
                                     _mm_and_si128(_mm_srli_epi16(before1, 4), low_nibble)),
                    _mm_shuffle_epi8(table(kByOneLow), _mm_and_si128(before1, low_nibble))),
      _mm_shuffle_epi8(table(kByTwoHigh), _mm_and_si128(_mm_srli_epi16(input, 4), low_nibble)));
  // A byte two after E0..FF or three after F0..FF must be a continuation, and is the only place
  // where one may follow another: its kTwoConts bit must be set exactly there.
  const __m128i third = _mm_subs_epu8(_mm_alignr_epi8(input, previous, 14), _mm_set1_epi8(0x60));
  const __m128i fourth = _mm_subs_epu8(_mm_alignr_epi8(input, previous, 13), _mm_set1_epi8(0x70));
  const __m128i must_continue =
      _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  return _mm_xor_si128(must_continue, special);
}

// Whether `count` blocks from `block` hold a fault; `previous` is the block before them, and then
// the last of them.
[[gnu::target("ssse3")]] inline bool faulty(const std::uint8_t* block, int count,
                                            __m128i& previous) {
  __m128i found = _mm_setzero_si128();
  for (int k = 0; k < count; ++k) {
    const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
    found = _mm_or_si128(found, faults(input, previous));
    previous = input;
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(found, _mm_setzero_si128())) != 0xFFFF;
}

[[gnu::target("ssse3")]] std::optional<std::size_t> find_by_blocks(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t n = text.size();
  __m128i previous = _mm_setzero_si128();
  // The bytes before `at` are well formed, but for a last character that may lack continuations.
  // Four blocks go between tests of what they found; a loop that stops short of the end has
  // found a fault at `at`.
  std::size_t at = 0;
  while (at + 64 <= n && !faulty(bytes + at, 4, previous)) at += 64;
  while (at + 64 > n && at + 16 <= n && !faulty(bytes + at, 1, previous)) at += 16;
  if (at + 16 > n) {
    // The rest (at most 15 bytes) zero-padded: a lead followed by a zero is a fault, so a text
    // that stops within a character is caught.
    alignas(16) std::uint8_t tail[16] = {};
    std::memcpy(tail, bytes + at, n - at);
    if (!faulty(tail, 1, previous)) return std::nullopt;
  }
  // The fault lies at or after `at`, or it is the last character before `at`, running into it:
  // the reading by character starts where that character does, at most four bytes back.
  std::size_t from = at;
  while (from > 0 && at - from < 4) {
    --from;
    if ((bytes[from] & 0xC0) != 0x80) break;
  }
  return find_from(text, from);
}
#endif

}  // namespace

std::optional<std::size_t> find_invalid_utf8_by_character(std::string_view text) {
  return find_from(text, 0);
}

std::optional<std::size_t> find_invalid_utf8(std::string_view text) {
#ifdef CIPIN_UTF8_SSSE3
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) return find_by_blocks(text);
#endif
  return find_invalid_utf8_by_character(text);
}

}  // namespace cipin
