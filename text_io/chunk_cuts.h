// chunk_cuts: where UTF-8 read a chunk at a time may be checked and cut, so that a file is
// counted in pieces with exactly the tokens of the whole.
#pragma once

#include <cstddef>
#include <string_view>

namespace cipin {

// last_cut: where `chunk` can be cut so that the tokens of the parts are those of the whole:
// after its last character that is never part of a block (segmenter.h, rule 1), ASCII (a space,
// a line break) or not (full-width punctuation, in text with no ASCII at all). A character begun
// at the chunk's end but not whole is never cut after. Only the bytes from `from` on are looked
// at, the caller knowing that those before have no such character; 0 when none has.
// O(chunk.size() - from); once per byte over a whole file when `from` is where the last look
// ended.
std::size_t last_cut(std::string_view chunk, std::size_t from);

// last_line_end: where `chunk` can be cut when phrases kept whole may hold any character but a
// line end: after its last LF, looking from `from` on as last_cut does; 0 when there is none.
std::size_t last_line_end(std::string_view chunk, std::size_t from);

// whole_characters: the end of the last whole character of `text`: its size, less a character
// begun at its end whose other bytes are not there yet (one to three bytes). Bytes that begin
// no character (a stray continuation byte, 0xFF) count as whole, so a check finds them at once.
// O(1).
std::size_t whole_characters(std::string_view text);

}  // namespace cipin
