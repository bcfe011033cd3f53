// allocation_probe: watches and can fail the program's `operator new`, for tests of memory use and
// of what a failed allocation leaves behind. Linking allocation_probe.cpp replaces the global
// allocation functions of the test program; until a test arms it, the probe only counts.
#pragma once

#include <cstddef>

namespace cipin::testing {

// fail_allocation_after: the allocation after the next `n` ones throws std::bad_alloc, and every
// later one succeeds again. never_fail cancels a failure that has not happened yet.
void fail_allocation_after(std::size_t n);
// throw_length_error_after: as fail_allocation_after, the failing `operator new` throwing
// std::length_error: a failure of another kind than memory running out.
void throw_length_error_after(std::size_t n);
void never_fail();
// fail_allocations_from: until never_fail, every allocation of `bytes` or more throws
// std::bad_alloc, as when memory runs out for large blocks only.
void fail_allocations_from(std::size_t bytes);
// Whether an armed failure has happened since it was armed.
bool allocation_failed();

// allocations: how many `operator new` calls there have been (failed ones included).
std::size_t allocations();

// live_bytes: the bytes of `operator new` blocks not yet deleted; peak_bytes: the most there were
// since the last reset_peak (which starts a new peak at the present live bytes).
std::size_t live_bytes();
std::size_t peak_bytes();
void reset_peak();

// A scope in which the allocation after the next `n` fails; leaving it disarms the probe.
class failing_allocation {
 public:
  explicit failing_allocation(std::size_t n) { fail_allocation_after(n); }
  ~failing_allocation() { never_fail(); }
  failing_allocation(const failing_allocation&) = delete;
  failing_allocation& operator=(const failing_allocation&) = delete;
};

}  // namespace cipin::testing
