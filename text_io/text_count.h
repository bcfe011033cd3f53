// text_count: a text read a piece at a time (text_input) and counted on many threads
// (parallel_pieces), cut as one cut_choice decides from the text's start, which the input reads
// ahead whatever the size of the pieces: so a text gives the same counts, concordance or graph
// however many threads count it and whichever door it came in by.
//
//   cipin::file_source file(path);
//   cipin::text_input input(file, "UTF-8", counter.piece_size());
//   cipin::counted_text done = cipin::count_text(input, choice, counter, counts,
//       [](cipin::word_counts& c, const cipin::text_cut& how) {
//         c.set_conversion(how.converter, how.user);
//       });
//   if (!done.fault.empty()) ...  // counts then hold the text before the fault
#pragma once

#include <string>

#include "count/parallel_pieces.h"
#include "segment/text_cut.h"
#include "text_io/text_input.h"

namespace cipin {

struct counted_text {
  text_cut how;       // how the text was cut
  std::string fault;  // "" or what ended it early (text_input::fault)
};

// read_text: tells `chosen(how)` how `choice` cuts the text of `input`, decided from its start,
// then hands each piece of it to `take(piece)` (which may keep the piece's memory, leaving an
// empty string), every piece before a fault included. Throws what the input and `take` throw.
template <class Chosen, class Take>
counted_text read_text(text_input& input, const cut_choice& choice, Chosen chosen, Take take) {
  counted_text done;
  if (choice.cuts_only_at_line_ends()) input.cut_at_line_ends_only();
  done.how = choice.of(input.start());
  chosen(done.how);
  std::string piece;
  text_input::status status;
  while ((status = input.next(piece)) == text_input::status::piece) take(piece);
  if (status == text_input::status::fault) done.fault = input.fault();
  return done;
}

// count_text: counts the pieces of `input` into `counts` with `counter` (read_text), after
// `set(count, how)` has readied `counts` and each of the counter's counts for the cut and
// `chosen(how)` has heard it. The text before a fault is counted all the same, the same whatever
// the size of the pieces; the caller decides what a text with a fault is worth. Throws what the
// input and the counter throw (std::bad_alloc); the counter's pieces in flight must then be
// discarded.
template <class Counts, class Set, class Chosen>
counted_text count_text(text_input& input, const cut_choice& choice,
                        parallel_pieces<Counts>& counter, Counts& counts, Set set, Chosen chosen) {
  // A text of one piece (a small file) is counted on this thread: handing it over and waiting
  // for it would cost more than counting it.
  bool alone = false;
  counted_text done = read_text(
      input, choice,
      [&](const text_cut& how) {
        counter.for_each_count([&](Counts& c) { set(c, how); });
        set(counts, how);
        chosen(how);
        alone = input.one_piece();
      },
      [&](std::string& piece) {
        if (alone) {
          counts.add_words(piece);
        } else {
          counter.add(piece, counts);
        }
      });
  counter.flush(counts);
  return done;
}

}  // namespace cipin
