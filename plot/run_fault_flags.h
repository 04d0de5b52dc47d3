#pragma once
// The plot window's own arithmetic during a run (layout, mapping, painting) must leave no
// floating-point fault flags behind: the run reports the flags it finds as its own.
#include <cfenv>

namespace qv {

class KeepRunFaultFlags {
 public:
  KeepRunFaultFlags() { std::fegetexceptflag(&flags_, FE_ALL_EXCEPT); }
  ~KeepRunFaultFlags() { std::fesetexceptflag(&flags_, FE_ALL_EXCEPT); }
  KeepRunFaultFlags(const KeepRunFaultFlags&) = delete;
  KeepRunFaultFlags& operator=(const KeepRunFaultFlags&) = delete;

 private:
  std::fexcept_t flags_;
};

}  // namespace qv
