// Readable test failure messages for the counting types.
#pragma once

#include <ostream>

#include "counting/word_tally.h"

namespace cipin {

inline void PrintTo(const ranking_entry& e, std::ostream* os) {
  *os << "(" << e.word << ", " << e.count << ")";
}

}  // namespace cipin
