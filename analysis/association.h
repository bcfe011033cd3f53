// association: the measures of how strongly two events go together, on counts: collocates
// (a word near another) and keyness (a word in one corpus against another). Each is computed in
// one fixed order of operations, so a result is the same double wherever it is worked out.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace cipin {

enum class association { ll, mi, mi3, t, dice };

// association_named: "ll", "mi", "mi3", "t" or "dice"; nullopt for anything else.
// association_name: the name of `m`, as association_named reads it.
std::optional<association> association_named(std::string_view name);
std::string_view association_name(association m);

// g2_term: o · ln(o / e), 0 when o or e is not above 0 (a cell that is empty, or that windows
// overlapping each other made impossible).
double g2_term(double o, double e);

// collocation_score: the measure `m` of a collocate seen `o` times in `w` window places around a
// node word of frequency `fn`, the collocate having frequency `fc` among `n` tokens:
// E = w·fc/n; MI = log2(o/E); MI3 = log2(o³/E); t = (o−E)/√o; Dice = 2o/(fn+fc); ll = G² of the
// table o, w−o, fc−o, n−w−fc+o against row × column / n. o is at least 1.
double collocation_score(association m, std::uint64_t o, std::uint64_t w, std::uint64_t fn,
                         std::uint64_t fc, std::uint64_t n);

// keyness_g2: G² of a count `a` of `n1` words against `b` of `n2`; log_ratio: log2 of the
// relative frequencies, `b` taken as 0.5 when 0.
double keyness_g2(std::uint64_t a, std::uint64_t b, std::uint64_t n1, std::uint64_t n2);
double log_ratio(std::uint64_t a, std::uint64_t b, std::uint64_t n1, std::uint64_t n2);

}  // namespace cipin
