/*
 * Keeps one row of facts per script, indexed by the enum's value, and answers the name,
 * description and conversion look-ups from it. Converters are built on demand from a row's
 * conversion and shared between threads. Detection trims the text, runs the traditional converter
 * over it and compares the Han characters changed with those seen.
 */
#include "segment/script.h"

#include <array>
#include <iterator>
#include <memory>
#include <mutex>

namespace cipin {

namespace {

// What is said of each script, in the order of the enum.
struct script_facts {
  std::string_view name;
  std::string_view description;
  std::string_view conversion;  // OpenCC's configuration; "" for none
};
constexpr script_facts kFacts[] = {
    {"auto", "the script its start shows", ""},
    {"simplified", "simplified Chinese", ""},
    {"traditional", "traditional Chinese", "t2s"},
    {"tw", "traditional Chinese of Taiwan", "tw2s"},
    {"hk", "traditional Chinese of Hong Kong", "hk2s"},
};

// Ties the row count to the enum so that facts() stays in range; this relies on hk being the last
// enumerator, and the rows' order is not checked.
static_assert(std::size(kFacts) == static_cast<std::size_t>(script::hk) + 1);

const script_facts& facts(script s) { return kFacts[static_cast<std::size_t>(s)]; }

}  // namespace

std::optional<script> script_named(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kFacts); ++i) {
    if (kFacts[i].name == name) return static_cast<script>(i);
  }
  return std::nullopt;
}

std::string_view script_name(script s) { return facts(s).name; }
std::string_view script_description(script s) { return facts(s).description; }
std::string_view conversion_of(script s) { return facts(s).conversion; }

const script_converter* converter_for(script s) {
  static std::array<std::once_flag, std::size(kFacts)> made;
  static std::array<std::unique_ptr<script_converter>, std::size(kFacts)> converters;
  const std::string_view config = conversion_of(s);
  if (config.empty()) return nullptr;
  const auto i = static_cast<std::size_t>(s);
  // If the constructor throws, the flag stays unset and the next call for this script tries again.
  std::call_once(made[i], [&] { converters[i] = std::make_unique<script_converter>(config); });
  return converters[i].get();
}

const script_converter* converter_chosen(script s) {
  return converter_for(s == script::automatic ? script::traditional : s);
}

std::string_view text_start(std::string_view text) {
  if (text.size() <= kDetectionBytes) return text;
  // The text is longer than the limit here, so text[end] can be read.
  std::size_t end = kDetectionBytes;
  // Not inside a character: back to a byte that is no continuation byte.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

script detect_script(std::string_view text) {
  text = text_start(text);
  thread_local converted_text scratch;
  const script_converter::han_count count =
      converter_for(script::traditional)->changed_han(text, scratch);
  // Multiplying needs no division when there are no Han characters: of 200, 2 changed gives 200 >
  // 200, so simplified; 3 gives traditional.
  return count.changed * 100 > count.han ? script::traditional : script::simplified;
}

}  // namespace cipin
