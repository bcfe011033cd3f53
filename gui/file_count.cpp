/*
 * Counts a file on a worker thread and announces the end on the object's own thread. run() feeds
 * pieces of the file to the parallel counter and leaves its outcome in counts_, how_ and fault_,
 * after which finished() is queued. No lock guards those three, so they may be read only after
 * finished(), which is emitted once the worker has been joined.
 */
#include "gui/file_count.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>

#include "count/parallel_pieces.h"
#include "gui/file_opening.h"
#include "text_io/text_count.h"
#include "text_io/text_input.h"

namespace cipin::gui {

file_count::file_count(const std::string& path, std::string encoding, const cut_choice& choice,
                       std::shared_ptr<const void> owner, unsigned threads, QObject* parent)
    : QObject(parent),
      owner_(std::move(owner)),
      file_(path),
      encoding_(std::move(encoding)),
      choice_(choice),
      threads_(threads),
      counts_(choice.dictionary(), choice.user()) {
  thread_ = std::thread([this] {
    run();
    // Heard on the window's thread, once this thread's work is done; dropped if the count goes
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
          thread_.join();
          emit finished();
        },
        Qt::QueuedConnection);
  });
}

// The worker uses the members, so it must end before they are destroyed; destroying a joinable
// std::thread would also terminate the program.
file_count::~file_count() {
  cancel();
  if (thread_.joinable()) thread_.join();
}

double file_count::share_done() const {
  // An empty file counts as done, which avoids dividing zero by zero.
  if (file_.size() == 0) return 1;
  return std::min(1.0, double(file_.bytes_read()) / double(file_.size()));
}

void file_count::run() {
  if (!file_.error().empty()) {
    fault_ = file_.error();
    return;
  }
  std::optional<parallel_pieces<word_counts>> counter;
  bool binary = false;
  try {
    counter.emplace(threads_, [this] { return word_counts(choice_.dictionary(), choice_.user()); });
    text_input input(file_, encoding_, counter->piece_size());
    const counted_text done = read_text(
        input, choice_,
        [&](const text_cut& how) {
          counter->for_each_count([&](word_counts& c) { cut_as(c, how); });
          cut_as(counts_, how);
        },
        [&](std::string& piece) {
          // A NUL is no character of any text: the file is something else read as text.
          if (binary || piece.find('\0') != std::string::npos) {
            binary = true;
            file_.stop();
            return;
          }
          counter->add(piece, counts_);
        });
    counter->flush(counts_);
    how_ = done.how;
    fault_ = done.fault;
  } catch (const std::bad_alloc&) {
    if (counter) counter->discard();
    fault_ = "out of memory";
  } catch (const std::exception& e) {
    if (counter) counter->discard();
    fault_ = e.what();
  }
  // Set last, so it replaces any fault that stopping the file made read_text report.
  if (binary) fault_ = kNotText;
}

}  // namespace cipin::gui
