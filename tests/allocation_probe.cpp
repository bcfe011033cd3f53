/*
 * Replaces the global operator new and delete so that tests can make chosen allocations fail and
 * measure heap use. The operators go through allocate and release, which share atomic counters. A
 * test arms a failure, runs its code, disarms with never_fail and asks allocation_failed.
 */
#include "allocation_probe.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace cipin::testing {
namespace {

constexpr std::size_t kDisarmed = static_cast<std::size_t>(-1);

// Allocations still to pass before one fails; 0 fails the next.
std::atomic<std::size_t> countdown{kDisarmed};
std::atomic<std::size_t> failing_size{kDisarmed};
std::atomic<bool> failed{false};
std::atomic<bool> as_length_error{false};  // a failure throws std::length_error
std::atomic<std::size_t> live{0};
std::atomic<std::size_t> calls{0};
std::atomic<std::size_t> peak{0};

void* allocate(std::size_t size, std::size_t alignment) {
  ++calls;
  std::size_t left = countdown.load(std::memory_order_relaxed);
  while (left != kDisarmed) {
    // From 2, two calls pass (storing 1, then 0) and the third fails and disarms, so the failure
    // happens once. A lost exchange reloads `left`, so threads never take the same step.
    if (countdown.compare_exchange_weak(left, left == 0 ? kDisarmed : left - 1)) {
      if (left == 0) {
        failed = true;
        return nullptr;
      }
      break;
    }
  }
  // Unlike the countdown, this limit stays armed after a failure.
  if (size >= failing_size.load(std::memory_order_relaxed)) {
    failed = true;
    return nullptr;
  }
  // malloc(0) may return null, which operator new would take for a failure.
  if (size == 0) size = 1;
  // aligned_alloc is given a multiple of the alignment: 40 bytes at 32 become 64.
  void* p = alignment <= alignof(std::max_align_t)
                ? std::malloc(size)
                : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  if (!p) return nullptr;
  // Counts the usable size, not the requested one, because release can recover only that from the
  // pointer.
  const std::size_t now = live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
  // Raises the peak unless another thread has already stored a higher one.
  for (std::size_t seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
  }
  return p;
}

void release(void* p) noexcept {
  if (!p) return;
  live.fetch_sub(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void fail_allocation_after(std::size_t n) {
  failed = false;
  as_length_error = false;
  countdown = n;
}
void throw_length_error_after(std::size_t n) {
  failed = false;
  as_length_error = true;
  countdown = n;
}
void fail_allocations_from(std::size_t bytes) {
  failed = false;
  as_length_error = false;
  failing_size = bytes;
}
// Leaves `failed` as it is, so the outcome can still be read after disarming.
void never_fail() {
  countdown = kDisarmed;
  failing_size = kDisarmed;
}
bool allocation_failed() { return failed; }
std::size_t allocations() { return calls; }
std::size_t live_bytes() { return live; }
std::size_t peak_bytes() { return peak; }
void reset_peak() { peak = live.load(); }

}  // namespace cipin::testing

using cipin::testing::allocate;
using cipin::testing::as_length_error;
using cipin::testing::release;

void* operator new(std::size_t size) {
  if (void* p = allocate(size, 0)) return p;
  // Only the unaligned throwing forms honour this flag.
  if (as_length_error) throw std::length_error("a size past what this program can hold");
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t a) {
  if (void* p = allocate(size, static_cast<std::size_t>(a))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) { return operator new(size, a); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
// Size and alignment arguments are ignored below: free takes blocks of malloc and aligned_alloc
// alike.
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
