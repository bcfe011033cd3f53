// cloud_probe TSV OUT [WIDTHxHEIGHT [MAX_WORDS]]: draws the words of TSV ("word<TAB>count" a line,
// as cipin-cli --format tsv writes them) as a word cloud into OUT, as cipin-cli would, and prints
// the seconds the drawing took (layout, painting and the file), for bench/versus-wordcloud.
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "pictures/pictures.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: cloud_probe TSV OUT [WIDTHxHEIGHT [MAX_WORDS]]\n", stderr);
    return 2;
  }
  int qt_argc = 3;
  char name[] = "cloud_probe", option[] = "-platform", platform[] = "offscreen";
  char* qt_argv[] = {name, option, platform, nullptr};
  QGuiApplication app(qt_argc, qt_argv);
  std::vector<cipin::picture_word> words;
  std::ifstream in(argv[1]);
  for (std::string line; std::getline(in, line);) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string count = line.substr(tab + 1);
    words.push_back({line.substr(0, tab), std::stod(count), count});
  }
  cipin::cloud_options options;
  if (argc > 3 && std::sscanf(argv[3], "%dx%d", &options.width, &options.height) != 2) return 2;
  if (argc > 4) options.max_words = std::stoul(argv[4]);
  cipin::left_out_words left_out;
  const auto start = std::chrono::steady_clock::now();
  const std::string error = cipin::save_cloud(words, options, argv[2], left_out);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!error.empty()) {
    std::fprintf(stderr, "cloud_probe: %s\n", error.c_str());
    return 1;
  }
  std::printf("%.4f\n", took.count());
}
