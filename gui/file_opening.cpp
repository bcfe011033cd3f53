/*
 * Decides from a file's size and first bytes how to open it, and reads a file whole into memory.
 * Both functions return faults as text in their result, leaving std::bad_alloc to the caller.
 */
#include "gui/file_opening.h"

#include <optional>
#include <string_view>

#include "text_io/encoding_hints.h"
#include "text_io/text_input.h"
#include "text_io/utf8_check.h"
#include "text_io/watched_file.h"

namespace cipin::gui {
namespace {

// 64 KiB, or 65536 bytes.
constexpr std::size_t kSample = std::size_t{64} << 10;

}  // namespace

file_plan plan_opening(const std::string& path) {
  file_plan plan;
  watched_file file(path);
  if (!file.error().empty()) {
    plan.fault = file.error();
    return plan;
  }
  if (file.size() > kMostFileBytes) {
    plan.fault = "the file is " + std::to_string(file.size()) +
                 " bytes, more than the window counts (4 GiB); cipin-cli counts files of any size";
    return plan;
  }
  plan.into_box = file.size() <= kBoxFileBytes;
  std::string sample;
  if (std::string fault = file.read(sample, kSample); !fault.empty()) {
    plan.fault = fault;
    return plan;
  }
  // UTF-16 or UTF-32 by its mark, as text_input reads it (UTF-8's own mark is UTF-8).
  if (encoding_of_mark(sample)) return plan;
  const std::optional<std::size_t> bad = find_invalid_utf8(sample);
  // A sample may end inside a character; what follows it decides that.
  const bool cut_short = sample.size() == kSample && bad && *bad + 4 > sample.size();
  // In a full sample of 65536 bytes, a bad sequence at 65533 may be a cut character and brings no
  // offer; one at 65532 had room for four bytes and does. A shorter sample is the whole file, so
  // there any bad sequence counts.
  if (bad && !cut_short) plan.offer = likely_encoding(sample).value_or("");
  return plan;
}

file_text read_text_file(const std::string& path, const std::string& encoding) {
  file_text got;
  watched_file file(path);
  if (!file.error().empty()) {
    got.fault = file.error();
    return got;
  }
  text_input input(file, encoding, std::size_t{1} << 20);
  std::string piece;
  text_input::status status;
  while ((status = input.next(piece)) == text_input::status::piece) got.text += piece;
  if (status == text_input::status::fault) {
    got.fault = input.fault();
  } else if (got.text.find('\0') != std::string::npos) {
    got.fault = kNotText;
  }
  // Pieces read before the fault are dropped, so a partial text is never returned.
  if (!got.fault.empty()) got.text.clear();
  return got;
}

}  // namespace cipin::gui
