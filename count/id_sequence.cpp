/*
 * Stores ids in separately mapped chunks that never move. A size at a multiple of the chunk length
 * means no chunk has room, which is when the next one is added.
 */
#include "count/id_sequence.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

namespace cipin {

void id_sequence::unmap::operator()(std::uint32_t* chunk) const {
  munmap(chunk, kChunkIds * sizeof(std::uint32_t));
}

void id_sequence::append(std::span<const std::uint32_t> ids) {
  while (!ids.empty()) {
    if (size_ % kChunkIds == 0) add_chunk();
    std::size_t room = kChunkIds - size_ % kChunkIds;
    std::size_t n = std::min(room, ids.size());
    std::copy_n(ids.begin(), n, chunks_.back().get() + size_ % kChunkIds);
    size_ += n;
    ids = ids.subspan(n);
  }
}

void id_sequence::truncate(std::size_t size) noexcept {
  size_ = size;
  // Rounds up to whole chunks of 262144 ids: 262145 ids keep two and 262144 keep one, so a full
  // last chunk is followed by a new one on the next append.
  chunks_.resize((size + kChunkIds - 1) / kChunkIds);  // shrinking allocates nothing
}

void id_sequence::add_chunk() {
  // The place for the chunk first: if that cannot be had, nothing is mapped yet.
  chunks_.emplace_back();
  void* p = mmap(nullptr, kChunkIds * sizeof(std::uint32_t), PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (p == MAP_FAILED) {
    chunks_.pop_back();
    throw std::bad_alloc();
  }
  chunks_.back().reset(static_cast<std::uint32_t*>(p));
}

}  // namespace cipin
