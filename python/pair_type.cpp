#include "python/pair_type.h"

#include <structmember.h>

#include <cstddef>
#include <vector>

namespace cipin {
namespace {

struct pair_object {
  PyObject_HEAD PyObject* word;
  PyObject* flag;
};

PyObject* pair_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  static const char* names[] = {"word", "flag", nullptr};
  PyObject* word = nullptr;
  PyObject* flag = nullptr;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO:pair", const_cast<char**>(names), &word,
                                   &flag)) {
    return nullptr;
  }
  auto* self = reinterpret_cast<pair_object*>(type->tp_alloc(type, 0));
  if (!self) return nullptr;
  Py_INCREF(word);
  Py_INCREF(flag);
  self->word = word;
  self->flag = flag;
  return reinterpret_cast<PyObject*>(self);
}

// Freed pairs wait here for the next text's: a text's million pairs would otherwise take fresh
// pages of memory on every call, which costs a third of making them. Pairs are made and freed
// with the GIL held, which guards the list.
constexpr std::size_t kKeptPairs = std::size_t{1} << 20;
std::vector<pair_object*> free_pairs;

PyTypeObject pair_type_object = {PyVarObject_HEAD_INIT(nullptr, 0)};

void pair_dealloc(PyObject* o) {
  auto* self = reinterpret_cast<pair_object*>(o);
  Py_XDECREF(self->word);
  Py_XDECREF(self->flag);
  if (Py_TYPE(o) == &pair_type_object && free_pairs.size() < kKeptPairs) {
    free_pairs.push_back(self);
    return;
  }
  Py_TYPE(o)->tp_free(o);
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

PyMemberDef pair_members[] = {
    {"word", T_OBJECT, offsetof(pair_object, word), 0, "the token"},
    {"flag", T_OBJECT, offsetof(pair_object, flag), 0, "its part of speech"},
    {nullptr, 0, 0, 0, nullptr}};

PyMethodDef pair_methods[] = {{"encode", pair_encode, METH_VARARGS, "word/flag encoded"},
                              {"__reduce__", pair_reduce, METH_NOARGS, nullptr},
                              {nullptr, nullptr, 0, nullptr}};

}  // namespace

bool add_pair_type(PyObject* module) {
  PyTypeObject& t = pair_type_object;
  t.tp_name = "cipin.posseg.pair";
  t.tp_basicsize = sizeof(pair_object);
  // Not tracked by the collector: a pair holds two strings, and a text's million pairs would
  // set off collections that find nothing.
  t.tp_flags = Py_TPFLAGS_DEFAULT;
  t.tp_doc = "A token and its part of speech: pair(word, flag).";
  t.tp_new = pair_new;
  t.tp_dealloc = pair_dealloc;
  t.tp_iter = pair_iter;
  t.tp_str = pair_str;
  t.tp_repr = pair_repr;
  t.tp_hash = pair_hash;
  t.tp_richcompare = pair_richcompare;
  t.tp_members = pair_members;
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
  pair_object* self;
  if (!free_pairs.empty()) {
    self = free_pairs.back();
    free_pairs.pop_back();
    PyObject_Init(reinterpret_cast<PyObject*>(self), &pair_type_object);
  } else {
    self = PyObject_New(pair_object, &pair_type_object);
  }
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
