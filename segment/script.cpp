#include "segment/script.h"

#include <array>
#include <memory>
#include <mutex>

namespace cipin {

std::optional<script> script_named(std::string_view name) {
  for (const script s :
       {script::automatic, script::simplified, script::traditional, script::tw, script::hk}) {
    if (script_name(s) == name) return s;
  }
  return std::nullopt;
}

std::string_view script_name(script s) {
  switch (s) {
    case script::automatic:
      return "auto";
    case script::simplified:
      return "simplified";
    case script::traditional:
      return "traditional";
    case script::tw:
      return "tw";
    case script::hk:
      return "hk";
  }
  return {};
}

std::string_view script_description(script s) {
  switch (s) {
    case script::automatic:
      return "the script its start shows";
    case script::simplified:
      return "simplified Chinese";
    case script::traditional:
      return "traditional Chinese";
    case script::tw:
      return "traditional Chinese of Taiwan";
    case script::hk:
      return "traditional Chinese of Hong Kong";
  }
  return {};
}

std::string_view conversion_of(script s) {
  switch (s) {
    case script::traditional:
      return "t2s";
    case script::tw:
      return "tw2s";
    case script::hk:
      return "hk2s";
    case script::automatic:
    case script::simplified:
      break;
  }
  return {};
}

const script_converter* converter_for(script s) {
  static std::array<std::once_flag, 5> made;
  static std::array<std::unique_ptr<script_converter>, 5> converters;
  const std::string_view config = conversion_of(s);
  if (config.empty()) return nullptr;
  const auto i = static_cast<std::size_t>(s);
  std::call_once(made[i], [&] { converters[i] = std::make_unique<script_converter>(config); });
  return converters[i].get();
}

script detect_script(std::string_view text) {
  if (text.size() > kDetectionBytes) {
    std::size_t end = kDetectionBytes;
    // Not inside a character: back to a byte that is no continuation byte.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text = text.substr(0, end);
  }
  thread_local converted_text scratch;
  const script_converter::han_count count =
      converter_for(script::traditional)->changed_han(text, scratch);
  return count.changed * 100 > count.han ? script::traditional : script::simplified;
}

}  // namespace cipin
