// script: which Chinese script a text is cut in. Simplified text is cut as it stands; the
// traditional scripts are cut as OpenCC converts them to simplified (script_converter.h), their
// tokens reported as the text spells them.
//
//   const cipin::script s = cipin::detect_script(first_chunk);  // automatic: by the text itself
//   seg.set_conversion(cipin::converter_for(s), nullptr);
//
// Threads: every function here may be called from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "segment/script_converter.h"

namespace cipin {

enum class script {
  automatic,    // decided for each text by detect_script
  simplified,   // as it stands
  traditional,  // OpenCC's t2s
  tw,           // Taiwan's standard (tw2s)
  hk,           // Hong Kong's (hk2s)
};

// script_named: the script a user calls `name` ("auto", "simplified", "traditional", "tw",
// "hk"), nullopt for any other name. script_name: the name of `s`.
std::optional<script> script_named(std::string_view name);
std::string_view script_name(script s);

// script_description: how a report names `s` ("traditional Chinese of Taiwan").
std::string_view script_description(script s);

// conversion_of: the OpenCC configuration `s` converts by ("t2s", "tw2s", "hk2s"); "" for
// simplified and automatic.
std::string_view conversion_of(script s);

// converter_for: the built-in converter of `s`, made on the first call for it (a few tenths of
// a millisecond; throws std::bad_alloc) and kept for the program's run; null for simplified and
// automatic.
const script_converter* converter_for(script s);

// converter_chosen: the converter of the texts that a choice of `s` cuts converted: t2s under
// automatic (for the texts found traditional), the script's own otherwise; null for simplified.
const script_converter* converter_chosen(script s);

// kDetectionBytes: how much of a text's start detect_script reads: enough for hundreds of Han
// characters in any text, and the same for every way the text is read in pieces.
inline constexpr std::size_t kDetectionBytes = std::size_t{64} << 10;

// text_start: the part of a text that decides its script: its first kDetectionBytes, cut back to
// a whole character (all of it when shorter).
std::string_view text_start(std::string_view text);

// detect_script: traditional when t2s changes more than 1 % of the Han characters in the first
// kDetectionBytes of `text` (cut back to a whole character), else simplified (a text with no Han
// character included). Traditional text has a third of its Han characters changed, simplified
// text none or nearly none. O(kDetectionBytes); throws std::bad_alloc.
script detect_script(std::string_view text);

}  // namespace cipin
