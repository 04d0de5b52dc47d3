#pragma once
// Stepping entries: one value of the circuit (a part's value or device parameter, a model
// parameter, a symbolic define, or the temperature) varied over a run of cases. The
// analysis document holds one array of entries per analysis kind; the SPICE .STEP
// statement, the Stepping dialog and the circuit file fill their texts, and the run
// control binds them to their targets before a run (the run fields below).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct CircuitElement;

// Bits of SteppingEntry::flags.
inline constexpr std::uint32_t kStepLog = 0x01;        // method Log
inline constexpr std::uint32_t kStepLinear = 0x02;     // method Linear
inline constexpr std::uint32_t kStepModel = 0x04;      // type Model
inline constexpr std::uint32_t kStepComponent = 0x08;  // type Component
inline constexpr std::uint32_t kStepEnabled = 0x10;    // Step It (the entry is in use)
inline constexpr std::uint32_t kStepSymbolic = 0x20;   // type Symbolic
inline constexpr std::uint32_t kStepList = 0x40;       // method List
inline constexpr std::uint32_t kStepVariable = 0x80;   // type Variable (temperature)
inline constexpr std::uint32_t kStepMethodBits = kStepLog | kStepLinear | kStepList;
inline constexpr std::uint32_t kStepNewFlags = kStepComponent | kStepLinear;  // 0x0A

// The five texts the user edits, in this order, kept per method as last entered.
inline constexpr int kSteppingTextCount = 5;

// A device value record (value and given state) that binding marks as given.
struct SavedValueRecord {
  double value = 0.0;
  std::int32_t given = 0;
};

struct SteppingEntry {
  // The texts: "Step What", the parameter, From (or the whole list), To and Step.
  std::string name;
  std::string parameter;
  std::string fromText;
  std::string toText;
  std::string stepText;
  std::array<std::string, kSteppingTextCount> logTexts;
  std::array<std::string, kSteppingTextCount> linearTexts;
  std::array<std::string, kSteppingTextCount> listTexts;
  CircuitElement* part = nullptr;     // the bound part
  std::uint32_t flags = kStepNewFlags;
  std::uint32_t method = 0;           // flags & kStepMethodBits, copied at bind time
  std::int32_t modelTypeFromName = -1;
  std::int32_t deviceCode = 0;        // model type code of 5.20 circuit files ("Device")
  double from = 0.0;
  double to = 0.0;
  double step = 0.0;
  std::int32_t regenerateEveryCase = 0;
  std::int32_t regenerateOnce = 0;
  std::int32_t listCount = 0;
  std::vector<double> listValues;
  std::vector<std::string> listItemTexts;
  std::int32_t modelType = -1;
  std::string upperName;
  std::int32_t parameterIndex = -1;
  void* target = nullptr;             // a double of a device, or the bound model instance
  std::string modelName;
  double currentValue = 0.0;
  std::int32_t currentListIndex = 0;
  double savedValue = 0.0;
  void* savedRecord1 = nullptr;
  void* savedRecord2 = nullptr;
  SavedValueRecord savedRecordBytes;
  std::int32_t* savedFlagAddress = nullptr;  // the target's given mark, set while it is stepped
  std::int32_t savedFlagValue = 0;
  double targetOffset = 0.0;          // a direct target holds the value plus this (kelvin)
  std::int32_t targetKind = -1;       // the device kind of a device row's target, -1 none
  void* targetDevice = nullptr;       // the device instance of a device row's target
  double nextValue = 0.0;
  std::int32_t nextListIndex = 0;
  std::int32_t direct = 0;
  std::int32_t bound = 0;
  std::int32_t caseCount = 0;
  std::int32_t caseIndex = 0;
  std::int32_t skipNextAdvance = 0;

  bool InUse() const { return (flags & kStepEnabled) != 0; }
};

// Empties both list arrays; listCount becomes 0.
void FreeSteppingList(SteppingEntry& entry);

// The entry's five current texts emptied and its flags back to 0x0A (Component, Linear,
// not enabled): what a SPICE text does to the entries of its analysis kind before its
// .STEP statements are read.
void ClearSteppingEntry(SteppingEntry& entry);

// True while the entry is still in its new state (flags 0x0A, the five texts empty).
bool IsNewSteppingEntry(const SteppingEntry& entry);

// "%s.%s" of name and parameter, or the name alone when the parameter is empty or
// (unless keepValue) equals "Value" in any case.
std::string SteppingEntryName(const SteppingEntry& entry, bool keepValue);

// The analysis document's entries: 21 for each of six kinds (0 transient, 1 AC, 2 DC,
// 3 distortion, 4 Dynamic AC, 5 Dynamic DC). The dialog, the circuit file and the SPICE
// text use the first 20; the 21st is never enabled.
inline constexpr int kSteppingKindCount = 6;
inline constexpr int kSteppingEntriesPerKind = 21;
inline constexpr int kSteppingUserEntries = 20;

struct SteppingTable {
  std::array<std::array<SteppingEntry, kSteppingEntriesPerKind>, kSteppingKindCount> entries;
  std::array<std::int32_t, kSteppingKindCount> simultaneous{};  // 0 nested, 1 simultaneous

  // The first of the 20 user entries of the kind that is not in use; null when all are
  // in use or the kind is out of range.
  SteppingEntry* FirstFreeEntry(int kind);
};

}  // namespace qv
