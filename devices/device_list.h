#pragma once
// The compiled analog circuit: one list of device instances per kind (52 kinds), the
// common header every instance record starts with, and the layout of the charge-state
// histories. This header is the contract between the circuit compiler (which fills the
// lists), the device models (whose records extend DeviceInstance) and the solver (which
// walks the lists in its set-up, load and AC passes).
//
// A kind's instance record is a standard-layout struct whose first member is a
// DeviceInstance and whose other members are trivially constructible: instances are
// zero-filled heap blocks of the record size registered for the kind.
#include <cstddef>
#include <cstdint>

#include "core/message_id.h"

namespace qv {

enum class DeviceKind : int {
  Resistor = 0,
  Capacitor = 1,
  Inductor = 2,
  Diode = 3,
  SineSource = 4,
  InductorCoupling = 5,
  Bjt = 6,
  Mosfet = 7,
  Bsim4Mosfet = 8,
  EkvMosfet = 9,
  Jfet = 10,
  Opamp = 11,
  NPort = 12,
  PulseSource = 13,
  DependentSource = 14,
  LaplaceSource = 15,
  FunctionSource = 16,
  TableSource = 17,
  Table3Source = 18,
  Switch = 19,
  TransmissionLine = 20,
  UserSource = 21,
  MagneticCore = 22,
  GaasFet = 23,
  VoltageSwitch = 24,
  CurrentSwitch = 25,
  PolySource = 26,
  SpiceSource = 27,
  AtodBridge = 28,
  DtoaBridge = 29,
  LogicExpression = 30,
  PinDelay = 31,
  LossyLine = 32,
  DigitalPrimitiveRecord = 33,
  Constraint = 34,
  SevenSegmentDisplay = 35,
  DigitalLed = 36,
  SampleAndHold = 37,
  Pld = 38,
  AdcConverter = 39,
  DacConverter = 40,
  TrafficLight = 41,
  AnimatedMeter = 42,
  AnalogBar = 43,
  AnimatedRelay = 44,
  AnalogLed = 45,
  DcMotor = 46,
  SpstSwitch = 47,
  SpdtSwitch = 48,
  DpstSwitch = 49,
  Timer = 50,
  Igbt = 51,
};

inline constexpr int kDeviceKindCount = 52;

struct ComplexValue {
  double real;
  double imaginary;
};

struct CircuitElement;  // the part or netlist line an instance was built from (circuit model)
struct ModelInstance;   // the resolved model whose parameters an instance uses (netlist)

// The powers of one instance: PD, PS, PG of DC and transient solutions (real parts) and
// the complex PD, PS, PG of the AC power pass.
struct DevicePowers {
  ComplexValue dissipatedPower;
  ComplexValue storedPower;
  ComplexValue generatedPower;
  ComplexValue acDissipatedPower;
  ComplexValue acStoredPower;
  ComplexValue acGeneratedPower;
};

// Where the powers of instances without a record of their own go; nothing reads it.
extern DevicePowers g_unreadDevicePowers;

// Common header of every instance of every device list. The two 32-bit codes sit side by
// side so that the header carries no padding between its fields (96 bytes, not 104).
struct DeviceInstance {
  DeviceInstance* next;      // next instance of the same kind (null at the tail)
  DeviceInstance* previous;  // previous instance (null at the head)
  CircuitElement* part;      // null for instances no element owns
  ModelInstance* model;      // null for model-less kinds
  std::int32_t tag;          // allocation code of the builder; -1 once released
  std::int32_t region;       // operating-region code of the last load pass
  double powerLimit;         // dissipation above which the over-limit region is reported
  // The instance's powers (models write them through this pointer): a record of its own,
  // or, for resistors, capacitors and inductors until something may read their powers
  // (OwnDevicePowers), the shared unread record. A large linear netlist then carries no
  // power fields.
  DevicePowers* powers = &g_unreadDevicePowers;
  ComplexValue deviceCurrent;      // time-domain device current (kept while flag A is set)
  ComplexValue acDeviceCurrent;    // complex AC device current
  std::uint8_t flagsA;             // keep deviceCurrent: an output reads it
  std::uint8_t flagsB;             // compute the powers: an output reads them
};

using DeviceDestroyRoutine = void (*)(DeviceInstance* instance);

// One kind's list: the instances in build order and the list-level copies of the flags.
struct DeviceList {
  DeviceInstance* head = nullptr;
  DeviceInstance* tail = nullptr;
  std::size_t nodeSize = sizeof(DeviceInstance);
  std::int32_t count = 0;
  DeviceDestroyRoutine destroy = nullptr;  // releases what an instance owns
  std::int32_t statesPerInstance = 0;      // charge states each instance owns (ClaimStateSlots)
  std::uint8_t flagsA = 0;
  std::uint8_t flagsB = 0;
};

// DeviceListTable[k] is the list of kind k. Visiting all devices walks the entries in
// index order and each list from head to tail.
extern DeviceList* const DeviceListTable[kDeviceKindCount];

inline DeviceList& DeviceListOf(DeviceKind kind) { return *DeviceListTable[static_cast<int>(kind)]; }
inline std::int32_t DeviceCount(DeviceKind kind) { return DeviceListOf(kind).count; }

// Start-up registration of a kind's record size and destroy routine (the model module of
// the kind calls it from a static initialiser).
bool RegisterDeviceKind(DeviceKind kind, std::size_t recordSize, DeviceDestroyRoutine destroy);

// 1 inserts new instances at the head, 2 (the default) at the tail.
extern int g_deviceInsertMode;

// A zero-filled instance of the kind's record size with the tag, linked into the list;
// null when memory runs out (the builder turns that into 15002).
DeviceInstance* NewDeviceInstance(DeviceKind kind, std::int32_t tag);

// The instance's own power record, made zero-filled on first call (it goes with its
// list's blocks); null when memory runs out. Readers of the powers of instances whose
// flags do not ask for them call it first.
DevicePowers* OwnDevicePowers(DeviceKind kind, DeviceInstance& instance);
// Gives every instance of every list its own power record; false when memory runs out.
bool OwnAllDevicePowers();

// Removes every instance of one list (destroy routine first, then the block).
void ClearDeviceList(DeviceList& list);

// Empties the 52 lists in index order; with a hook installed, then cuts the elements'
// back pointers to their instances.
void ClearDeviceInstances();
extern void (*g_clearElementInstanceLinks)();


// Walks one list: for (T* d : Devices<T>(DeviceKind::Diode)) ...
template <class T>
struct DeviceRange {
  DeviceInstance* first;
  struct Iterator {
    DeviceInstance* at;
    T* operator*() const { return reinterpret_cast<T*>(at); }
    Iterator& operator++() {
      at = at->next;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at != other.at; }
  };
  Iterator begin() const { return {first}; }
  Iterator end() const { return {nullptr}; }
};
template <class T = DeviceInstance>
DeviceRange<T> Devices(DeviceKind kind) {
  return {DeviceListOf(kind).head};
}

// ---- Charge-state histories ----
// Every energy-storage quantity is a state owning four consecutive slots (present iterate
// and three accepted points) in g_chargeHistory and g_currentHistory; a state index is
// the slot number of its slot 0. The states are laid out in blocks, in this order.
inline constexpr int kHistorySlots = 4;

// A device kind claims the states each of its instances owns, once, when its model
// installs (a capacitor or inductor 1, a MOSFET of levels 1-3 and BSIM1-3 7, ...). Kinds
// that claim nothing own no states.
bool ClaimStateSlots(DeviceKind kind, int statesPerInstance);
inline int StatesPerInstance(DeviceKind kind) { return DeviceListOf(kind).statesPerInstance; }

// First slot of each block for the present list counts. The simple kinds share the
// first block: capacitors, inductors, diodes, JFETs, GaAsFETs, each kind in list order.
struct StateLayout {
  int capacitorBase = 0;
  int inductorBase = 0;
  int diodeBase = 0;
  int jfetBase = 0;
  int gaasFetBase = 0;
  int simpleStateSlots = 0;  // slots of the whole first block
  int bjtBase = 0;
  int mosfetBase = 0;
  int bsim4Base = 0;
  int ekvBase = 0;
  int igbtBase = 0;
  int totalSlots = 0;
};
StateLayout ComputeStateLayout();

}  // namespace qv
