#pragma once
// The records one IBIS parse builds. Lists are singly linked through `next`; a record owns
// what its owning pointers point to. New top-level records go to the head of their list
// (newest first); table rows and list entries stay in file order. Texts keep at most the
// number of characters their readers allow (noted per field).
//
// Long lists are released iteratively (DropChain), so a file of a million rows never
// recurses a million destructors deep.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv::ibis {

// Releases a singly linked chain of unique_ptr-owned nodes without recursion.
template <class T>
void DropChain(std::unique_ptr<T>& head) {
  while (head) {
    std::unique_ptr<T> rest = std::move(head->next);
    head.reset();
    head = std::move(rest);
  }
}

// Releases the chains and branches below a node of a forked path without recursion (a
// file may nest forks as deep as it has lines).
template <class T>
void DropTree(T& node) {
  std::vector<std::unique_ptr<T>> pending;
  if (node.next) pending.push_back(std::move(node.next));
  if (node.branch) pending.push_back(std::move(node.branch));
  while (!pending.empty()) {
    std::unique_ptr<T> n = std::move(pending.back());
    pending.pop_back();
    if (n->next) pending.push_back(std::move(n->next));
    if (n->branch) pending.push_back(std::move(n->branch));
  }
}

// Value states of typ/min/max values and table cells.
inline constexpr int kValueAbsent = 0;
inline constexpr int kValueGiven = 1;
inline constexpr int kValueNA = 2;

// Corner codes; a set of corners is their sum.
inline constexpr int kCornerTyp = 1;
inline constexpr int kCornerMin = 2;
inline constexpr int kCornerMax = 4;

// A typ/min/max value.
struct RNG {
  double typ = 0.0;
  int typState = kValueAbsent;
  double min = 0.0;
  int minState = kValueAbsent;
  double max = 0.0;
  int maxState = kValueAbsent;
};

// One row of a two-column-group table (I-V tables, waveforms, pulse tables).
struct RNGP {
  RNGP* next = nullptr;
  RNGP* prev = nullptr;
  double x = 0.0;  // voltage or time as read; serves every corner
  int xState = kValueAbsent;
  double xMinCorner = 0.0;  // filled by tables the translation synthesises
  int xMinCornerState = kValueAbsent;
  double xMaxCorner = 0.0;
  int xMaxCornerState = kValueAbsent;
  double typ = 0.0;
  int typState = kValueAbsent;
  double min = 0.0;
  int minState = kValueAbsent;
  double max = 0.0;
  int maxState = kValueAbsent;
};

// A table: the first row of a doubly linked row list, which the holder owns.
struct IbisTable {
  RNGP* first = nullptr;
  RNGP* last = nullptr;     // kept by RNGP_Append and the row operations
  int count = 0;            // rows appended by RNGP_Append
  unsigned long serial = 0; // tells tables apart for the reader's caches
  IbisTable();
  IbisTable(const IbisTable&) = delete;
  IbisTable& operator=(const IbisTable&) = delete;
  ~IbisTable();
};

// ---- File header and component --------------------------------------------------------

struct HDR {
  std::unique_ptr<HDR> next;
  std::string ibisVersion;  // 70
  std::string fileName;     // 12 (2.x) or 24 (3.x)
  std::string fileRev;      // 70
  std::string date;         // 40
  std::string source, notes, disclaimer, copyright;  // multi-line texts
  ~HDR() { DropChain(next); }
};

struct PKG {
  std::unique_ptr<RNG> rPkg, lPkg, cPkg;
};

struct PIN {
  std::unique_ptr<PIN> next;
  int columns = 0;
  std::string pinName;     // 5
  std::string signalName;  // 20
  std::string modelName;   // 20
  double rPin = 0.0, lPin = 0.0, cPin = 0.0;
  int rPinState = kValueAbsent, lPinState = kValueAbsent, cPinState = kValueAbsent;
  ~PIN() { DropChain(next); }
};

