/*
 * Finds an encoding by trial. A candidate comes from ICU's detector or, for all-ASCII bytes, from
 * a mark found in them; reads_as_chinese then decodes the sample with it and accepts it by how
 * often adjacent Han characters start a dictionary word. Both callers pass it the same limited
 * prefix they searched.
 */
#include "text_io/encoding_hints.h"

#include <unicode/ucsdet.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

#include "model/model.h"
#include "segment/char_class.h"
#include "text_io/text_decoding.h"

namespace cipin {
namespace {

constexpr std::size_t kLooked = std::size_t{1} << 16;

}  // namespace

bool reads_as_chinese(std::string_view sample, std::string_view encoding) {
  constexpr std::size_t kHan = 8;
  if (!is_known_encoding(encoding)) return false;
  std::string text;
  stream_decoder decoder(encoding);
  if (decoder.decode(sample, /*last=*/false, text) != stream_decoder::kNoError) return false;
  const model& m = model::builtin();
  std::size_t han = 0;
  std::size_t pairs = 0;
  std::size_t word_starts = 0;
  UChar32 before = -1;  // the Han character just before, or -1
  for (std::int32_t i = 0, n = static_cast<std::int32_t>(text.size()); i < n;) {
    UChar32 c;
    U8_NEXT(text.data(), i, n, c);
    if (!is_han(c)) {
      // Anything that is not Han breaks the pair, so characters on either side of a comma are not
      // counted as adjacent.
      before = -1;
      continue;
    }
    ++han;
    if (before >= 0) {
      ++pairs;
      // Walks two steps down from the root; the second node need not end a word, so the first two
      // characters of a longer word count too.
      const model::node_id first = m.child(model::kRoot, m.symbol(before));
      if (first != model::kNoNode && m.child(first, m.symbol(c)) != model::kNoNode) ++word_starts;
    }
    before = c;
  }
  // The ratio in whole numbers: 41 pairs need 5 word starts, as 4 * 10 is below 41. With no pairs
  // the Han count alone decides.
  return han >= kHan && word_starts * 10 >= pairs;
}

std::optional<std::string> likely_encoding(std::string_view sample) {
  constexpr std::int32_t kConfident = 50;  // of ICU's 0..100
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status),
                                                                      &ucsdet_close);
  const std::string_view looked = sample.substr(0, kLooked);
  ucsdet_setText(detector.get(), looked.data(), static_cast<std::int32_t>(looked.size()), &status);
  const UCharsetMatch* match = ucsdet_detect(detector.get(), &status);
  // ICU calls do nothing once status holds a failure, so this one check covers opening, setting
  // the text and detecting.
  if (U_FAILURE(status) || !match) return std::nullopt;
  const char* name = ucsdet_getName(match, &status);
  const std::int32_t confidence = ucsdet_getConfidence(match, &status);
  if (U_FAILURE(status) || confidence < kConfident || is_utf8_name(name) ||
      !reads_as_chinese(looked, name)) {
    return std::nullopt;
  }
  // Copied because the name belongs to the detector, which is closed on return.
  return std::string(name);
}

std::optional<std::string> ascii_lookalike(std::string_view sample) {
  const std::string_view looked = sample.substr(0, kLooked);
  if (std::any_of(looked.begin(), looked.end(), [](char b) { return (b & 0x80) != 0; })) {
    return std::nullopt;
  }
  struct candidate {
    const char* encoding;
    std::string_view mark;
  };
  static constexpr candidate kCandidates[] = {
      {"ISO-2022-CN", "\x1B"}, {"HZ", "~{"}, {"UTF-7", "+"}};
  for (const candidate& c : kCandidates) {
    // A mark such as "+" is common in plain ASCII, so it only saves needless decoding; the first
    // candidate that also reads as Chinese wins.
    if (looked.find(c.mark) != std::string_view::npos && reads_as_chinese(looked, c.encoding)) {
      return std::string(c.encoding);
    }
  }
  return std::nullopt;
}

}  // namespace cipin
