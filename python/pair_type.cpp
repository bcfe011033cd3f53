#include "python/pair_type.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace cipin {
namespace {

struct pair_object {
  PyObject_HEAD PyObject* word;
  PyObject* flag;
};

// Pairs live in blocks of 2 MiB taken from the system whole, their pages filled in at once: a
// text's million pairs from the general allocator would take a page fault every 128 pairs,
// which costs a third of making them. A pair freed goes on its block's list of free places,
// which are used again before the block's untouched end, and a block with free places is used
// again before a new one is taken: so the blocks in use follow the pairs alive, even when a few
// of each text's pairs are kept. A block whose last pair is freed is given back; one empty block
// is kept for the next text. Pairs are made and freed with the GIL held, which guards the
// blocks.
constexpr std::size_t kBlockBytes = std::size_t{2} << 20;
struct free_place {
  free_place* next;
};
struct block {
  std::size_t live;   // pairs made in the block and not yet freed
  std::size_t used;   // bytes handed out from the untouched end, this header's included
  free_place* freed;  // places of pairs freed, to be used again
  // In the list of blocks with free places, while the block is in it.
  block* previous;
  block* next;
  bool listed;
};
constexpr std::size_t kFirstPair =
    (sizeof(block) + alignof(pair_object) - 1) / alignof(pair_object) * alignof(pair_object);
block* current_block = nullptr;
block* spare_block = nullptr;
block* with_room = nullptr;  // the blocks, other than the current one, with free places

void list_block(block* b) {
  b->listed = true;
  b->previous = nullptr;
  b->next = with_room;
  if (with_room) with_room->previous = b;
  with_room = b;
}

void unlist_block(block* b) {
  if (!b->listed) return;
  b->listed = false;
  if (b->previous) b->previous->next = b->next;
  if (b->next) b->next->previous = b->previous;
  if (with_room == b) with_room = b->next;
}

block* map_block() {
  // Twice the size, cut down to the aligned block inside, so a pair finds its block by its address.
  void* mapped =
      mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kBlockBytes - 1) & ~(kBlockBytes - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const std::uintptr_t end = start + 2 * kBlockBytes;
  if (end > aligned + kBlockBytes) {
    munmap(reinterpret_cast<void*>(aligned + kBlockBytes), end - aligned - kBlockBytes);
  }
  void* b = reinterpret_cast<void*>(aligned);
  madvise(b, kBlockBytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  madvise(b, kBlockBytes, MADV_POPULATE_WRITE);
#endif
  return static_cast<block*>(b);
}

// take_place: a place for a pair in `b`, or null when it has none.
pair_object* take_place(block* b) {
  if (b->freed) {
    free_place* p = b->freed;
    b->freed = p->next;
    ++b->live;
    return reinterpret_cast<pair_object*>(p);
  }
  if (b->used + sizeof(pair_object) > kBlockBytes) return nullptr;
  auto* p = reinterpret_cast<pair_object*>(reinterpret_cast<char*>(b) + b->used);
  b->used += sizeof(pair_object);
  ++b->live;
  return p;
}

pair_object* allocate_pair() {
  if (current_block) {
    if (pair_object* p = take_place(current_block)) return p;
  }
  // The current block is full: a block with free places, else the spare one, else a new one.
  block* b = with_room;
  if (b) {
    unlist_block(b);
  } else {
    b = spare_block ? spare_block : map_block();
    if (!b) {
      PyErr_NoMemory();
      return nullptr;
    }
    if (b == spare_block) spare_block = nullptr;
    *b = block{0, kFirstPair, nullptr, nullptr, nullptr, false};
  }
  current_block = b;
  return take_place(b);
}

void free_pair(pair_object* p) {
  auto* b = reinterpret_cast<block*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBlockBytes - 1));
  auto* place = reinterpret_cast<free_place*>(p);
  place->next = b->freed;
  b->freed = place;
  --b->live;
  if (b == current_block) return;
  if (b->live > 0) {
    if (!b->listed) list_block(b);
    return;
  }
  unlist_block(b);
  if (!spare_block) {
    spare_block = b;
  } else {
    munmap(b, kBlockBytes);
  }
}

