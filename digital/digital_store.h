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

struct DigitalStore {
  int primitiveCount = 0;
  int nodeCount = 0;
  int outputSlotCount = 0;

  // Per primitive, 1 .. primitiveCount.
  std::vector<std::int16_t> types;
  std::vector<std::int16_t> modelTypes;
  std::vector<const void*> parts;             // the compiled part (messages)
  std::vector<std::string> partNames;         // its scoped name (warnings)
  std::vector<ModelInstance*> timingModels;
  std::vector<ModelInstance*> ioModels;
  std::vector<std::int16_t> delaySelect;      // 1 min, 2 typ, 3 max, 4 worst case
  std::vector<std::int16_t> ioLevel;
  std::vector<std::uint8_t> interfaceGate;    // ISDTOA begins with "T"
  std::vector<std::int32_t> delayStart;       // first entry in `delays`
  std::vector<std::int32_t> delayCount;
  std::vector<std::int32_t> delays;           // ticks, by timing-model parameter
  std::vector<std::int32_t> privateIndex;     // index into the kind's record list, -1
  std::vector<std::int32_t> pinStart;         // entry count + 1 ends the last primitive
  std::vector<std::int32_t> outputEnd;        // output slots of primitives 1..p
  std::vector<std::uint8_t> lowStrength, highStrength;
  std::vector<std::uint8_t> nominalLowStrength, nominalHighStrength;
  std::vector<std::uint8_t> savedLowStrength, savedHighStrength;

  // The packed pin list: per primitive its inputs, its outputs and a trailer entry holding
  // its output count. A negative entry is a complemented input (programmable arrays).
  std::vector<std::int32_t> pinList;

  // Per output slot.
  std::vector<std::int16_t> outputDriveValues;
  std::vector<std::int16_t> outputScheduledValues;
  std::vector<std::int32_t> outputScheduledTicks;
  std::vector<std::int32_t> outputFallLoadDelays, outputRiseLoadDelays;

  // Per node, 1 .. nodeCount (entry 0 is not used).
  std::vector<std::int16_t> states, previousStates, projectedStates;
  std::vector<std::int16_t> savedStates, savedPreviousStates, savedProjectedStates;
  std::vector<std::int16_t> displayStates;    // entry 0 = -1: no copy
  std::vector<std::int32_t> nodeDriverStart, nodeFanoutStart;
  std::vector<std::int32_t> nodeDrivers, nodeDriverTypes, nodeFanout;
  std::vector<std::int32_t> driverCounts;     // non-empty driver slots of each node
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
  std::vector<std::unique_ptr<FlipFlopRecord>> flipFlops;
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
  bool settled = true;            // cleared whenever a node state changes
  bool suppressScheduling = false;
  bool dcSolution = false;        // the operating point is being settled
  int acceptedPoints = 0;         // accepted time points of the run (timing checks wait for one)
  int warningCount = 0;           // digital warnings of the run
  long long eventsTaken = 0;      // node-change events applied (for the benchmark)
  DigitalOptions options;
  // Preference "Inertial Cancellation"; installed by the application (true without it).
  bool (*inertialCancellation)() = nullptr;
};

DigitalStore& Digital();
DigitalRunState& DigitalRun();
// Drops the whole store (a new compile, or the end of the analysis).
void FreeDigitalStore();

// The output accessors: the output of primitive p on node n, found by walking p's outputs
// from the last to the first.
int OutputSlotOf(int p, int n);  // -1 when p has no output on n
int GetOutputDriveValue(int p, int n);
int GetOutputScheduledValue(int p, int n);
int GetOutputScheduledTick(int p, int n);
void SetOutputScheduledValue(int p, int n, int value);
void SetOutputScheduledTick(int p, int n, int tick);
void SetOutputDriveValue(int p, int n, int value);   // not for PULLUP and PULLDN
void SetOutputValues(int p, int n, int value);       // drive and scheduled, not PULLUP/PULLDN
void ForceOutputValues(int p, int n, int value);     // drive and scheduled, every kind

// The primitive's output count (its trailer) and the pin-list index of its trailer.
inline int TrailerIndex(const DigitalStore& d, int p) { return d.pinStart[p + 1] - 1; }
inline int OutputCount(const DigitalStore& d, int p) { return d.pinList[TrailerIndex(d, p)]; }
inline int InputEnd(const DigitalStore& d, int p) { return TrailerIndex(d, p) - OutputCount(d, p); }

// The changed-node list: appends n unless it already stands at or after the scan position.
MessageId AddChangedNode(int n);
void ClearChangedNodes();
// Copies the current state of every changed node into its previous state.
void CommitChangedNodes();
// Empties the transition and resolution logs.
MessageId ResetDigitalMarks();

// Appends a log entry (15002 when the log cannot grow).
MessageId AppendTransition(const TransitionLogEntry& entry);
MessageId AppendResolution(const ResolutionLogEntry& entry);

}  // namespace qv
