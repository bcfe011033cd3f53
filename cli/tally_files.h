// tally_files: files counted into one text_tally (count/text_tally.h), a file at a time, each
// read a piece at a time and counted on the run's threads: the total that counting, keyness and
// the per-file table rank.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_support.h"
#include "count/text_tally.h"

namespace cipin {

// make_tally: an empty total with the run's rules and cut choice; nullopt when the merge table
// cannot hold in the scripts the run may cut (two words of different groups the same by
// conversion), reported on `err` as a usage error's "cipin-cli: REPORT" (status 2). Throws
// std::bad_alloc.
std::optional<text_tally> make_tally(const cli_options& options, const count_inputs& inputs,
                                     std::FILE* err);

// count_files: counts each of `files` into `tally`; after a file read well joined it,
// `joined(index, words)` is called with its place in `files` and, with `note`, what it held
// (text_tally::join_noting; else nothing), then `table(first)` gives what to write. As
// count_each_file.
template <class Joined, class Table>
counted_files count_files(text_tally& tally, const std::vector<std::string>& files,
                          const cli_options& options, bool note, Joined joined, Table table,
                          std::FILE* out, std::FILE* err) {
  word_counts file = tally.make_counts();
  parallel_pieces<word_counts> counter(options.threads, [&] { return tally.make_counts(); });
  return count_each_file(
      files, options, tally.choice(), counter, file, cut_as<word_counts>,
      [&](std::size_t index, word_counts& counted, const text_cut& how) {
        if (note) {
          joined(index, tally.join_noting(counted, how));
        } else {
          tally.join(counted, how);
          joined(index, text_words{});
        }
      },
      table, out, err);
}

}  // namespace cipin
