/*
 * Turns files into strings and UTF-8 into code points, and writes finished bytes back out;
 * failures come back as return values for the caller to act on.
 */
#include "tools/model_compiler/compiler_io.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace cipin {

std::string located(std::string_view name, std::size_t line, std::string_view message) {
  return std::string(name) + ":" + std::to_string(line) + ": " + std::string(message);
}

bool decode_utf8(std::string_view text, std::u32string& out) {
  out.clear();
  for (std::int32_t i = 0, n = static_cast<std::int32_t>(text.size()); i < n;) {
    UChar32 c;
    U8_NEXT(text.data(), i, n, c);
    if (c < 0) return false;
    out.push_back(static_cast<char32_t>(c));
  }
  return true;
}

bool read_source(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  // An empty file sets failbit on `buffer`, not on `in`, so it still reads successfully as empty
  // text.
  buffer << in.rdbuf();
  out = std::move(buffer).str();
  return !in.bad();
}

int write_compiled(std::string_view program, const std::string& path,
                   std::span<const std::byte> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the test below also catches a write that fails this
  // late, such as on a full disk.
  out.close();
  if (!out) {
    std::cerr << program << ": cannot write " << path << "\n";
    std::remove(path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace cipin
