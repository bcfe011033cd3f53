// cipin-compile-model [--source TEXT] DICT START TRANS EMIT [--tagging START TRANS EMIT STATES]
// [--idf IDF] OUT: compiles the dictionary, the HMM tables, the tagging HMM's tables and the
// keyword table into the model that the build embeds, recording TEXT as where they came from.
// Any malformed input fails the build with "FILE:LINE: reason".
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/model_compiler/compiler_io.h"
#include "tools/model_compiler/model_builder.h"

namespace {

constexpr const char* kUsage =
    "usage: cipin-compile-model [--source TEXT] DICT PROB_START PROB_TRANS PROB_EMIT "
    "[--tagging POS_START POS_TRANS POS_EMIT CHAR_STATE_TAB] [--idf IDF] OUT\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string_view provenance;
  if (args.size() > 1 && args[0] == "--source") {
    provenance = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  // The paths in the order of `sources` below; an empty one is a table not given.
  std::vector<std::string_view> paths(10);
  std::size_t at = 0;
  for (std::size_t i = 0; i < 4 && at < args.size(); ++i) paths[i] = args[at++];
  if (at + 5 <= args.size() && args[at] == "--tagging") {
    for (std::size_t i = 4; i < 8; ++i) paths[i] = args[at + 1 + i - 4];
    at += 5;
  }
  if (at + 2 <= args.size() && args[at] == "--idf") {
    paths[8] = args[at + 1];
    at += 2;
  }
  if (paths[3].empty() || at + 1 != args.size()) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string out_path(args[at]);
  std::vector<std::string> texts(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!paths[i].empty() && !cipin::read_source(std::string(paths[i]), texts[i])) {
      std::cerr << "cipin-compile-model: cannot read " << paths[i] << "\n";
      return 1;
    }
  }
  cipin::model_sources sources{{paths[0], texts[0]}, {paths[1], texts[1]},
                               {paths[2], texts[2]}, {paths[3], texts[3]},
                               {paths[4], texts[4]}, {paths[5], texts[5]},
                               {paths[6], texts[6]}, {paths[7], texts[7]},
                               {paths[8], texts[8]}, provenance};
  cipin::compiled_model compiled = cipin::compile_model(sources);
  if (!compiled.error.empty()) {
    std::cerr << compiled.error << "\n";
    return 1;
  }
  return cipin::write_compiled("cipin-compile-model", out_path, compiled.bytes);
}
