#include "core/stack_room.h"

#include <cstdint>
#include <limits>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace qv {

namespace {

// The lowest address of the calling thread's stack (0: unknown), read once per thread.
std::uintptr_t StackLowEnd() {
  thread_local std::uintptr_t low = [] {
    std::uintptr_t found = 0;
#if defined(__linux__)
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      void* address = nullptr;
      std::size_t size = 0;
      if (pthread_attr_getstack(&attributes, &address, &size) == 0) found = reinterpret_cast<std::uintptr_t>(address);
      pthread_attr_destroy(&attributes);
    }
#endif
    return found;
  }();
  return low;
}

}  // namespace

std::size_t StackRoomLeft() {
  const std::uintptr_t low = StackLowEnd();
  // The frame's own address, not a local's: a sanitizer may keep locals on a heap stack.
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (low == 0 || here <= low) return std::numeric_limits<std::size_t>::max();
  return here - low;
}

}  // namespace qv