PyObject* pair_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  static const char* names[] = {"word", "flag", nullptr};
  PyObject* word = nullptr;
  PyObject* flag = nullptr;
  // Strings only: a pair holds no object that could hold it back, so no cycle runs through it,
  // and the collector need not track the millions of them a text makes.
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "UU:pair", const_cast<char**>(names), &word,
                                   &flag)) {
    return nullptr;
  }
  pair_object* self = allocate_pair();
  if (!self) return nullptr;
  PyObject_Init(reinterpret_cast<PyObject*>(self), type);
  Py_INCREF(word);
  Py_INCREF(flag);
  self->word = word;
  self->flag = flag;
  return reinterpret_cast<PyObject*>(self);
}

PyTypeObject pair_type_object{};

void pair_dealloc(PyObject* o) {
  auto* self = reinterpret_cast<pair_object*>(o);
  Py_XDECREF(self->word);
  Py_XDECREF(self->flag);
  free_pair(self);
}

PyObject* as_tuple(PyObject* o) {
  auto* self = reinterpret_cast<pair_object*>(o);
  return PyTuple_Pack(2, self->word ? self->word : Py_None, self->flag ? self->flag : Py_None);
}

PyObject* pair_iter(PyObject* o) {
  PyObject* tuple = as_tuple(o);
  if (!tuple) return nullptr;
  PyObject* it = PyObject_GetIter(tuple);
  Py_DECREF(tuple);
  return it;
}

PyObject* pair_str(PyObject* o) {
  auto* self = reinterpret_cast<pair_object*>(o);
  return PyUnicode_FromFormat("%S/%S", self->word ? self->word : Py_None,
                              self->flag ? self->flag : Py_None);
}

PyObject* pair_repr(PyObject* o) {
  auto* self = reinterpret_cast<pair_object*>(o);
  return PyUnicode_FromFormat("pair(%R, %R)", self->word ? self->word : Py_None,
                              self->flag ? self->flag : Py_None);
}

Py_hash_t pair_hash(PyObject* o) {
  auto* self = reinterpret_cast<pair_object*>(o);
  return PyObject_Hash(self->word ? self->word : Py_None);
}

PyObject* pair_richcompare(PyObject* a, PyObject* b, int op) {
  auto* self = reinterpret_cast<pair_object*>(a);
  const bool other_pair = PyObject_TypeCheck(b, &pair_type_object);
  auto* other = reinterpret_cast<pair_object*>(b);
  switch (op) {
    case Py_EQ:
    case Py_NE: {
      int equal = 0;
      if (other_pair) {
        equal = PyObject_RichCompareBool(self->word, other->word, Py_EQ);
        if (equal == 1) equal = PyObject_RichCompareBool(self->flag, other->flag, Py_EQ);
        if (equal < 0) return nullptr;
      }
      return PyBool_FromLong(op == Py_EQ ? equal : !equal);
    }
    case Py_LT:
      // Only < is defined, by the words, and against anything with a .word.
      if (other_pair) return PyObject_RichCompare(self->word, other->word, Py_LT);
      {
        PyObject* word = PyObject_GetAttrString(b, "word");
        if (!word) return nullptr;
        PyObject* result = PyObject_RichCompare(self->word, word, Py_LT);
        Py_DECREF(word);
        return result;
      }
    default:
      Py_RETURN_NOTIMPLEMENTED;
  }
}

PyObject* pair_encode(PyObject* o, PyObject* args) {
  PyObject* text = pair_str(o);
  if (!text) return nullptr;
  PyObject* method = PyUnicode_FromString("encode");
  PyObject* result =
      method ? PyObject_CallMethodObjArgs(text, method, PyTuple_GET_ITEM(args, 0), nullptr)
             : nullptr;
  Py_XDECREF(method);
  Py_DECREF(text);
  return result;
}

