// file_opening: what the window does with a file the user opens into its text box (打开文件… or
// a drop): which encoding to read it in, whether it goes into the box or is counted straight from
// the file, and its text.
//
// A file is read as cipin-cli reads it: UTF-8, or UTF-16 or UTF-32 with a byte-order mark; a text
// that is not UTF-8 and that the detector, a clean trial decoding and the dictionary agree to be
// in another encoding (GB18030, Big5, ...) is offered in that encoding.
#pragma once

#include <cstdint>
#include <string>

namespace cipin::gui {

// The largest file put into the box: the box's document costs up to kDocumentBytesPerCharacter
// (input_box.h) a character, about half a gigabyte at this size. A larger one is counted from the
// file.
inline constexpr std::uint64_t kBoxFileBytes = std::uint64_t{8} << 20;
// The largest file the window counts: its tally keeps 4 bytes a word of every press, about 2.5 GB
// at this size (the benchmark text holds 13 million words in 100 MB). cipin-cli, which keeps a
// count a distinct word, counts any size.
inline constexpr std::uint64_t kMostFileBytes = std::uint64_t{4} << 30;

struct file_plan {
  std::string fault;  // "" or why the file is refused
  // "" or the encoding the file reads as, to be offered: its text is not UTF-8.
  std::string offer;
  bool into_box = true;  // else counted straight from the file
};

// plan_opening: what opening the file at `path` does. Refused: a file that cannot be opened (the
// system's reason), one that is no regular file (a folder, a device, a pipe), one larger than
// kMostFileBytes. Reads 64 KiB of it at most. Throws std::bad_alloc.
file_plan plan_opening(const std::string& path);

struct file_text {
  std::string text;   // UTF-8, without a byte-order mark
  std::string fault;  // "" or why it cannot be had; the text is then empty
};

// read_text_file: the whole text of the file at `path`, read in `encoding` as cipin-cli reads its
// files. A fault: the file cannot be read or decoded ("invalid UTF-8 at byte N"), it shrank while
// it was read, it holds a NUL (no text does: it is a binary file). Throws std::bad_alloc.
file_text read_text_file(const std::string& path, const std::string& encoding);

// kNotText: the fault of a file that holds a NUL character.
inline constexpr const char* kNotText = "not a text file: it holds a NUL character";

}  // namespace cipin::gui
