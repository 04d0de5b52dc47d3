#pragma once
// The floating-point fault flags belong to the engine's work that calls up into window
// code: what the windows run for it (layouts, painting, cursors, a message box's own loop)
// may raise FE_INVALID inside Qt, which the engine would report as its own fault. A
// KeepFloatingPointFlags around such a call hands the engine back the flags it had.
#include <cfenv>

namespace qv {

class KeepFloatingPointFlags {
 public:
  KeepFloatingPointFlags() { std::fegetexceptflag(&flags_, FE_ALL_EXCEPT); }
  ~KeepFloatingPointFlags() { std::fesetexceptflag(&flags_, FE_ALL_EXCEPT); }
  KeepFloatingPointFlags(const KeepFloatingPointFlags&) = delete;
  KeepFloatingPointFlags& operator=(const KeepFloatingPointFlags&) = delete;

 private:
  std::fexcept_t flags_;
};

}  // namespace qv
