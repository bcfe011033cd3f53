// The allocator of large tables: a block gives back all it maps, whatever its size.
#include "model/huge_pages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>

namespace cipin::testing {
namespace {

// The address space the process has mapped, in bytes.
std::size_t mapped_bytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  if (!statm || std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
  if (statm) std::fclose(statm);
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

TEST(huge_pages, BlocksOfAnySizeGiveBackAllTheyMap) {
  huge_pages<char> pages;
  for (const std::size_t size : {std::size_t{2} << 20, (std::size_t{2} << 20) + 100,
                                 (std::size_t{3} << 20) + 4095, (std::size_t{8} << 20) + 1}) {
    SCOPED_TRACE(size);
    char* first = pages.allocate(size);
    first[size - 1] = 1;
    pages.deallocate(first, size);
    const std::size_t before = mapped_bytes();
    for (int i = 0; i < 100; ++i) {
      char* block = pages.allocate(size);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (std::size_t{2} << 20), 0u);
      block[0] = block[size - 1] = 1;
      pages.deallocate(block, size);
    }
    EXPECT_LT(mapped_bytes(), before + (std::size_t{4} << 20));
  }
}

}  // namespace
}  // namespace cipin::testing