struct PINMPG {
  std::unique_ptr<PINMPG> next;
  int columns = 0;
  std::string pinName;        // 5
  std::string pulldownRef;    // 15
  std::string pullupRef;      // 15
  std::string gndClampRef;    // 15
  std::string powerClampRef;  // 15
  ~PINMPG() { DropChain(next); }
};

struct DIFPIN {
  std::unique_ptr<DIFPIN> next;
  int columns = 0;
  std::string pinName;     // 5
  std::string invPinName;  // 5
  double vdiff = 0.0, tdelayTyp = 0.0, tdelayMin = 0.0, tdelayMax = 0.0;
  int vdiffState = kValueAbsent, tdelayTypState = kValueAbsent, tdelayMinState = kValueAbsent,
      tdelayMaxState = kValueAbsent;
  ~DIFPIN() { DropChain(next); }
};

struct SPINMPG {
  std::unique_ptr<SPINMPG> next;
  int columns = 0;
  std::string pin1, pin2;           // 5 each
  std::string modelName;            // 20
  std::string functionTableGroup;   // 20, empty when absent
  ~SPINMPG() { DropChain(next); }
};

struct SSWCH {
  std::unique_ptr<SSWCH> next;
  std::string state;               // "On" or "Off"
  std::vector<std::string> names;  // 20 each
  int count = 0;
  ~SSWCH() { DropChain(next); }
};

struct CMPNT {
  std::unique_ptr<CMPNT> next;
  std::string name;          // 40
  std::string manufacturer;  // 40
  std::unique_ptr<PKG> package;
  int pinColumns = 0;
  std::unique_ptr<PIN> pins;
  std::string packageModel;  // 40
  int pinMappingColumns = 0;
  std::unique_ptr<PINMPG> pinMappings;
  int diffPinColumns = 0;
  std::unique_ptr<DIFPIN> diffPins;
  int siLocation = 0;  // 0 not given, 1 given but not valid, 2 Die, 3 Pin
  int timingLocation = 0;
  std::unique_ptr<SSWCH> seriesSwitchGroups;
  int seriesPinMappingColumns = 0;
  std::unique_ptr<SPINMPG> seriesPinMappings;
  // Last rows of the file-order lists, so appending stays constant time.
  PIN* lastPin = nullptr;
  PINMPG* lastPinMapping = nullptr;
  DIFPIN* lastDiffPin = nullptr;
  SPINMPG* lastSeriesPinMapping = nullptr;
  SSWCH* lastSeriesSwitchGroup = nullptr;
  // Rows read so far per pin name (repeated pins are reported against each earlier row).
  std::unordered_map<std::string, unsigned long> pinNameCount;
  std::unordered_map<std::string, unsigned long> mappingPinCount;
  bool pinKeywordSeen = false;
  bool pinMappingKeywordSeen = false;
  bool diffPinKeywordSeen = false;
  bool seriesPinMappingKeywordSeen = false;
  ~CMPNT() { DropChain(next); }
};

// ---- Buffer models ------------------------------------------------------------------

struct RAMPDVDT {
  double typDv = 0.0, typDt = 0.0;
  int typState = kValueAbsent;
  double minDv = 0.0, minDt = 0.0;
  int minState = kValueAbsent;
  double maxDv = 0.0, maxDt = 0.0;
  int maxState = kValueAbsent;
};

struct RAMP {
  std::unique_ptr<RAMPDVDT> dvdtR;
  std::unique_ptr<RAMPDVDT> dvdtF;
  double rLoad = 0.0;
  int rLoadGiven = 0;
};

struct WVFRM {
  std::unique_ptr<WVFRM> next;
  std::unique_ptr<double> rFixture, vFixture, vFixtureMin, vFixtureMax, cFixture, lFixture,
      rDut, lDut, cDut;
  IbisTable rows;
  ~WVFRM() { DropChain(next); }
};

