// conversion_builder: compiles OpenCC's dictionaries (as `opencc_dict -t text` writes them) and
// the configurations that chain them into the bytes of conversion_tables (model/). Used by the
// build-time compiler and by tests that pin a rule on hand-made tables.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cipin {

struct conversion_table_source {
  std::string_view name;  // the table's name ("TSPhrases"), used by configurations and reports
  std::string_view text;  // lines "KEY\tVALUE [VALUE...]"
};

struct conversion_config_source {
  std::string_view name;          // "t2s"
  std::string_view segmentation;  // a table's name
  // The conversion chain: each step a group of tables by name, tried in order.
  std::vector<std::vector<std::string_view>> steps;
};

struct compiled_conversion {
  std::vector<std::byte> bytes;  // for conversion_tables::view; empty on error
  std::string error;             // empty on success, else "NAME:LINE: what is wrong" or a reason
};

// compile_conversion: the tables of `tables` and the configurations of `configs`, recording
// `provenance` (at most 255 bytes). An entry converts its key to its first value, as OpenCC
// does. Errors: a line that is not "KEY<TAB>VALUE..." (blank lines included), text that is not
// UTF-8, a key twice in one table, a key longer than 64 characters, and a first value that has
// not as many code points as its key: converted text is mapped back to the original character
// by character, which only holds while no entry changes the length. A configuration naming a
// table not given, with no steps, more than 4, or a group of more than 4 tables is an error too.
// The bytes are checked with conversion_tables::verify before they are returned. Only memory
// running out throws (std::bad_alloc). O(size of the tables · log).
compiled_conversion compile_conversion(std::span<const conversion_table_source> tables,
                                       std::span<const conversion_config_source> configs,
                                       std::string_view provenance);

}  // namespace cipin
