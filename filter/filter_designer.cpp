/*
 * Sets up the state of the active and passive filter designers and brings it back to defaults.
 * ResetDefaults restores what both share and deliberately keeps some selections; the
 * ResetSelections of each derived class calls it first and then sets its own circuit choices on
 * top. The derived constructors go through the same path, so a new designer and a reset one start
 * from the same defaults.
 */
#include "filter/filter_designer.h"

#include <cmath>

#include "circuit/cct_doc.h"
#include "filter/filter_documents.h"

namespace qv {

// Equals 10*log10(2), about 3.01 dB, the loss at half power.
double DefaultRipple() { return 10.0 * std::fabs(std::log10(0.5)); }

CFilterDesigner::CFilterDesigner(bool active) : isActive(active ? 1 : 0) {
  polynomialFormat.SetSpec("");
  componentFormat.SetSpec("");
}

CFilterDesigner::~CFilterDesigner() = default;

// Starts from a fresh FilterRequirements and copies back what must survive. A field added to the
// requirements is therefore reset unless it is also copied here.
void CFilterDesigner::ResetDefaults() {
  FilterRequirements defaults;
  const double ripple = DefaultRipple();
  defaults.lowPassMode1.ripple = defaults.highPassMode1.ripple = ripple;
  defaults.bandPassMode1.ripple = defaults.notchMode1.ripple = ripple;
  // The stage circuits, the ladder form, the derived values, the band edges and the
  // captions are not defaults of this reset.
  for (int t = 0; t < kFilterTypeCount; ++t)
    for (int r = 0; r < kFilterResponseCount; ++r)
      for (int k = 0; k < kStageSlots; ++k) defaults.stageCircuit[t][r][k] = spec.stageCircuit[t][r][k];
  defaults.passiveCircuit = spec.passiveCircuit;
  defaults.designFrequency = spec.designFrequency;
  defaults.rippleUsed = spec.rippleUsed;
  defaults.gainFactor = spec.gainFactor;
  for (BandMode1Block* block : {&defaults.bandPassMode1, &defaults.notchMode1}) {
    // The address comparison pairs the new block with the old one of the same type.
    const BandMode1Block& old = block == &defaults.bandPassMode1 ? spec.bandPassMode1 : spec.notchMode1;
    block->passLow = old.passLow;
    block->passHigh = old.passHigh;
    block->stopLow = old.stopLow;
    block->stopHigh = old.stopHigh;
  }
  defaults.typeText = spec.typeText;
  defaults.responseText = spec.responseText;
  // Must follow the copies above, which still read the old requirements.
  spec = defaults;

  setArrays = 1;
  replotNeeded = 0;
  stageCount = 0;
  sectionCount = 0;
  designOrder = 2;
  orderOnly = 0;
  stageFN.fill(0);
  stageF0.fill(0);
  stageQ0.fill(0);
  stageGain.fill(0);
  resistorValues.exact = 1;
  capacitorValues.exact = 1;
  polynomialFormat.SetSpec("5G");
  componentFormat.SetSpec("5");
  plotGain = 1;
  plotPhase = 0;
  plotGroupDelay = 0;
  separatePlots = 0;
  saveTitleText = 1;
  savePolynomialText = 1;
  saveTo = 1;
  saveAs = 2;
  macroName.clear();
  autoMacroName = 1;
  dataPoints = 500;
}

void CFilterDesigner::ResetSelections() { ResetDefaults(); }

const char* CFilterDesigner::GetStageCircuitCode(int withZeros, int circuit, int type) const {
  return isActive ? ActiveStageCircuitCode(withZeros, circuit, type) : PassiveStageCircuitCode(withZeros, circuit, type);
}

// Clearing the pointer makes a second call do nothing.
void CFilterDesigner::CloseOpenedDocument() {
  if (openedDocument) CloseFilterDocument(openedDocument);
  openedDocument = nullptr;
}

ActiveFilterDesigner::ActiveFilterDesigner() : CFilterDesigner(true) { ResetSelections(); }

void ActiveFilterDesigner::ResetSelections() {
  ResetDefaults();
  for (int t = 0; t < kFilterTypeCount; ++t)
    for (int r = 0; r < kFilterResponseCount; ++r)
      for (int k = 0; k < kStageCircuitResetCount; ++k)
        spec.stageCircuit[t][r][k] = t == kFilterDelay ? kCircuitMfb : kCircuitSallenKey;
}

const char* ActiveFilterDesigner::GetStageCircuitCode(int withZeros, int circuit, int type) const {
  return ActiveStageCircuitCode(withZeros, circuit, type);
}

PassiveFilterDesigner::PassiveFilterDesigner() : CFilterDesigner(false) { ResetSelections(); }

void PassiveFilterDesigner::ResetSelections() {
  ResetDefaults();
  // ResetDefaults preserves the ladder form, so it has to be put back to 0 here, after that call.
  spec.passiveCircuit = 0;
  inductorValues.exact = 1;
}

const char* PassiveFilterDesigner::GetStageCircuitCode(int withZeros, int circuit, int type) const {
  return PassiveStageCircuitCode(withZeros, circuit, type);
}

}  // namespace qv
