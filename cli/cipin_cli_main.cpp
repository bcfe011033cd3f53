// cipin-cli: the counting of the cipin window, for files and pipes.
#include <algorithm>
#include <string_view>
#include <vector>

#include "cli/cli_main.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
  return cipin::cli_main(args, stdout, stderr);
}
