/*
 * Strips a leading byte-order mark, and pairs the script asked for or detected with its converter
 * and the matching word lists.
 */
#include "segment/text_cut.h"

#include "model/plain_text.h"

namespace cipin {

std::string_view without_byte_order_mark(std::string_view text) {
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  return text;
}

text_cut cut_choice::of(std::string_view start) const {
  const script s = asked_ == script::automatic ? detect_script(start) : asked_;
  // No converter here, so the words as written apply.
  if (s == script::simplified) return {s, nullptr, user_, kept_};
  return {s, rules_converter(), converted_user_, converted_kept_};
}

}  // namespace cipin
