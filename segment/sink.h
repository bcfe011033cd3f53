// sink: a non-owning reference to a callable, so that segmentation can stream its tokens without
// a template in its public headers. token_sink takes a token, tagged_sink a token and its part of
// speech (each a std::string_view into the text or the model).
#pragma once

#include <string_view>
#include <type_traits>

namespace cipin {

template <class... Args>
class sink {
 public:
  // The callable must outlive every call made through the sink.
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, sink> && std::is_invocable_v<F&, Args...>)
      sink(F&& f)  // NOLINT(google-explicit-constructor): passed like a lambda
      : object_(const_cast<void*>(static_cast<const void*>(&f))), call_([](void* o, Args... args) {
          (*static_cast<std::remove_reference_t<F>*>(o))(args...);
        }) {}

  void operator()(Args... args) const { call_(object_, args...); }

 private:
  void* object_;
  void (*call_)(void*, Args...);
};

using token_sink = sink<std::string_view>;
using tagged_sink = sink<std::string_view, std::string_view>;

}  // namespace cipin
