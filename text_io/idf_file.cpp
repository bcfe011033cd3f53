/*
 * Passes each line to add_idf_line, stops at the first one refused, and calls settle_median only
 * once the whole source has been read without a fault.
 */
#include "text_io/idf_file.h"

#include "text_io/text_lines.h"

namespace cipin {

std::string read_idf_file(byte_source& source, const std::string& name, idf_table& table) {
  std::string fault = for_each_line(
      source,
      [&](std::string_view line, std::size_t number) -> std::string {
        if (add_idf_line(line, table)) return {};
        return name + ":" + std::to_string(number) + ": expected \"word idf\"";
      },
      name + ": ");
  if (!fault.empty()) return fault;
  settle_median(table);
  return {};
}

}  // namespace cipin
