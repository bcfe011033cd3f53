// cipin-compile-conversion [--source TEXT] (--table NAME FILE)... (--config NAME SEGMENTATION
// STEP...)... OUT: compiles OpenCC's dictionaries, written as text by `opencc_dict -t text`, and
// the configurations that chain them (each STEP a comma-separated group of table names) into the
// conversion tables that the build embeds. Any malformed input fails the build with its reason.
#include <cstdio>
#include <deque>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/model_compiler/compiler_io.h"
#include "tools/model_compiler/conversion_builder.h"

namespace {

constexpr const char* kUsage =
    "usage: cipin-compile-conversion [--source TEXT] (--table NAME FILE)... "
    "(--config NAME SEGMENTATION STEP...)... OUT\n";

std::vector<std::string_view> split_commas(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t comma = text.find(',');
    parts.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return parts;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string_view provenance;
  std::deque<std::string> texts;
  std::vector<cipin::conversion_table_source> tables;
  std::vector<cipin::conversion_config_source> configs;
  std::size_t at = 0;
  while (at + 1 < args.size()) {
    if (args[at] == "--source") {
      provenance = args[at + 1];
      at += 2;
    } else if (args[at] == "--table" && at + 2 < args.size()) {
      std::string text;
      if (!cipin::read_source(std::string(args[at + 2]), text)) {
        std::cerr << "cipin-compile-conversion: cannot read " << args[at + 2] << "\n";
        return 1;
      }
      texts.push_back(std::move(text));
      tables.push_back({args[at + 1], texts.back()});
      at += 3;
    } else if (args[at] == "--config" && at + 3 < args.size()) {
      cipin::conversion_config_source config{args[at + 1], args[at + 2], {}};
      at += 3;
      while (at + 1 < args.size() && !args[at].starts_with("--")) {
        config.steps.push_back(split_commas(args[at++]));
      }
      configs.push_back(std::move(config));
    } else {
      break;
    }
  }
  if (at + 1 != args.size() || tables.empty() || configs.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string out_path(args[at]);
  const cipin::compiled_conversion compiled =
      cipin::compile_conversion(tables, configs, provenance);
  if (!compiled.error.empty()) {
    std::cerr << compiled.error << "\n";
    return 1;
  }
  return cipin::write_compiled("cipin-compile-conversion", out_path, compiled.bytes);
}
