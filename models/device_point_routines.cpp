/*
 * Two lists of plain function pointers, one walked when a time point is accepted and one when a
 * point is restored. Registration fills them, and the walkers read them in that same order.
 */
#include "models/device_point_routines.h"

#include <algorithm>
#include <vector>

namespace qv {
namespace {

// Installation, not run state: routines stay registered for the program's life.
std::vector<AcceptPointRoutine>& AcceptRoutines() {
  // Built on the first call, so registration during static initialisation in another source file
  // still finds a constructed list.
  static std::vector<AcceptPointRoutine> routines;
  return routines;
}
std::vector<RestorePointRoutine>& RestoreRoutines() {
  static std::vector<RestorePointRoutine> routines;
  return routines;
}

template <class Routine>
void AddOnce(std::vector<Routine>& list, Routine routine) {
  // Null is dropped here, which lets both walkers call the entries without a test.
  if (routine && std::find(list.begin(), list.end(), routine) == list.end()) list.push_back(routine);
}

}  // namespace

void RegisterAcceptPointRoutine(AcceptPointRoutine routine) { AddOnce(AcceptRoutines(), routine); }
void RegisterRestorePointRoutine(RestorePointRoutine routine) { AddOnce(RestoreRoutines(), routine); }

MessageId AcceptDevicePoints() {
  for (AcceptPointRoutine routine : AcceptRoutines())
    if (MessageId r = routine()) return r;
  return 0;
}

void RestoreDevicePoints() {
  for (RestorePointRoutine routine : RestoreRoutines()) routine();
}

}  // namespace qv
