#include "text_io/idf_file.h"

#include <algorithm>
#include <vector>

#include "model/idf_line.h"
#include "text_io/text_lines.h"

namespace cipin {

std::string read_idf_file(byte_source& source, const std::string& name, idf_table& table) {
  std::string fault = for_each_line(
      source,
      [&](std::string_view line, std::size_t number) -> std::string {
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) return {};
        const auto entry = parse_idf_line(line);
        if (!entry) return name + ":" + std::to_string(number) + ": expected \"word idf\"";
        table.values[std::string(entry->first)] = entry->second;
        return {};
      },
      name + ": ");
  if (!fault.empty()) return fault;
  std::vector<double> sorted;
  sorted.reserve(table.values.size());
  for (const auto& [word, value] : table.values) sorted.push_back(value);
  std::sort(sorted.begin(), sorted.end());
  table.median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
  return {};
}

}  // namespace cipin
