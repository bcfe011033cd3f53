// Readable test failure messages and test names for the counting types and test tables.
#pragma once

#include <ostream>

#include "count/word_tally.h"

namespace cipin {

inline void PrintTo(const ranking_entry& e, std::ostream* os) {
  *os << "(" << e.word << ", " << e.count << ")";
}

namespace testing {

// A row of a test table prints as its name, or else as its text.
template <class Row>
requires requires(const Row& r) { r.name; }
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

template <class Row>
requires(
    requires(const Row& r) { r.text; } &&
    !requires(const Row& r) { r.name; }) void PrintTo(const Row& row, std::ostream* os) {
  *os << row.text;
}

}  // namespace testing
}  // namespace cipin
