// idf_file: a table of inverse document frequencies that a user gives for TF-IDF keywords, in
// the format of the built-in one: "word idf" a line.
#pragma once

#include <string>

#include "model/idf_table.h"
#include "text_io/text_input.h"

namespace cipin {

// read_idf_file: reads the table from `source`, called `name` in reports, into `table`: a word
// listed twice keeps its last value; blank lines are skipped. Returns "" or the first error,
// "NAME:LINE: expected \"word idf\"" or the source's fault; the table is then of no use.
// Memory: the table, and a chunk of the text. Throws std::bad_alloc.
std::string read_idf_file(byte_source& source, const std::string& name, idf_table& table);

}  // namespace cipin
