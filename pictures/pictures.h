// pictures: a ranking drawn as a word cloud or a horizontal bar chart, saved as PNG or SVG.
//
//   cipin::cloud_options cloud;  // 1200x800, 200 words, seed 1, a Chinese font
//   cipin::left_out_words left_out;
//   std::string error = cipin::save_cloud(cipin::picture_words(top), cloud, "cloud.png", left_out);
//
// The drawing needs Qt's GUI libraries, which cost a program that loads them about 20 ms of
// start-up, so cipin-cli loads them only when it draws (picture_module.h); the window links them.
// This header names no Qt type, so both may include it.
//
// Threads: the functions draw on the calling thread and need a QGuiApplication (or QApplication)
// to exist; one drawing at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "count/keywords.h"
#include "count/ranking.h"

namespace cipin {

// What a picture shows: words in rank order, each with the weight its size or bar follows (a
// count, or a keyword weight) and how its value is written on a chart.
struct picture_word {
  std::string word;  // UTF-8
  double weight;     // > 0
  std::string value;
};

// picture_words: `top` as picture words, each value its count, or for keywords its weight with
// four significant digits (words of weight 0 left out). Throws std::bad_alloc.
std::vector<picture_word> picture_words(const ranking& top);
std::vector<picture_word> picture_words(const keyword_ranking& top);

// A picture's side in pixels: large enough for a word, small enough that its pixels (4 bytes
// each) fit in memory. --size and a mask that gives the canvas its size are held to it.
inline constexpr int kSmallestSide = 16;
inline constexpr int kLargestSide = 10000;

// What both pictures take.
struct picture_style {
  std::string font_family;  // "": the first Chinese family found (Noto Sans CJK SC first)
};

struct cloud_options {
  picture_style style;
  int width = 1200;  // pixels; with a mask and no size given, the mask's
  int height = 800;
  bool size_given = false;
  std::size_t max_words = 200;
  std::uint64_t seed = 1;
  std::string mask_path;  // "": the whole canvas; else ink only where this picture is not white
                          // (at most kLargestSide pixels each way; at least kSmallestSide
                          // too when it gives the canvas its size)
};

struct chart_options {
  picture_style style;
  int width = 0;  // 0: 1200 wide, and as tall as the bars need
  int height = 0;
  std::size_t bars = 20;
};

// is_picture_path: whether `path` ends in ".png" or ".svg" (any case), the formats drawn;
// is_svg_path: whether it ends in ".svg".
bool is_picture_path(std::string_view path);
bool is_svg_path(std::string_view path);

// What a drawing left out: words no installed font draws (never drawn as boxes), and how many
// words found no room even at the smallest size.
struct left_out_words {
  std::vector<std::string> undrawable;
  std::size_t no_room = 0;
};

// Each function below returns "" or what went wrong, in English, naming no path (the caller
// does); a file is written whole or not at all (written beside it, then renamed).

// check_picture_options: what would stop drawing with `cloud` and `chart`, found before any
// counting: a font family that is not installed, a mask that cannot be read or whose size is out
// of bounds.
std::string check_picture_options(const cloud_options& cloud, const chart_options& chart);

// save_cloud: draws the first cloud.max_words of `top` as a word cloud into `path` (PNG or SVG
// by its extension), and says in `left_out` what it left out. Same words, options and seed: the
// same bytes. Costs up to a second or two for thousands of words on a poster.
std::string save_cloud(const std::vector<picture_word>& top, const cloud_options& cloud,
                       const std::string& path, left_out_words& left_out);

// save_chart: draws the first chart.bars of `top` as a horizontal bar chart into `path`, each
// bar labelled with its word and its value. Words no installed font can draw have no bar (so
// that no label is ever a row of boxes) and are named in `left_out`; the next words take their
// places.
std::string save_chart(const std::vector<picture_word>& top, const chart_options& chart,
                       const std::string& path, left_out_words& left_out);

}  // namespace cipin
