// encoding_hints: the encoding a text most likely is in, when it was read in another, so that a
// report can name the --encoding to try. A hint is given only when it is close to sure: a wrong
// one sends a user to count nonsense.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cipin {

// likely_encoding: for bytes that are not UTF-8, the encoding they are in, as ICU's charset
// detector names it (GB18030, Big5, UTF-16LE, ...), when the detector is confident (50 of 100 at
// least) and `sample` decodes from it cleanly and reads as Chinese (reads_as_chinese); nullopt
// otherwise. A sample may end inside a character. Looks at the first 64 KiB of `sample`.
// Cost: about a millisecond. Throws std::bad_alloc.
std::optional<std::string> likely_encoding(std::string_view sample);

// ascii_lookalike: for `sample` that is all ASCII, the 7-bit encoding of Chinese it reads as
// (HZ, ISO-2022-CN or UTF-7), which counted as ASCII gives no Chinese word at all; nullopt when
// it is none of them, or not all ASCII. ICU's detector does not know HZ and UTF-7, so each is
// tried where its marks appear ("~{", an escape byte, "+"). Looks at the first 64 KiB.
std::optional<std::string> ascii_lookalike(std::string_view sample);

// reads_as_chinese: whether `sample` decodes from `encoding` with no bad sequence (one cut short
// at its end aside) into text with 8 Han characters at least, of which one adjacent pair in ten
// at least begins a word of the built-in dictionary. Real Chinese text reads so (about one pair
// in two, one in five in traditional characters); text decoded from the wrong one of two
// encodings that share their byte ranges (EUC-TW read as GB18030) gives about one in a hundred.
bool reads_as_chinese(std::string_view sample, std::string_view encoding);

}  // namespace cipin
