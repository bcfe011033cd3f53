// id_sequence: an append-only sequence of 32-bit word ids, stored in fixed chunks of 1 MiB.
//
// Growing never copies or frees what is stored, so the sequence costs 4 bytes an id plus at most
// one partly filled chunk, with no transient doubling. Each chunk's pages are mapped in one call
// when the chunk is made: faulting them in one by one costs far more on virtual machines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace cipin {

class id_sequence {
 public:
  static constexpr std::size_t kChunkIds = (1 << 20) / sizeof(std::uint32_t);

  // push_back: appends `id`. Throws std::bad_alloc when no memory is left for a new chunk; the
  // sequence is then as it was.
  void push_back(std::uint32_t id) {
    if (size_ % kChunkIds == 0) add_chunk();
    chunks_.back()[size_ % kChunkIds] = id;
    ++size_;
  }

  // append: appends every id of `ids`, in order. Throws std::bad_alloc when no memory is left
  // for a new chunk; the ids appended before then stay (truncate removes them).
  void append(std::span<const std::uint32_t> ids);

  // truncate: keeps the first `size` ids (size <= size()) and frees the chunks beyond them.
  void truncate(std::size_t size) noexcept;

  std::size_t size() const { return size_; }

  // chunks: the stored ids, in order, as a few contiguous spans (for tight loops over all ids).
  std::size_t chunk_count() const { return chunks_.size(); }
  std::span<const std::uint32_t> chunk(std::size_t i) const {
    std::size_t n = i + 1 < chunks_.size() ? kChunkIds : size_ - i * kChunkIds;
    return {chunks_[i].get(), n};
  }

 private:
  struct unmap {
    void operator()(std::uint32_t* chunk) const;
  };
  void add_chunk();

  std::vector<std::unique_ptr<std::uint32_t[], unmap>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace cipin
