// cipin-compile-model [--source TEXT] DICT START TRANS EMIT OUT: compiles the dictionary and HMM
// tables into the model that the build embeds, recording TEXT as where they came from. Any
// malformed input fails the build with "FILE:LINE: reason".
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "tools/model_compiler/model_builder.h"

namespace {

bool read_file(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  out = std::move(buffer).str();
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view provenance;
  if (argc > 2 && std::string_view(argv[1]) == "--source") {
    provenance = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc != 6) {
    std::cerr << "usage: cipin-compile-model [--source TEXT] DICT PROB_START PROB_TRANS PROB_EMIT "
                 "OUT\n";
    return 2;
  }
  std::string texts[4];
  for (int i = 0; i < 4; ++i) {
    if (!read_file(argv[i + 1], texts[i])) {
      std::cerr << "cipin-compile-model: cannot read " << argv[i + 1] << "\n";
      return 1;
    }
  }
  cipin::compiled_model compiled = cipin::compile_model({{argv[1], texts[0]},
                                                         {argv[2], texts[1]},
                                                         {argv[3], texts[2]},
                                                         {argv[4], texts[3]},
                                                         provenance});
  if (!compiled.error.empty()) {
    std::cerr << compiled.error << "\n";
    return 1;
  }
  std::ofstream out(argv[5], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(compiled.bytes.data()),
            static_cast<std::streamsize>(compiled.bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "cipin-compile-model: cannot write " << argv[5] << "\n";
    std::remove(argv[5]);
    return 1;
  }
  return 0;
}
