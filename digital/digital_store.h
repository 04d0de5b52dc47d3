#pragma once
// The digital netlist of a compiled circuit as flat arrays: one set indexed by primitive
// (1 to the primitive count), one by node (1 to the digital node count), one by output slot
// (0 to the slot count - 1), the packed pin list, the driver and fan-out lists of every node
// and the logs that let the analog solver undo the digital work of a rejected time step.
// Every array keeps two spare entries beyond its highest index.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "digital/driver_tree.h"

#include "core/message_id.h"

namespace qv {

struct ModelInstance;
struct FlipFlopRecord;
struct LogicExpressionRecord;
struct PinDelayRecord;
struct ConstraintRecord;

// Electrical types of the digital primitives (rows of the electrical type table).
enum DigitalType : int {
  kDigitalToAnalog = 54, kAnalogToDigital = 55, kAdcType = 56, kDacType = 57,
  kBufType = 58, kInvType = 59, kAndType = 60, kNandType = 61, kOrType = 62, kNorType = 63,
  kXorType = 64, kNxorType = 65,
  kAoType = 74, kOaType = 75, kAoiType = 76, kOaiType = 77,
  kBuf3Type = 78, kInv3Type = 79, kAnd3Type = 80, kNand3Type = 81, kOr3Type = 82,
  kNor3Type = 83, kXor3Type = 84, kNxor3Type = 85,
  kJkffType = 94, kDffType = 95, kSrffType = 96, kDlatchType = 97,
  kPullupType = 98, kPulldownType = 99, kDelayLineType = 100,
  kPlandType = 101, kPlorType = 102, kPlxorType = 103, kPlnandType = 104, kPlnorType = 105,
  kPlnxorType = 106, kPlandcType = 107, kPlorcType = 108, kPlxorcType = 109,
  kPlnandcType = 110, kPlnorcType = 111, kPlnxorcType = 112,
  kRomType = 113, kRamType = 114, kStimType = 117, kNbtgType = 118, kPbtgType = 119,
  kLogicExpType = 120, kPinDelayType = 121, kConstraintType = 122, kFstimType = 124,
  kDigitalSwitchType = 128, kDigitalStateType = 130,
};

// Model types of the timing models (rows of the model type table).
enum DigitalModelType : int {
  kNoModelType = -1, kDoutputModel = 18, kDinputModel = 19, kUadcModel = 20, kUdacModel = 21,
  kUgateModel = 22, kUtgateModel = 23, kUeffModel = 24, kUgffModel = 25, kUdlyModel = 26,
  kUpldModel = 27, kUromModel = 28, kUramModel = 29, kUbgtModel = 30, kUioModel = 31,
};

// The options the digital simulator reads (the circuit's .OPTIONS, copied in when the
// digital netlist is built).
struct DigitalOptions {
  double DIGDRVF = 2, DIGDRVZ = 20e3, DIGOVRDRV = 3;
  double DIGMNTYSCALE = 0.4, DIGTYMXSCALE = 1.6;
  int DIGMNTYMX = 2, DIGIOLVL = 2, DIGINITSTATE = 0;
  int DIGERRLIMIT = 0, DIGERRDEFAULT = 20, NOOUTMSG = 0;
};

// Transition-log kinds.
enum TransitionKind : std::int16_t { kScheduledAsEvent = 0, kEventTaken = 1, kAppliedAtOnce = 2 };

struct TransitionLogEntry {
  std::int32_t tick = 0;
  std::int32_t node = 0;
  std::int32_t primitive = 0;
  std::int16_t kind = 0;
  std::int16_t stateBefore = 0, projectedBefore = 0, previousBefore = 0;
  std::int16_t value = 0;  // the value of an event taken (to put it back)
  std::uint8_t low = 0, high = 0;
};

struct ResolutionLogEntry {
  std::int32_t node = 0;
  std::int32_t primitive = 0;
  std::int16_t value = 0;
  std::int16_t stateBefore = 0, projectedBefore = 0;
  std::int32_t tick = 0;
};

inline constexpr int kLogGrowth = 5000;

struct PrimitiveRecord {
  std::int16_t type = 0;            // electrical type
  std::int16_t modelType = -1;      // the type's model type (DigitalModelType)
  std::int16_t delaySelect = 2;     // 1 min, 2 typ, 3 max, 4 worst case
  std::uint8_t low = 0, high = 0;   // current strengths
  std::uint8_t nominalLow = 0, nominalHigh = 0;  // strengths of the I/O model
  bool sharedOutputNode = false;    // one node on two of its outputs
  std::int32_t pinStart = 0;        // first entry in the pin list; entry count + 1 ends the last
  std::int32_t outputEnd = 0;       // output slots of primitives 1..p
  std::int32_t delayStart = 0;      // first entry in `delays` (shared by one timing model's primitives)
  std::int32_t delayCount = 0;
  std::int32_t privateIndex = -1;   // index into the kind's record list, -1
};

// One output of a primitive.
struct OutputSlot {
  std::int16_t drive = 0;          // the state the output drives now (node resolution reads it)
  std::int16_t scheduled = 0;      // the value of its last scheduled change
  std::int32_t scheduledTick = 0;  // the tick at which that change takes effect
  std::int32_t fallLoad = 0;       // extra delay in ticks of a change toward '0' or 'F' for the load
  std::int32_t riseLoad = 0;       // ... and of a change toward any other level
};

struct DigitalStore {
  int primitiveCount = 0;
  int nodeCount = 0;
  int outputSlotCount = 0;

