/*
 * Resolves a source name to its part, then to the device built for that part, and copies the
 * branch, nodes and DC level into an IndependentSource. The part's electrical type is checked
 * first; the device lists are then tried one after another until one holds a record for the part.
 */
#include "netlist/source_lookup.h"

#include "circuit/circuit_element.h"
#include "devices/device_list.h"
#include "devices/source_records.h"
#include "netlist/expansion/part_name_check.h"

namespace qv {

namespace {

// Electrical types of the parts that qualify as sources.
constexpr int kTypeISpice = 11, kTypePulse = 13, kTypeUser = 16, kTypeSine = 17, kTypeVSpice = 30, kTypeNfi = 35,
              kTypeNfv = 37;

bool QualifyingType(int type) {
  return type == kTypeISpice || type == kTypePulse || type == kTypeUser || type == kTypeSine || type == kTypeVSpice ||
         type == kTypeNfi || type == kTypeNfv;
}

// Linear search by part pointer, so one device kind yields its first record for the part, or null
// when none was built.
template <typename Record>
Record* DeviceOf(DeviceKind kind, const CircuitElement* part) {
  for (Record* r : Devices<Record>(kind))
    if (r->header.part == part) return r;
  return nullptr;
}

// A voltage source of one of the kinds with a branch and a value.
template <typename Record>
bool TakeVoltageSource(DeviceKind kind, const CircuitElement* part, IndependentSource& s) {
  Record* r = DeviceOf<Record>(kind, part);
  if (!r) return false;
  s.branch = r->branch;
  s.plus = r->plus;
  s.minus = r->minus;
  s.level = r->value;
  s.device = &r->header;
  return true;
}

}  // namespace

// A current source excites its two node equations, a voltage source its own branch equation, so
// branch matters only when current is false.
std::vector<Excitation> IndependentSource::UnitExcitation() const {
  return current ? CurrentSourceExcitation(plus, minus) : VoltageSourceExcitation(branch);
}

IndependentSource FindIndependentSource(const std::string& name) {
  IndependentSource s;
  CircuitElement* part = FindPartByName(name, 1);
  if (!part) part = FindPartByName(name, -1);
  if (!part || !QualifyingType(part->ElectricalType())) return s;
  s.electricalType = part->ElectricalType();
  s.name = name;
  if (SpiceSource* r = DeviceOf<SpiceSource>(DeviceKind::SpiceSource, part)) {
    s.current = r->typeCode != kSourceTypeVoltage;
    s.branch = r->branch;
    s.plus = r->plus;
    s.minus = r->minus;
    s.level = r->value;
    s.device = &r->header;
  } else if (!TakeVoltageSource<SineSource>(DeviceKind::SineSource, part, s) &&
             !TakeVoltageSource<PulseSource>(DeviceKind::PulseSource, part, s) &&
             !TakeVoltageSource<UserSource>(DeviceKind::UserSource, part, s)) {
    // Here name and electricalType are already filled in, so callers must test found and not those
    // fields.
    return s;  // NFI and NFV sources wait for their builders
  }
  s.found = true;
  return s;
}

}  // namespace qv
