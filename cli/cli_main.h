// cli_main: cipin-cli from its command line to its exit status. main only hands it argv.
//
//   int status = cipin::cli_main(args, stdout, stderr);
//
// Every report is one line on `err`, "cipin-cli: ...". Running out of memory anywhere ends the
// run with one such line and status 1; what was counted then is never ranked or drawn.
// Threads: one call at a time (it may load the drawing module).
#pragma once

#include <cstdio>
#include <string_view>
#include <vector>

namespace cipin {

// cli_main: runs cipin-cli with `args` (argv without the program's name), writing to `out` and
// `err`; returns the exit status: 0, 1 (a bad file, out of memory, a failed output or picture)
// or 2 (a usage error, a file of the options that cannot be read or is wrong). Never throws.
int cli_main(const std::vector<std::string_view>& args, std::FILE* out, std::FILE* err);

}  // namespace cipin
