// huge_pages: an allocator that takes blocks of 2 MiB and more straight from the system and asks
// for transparent huge pages for them: a table of hundreds of thousands of grams then costs a
// page fault every 2 MiB instead of every 4 KiB, which on a virtual machine costs more than
// filling it. Smaller blocks come from the usual allocator. A block is mapped on a 2 MiB boundary
// with 2 MiB more than asked, and what lies outside it (whole pages) is given back at once, so a
// block holds its own pages and no more. Throws std::bad_alloc.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace cipin {

template <class T>
struct huge_pages {
  using value_type = T;
  static constexpr std::size_t kLeastBytes = std::size_t{2} << 20;

  huge_pages() = default;
  template <class U>
  huge_pages(const huge_pages<U>&) {}  // NOLINT(google-explicit-constructor): as allocators are

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kLeastBytes) return std::allocator<T>().allocate(n);
    // Mapped 2 MiB more than asked and trimmed to a block that starts on a 2 MiB boundary:
    // only whole, aligned 2 MiB ranges can be huge pages. The system maps whole pages, so the
    // block's end is the end of its last page, and what is trimmed off starts there.
    const std::size_t mapped = whole_pages(bytes);
    const std::size_t spare = kLeastBytes;
    void* p =
        mmap(nullptr, mapped + spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + spare - 1) & ~(std::uintptr_t{spare} - 1);
    if (aligned > start) munmap(p, aligned - start);
    if (start + spare > aligned) {
      munmap(reinterpret_cast<void*>(aligned + mapped), start + spare - aligned);
    }
    madvise(reinterpret_cast<void*>(aligned), mapped, MADV_HUGEPAGE);
    return reinterpret_cast<T*>(aligned);
  }
  void deallocate(T* p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kLeastBytes) return std::allocator<T>().deallocate(p, n);
    munmap(p, whole_pages(bytes));
  }
  // whole_pages: `bytes` rounded up to a whole number of the system's pages.
  static std::size_t whole_pages(std::size_t bytes) {
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
  }
  friend bool operator==(const huge_pages&, const huge_pages&) { return true; }
};

// big_vector: a vector for a text's tokens, or a large table.
template <class T>
using big_vector = std::vector<T, huge_pages<T>>;

}  // namespace cipin
