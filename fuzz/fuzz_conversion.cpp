// Any bytes through the conversion from traditional Chinese (the first byte picks t2s, tw2s or
// hk2s): the converted text has as many characters as the input (an ill-formed sequence counts
// as one and stays as it is), converting it in the pieces a file is read in gives the
// conversion of the whole, and the tokens of the converted cut, mapped back, tile the input
// exactly, piece by piece as whole.
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "segment/script.h"
#include "segment/script_converter.h"
#include "segment/segmenter.h"
#include "text_io/chunk_cuts.h"

namespace {

std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (std::int32_t i = 0, size = static_cast<std::int32_t>(text.size()); i < size; ++n) {
    UChar32 c;
    U8_NEXT(text.data(), i, size, c);
    (void)c;
  }
  return n;
}

// The pieces a reader hands on: cut after the last character outside blocks of each chunk of
// about `chunk` bytes.
std::vector<std::string_view> pieces_of(std::string_view text, std::size_t chunk) {
  std::vector<std::string_view> pieces;
  std::size_t begin = 0;
  while (text.size() - begin > chunk) {
    const std::string_view window = text.substr(begin, chunk);
    const std::size_t cut = cipin::last_cut(window.substr(0, cipin::whole_characters(window)), 0);
    if (cut == 0) break;  // no place to cut: the rest is one piece
    pieces.push_back(text.substr(begin, cut));
    begin += cut;
  }
  pieces.push_back(text.substr(begin));
  return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const cipin::script kScripts[] = {cipin::script::traditional, cipin::script::tw,
                                           cipin::script::hk};
  const cipin::script_converter& converter = *cipin::converter_for(kScripts[data[0] % 3]);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  cipin::converted_text whole;
  converter.convert(text, whole);
  const std::string converted(whole.text());
  if (characters(converted) != characters(text)) std::abort();
  if (!whole.changed() && converted != text) std::abort();

  const std::vector<std::string_view> pieces = pieces_of(text, 1 + data[0] % 61);
  std::string by_pieces;
  cipin::converted_text part;
  for (const std::string_view piece : pieces) {
    converter.convert(piece, part);
    by_pieces += part.text();
  }
  if (by_pieces != converted) std::abort();

  static cipin::segmenter seg;
  seg.set_conversion(&converter, nullptr);
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  seg.segment(text, [&](std::string_view token) {
    if (token.empty() || token.data() != text.data() + at) std::abort();
    at += token.size();
    tokens.push_back(token);
  });
  if (at != text.size()) std::abort();
  std::size_t next = 0;
  for (const std::string_view piece : pieces) {
    seg.segment(piece, [&](std::string_view token) {
      if (next == tokens.size() || tokens[next] != token) std::abort();
      ++next;
    });
  }
  if (next != tokens.size()) std::abort();
  return 0;
}
