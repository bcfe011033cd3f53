// word_set: words a ranking leaves out (stop words), looked up by their UTF-8 bytes.
#pragma once

#include <string>
#include <unordered_set>

namespace cipin {

using word_set = std::unordered_set<std::string>;

}  // namespace cipin
