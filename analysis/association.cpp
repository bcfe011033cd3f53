/*
 * Turns plain counts into association scores, and maps measures to names and back through one
 * table. Both G² scores add up terms of an observed count against an expected one, and a term
 * where either is not above 0 adds nothing. No state is kept, so calls need no order.
 */
#include "analysis/association.h"

#include <cmath>

namespace cipin {

namespace {

constexpr struct {
  std::string_view name;
  association measure;
} kMeasures[] = {{"ll", association::ll},
                 {"mi", association::mi},
                 {"mi3", association::mi3},
                 {"t", association::t},
                 {"dice", association::dice}};

}  // namespace

std::optional<association> association_named(std::string_view name) {
  for (const auto& m : kMeasures) {
    if (m.name == name) return m.measure;
  }
  return std::nullopt;
}

std::string_view association_name(association m) {
  for (const auto& k : kMeasures) {
    if (k.measure == m) return k.name;
  }
  return {};
}

double g2_term(double o, double e) { return o > 0 && e > 0 ? o * std::log(o / e) : 0.0; }

double collocation_score(association m, std::uint64_t o, std::uint64_t w, std::uint64_t fn,
                         std::uint64_t fc, std::uint64_t n) {
  const double O = static_cast<double>(o), W = static_cast<double>(w), Fc = static_cast<double>(fc),
               N = static_cast<double>(n);
  // With o = 4, w = 100, fc = 50 and n = 10000, e is 0.5: MI is log2(8) = 3, MI3 is log2(128) = 7
  // and t is 3.5 / 2 = 1.75.
  const double e = W * Fc / N;
  switch (m) {
    case association::mi:
      return std::log2(O / e);
    case association::mi3:
      return std::log2(O * O * O / e);
    case association::t:
      return (O - e) / std::sqrt(O);
    case association::dice:
      return 2.0 * O / (static_cast<double>(fn) + Fc);
    case association::ll:
      break;
  }
  // The cells as signed values: where windows overlap, a collocate can fill more places than
  // it occurs, and a cell goes below 0.
  const double o11 = O, o12 = W - O, o21 = Fc - O, o22 = N - W - Fc + O;
  const double r1 = W, r2 = N - W, c1 = Fc, c2 = N - Fc;
  return 2.0 * (g2_term(o11, r1 * c1 / N) + g2_term(o12, r1 * c2 / N) + g2_term(o21, r2 * c1 / N) +
                g2_term(o22, r2 * c2 / N));
}

double keyness_g2(std::uint64_t a, std::uint64_t b, std::uint64_t n1, std::uint64_t n2) {
  const double A = static_cast<double>(a), B = static_cast<double>(b), N1 = static_cast<double>(n1),
               N2 = static_cast<double>(n2);
  // Both expected counts share the pooled rate: 30 and 10 in two corpora of 1000 words give 20
  // each.
  const double e1 = N1 * (A + B) / (N1 + N2), e2 = N2 * (A + B) / (N1 + N2);
  return 2.0 * (g2_term(A, e1) + g2_term(B, e2));
}

double log_ratio(std::uint64_t a, std::uint64_t b, std::uint64_t n1, std::uint64_t n2) {
  // The 0.5 keeps the divisor above 0: with corpora of equal size, a = 8 against b = 0 gives
  // log2(16) = 4.
  const double B = b == 0 ? 0.5 : static_cast<double>(b);
  return std::log2((static_cast<double>(a) / static_cast<double>(n1)) /
                   (B / static_cast<double>(n2)));
}

}  // namespace cipin
