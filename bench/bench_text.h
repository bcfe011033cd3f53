// The benchmark text (Chinese manual pages), read once per benchmark binary.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace cipin::bench {

inline const std::string& bench_text() {
  static const std::string text = [] {
    std::ifstream in(CIPIN_BENCH_TEXT, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (buffer.str().empty()) throw std::runtime_error("missing " CIPIN_BENCH_TEXT);
    return std::move(buffer).str();
  }();
  return text;
}

}  // namespace cipin::bench
