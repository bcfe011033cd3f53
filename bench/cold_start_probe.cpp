// Prints how many nanoseconds the first segmentation of a press-sized text in a fresh process
// takes beyond the second one. Started by the benchmarks, once per measurement.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "segment/segmenter.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  std::string text(16384, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
  if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0) text.pop_back();

  using clock = std::chrono::steady_clock;
  std::size_t tokens = 0;
  auto count = [&](std::string_view) { ++tokens; };
  auto t0 = clock::now();
  cipin::segmenter first;  // the model is first touched here
  first.segment(text, count);
  auto t1 = clock::now();
  cipin::segmenter second;
  second.segment(text, count);
  auto t2 = clock::now();
  long long extra =
      std::chrono::duration_cast<std::chrono::nanoseconds>((t1 - t0) - (t2 - t1)).count();
  std::printf("%lld\n", extra);
  return tokens == 0;
}
