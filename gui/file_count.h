// file_count: a file too large for the text box, counted straight from the file on a thread of
// its own, a piece at a time on every core, while the window goes on: how far it has come can be
// asked at any time, and it can be cancelled. It counts into counts of its own; the window adds
// them to its tally only when the whole file was read well (all or nothing).
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "count/word_counts.h"
#include "segment/text_cut.h"
#include "text_io/watched_file.h"

namespace cipin::gui {

class file_count : public QObject {
  Q_OBJECT

 public:
  // Starts counting the file at `path`, read in `encoding`, cut as `choice` decides, on
  // `threads` counting threads; `owner` holds what the choice points at, kept while the count
  // lives. finished() follows on the thread that made the object, also when the file cannot be
  // opened.
  file_count(const std::string& path, std::string encoding, const cut_choice& choice,
             std::shared_ptr<const void> owner, unsigned threads, QObject* parent);
  // Cancels the count and waits for it to end.
  ~file_count() override;

  // share_done: how much of the file has been read, 0 to 1. Any time.
  double share_done() const;
  // cancel: ends the count soon; finished() then follows with cancelled(), even when the file
  // had all been read by then.
  void cancel() {
    cancel_asked_ = true;
    file_.stop();
  }

  // After finished(): whether it was cancelled; "" or what went wrong (a file that cannot be
  // read or decoded, that shrank, that is no text, memory that ran out); the counts of the
  // whole file and how it was cut, when neither.
  bool cancelled() const { return cancel_asked_; }
  const std::string& fault() const { return fault_; }
  const word_counts& counts() const { return counts_; }
  const text_cut& how() const { return how_; }

 signals:
  void finished();

 private:
  void run();

  std::shared_ptr<const void> owner_;
  watched_file file_;
  std::string encoding_;
  cut_choice choice_;
  unsigned threads_;
  word_counts counts_;
  text_cut how_;
  std::string fault_;
  std::atomic<bool> cancel_asked_{false};
  std::thread thread_;
};

}  // namespace cipin::gui
