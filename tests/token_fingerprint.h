// token_fingerprint: a sequence of tokens folded into their number and a hash of their lengths.
// Tokens tile the text they come from, so for one text it pins every boundary.
#pragma once

#include <cstdint>
#include <string_view>

namespace cipin::testing {

struct token_fingerprint {
  std::uint64_t tokens = 0;
  std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a

  void add(std::string_view token) {
    ++tokens;
    hash = (hash ^ token.size()) * 0x100000001b3ull;
  }
};

}  // namespace cipin::testing