  // Per primitive, 1 .. primitiveCount: what every evaluation reads, packed in one record
  // (one cache line instead of one per array), and the rest beside it.
  std::vector<PrimitiveRecord> prim;
  std::vector<const void*> parts;             // the compiled part (messages)
  std::vector<std::string> partNames;         // its scoped name (warnings)
  std::vector<ModelInstance*> timingModels;
  std::vector<ModelInstance*> ioModels;
  std::vector<std::int16_t> ioLevel;
  std::vector<std::uint8_t> interfaceGate;    // ISDTOA begins with "T"
  std::vector<std::int32_t> delays;           // ticks, by timing-model parameter
  std::vector<std::uint8_t> savedLowStrength, savedHighStrength;

  // The packed pin list: per primitive its inputs, its outputs and a trailer entry holding
  // its output count. A negative entry is a complemented input (programmable arrays).
  std::vector<std::int32_t> pinList;

  // Per output slot, in one record: scheduling a change reads and writes all of it.
  std::vector<OutputSlot> outputs;

  // Per node, 1 .. nodeCount (entry 0 is not used).
  std::vector<std::int16_t> states, previousStates, projectedStates;
  std::vector<std::int16_t> savedStates, savedPreviousStates, savedProjectedStates;
  std::vector<std::int16_t> displayStates;    // entry 0 = -1: no copy
  std::vector<std::int32_t> nodeDriverStart, nodeFanoutStart;
  std::vector<std::int32_t> nodeDrivers, nodeDriverTypes, nodeFanout;
  std::vector<std::int32_t> driverCounts;     // non-empty driver slots of each node
  // Per node with many driver slots (else null): its drivers' tree (digital/driver_tree.h),
  // valid while its generation is driveGeneration; whatever changes stored output values
  // or strengths outside a node's resolution raises driveGeneration.
  std::vector<std::unique_ptr<DriverTree>> driverTrees;
  std::uint64_t driveGeneration = 1;
  std::vector<std::uint8_t> nodeToAnalog;
  std::vector<std::string> nodeNames;         // for warnings, "" when unknown

  // The inverting gate types, by electrical type.
  std::vector<std::int16_t> invertingTypes;

  // Logs.
  std::vector<std::int32_t> changedNodes;     // node numbers changed in the current tick
  std::vector<std::int32_t> changedPosition;  // per node: its last index there, -1
  int scanPosition = -1;
  std::vector<TransitionLogEntry> transitionLog;
  std::vector<ResolutionLogEntry> resolutionLog;