// A list of waveforms in file order (a submodel's pulse table is a one-record list).
struct WaveformList {
  std::unique_ptr<WVFRM> first;
  WVFRM* last = nullptr;
  int count = 0;
  explicit operator bool() const { return first != nullptr; }
  WVFRM* get() const { return first.get(); }
};

struct SMOS {
  std::unique_ptr<double> vds;
  std::unique_ptr<IbisTable> table;
  std::unique_ptr<SMOS> next;
  ~SMOS() { DropChain(next); }
};

// One series element set ([On], [Off], or the one set of a Series model).
struct SINFO {
  std::unique_ptr<RNG> rSeries, lSeries, rlSeries, cSeries, rcSeries, lcSeries;
  std::unique_ptr<IbisTable> seriesCurrent;
  std::unique_ptr<SMOS> mosfets;
  SMOS* lastMosfet = nullptr;
  int mosfetCount = 0;
};

// Delays of one driver schedule entry, each with a state.
struct DLY {
  double riseOnDly = 0.0;
  int riseOnDlyState = kValueAbsent;
  double riseOffDly = 0.0;
  int riseOffDlyState = kValueAbsent;
  double fallOnDly = 0.0;
  int fallOnDlyState = kValueAbsent;
  double fallOffDly = 0.0;
  int fallOffDlyState = kValueAbsent;
};

struct DRVSH {
  std::unique_ptr<DRVSH> next;
  std::string modelName;  // 20
  std::unique_ptr<DLY> delays;
  ~DRVSH() { DropChain(next); }
};

// The [Driver Schedule] of a model: entries newest first.
struct DriverSchedule {
  std::unique_ptr<DRVSH> first;
};

// Add Submodel modes.
inline constexpr int kAddSubmodelDriving = 0;
inline constexpr int kAddSubmodelNonDriving = 1;
inline constexpr int kAddSubmodelAll = 2;
inline constexpr int kAddSubmodelNone = 3;

struct ADDSUB {
  std::string name;  // 20
  int mode = kAddSubmodelNone;
  std::unique_ptr<ADDSUB> next;
  ~ADDSUB() { DropChain(next); }
};

// [Model Spec]: one range per sub-parameter (slots in table order).
inline constexpr int kModelSpecSlots = 15;
struct MSPEC {
  int hysteresis = 0;
  std::unique_ptr<RNG> slot[kModelSpecSlots];  // Vinh, Vinl, Vinh+, ... Vmeas
};

// Model types.
inline constexpr int kModelTypeNotGiven = 0;
inline constexpr int kModelTypeInvalid = 1;
inline constexpr int kModelInput = 2;
inline constexpr int kModelOutput = 3;
inline constexpr int kModelIO = 4;
inline constexpr int kModel3State = 5;
inline constexpr int kModelOpenDrain = 6;
inline constexpr int kModelIOOpenDrain = 7;
inline constexpr int kModelOpenSink = 8;
inline constexpr int kModelIOOpenSink = 9;
inline constexpr int kModelOpenSource = 10;
inline constexpr int kModelIOOpenSource = 11;
inline constexpr int kModelInputECL = 12;
inline constexpr int kModelOutputECL = 13;
inline constexpr int kModelIOECL = 14;
inline constexpr int kModelTerminator = 15;
inline constexpr int kModelSeries = 16;
inline constexpr int kModelSeriesSwitch = 17;
inline constexpr int kModel3StateECL = 18;

