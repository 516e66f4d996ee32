// Allocation under the program's heap policy: exhausted memory gives null (or false) instead
// of stopping the program, so that the window, menu and list code can stop with its own code.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace host {

// The run time's new handler turns exhausted memory into error 203; these allocations step
// around it for the duration of the call.
class NullOnExhaustion {
 public:
  NullOnExhaustion() : previous_(std::set_new_handler(nullptr)) {}
  ~NullOnExhaustion() { std::set_new_handler(previous_); }
  NullOnExhaustion(const NullOnExhaustion&) = delete;
  NullOnExhaustion& operator=(const NullOnExhaustion&) = delete;

 private:
  std::new_handler previous_;
};

// A new T, or null when memory is exhausted.
template <class T, class... Args>
T* NewOrNull(Args&&... args) {
  NullOnExhaustion policy;
  return new (std::nothrow) T(std::forward<Args>(args)...);
}

// An array of count value-initialised T, or null when memory is exhausted.
template <class T>
T* NewArrayOrNull(std::size_t count) {
  NullOnExhaustion policy;
  return new (std::nothrow) T[count]();
}

// Runs grow, which adds to a standard container; false when memory was exhausted, and the
// container is then as it was (push_back and resize promise as much).
template <class Grow>
[[nodiscard]] bool Grew(Grow&& grow) {
  NullOnExhaustion policy;
  try {
    std::forward<Grow>(grow)();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace host
