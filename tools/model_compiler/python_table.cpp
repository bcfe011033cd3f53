/*
 * Recursive descent over one string with a single cursor: run() handles the top-level statements
 * and hands the literal to value(), which picks dict, tuple, string or number from the next
 * character, and dict and tuple call value() again for their contents. These methods advance the
 * shared pos_ and fill the caller's object in place. A method that fails stores its message in
 * error_ and returns false, which is passed straight up to run(), where the current line_ is put
 * in front. There is no recovery: the first failure ends the parse.
 */
#include "tools/model_compiler/python_table.h"

#include <unicode/utf8.h>
#include <cctype>
#include <charconv>

namespace cipin {
namespace {

class parser {
 public:
  explicit parser(std::string_view src) : src_(src) {}

  python_table run() {
    python_table out;
    bool assigned = false;
    // Each pass consumes a whole statement or returns: a character that cannot start a name gives
    // an empty word, which lands in the error branch, so the loop cannot stall. Imports may come
    // before or after the literal, while a second P is an error.
    while (skip_blank(), pos_ < src_.size()) {
      std::string_view word = identifier();
      if (word == "from") {
        if (!skip_import()) return fail(out);
      } else if (word == "P" && !assigned) {
        skip_blank();
        if (!expect('=')) return fail(out);
        if (!value(out.value)) return fail(out);
        assigned = true;
      } else {
        error_ = "expected `P = {...}`";
        return fail(out);
      }
    }
    if (!assigned) {
      error_ = "no `P = {...}` found";
      return fail(out);
    }
    return out;
  }

 private:
  // Leaves out.value as far as it was filled, so only an empty error tells the caller that the
  // table is complete.
  python_table& fail(python_table& out) {
    out.error = std::to_string(line_) + ": " + error_;
    return out;
  }