  // Kind records.
  std::vector<FlipFlopRecord> flipFlops;  // contiguous: the flip-flops are many and hot
  std::vector<std::unique_ptr<LogicExpressionRecord>> logicExpressions;
  std::vector<std::unique_ptr<PinDelayRecord>> pinDelays;
  std::vector<std::unique_ptr<ConstraintRecord>> constraints;

  // Special nodes ($D_HI, $D_LO, $D_X), -1 when absent.
  int highNode = -1, lowNode = -1, unknownNode = -1;

  DigitalStore();
  ~DigitalStore();
  DigitalStore(const DigitalStore&) = delete;
  DigitalStore& operator=(const DigitalStore&) = delete;
};

// The run-time flags of the event processing.
struct DigitalRunState {
  bool transitionLogging = true;  // off while the settling passes of a tick run
  // The transition log is written: a run with analog nodes may reject a time point and
  // undo the digital work since the last accepted one; a run without never does.
  bool undoLog = true;
  bool settled = true;            // cleared whenever a node state changes
  bool suppressScheduling = false;
  bool dcSolution = false;        // the operating point is being settled
  int acceptedPoints = 0;         // accepted time points of the run (timing checks wait for one)
  // Some primitive feeding others may change its output at the tick of its input's change
  // (a delay of 0): only then can the changes of a tick ripple before the tick ends.
  bool zeroDelayPaths = true;
  bool flipFlopChecks = false;    // some flip-flop's timing model sets a width, setup or hold limit
  int warningCount = 0;           // digital warnings of the run
  long long eventsTaken = 0;      // node-change events applied (for the benchmark)
  DigitalOptions options;
  // Preference "Inertial Cancellation"; installed by the application (true without it),
  // read once per run into `inertial`.
  bool (*inertialCancellation)() = nullptr;
  bool inertial = true;
};

namespace digital_detail {
extern DigitalStore* g_store;  // never null: an empty store until a circuit is built
extern DigitalRunState g_run;
}  // namespace digital_detail
inline DigitalStore& Digital() { return *digital_detail::g_store; }
inline DigitalRunState& DigitalRun() { return digital_detail::g_run; }
// Drops the whole store (a new compile, or the end of the analysis).
void FreeDigitalStore();

// The primitive's output count (its trailer) and the pin-list index of its trailer.
inline int TrailerIndex(const DigitalStore& d, int p) { return d.prim[p + 1].pinStart - 1; }
inline int OutputCount(const DigitalStore& d, int p) { return d.pinList[TrailerIndex(d, p)]; }
inline int InputEnd(const DigitalStore& d, int p) { return TrailerIndex(d, p) - OutputCount(d, p); }

// The output accessors: the output of primitive p on node n, found by walking p's outputs
// from the last to the first (inline: every event reaches them several times).
inline int OutputSlotOf(int p, int n) {  // -1 when p has no output on n
  const DigitalStore& d = Digital();
  if (p < 1 || p > d.primitiveCount) return -1;
  const int trailer = TrailerIndex(d, p);
  const int outputs = d.pinList[trailer];
  for (int i = 1; i <= outputs; ++i)
    if (d.pinList[trailer - i] == n) return d.prim[p].outputEnd - i;
  return -1;
}
inline int GetOutputDriveValue(int p, int n) {
  const int slot = OutputSlotOf(p, n);
  return slot < 0 ? 0 : Digital().outputs[slot].drive;
}
// Test seam: the value an output has scheduled.
inline int GetOutputScheduledValue(int p, int n) {
  const int slot = OutputSlotOf(p, n);
  return slot < 0 ? 0 : Digital().outputs[slot].scheduled;
}
inline int GetOutputScheduledTick(int p, int n) {
  const int slot = OutputSlotOf(p, n);
  return slot < 0 ? 0 : Digital().outputs[slot].scheduledTick;
}
// Calls set(slot) for every output of p on n.
template <typename Set>
inline void ForEachOutputOn(int p, int n, Set set) {
  const DigitalStore& d = Digital();
  if (p < 1 || p > d.primitiveCount) return;
  const int trailer = TrailerIndex(d, p);
  const int outputs = d.pinList[trailer];
  for (int i = 1; i <= outputs; ++i)
    if (d.pinList[trailer - i] == n) set(d.prim[p].outputEnd - i);
}
inline bool IsPullType(int type) { return type == kPullupType || type == kPulldownType; }
// The kinds that own an entry of the stimulus table.
inline bool IsStimulusType(int type) {
  return type == kStimType || type == kFstimType || type == kDigitalSwitchType || type == kDigitalStateType;
}
// The setters reach every output of p on n.
inline void SetOutputScheduledValue(int p, int n, int value) {
  ForEachOutputOn(p, n, [&](int s) { Digital().outputs[s].scheduled = static_cast<std::int16_t>(value); });
}
inline void SetOutputScheduledTick(int p, int n, int tick) {
  ForEachOutputOn(p, n, [&](int s) { Digital().outputs[s].scheduledTick = tick; });
}
// The same through a known slot of p on n (every slot on n when p has one node twice).
inline void SetSlotScheduled(int p, int n, int slot, int value, int tick) {
  DigitalStore& d = Digital();
  if (slot >= 0 && !d.prim[p].sharedOutputNode) {
    d.outputs[slot].scheduled = static_cast<std::int16_t>(value);
    d.outputs[slot].scheduledTick = tick;
    return;
  }
  SetOutputScheduledValue(p, n, value);
  SetOutputScheduledTick(p, n, tick);
}
// Not for PULLUP and PULLDN, whose values never change.
inline void SetOutputDriveValue(int p, int n, int value) {
  if (p >= 1 && p <= Digital().primitiveCount && IsPullType(Digital().prim[p].type)) return;
  ForEachOutputOn(p, n, [&](int s) { Digital().outputs[s].drive = static_cast<std::int16_t>(value); });
}
void ForceOutputValues(int p, int n, int value);     // drive and scheduled, every kind

// The changed-node list: appends n unless it already stands at or after the scan position.
MessageId GrowAndAddChangedNode(int n);
inline MessageId AddChangedNode(int n) {
  DigitalStore& d = Digital();
  if (n < 1 || n > d.nodeCount) return 0;
  std::vector<std::int32_t>& list = d.changedNodes;
  const int at = d.changedPosition[static_cast<std::size_t>(n)];
  if (at >= 0 && at >= d.scanPosition && at < static_cast<int>(list.size()) && list[static_cast<std::size_t>(at)] == n)
    return 0;
  if (list.size() == list.capacity()) return GrowAndAddChangedNode(n);
  d.changedPosition[static_cast<std::size_t>(n)] = static_cast<std::int32_t>(list.size());
  list.push_back(n);
  return 0;
}
void ClearChangedNodes();
// Copies the current state of every changed node into its previous state.
void CommitChangedNodes();
// Empties the transition and resolution logs.
MessageId ResetDigitalMarks();

// Appends a log entry (15002 when the log cannot grow); the growth out of line.
MessageId GrowAndAppendTransition(const TransitionLogEntry& entry);
MessageId GrowAndAppendResolution(const ResolutionLogEntry& entry);
inline MessageId AppendTransition(const TransitionLogEntry& entry) {
  auto& log = Digital().transitionLog;
  if (log.size() == log.capacity()) return GrowAndAppendTransition(entry);
  log.push_back(entry);
  return 0;
}
inline MessageId AppendResolution(const ResolutionLogEntry& entry) {
  auto& log = Digital().resolutionLog;
  if (log.size() == log.capacity()) return GrowAndAppendResolution(entry);
  log.push_back(entry);
  return 0;
}

}  // namespace qv
