#pragma once
// How much of the calling thread's stack is still free, for recursive builders that must
// stop before they overflow it: frame sizes differ between builds (a sanitizer's frames
// are several times a release build's), so a fixed depth is no safe limit on its own.
#include <cstddef>

namespace qv {

// Bytes between the caller's frame and the lowest address of its thread's stack; a very
// large number where the stack's bounds cannot be read.
std::size_t StackRoomLeft();

}  // namespace qv