struct MDL {
  std::unique_ptr<MDL> next;
  std::string name;  // 20
  int modelType = kModelTypeNotGiven;
  int polarity = 0;  // 0 not given, 1 invalid, 2 Non-Inverting, 3 Inverting
  int enable = 0;    // 0 not given, 1 invalid, 2 Active-High, 3 Active-Low
  std::unique_ptr<double> vinlValue, vinhValue;
  std::unique_ptr<RNG> cCompRange;
  std::unique_ptr<double> vmeas, cref, rref, vref;
  std::unique_ptr<RNG> temperatureRange, voltageRange;
  std::unique_ptr<RNG> pullupReference, pulldownReference, powerClampReference,
      gndClampReference;
  std::unique_ptr<RNG> ttGnd, ttPower;
  std::unique_ptr<DriverSchedule> driverSchedule;
  std::unique_ptr<MSPEC> modelSpec;
  std::unique_ptr<SINFO> seriesOn, seriesOff;
  std::unique_ptr<ADDSUB> addSubmodels;
  ADDSUB* lastAddSubmodel = nullptr;
  std::unique_ptr<IbisTable> pulldown, pullup, gndClamp, powerClamp;
  std::unique_ptr<RNG> rGnd, rPower, rAc, cAc;
  std::unique_ptr<RAMP> ramp;
  WaveformList risingWaveforms, fallingWaveforms;
  int referenced = 0;
  // Work fields of the IBIS to SPICE translation.
  int isDriver = 0;
  int incomplete = 0;
  int missingRamp = 0;
  double maxSwitchTime = 0.0;
  int written = 0;
  int debugPwlCorners = 0;
  ~MDL() { DropChain(next); }
};

// ---- Submodels -------------------------------------------------------------------------

inline constexpr int kSubmodelDynamicClamp = 2;
inline constexpr int kSubmodelBusHold = 3;

struct SMSPEC {
  std::unique_ptr<RNG> vTriggerR, vTriggerF, offDelay;
};

struct SUBMDL {
  std::unique_ptr<SUBMDL> next;
  std::string name;  // 20
  int submodelType = 0;  // 0 not given, 1 invalid, 2 Dynamic_clamp, 3 Bus_hold
  std::unique_ptr<IbisTable> pulldown, pullup, gndClamp, powerClamp;
  std::unique_ptr<RAMP> ramp;
  WaveformList risingWaveforms, fallingWaveforms;
  WaveformList gndPulseTable, powerPulseTable;
  std::unique_ptr<SMSPEC> submodelSpec;
  ~SUBMDL() { DropChain(next); }
};

// ---- Model selectors -------------------------------------------------------------------

struct MSELMDL {
  std::unique_ptr<MSELMDL> next;
  std::string modelName;    // 20
  std::string description;  // 80
  MDL* linkedModel = nullptr;  // filled by the translation
  ~MSELMDL() { DropChain(next); }
};

struct MSEL {
  std::unique_ptr<MSEL> next;
  std::unique_ptr<MSELMDL> entries;
  MSELMDL* lastEntry = nullptr;
  std::string name;  // 20
  ~MSEL() { DropChain(next); }
};

// ---- Package models ----------------------------------------------------------------------

// One R/L/C section; each value absent when not given.
struct SECT {
  std::unique_ptr<double> len, l, r, c;
};

// A node of a pin's section chain: a fork (its branch in `branch`) or a section.
inline constexpr int kSectionFork = 0;
inline constexpr int kSectionRlc = 1;
struct SectionNode {
  std::unique_ptr<SectionNode> next;
  int kind = kSectionRlc;
  std::unique_ptr<SectionNode> branch;  // kind 0
  std::unique_ptr<SECT> section;        // kind 1
  ~SectionNode() { DropTree(*this); }
};

// Matrix layouts.
inline constexpr int kMatrixNotSet = 0;
inline constexpr int kMatrixBanded = 1;
inline constexpr int kMatrixBandedWrap = 2;
inline constexpr int kMatrixSparse = 3;
inline constexpr int kMatrixFull = 4;

// One [Row] of a matrix. The entry slots grow as values arrive: a slot past the end of
// `entries` holds no value, so a row's width (uiColumnCount) costs no memory until filled.
struct ROW {
  std::unique_ptr<ROW> next;
  std::string pin;  // 5
  int selfEntry = 0;
  unsigned uiColumnCount = 0;
  std::vector<std::unique_ptr<double>> entries;
  ~ROW() { DropChain(next); }
  const double* Entry(unsigned j) const { return j < entries.size() ? entries[j].get() : nullptr; }
};