PyObject* pair_reduce(PyObject* o, PyObject*) {
  auto* self = reinterpret_cast<pair_object*>(o);
  return Py_BuildValue("(O(OO))", reinterpret_cast<PyObject*>(Py_TYPE(o)),
                       self->word ? self->word : Py_None, self->flag ? self->flag : Py_None);
}

// word and flag read as members and take a str only (see pair_new).
PyObject* get_member(PyObject* o, void* which) {
  auto* self = reinterpret_cast<pair_object*>(o);
  PyObject* value = which ? self->flag : self->word;
  Py_INCREF(value);
  return value;
}

int set_member(PyObject* o, PyObject* value, void* which) {
  if (!value) {
    PyErr_SetString(PyExc_AttributeError, "a pair's word and flag cannot be deleted");
    return -1;
  }
  if (!PyUnicode_Check(value)) {
    PyErr_Format(PyExc_TypeError, "a pair's %s is a str, not %s", which ? "flag" : "word",
                 Py_TYPE(value)->tp_name);
    return -1;
  }
  auto* self = reinterpret_cast<pair_object*>(o);
  PyObject*& slot = which ? self->flag : self->word;
  Py_INCREF(value);
  Py_SETREF(slot, value);
  return 0;
}

char kWordDoc[] = "the token";
char kFlagDoc[] = "its part of speech";
PyGetSetDef pair_members[] = {
    {"word", get_member, set_member, kWordDoc, nullptr},
    {"flag", get_member, set_member, kFlagDoc, reinterpret_cast<void*>(1)},
    {nullptr, nullptr, nullptr, nullptr, nullptr}};

PyMethodDef pair_methods[] = {{"encode", pair_encode, METH_VARARGS, "word/flag encoded"},
                              {"__reduce__", pair_reduce, METH_NOARGS, nullptr},
                              {nullptr, nullptr, 0, nullptr}};

}  // namespace

bool add_pair_type(PyObject* module) {
  PyTypeObject& t = pair_type_object;
  Py_SET_REFCNT(reinterpret_cast<PyObject*>(&t), 1);  // a static type is never freed
  t.tp_name = "cipin.posseg.pair";
  t.tp_basicsize = sizeof(pair_object);
  // Not tracked by the collector: a pair holds two strings and nothing else (pair_new,
  // set_member), and a text's million pairs would set off collections that find nothing.
  t.tp_flags = Py_TPFLAGS_DEFAULT;
  t.tp_doc = "A token and its part of speech: pair(word, flag).";
  t.tp_new = pair_new;
  t.tp_dealloc = pair_dealloc;
  t.tp_iter = pair_iter;
  t.tp_str = pair_str;
  t.tp_repr = pair_repr;
  t.tp_hash = pair_hash;
  t.tp_richcompare = pair_richcompare;
  t.tp_getset = pair_members;
  t.tp_methods = pair_methods;
  if (PyType_Ready(&t) < 0) return false;
  Py_INCREF(&t);
  if (PyModule_AddObject(module, "pair", reinterpret_cast<PyObject*>(&t)) < 0) {
    Py_DECREF(&t);
    return false;
  }
  return true;
}

PyObject* make_pair(PyObject* word, PyObject* flag) {
  if (!word || !flag) {
    Py_XDECREF(word);
    Py_XDECREF(flag);
    return nullptr;
  }
  pair_object* self = allocate_pair();
  if (self) PyObject_Init(reinterpret_cast<PyObject*>(self), &pair_type_object);
  if (!self) {
    Py_DECREF(word);
    Py_DECREF(flag);
    return nullptr;
  }
  self->word = word;
  self->flag = flag;
  return reinterpret_cast<PyObject*>(self);
}

}  // namespace cipin
