#pragma once
// A stretch of computation whose floating-point faults are its own to judge: the status
// flags raised before it are kept aside and come back afterwards, and the flags it raised
// itself are cleared (an underflow of small data is no fault; a division by zero or an
// overflow is reported by the code that knows what was computed, through Clean()).
#include <cfenv>

namespace qv {

class FloatingPointScope {
 public:
  FloatingPointScope() : before_(std::fetestexcept(FE_ALL_EXCEPT)) { std::feclearexcept(FE_ALL_EXCEPT); }
  ~FloatingPointScope() {
    std::feclearexcept(FE_ALL_EXCEPT);
    if (before_) std::feraiseexcept(before_);
  }
  FloatingPointScope(const FloatingPointScope&) = delete;
  FloatingPointScope& operator=(const FloatingPointScope&) = delete;

  // No division by zero, overflow or invalid operation since the scope began.
  bool Clean() const { return std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID) == 0; }

 private:
  int before_;
};

}  // namespace qv
