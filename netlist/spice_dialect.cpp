/*
 * Maps SPICE dialect ids to names and back through one table, whose order must follow the
 * consecutive ids starting at kDialectSpice2G.
 */
#include "netlist/spice_dialect.h"

#include "netlist/netlist_source.h"

namespace qv {
namespace {

constexpr const char* kDialectNames[] = {"SPICE2G", "PSPICE", "SPICE3", "HSPICE", "AMBIGUOUS"};

// Folds only a to upper case, so b must already be upper case: "pspice" matches "PSPICE", but
// swapping the arguments would fail.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

const char* SpiceDialectName(int dialect) {
  if (dialect < kDialectSpice2G || dialect > kDialectAmbiguous) return "";
  return kDialectNames[dialect - kDialectSpice2G];
}

int SpiceDialectFromName(std::string_view name) {
  for (int i = 0; i < 5; ++i)
    if (EqualsNoCase(name, kDialectNames[i])) return kDialectSpice2G + i;
  return kDialectUndetermined;
}

}  // namespace qv