  // The one place that counts lines. That suffices because names, numbers and skip_import() stop
  // at a newline and string() rejects one.
  void skip_blank() {
    while (pos_ < src_.size()) {
      char c = src_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '#') {
        while (pos_ < src_.size() && src_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  std::string_view identifier() {
    std::size_t start = pos_;
    while (pos_ < src_.size() && (std::isalnum(static_cast<unsigned char>(src_[pos_])) ||
                                  src_[pos_] == '_' || src_[pos_] == '.')) {
      ++pos_;
    }
    return src_.substr(start, pos_ - start);
  }

  // The rest of `from module import name, name`, on one line.
  bool skip_import() {
    skip_inline();
    if (identifier().empty()) return error("expected a module name after `from`");
    skip_inline();
    if (identifier() != "import") return error("expected `import`");
    do {
      skip_inline();
      if (identifier().empty()) return error("expected a name after `import`");
      skip_inline();
    } while (pos_ < src_.size() && src_[pos_] == ',' && ++pos_);
    return true;
  }

  void skip_inline() {
    while (pos_ < src_.size() && (src_[pos_] == ' ' || src_[pos_] == '\t')) ++pos_;
  }

  bool error(std::string message) {
    error_ = std::move(message);
    return false;
  }

  bool expect(char c) {
    if (pos_ < src_.size() && src_[pos_] == c) {
      ++pos_;
      return true;
    }
    return error(std::string("expected '") + c + "'");
  }

  bool at(char c) const { return pos_ < src_.size() && src_[pos_] == c; }

  bool value(python_value& v) {
    skip_blank();
    v.line = line_;
    if (at('{')) return dict(v);
    if (at('(')) return tuple(v);
    // A leading u is taken as a string prefix; string() then rejects a bare word, since no quote
    // follows.
    if (at('\'') || at('"') || at('u')) {
      v.is = python_value::kind::string;
      return string(v.text);
    }
    return number(v);
  }

  // A closing parenthesis is looked for before each item, which admits both () and a trailing
  // comma. (x) gives a tuple of one item even without a comma, unlike in Python.
  bool tuple(python_value& v) {
    v.is = python_value::kind::tuple;
    ++pos_;  // '('
    for (;;) {
      skip_blank();
      if (at(')')) {
        ++pos_;
        return true;
      }
      python_value item;
      if (!value(item)) return false;
      v.items.push_back(std::move(item));
      skip_blank();
      if (at(',')) {
        ++pos_;
      } else if (!at(')')) {
        return error("expected ',' or ')'");
      }
    }
  }

  // A dict key: a string, or a tuple of strings.
  bool key(python_entry& entry) {
    if (!at('(')) return string(entry.key);
    python_value t;
    if (!tuple(t)) return false;
    // tuple() also takes numbers and nested containers, so the items are checked once it is done.
    for (python_value& item : t.items) {
      if (item.is != python_value::kind::string) return error("expected a tuple of strings");
      entry.key_tuple.push_back(std::move(item.text));
    }
    return true;
  }

  bool dict(python_value& v) {
    v.is = python_value::kind::dict;
    ++pos_;  // '{'
    for (;;) {
      skip_blank();
      if (pos_ < src_.size() && src_[pos_] == '}') {
        ++pos_;
        return true;
      }
      python_entry entry;
      if (!key(entry)) return false;
      skip_blank();
      if (!expect(':')) return false;
      if (!value(entry.value)) return false;
      // Duplicate keys are not merged: both entries are kept, in file order.
      v.entries.push_back(std::move(entry));
      skip_blank();
      if (pos_ < src_.size() && src_[pos_] == ',') {
        ++pos_;
      } else if (pos_ >= src_.size() || src_[pos_] != '}') {
        return error("expected ',' or '}'");
      }
    }
  }

  bool number(python_value& v) {
    std::size_t start = pos_;
    if (pos_ < src_.size() && (src_[pos_] == '-' || src_[pos_] == '+')) ++pos_;
    std::size_t digits = pos_;
    // A sign inside the number counts only right after e or E (| 0x20 lowers the letter), so 1e-5
    // is read whole but 1-5 stops after the 1.
    while (pos_ < src_.size() &&
           (std::isdigit(static_cast<unsigned char>(src_[pos_])) || src_[pos_] == '.' ||
            src_[pos_] == 'e' || src_[pos_] == 'E' ||
            ((src_[pos_] == '-' || src_[pos_] == '+') && (src_[pos_ - 1] | 0x20) == 'e'))) {
      ++pos_;
    }
    const char* first = src_.data() + digits;
    const char* last = src_.data() + pos_;
    auto [end, ec] = std::from_chars(first, last, v.number);
    // from_chars takes no leading plus, hence the sign handled by hand. The end test turns down
    // text the loop gathered that is not one number: 1.2.3 converts only up to 1.2. Values outside
    // the range of double fail through ec.
    if (pos_ == digits || ec != std::errc{} || end != last) {
      pos_ = start;
      return error("expected a number or '{'");
    }
    if (src_[start] == '-') v.number = -v.number;
    return true;
  }

  bool string(std::u32string& out) {
    if (pos_ < src_.size() && src_[pos_] == 'u') ++pos_;
    if (pos_ >= src_.size() || (src_[pos_] != '\'' && src_[pos_] != '"')) {
      return error("expected a quoted key");
    }
    char quote = src_[pos_++];
    while (pos_ < src_.size() && src_[pos_] != quote) {
      if (src_[pos_] == '\n') break;
      if (src_[pos_] == '\\') {
        if (!escape(out)) return false;
        continue;
      }
      UChar32 c;
      std::int32_t i = static_cast<std::int32_t>(pos_);
      // Moves i past one whole UTF-8 sequence and makes c negative when it is ill-formed.
      U8_NEXT(src_.data(), i, static_cast<std::int32_t>(src_.size()), c);
      if (c < 0) return error("invalid UTF-8 in a key");
      out.push_back(static_cast<char32_t>(c));
      pos_ = static_cast<std::size_t>(i);
    }
    if (pos_ >= src_.size() || src_[pos_] != quote) return error("unterminated string");
    ++pos_;
    return true;
  }

  bool escape(std::u32string& out) {
    ++pos_;  // backslash
    if (pos_ >= src_.size()) return error("unterminated string");
    char kind = src_[pos_++];
    int hex_digits = kind == 'x' ? 2 : kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
    if (hex_digits == 0) {
      switch (kind) {
        case '\\':
          out.push_back(U'\\');
          return true;
        case '\'':
          out.push_back(U'\'');
          return true;
        case '"':
          out.push_back(U'"');
          return true;
        case 'n':
          out.push_back(U'\n');
          return true;
        case 't':
          out.push_back(U'\t');
          return true;
        case 'r':
          out.push_back(U'\r');
          return true;
        default:
          return error(std::string("unknown escape \\") + kind);
      }
    }
    std::uint32_t cp = 0;
    if (src_.size() - pos_ < static_cast<std::size_t>(hex_digits)) return error("short escape");
    auto [end, ec] = std::from_chars(src_.data() + pos_, src_.data() + pos_ + hex_digits, cp, 16);
    if (ec != std::errc{} || end != src_.data() + pos_ + hex_digits || cp > 0x10FFFF) {
      return error("bad hexadecimal escape");
    }
    pos_ += hex_digits;
    out.push_back(static_cast<char32_t>(cp));
    return true;
  }

  std::string_view src_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::string error_;
};

}  // namespace

python_table parse_python_table(std::string_view source) { return parser(source).run(); }

}  // namespace cipin
