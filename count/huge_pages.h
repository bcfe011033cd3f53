// huge_pages: an allocator that takes blocks of 2 MiB and more straight from the system and asks
// for transparent huge pages for them: the millions of tokens of a text, or a table of hundreds
// of thousands of grams, then cost a page fault every 2 MiB instead of every 4 KiB, which on a
// virtual machine costs more than the cut. Smaller blocks come from the usual allocator. Throws
// std::bad_alloc.
#pragma once

#include <sys/mman.h>

#include <cstddef>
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
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    madvise(p, bytes, MADV_HUGEPAGE);
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kLeastBytes) return std::allocator<T>().deallocate(p, n);
    munmap(p, bytes);
  }
  friend bool operator==(const huge_pages&, const huge_pages&) { return true; }
};

// big_vector: a vector for a text's tokens, or a large table.
template <class T>
using big_vector = std::vector<T, huge_pages<T>>;

}  // namespace cipin
