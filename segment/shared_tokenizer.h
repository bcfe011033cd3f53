// shared_tokenizer: a dictionary (the built-in one or a main dictionary of the user's own) with
// one user's words, cut by any number of threads at once while another thread adds words: what a
// Python Tokenizer holds.
//
//   cipin::shared_tokenizer t;
//   t.change([](cipin::user_words& w) { w.add("云计算", std::nullopt, ""); });
//   t.cut([&](cipin::segmenter& seg, const cipin::user_words& words) { ... });
//
// Threads: cut takes the words shared, change takes them alone; each cut has a segmenter of its
// own, taken from a pool. Neither may be called from inside the other.
#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "segment/kept_phrases.h"
#include "segment/segmenter.h"
#include "segment/user_words.h"

namespace cipin {

class shared_tokenizer {
 public:
  // `m`: the dictionary cut by, which `owner` (when given) keeps alive as long as this object
  // lives. Throws std::bad_alloc.
  explicit shared_tokenizer(const model& m = model::builtin(),
                            std::shared_ptr<const void> owner = nullptr)
      : model_(&m), owner_(std::move(owner)), words_(std::make_unique<user_words>(m)) {}

  // cut: returns f(segmenter, words), the segmenter set to cut with the words, the words
  // read-locked until f returns.
  template <class F>
  auto cut(F f) {
    std::shared_lock lock(lock_);
    pooled seg(*this);
    seg->set_conversion(nullptr, words_.get(), &kept_);
    return f(*seg, std::as_const(*words_));
  }

  // change: returns f(words), the words locked for this thread alone until f returns.
  template <class F>
  auto change(F f) {
    std::unique_lock lock(lock_);
    return f(*words_);
  }

  // breaks_blocks: whether a phrase kept whole may cover a place between blocks
  // (kept_phrases::breaks_blocks).
  bool breaks_blocks() {
    std::shared_lock lock(lock_);
    return kept_.breaks_blocks();
  }

  // change_kept: returns f(phrases), the phrases kept whole (kept_phrases.h), locked as change's
  // words are.
  template <class F>
  auto change_kept(F f) {
    std::unique_lock lock(lock_);
    return f(kept_);
  }

 private:
  // A segmenter taken from the pool for one call, and given back after it.
  class pooled {
   public:
    explicit pooled(shared_tokenizer& t) : owner_(t) {
      std::lock_guard lock(t.pool_lock_);
      if (t.pool_.empty()) {
        seg_ = std::make_unique<segmenter>(*t.model_);
      } else {
        seg_ = std::move(t.pool_.back());
        t.pool_.pop_back();
      }
    }
    ~pooled() {
      std::lock_guard lock(owner_.pool_lock_);
      try {
        owner_.pool_.push_back(std::move(seg_));
      } catch (const std::bad_alloc&) {
        // The segmenter is dropped; the next call makes another.
      }
    }
    pooled(const pooled&) = delete;
    pooled& operator=(const pooled&) = delete;
    segmenter* operator->() { return seg_.get(); }
    segmenter& operator*() { return *seg_; }

   private:
    shared_tokenizer& owner_;
    std::unique_ptr<segmenter> seg_;
  };

  const model* model_;
  std::shared_ptr<const void> owner_;
  std::shared_mutex lock_;
  std::unique_ptr<user_words> words_;
  kept_phrases kept_;
  std::mutex pool_lock_;
  std::vector<std::unique_ptr<segmenter>> pool_;
};

}  // namespace cipin
