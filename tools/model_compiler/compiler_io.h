// compiler_io: what the build-time compilers share: reading their sources, reporting a place in
// one, and writing what they compiled.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace cipin {

// located: "NAME:LINE: MESSAGE", how a compiler reports a fault in a source.
std::string located(std::string_view name, std::size_t line, std::string_view message);

// decode_utf8: the code points of `text` into `out`; false when it is not well-formed UTF-8.
bool decode_utf8(std::string_view text, std::u32string& out);

// read_source: the whole file at `path` into `out`; false when it cannot be read.
bool read_source(const std::string& path, std::string& out);

// write_compiled: `bytes` to the file at `path`; 0, or 1 after "PROGRAM: cannot write PATH" on
// standard error, with no file left behind.
int write_compiled(std::string_view program, const std::string& path,
                   std::span<const std::byte> bytes);

}  // namespace cipin
