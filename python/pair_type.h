// pair_type: the Python type of a token and its part of speech, as the reference's tagger gives
// them: attributes .word and .flag; unpacks as (word, flag); equal to a pair with both equal;
// hashes as its word; orders by its word; prints as word/flag, repr pair('word', 'flag').
// A C type rather than a Python class: a text of a million tokens makes a million of them.
#pragma once

#include <Python.h>

namespace cipin {

// add_pair_type: readies the type and adds it to `module` as "pair"; false with a Python error
// set when that fails. Call once, holding the GIL.
bool add_pair_type(PyObject* module);

// make_pair: a new pair of `word` and `flag` (references taken over, even on failure), or null
// with a Python error set. Needs the GIL.
PyObject* make_pair(PyObject* word, PyObject* flag);

}  // namespace cipin