struct MTX {
  int eMatrixType = kMatrixNotSet;
  unsigned rowCount = 0;
  int bandwidthGiven = 0;
  unsigned bandwidth = 0;
  std::unique_ptr<ROW> rows;
  ROW* lastRow = nullptr;
  unsigned rowsRead = 0;
  std::unordered_map<std::string, unsigned long> rowPinCount;  // rows per pin so far
};

struct PKGMDL {
  std::unique_ptr<PKGMDL> next;
  std::string name;          // 40
  std::string manufacturer;  // 40
  std::string oem;           // 40
  std::string description;   // 60
  unsigned pinCount = 0;
  unsigned numberOfSections = 0;
  // [Pin Numbers] names in file order (at most pinCount), and in the sectioned form each
  // pin's chain. Both hold only the pins read, never pinCount empty slots.
  std::vector<std::string> pinNames;
  std::vector<std::unique_ptr<SectionNode>> pinSections;
  bool pinArraysAllocated = false;
  std::unordered_map<std::string, unsigned> pinIndex;  // 1-based position of each name's first use
  std::unique_ptr<MTX> resistanceMatrix, inductanceMatrix, capacitanceMatrix;
  ~PKGMDL() { DropChain(next); }
};

// ---- Electrical board descriptions ---------------------------------------------------

struct EbdPin {
  std::string pinName;     // 8
  std::string signalName;  // 20
};

inline constexpr int kPathFork = 0;
inline constexpr int kPathNode = 1;
inline constexpr int kPathPin = 2;
inline constexpr int kPathSegment = 3;
inline constexpr int kPathNC = 4;

struct PathElement {
  std::unique_ptr<PathElement> next;
  int kind = kPathPin;
  std::unique_ptr<PathElement> branch;  // kind 0
  std::string designator;               // kind 1, 10
  std::string pinName;                  // kinds 1 and 2, 8
  std::unique_ptr<SECT> section;        // kind 3
  ~PathElement() { DropTree(*this); }
};

struct EBDPATH {
  std::unique_ptr<EBDPATH> next;
  std::string name;  // 40
  std::unique_ptr<PathElement> first;
  ~EBDPATH() { DropChain(next); }
};

struct EbdMapEntry {
  std::unique_ptr<EbdMapEntry> next;
  std::string designator;  // 10
  std::string fileName;    // 24
  std::string component;   // 40
  int fileNameValid = 0;
  int componentGiven = 0;
  ~EbdMapEntry() { DropChain(next); }
};

struct EBDMDL {
  std::unique_ptr<EBDMDL> next;
  std::string name;          // 40
  std::string manufacturer;  // 40
  unsigned numberOfPins = 0;
  std::vector<EbdPin> pins;  // the rows read, at most numberOfPins
  bool pinArrayCreated = false;
  std::unique_ptr<EBDPATH> paths;
  EBDPATH* lastPath = nullptr;
  std::unique_ptr<EbdMapEntry> map;  // newest first
  ~EBDMDL() { DropChain(next); }
};

// ---- The root ---------------------------------------------------------------------------

struct IBIS {
  std::unique_ptr<IBIS> next;  // the previously created root
  unsigned long serial = 0;    // tells roots apart for the reader's per-root state
  std::unique_ptr<HDR> header;
  std::unique_ptr<CMPNT> components;
  std::unique_ptr<MDL> models;
  std::unique_ptr<SUBMDL> submodels;
  std::unique_ptr<PKGMDL> packageModels;
  std::unique_ptr<EBDMDL> boards;
  std::unique_ptr<MSEL> modelSelectors;
  ~IBIS() { DropChain(next); }
};

}  // namespace qv::ibis
