// text_cut: the one decision of how a text is cut, whichever way it came in (a file of
// cipin-cli in any mode and on any number of threads, a text given to the Python module, the
// window's box): the script it is read in, the converter, and the user's words as written or as
// converted. Every door asks a cut_choice and cuts as it says; none decides for itself.
//
//   cipin::cut_choice choice(cipin::script::automatic, &user, &converted_user);
//   const cipin::text_cut how = choice.of(text_start(text));  // the first 64 KiB decide
//   cipin::cut_as(seg, how);
//
// Threads: a cut_choice is read-only once made; any number of threads may ask it.
#pragma once

#include <string_view>

#include "model/model.h"
#include "segment/kept_phrases.h"
#include "segment/script.h"
#include "segment/script_converter.h"
#include "segment/user_words.h"

namespace cipin {

// How one text is cut.
struct text_cut {
  script read_as = script::simplified;          // never automatic
  const script_converter* converter = nullptr;  // null: cut as it stands
  const user_words* user = nullptr;             // null: the dictionary's words alone
  const kept_phrases* kept = nullptr;           // null: no phrase kept whole
  bool converted() const { return converter != nullptr; }
};

// cut_as: readies `cutter` (a segmenter, or a count that holds one) to cut as `how` says.
template <class Cutter>
void cut_as(Cutter& cutter, const text_cut& how) {
  cutter.set_conversion(how.converter, how.user, how.kept);
}

// without_byte_order_mark: `text` without the byte-order mark (U+FEFF) it may start with: a mark
// tells how the bytes were written and is never text, so no door counts it, cuts it or counts
// places from it.
std::string_view without_byte_order_mark(std::string_view text);

class cut_choice {
 public:
  // `asked`: the script asked for (automatic: each text by its start). `user`: the user's words
  // as written, for texts cut as they stand; `converted_user`: the same words as
  // rules_converter() converts them, for texts cut converted. Either may be null; both must
  // outlive the choice and be made for `dictionary`. `dictionary`: the model every text is cut
  // by, a main dictionary of the user's own (main_dictionary.h); null for the built-in one.
  explicit cut_choice(script asked = script::automatic, const user_words* user = nullptr,
                      const user_words* converted_user = nullptr, const model* dictionary = nullptr)
      : asked_(asked), user_(user), converted_user_(converted_user), dictionary_(dictionary) {}

  // of: how the text whose start is `start` is cut: in the script asked for, or under automatic
  // in the one detect_script finds in `start`, which must be the text's first kDetectionBytes
  // (or the whole text when it is shorter) without a byte-order mark, however the text is read
  // (whole, or a piece at a time of any size). O(kDetectionBytes) under automatic, O(1)
  // otherwise; the converter is made on first use (throws std::bad_alloc).
  text_cut of(std::string_view start) const;

  // rules_converter: the converter of every text this choice cuts converted, by which stop
  // words, merge groups, keyword weights and user words hold across scripts (t2s under
  // automatic); null when asked for simplified, where nothing is converted.
  const script_converter* rules_converter() const { return converter_chosen(asked_); }

  script asked() const { return asked_; }
  const user_words* user() const { return user_; }
  const user_words* converted_user() const { return converted_user_; }

  // with_kept: this choice with phrases kept whole: `kept` as written, for texts cut as they
  // stand; `converted_kept`, the same phrases both as written and as rules_converter() converts
  // them, for texts cut converted. Either may be null; both must outlive the choice.
  cut_choice with_kept(const kept_phrases* kept, const kept_phrases* converted_kept) const {
    cut_choice out = *this;
    out.kept_ = kept && !kept->empty() ? kept : nullptr;
    out.converted_kept_ = converted_kept && !converted_kept->empty() ? converted_kept : nullptr;
    return out;
  }
  // cuts_only_at_line_ends: whether a text read a piece at a time must be cut into pieces at
  // line ends only, so that no piece ends inside a phrase (kept_phrases::breaks_blocks).
  bool cuts_only_at_line_ends() const {
    return (kept_ && kept_->breaks_blocks()) ||
           (converted_kept_ && converted_kept_->breaks_blocks());
  }
  const model& dictionary() const { return dictionary_ ? *dictionary_ : model::builtin(); }

 private:
  script asked_;
  const user_words* user_;
  const user_words* converted_user_;
  const model* dictionary_;
  const kept_phrases* kept_ = nullptr;
  const kept_phrases* converted_kept_ = nullptr;
};

}  // namespace cipin
