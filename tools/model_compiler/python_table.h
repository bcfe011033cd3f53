// python_table: reads the HMM tables, which ship as Python source files holding one literal
// `P = {...}` of nested dicts with string keys and float leaves. Only that data subset is
// understood; anything else is an error, so a changed file cannot be misread silently.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cipin {

struct python_entry;

struct python_value {
  bool is_dict = false;
  double number = 0;
  int line = 0;                       // where the value starts, for error messages
  std::vector<python_entry> entries;  // in file order, when is_dict
};

struct python_entry {
  std::u32string key;
  python_value value;
};

struct python_table {
  python_value value;  // the literal assigned to P
  std::string error;   // empty on success, else "LINE: what is wrong"
};

// parse_python_table: the literal assigned to `P` in `source`. Accepts `from ... import ...`
// lines, comments and blank lines around it. Keys are single- or double-quoted strings with
// Python escapes (\uXXXX, \UXXXXXXXX, \xXX, \\, \', \", \n, \t, \r); numbers are decimal floats
// with optional sign and exponent, converted with correct rounding. Linear in the source size.
python_table parse_python_table(std::string_view source);

}  // namespace cipin
