#pragma once
// A callable held by value, as std::function holds it, for the callbacks the game hands out by
// the hundred (timers, taps, field operations, state scripts). std::function makes seven
// functions for every lambda it ever holds (two clones, destroys, call, target queries); here a
// lambda that captures only pointers and numbers, which is nearly all of them, costs one: its
// call. Its bytes sit inside the callback and are copied as bytes. Anything else (a captured
// string, a std::function) lives on the heap behind a second function that copies and destroys
// it. Calling an empty one throws std::bad_function_call, as std::function does.

#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace mg {

template <typename Signature>
class Callback;

// What can itself be empty: an empty one makes an empty callback, as std::function has it.
template <typename T>
struct MaybeEmpty : std::bool_constant<std::is_pointer_v<T> || std::is_member_pointer_v<T>> {};
template <typename S>
struct MaybeEmpty<std::function<S>> : std::true_type {};
template <typename S>
struct MaybeEmpty<Callback<S>> : std::true_type {};

template <typename R, typename... Args>
class Callback<R(Args...)> {
 public:
  Callback() noexcept = default;
  Callback(std::nullptr_t) noexcept {}  // NOLINT: as std::function converts from nullptr

  template <typename F, typename D = std::decay_t<F>,
            typename = std::enable_if_t<!std::is_same_v<D, Callback> &&
                                        std::is_invocable_r_v<R, D&, Args...>>>
  Callback(F&& f) {  // NOLINT: converts from any callable, as std::function does
    if constexpr (MaybeEmpty<D>::value) {
      if (!f) return;
    }
    if constexpr (kInline<D>) {
      ::new (static_cast<void*>(&store_)) D(std::forward<F>(f));
      call_ = [](const Callback& c, Args... args) -> R {
        return run(*c.template object<D>(), std::forward<Args>(args)...);
      };
    } else {
      *reinterpret_cast<D**>(&store_) = new D(std::forward<F>(f));
      call_ = [](const Callback& c, Args... args) -> R {
        return run(**c.template object<D*>(), std::forward<Args>(args)...);
      };
      manage_ = [](Callback* to, const Callback* from) {
        D* held = *from->template object<D*>();
        if (to)
          *reinterpret_cast<D**>(&to->store_) = new D(*held);
        else
          delete held;
      };
    }
  }

  Callback(const Callback& other) : call_(other.call_), manage_(other.manage_) {
    if (manage_)
      manage_(this, &other);
    else
      store_ = other.store_;
  }
  Callback(Callback&& other) noexcept
      : store_(other.store_), call_(other.call_), manage_(other.manage_) {
    other.call_ = nullptr;
    other.manage_ = nullptr;
  }
  Callback& operator=(const Callback& other) {
    if (this != &other) *this = Callback(other);
    return *this;
  }
  Callback& operator=(Callback&& other) noexcept {
    if (this != &other) {
      reset();
      store_ = other.store_;
      call_ = std::exchange(other.call_, nullptr);
      manage_ = std::exchange(other.manage_, nullptr);
    }
    return *this;
  }
  Callback& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }
  ~Callback() { reset(); }

  explicit operator bool() const noexcept { return call_ != nullptr; }

  R operator()(Args... args) const {
    if (!call_) throw std::bad_function_call();
    return call_(*this, std::forward<Args>(args)...);
  }

 private:
  // Room for a lambda that captures `this` and a few more pointers or numbers.
  struct Store {
    alignas(double) unsigned char bytes[4 * sizeof(void*)];
  };

  // Held inside when its bytes are all there is to it.
  template <typename D>
  static constexpr bool kInline =
      std::is_trivially_copyable_v<D>&& std::is_trivially_destructible_v<D> &&
      sizeof(D) <= sizeof(Store) && alignof(D) <= alignof(Store);

  // A result the callback's signature has no room for is dropped, as std::function drops it.
  template <typename F>
  static R run(F& f, Args&&... args) {
    if constexpr (std::is_void_v<R>)
      std::invoke(f, std::forward<Args>(args)...);
    else
      return std::invoke(f, std::forward<Args>(args)...);
  }

  template <typename T>
  T* object() const {
    return std::launder(reinterpret_cast<T*>(const_cast<Store*>(&store_)));
  }

  void reset() noexcept {
    if (manage_) manage_(nullptr, this);
    call_ = nullptr;
    manage_ = nullptr;
  }

  Store store_{};
  R (*call_)(const Callback&, Args...) = nullptr;
  void (*manage_)(Callback* to, const Callback* from) = nullptr;  // to null: destroy
};

}  // namespace mg
