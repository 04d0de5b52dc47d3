#pragma once
// The state of one run of the filter designer: the filter requirements (kept twice, the
// current one and the last that designed without error), how the filter is built, the
// stage list, the output options and the working state of the design mathematics. One
// record serves the active and the passive designer; `isActive` tells them apart and two
// virtual operations differ between them.
#include <array>
#include <string>

#include "core/number_format.h"
#include "filter/filter_tables.h"
#include "filter/part_values.h"

namespace qv {

class CCirDoc;
class CCTDoc;
struct ComponentDefinition;
struct StageLibrary;

inline constexpr int kStageSlots = 53;        // stages of the stage list and circuit choices
inline constexpr int kStageCircuitResetCount = 51;
inline constexpr int kElementRows = 22;       // rows 0-11 resistors, 12-16 capacitors, 17-21 inductors
inline constexpr int kElementColumns = kStageSlots + 1;  // stage columns numbered from 1
inline constexpr int kMaxOpampModelLength = 51;
inline constexpr int kMaxMacroNameLength = 259;
inline constexpr int kMinDataPoints = 200, kMaxDataPoints = 10000;

struct LowHighMode2Block {
  double gain = 0, cutoff = 1000, ripple = 1;
  int order = 3;
  double steepness = 1.5;
};

struct EdgeMode1Block {  // low-pass and high-pass, Mode 1
  double gain = 0, ripple = 0, passband = 0, attenuation = 0, stopband = 0;
};

struct BandMode1Block {  // bandpass and notch, Mode 1: widths around a centre
  double center = 0, gain = 0, ripple = 0, passband = 0, attenuation = 0, stopband = 0;
  // Written by the design: lower and upper passband edge, lower and upper stopband edge.
  double passLow = 0, passHigh = 0, stopLow = 0, stopHigh = 0;
};

struct BandNotchMode2Block {
  double gain = 0, center = 1000, ripple = 1;
  int order = 3;
  double steepness = 1.5, q = 10;
};

struct DelayMode2Block {
  double gain = 0;
  int order = 3;
  double delay = 0.001, steepness = 1.5;
};

struct FilterRequirements {
  int stageCircuit[kFilterTypeCount][kFilterResponseCount][kStageSlots] = {};
  int passiveCircuit = 0;  // 0 Standard, 1 Dual
  int filterType = kFilterLowPass;
  int response = kResponseButterworth;
  int specMode[kFilterTypeCount] = {1, 1, 1, 1, 2};
  int sameCircuit = 1;
  LowHighMode2Block lowHighMode2;
  EdgeMode1Block lowPassMode1{0, 3.0103, 1000, 20, 2000};
  EdgeMode1Block highPassMode1{0, 3.0103, 2000, 20, 1000};
  BandMode1Block bandPassMode1{1000, 0, 3.0103, 100, 20, 200};
  BandMode1Block notchMode1{1000, 0, 3.0103, 200, 20, 100};
  BandNotchMode2Block bandNotchMode2;
  DelayMode2Block delayMode2;
  double designFrequency = 0, rippleUsed = 0, gainFactor = 1;  // derived by the design
  double impedanceScale = 1;
  double sourceLoadResistor = 50;
  std::string opampModel = "$IDEAL";
  int oddLowPassStage = 0, oddHighPassStage = 0, gainAdjustStage = 1;
  std::string typeText, responseText;  // captions of the checked buttons, for titles
};

// A point of the generated circuit (grid units).
struct FilterGridPoint {
  int x = 0, y = 0;
};

class CFilterDesigner {
 public:
  explicit CFilterDesigner(bool active);
  virtual ~CFilterDesigner();
  CFilterDesigner(const CFilterDesigner&) = delete;
  CFilterDesigner& operator=(const CFilterDesigner&) = delete;

  // Every default of the record but the stage circuits and the passive circuit.
  void ResetDefaults();
  // The defaults of the variant: the active one also resets the stage circuits (stages
  // 0..50 of every type and response: Sallen-Key, MFB for the delay type), the passive
  // one the ladder form and the inductor selector.
  virtual void ResetSelections();
  // The code of a stage circuit of this variant (tables in filter_tables.h).
  virtual const char* GetStageCircuitCode(int withZeros, int circuit, int type) const;
  // Closes the document the live circuit was built into, without asking to save it.
  void CloseOpenedDocument();

  // ---- Texts of the design (Parts of the design output and the stage writers).
  std::string responseNoteText, unitDefineText, lowPassProductText, bandProductText;
  std::array<std::string, kStageSlots> stageText;

  FilterRequirements spec;
  FilterRequirements lastGoodSpec;
  int setArrays = 1;
  int replotNeeded = 0;
  int stageCount = 0, sectionCount = 0;
  int designOrder = 2;
  int isActive = 1;

  // ---- The stage list: stage k uses entry k-1 of F0/Q0/FN and entry k of the gains.
  std::array<double, kStageSlots> stageFN{}, stageF0{}, stageQ0{}, stageGain{};
  PartValueSelector resistorValues{"Resistor", 10139};
  PartValueSelector capacitorValues{"Capacitor", 10138};
  PartValueSelector inductorValues{"Inductor", 10140};

  // ---- Working state of the design mathematics.
  double elementScale = 0, omegaNorm = 0, normResistor = 0, baseCapacitance = 1e-8;
  double stageElements[kElementRows][kElementColumns] = {};
  double prototypeCopy[3][kElementColumns] = {};  // coefB, coefC, zeroSq before a band transform
  double gainCorrection = 1;
  int gainAdjustNeeded = 0;
  int orderOnly = 0;

  // ---- Options.
  int autoScale = 1;
  int showCircuit = 1;
  int showUpdating = 0;
  int plotsOpen = 0;
  NumberFormat polynomialFormat, componentFormat;
  int plotGain = 1, plotPhase = 0, plotGroupDelay = 0, separatePlots = 0;
  int saveTitleText = 1, savePolynomialText = 1;
  int saveTo = 1;  // 1 new circuit, 2 current circuit
  int saveAs = 2;  // 1 circuit, 2 macro
  std::string macroName;
  int autoMacroName = 1;
  int dataPoints = 500;

  // ---- Documents the design built (the circuit builder's state).
  CCTDoc* openedDocument = nullptr;    // the live circuit, closed by Cancel
  CCirDoc* targetCircuit = nullptr;    // receives the stages
  CCirDoc* responseCircuit = nullptr;  // the circuit of the response window being computed
  CCirDoc* currentCircuit = nullptr;   // what "Current Circuit" builds into
  CCirDoc* mainCircuit = nullptr;      // the main circuit of the last build
  CCirDoc* macroCircuit = nullptr;     // the macro circuit of the last build (saveAs 2)
  int responseBuild = 0;
  int responseCircuitRequest = 0;
};

class ActiveFilterDesigner : public CFilterDesigner {
 public:
  ActiveFilterDesigner();
  void ResetSelections() override;
  const char* GetStageCircuitCode(int withZeros, int circuit, int type) const override;
};

class PassiveFilterDesigner : public CFilterDesigner {
 public:
  PassiveFilterDesigner();
  void ResetSelections() override;
  const char* GetStageCircuitCode(int withZeros, int circuit, int type) const override;
};

// 10 |log10 0.5| dB: the ripple that stands in where a response has none (the 3 dB corner).
double DefaultRipple();

}  // namespace qv
