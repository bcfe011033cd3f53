// token_sink: a non-owning reference to a callable taking one token (std::string_view), so that
// segmentation can stream its tokens without a template in the public header.
#pragma once

#include <string_view>
#include <type_traits>
#include <utility>

namespace cipin {

class token_sink {
 public:
  // The callable must outlive every call made through the sink.
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, token_sink> &&
           std::is_invocable_v<F&, std::string_view>)
      token_sink(F&& f)  // NOLINT(google-explicit-constructor): passed like a lambda
      : object_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* o, std::string_view token) {
          (*static_cast<std::remove_reference_t<F>*>(o))(token);
        }) {}

  void operator()(std::string_view token) const { call_(object_, token); }

 private:
  void* object_;
  void (*call_)(void*, std::string_view);
};

}  // namespace cipin
