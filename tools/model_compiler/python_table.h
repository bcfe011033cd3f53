// python_table: reads the HMM tables, which ship as Python source files holding one literal
// `P = {...}` of nested dicts keyed by strings or tuples of strings, with float or tuple leaves.
// Only that data subset is understood; anything else is an error, so a changed file cannot be
// misread silently.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cipin {

struct python_entry;

struct python_value {
  enum class kind { number, string, tuple, dict };
  kind is = kind::number;
  double number = 0;
  int line = 0;                       // where the value starts, for error messages
  std::u32string text;                // when a string
  std::vector<python_value> items;    // when a tuple
  std::vector<python_entry> entries;  // in file order, when a dict
  bool is_dict() const { return is == kind::dict; }
};

// A key is a string (in `key`) or a tuple of strings (in `key_tuple`, `key` then empty).
struct python_entry {
  std::u32string key;
  std::vector<std::u32string> key_tuple;
  python_value value;
};

struct python_table {
  python_value value;  // the literal assigned to P
  std::string error;   // empty on success, else "LINE: what is wrong"
};

// parse_python_table: the literal assigned to `P` in `source`. Accepts `from ... import ...`
// lines, comments and blank lines around it. Keys are single- or double-quoted strings with
// Python escapes (\uXXXX, \UXXXXXXXX, \xXX, \\, \', \", \n, \t, \r), or tuples of such strings;
// values are dicts, strings, tuples (a trailing comma allowed) and numbers, decimal floats with
// optional sign and exponent, converted with correct rounding. Linear in the source size.
python_table parse_python_table(std::string_view source);

}  // namespace cipin
