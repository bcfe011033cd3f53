// tagged_sink: a non-owning reference to a callable taking a token and its part of speech (both
// std::string_view), so that tagging can stream its tokens without a template in the header.
#pragma once

#include <string_view>
#include <type_traits>

namespace cipin {

class tagged_sink {
 public:
  // The callable must outlive every call made through the sink.
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, tagged_sink> &&
           std::is_invocable_v<F&, std::string_view, std::string_view>)
      tagged_sink(F&& f)  // NOLINT(google-explicit-constructor): passed like a lambda
      : object_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* o, std::string_view token, std::string_view tag) {
          (*static_cast<std::remove_reference_t<F>*>(o))(token, tag);
        }) {}

  void operator()(std::string_view token, std::string_view tag) const {
    call_(object_, token, tag);
  }

 private:
  void* object_;
  void (*call_)(void*, std::string_view, std::string_view);
};

}  // namespace cipin
