// The parts of pictures.h and picture_module.h that need no Qt: cipin-cli reads its options,
// ranks and loads the module with them.
#include <cstdio>

#include "pictures/picture_module.h"
#include "pictures/pictures.h"

namespace cipin {
namespace {

bool ends_with(std::string_view path, std::string_view ending) {
  // Without this check the subtraction below would wrap around for a short path and substr would
  // throw.
  if (path.size() < ending.size()) return false;
  const std::string_view tail = path.substr(path.size() - ending.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    // Only the path's letters are folded, so ending must be given in lower case; ".PNG" then
    // matches ".png".
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != ending[i]) return false;
  }
  return true;
}

}  // namespace

std::vector<picture_word> picture_words(const keyword_ranking& top) {
  std::vector<picture_word> words;
  words.reserve(top.size());
  for (const keyword_entry& e : top) {
    // Written as a negation so that NaN is dropped along with zero and negative weights; the
    // result can be shorter than top.
    if (!(e.weight > 0)) continue;
    char value[32];
    // 0.123456 becomes "0.1235" and 1234567 becomes "1.235e+06", well within the buffer.
    std::snprintf(value, sizeof value, "%.4g", e.weight);
    words.push_back({e.word, e.weight, value});
  }
  return words;
}

// Counts are written out in full, and no entry is filtered here.
std::vector<picture_word> picture_words(const ranking& top) {
  std::vector<picture_word> words;
  words.reserve(top.size());
  for (const ranking_entry& e : top)
    words.push_back({e.word, double(e.count), std::to_string(e.count)});
  return words;
}

bool is_picture_path(std::string_view path) {
  return ends_with(path, ".png") || ends_with(path, ".svg");
}

bool is_svg_path(std::string_view path) { return ends_with(path, ".svg"); }

std::string picture_module_stamp() {
  // The sizes make two builds differ when a change to these structs, or another std::string,
  // alters their size, even under the same version and compiler.
  return "cipin " CIPIN_VERSION ", " __VERSION__ ", " + std::to_string(sizeof(picture_request)) +
         "/" + std::to_string(sizeof(picture_module)) + "/" + std::to_string(sizeof(std::string));
}

}  // namespace cipin
