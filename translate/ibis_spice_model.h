#pragma once
// The SPICE model file of an IBIS component's buffers: per pin row and corner a
// sub-circuit with the die capacitance, the package (or, for the golden waveform check,
// the waveform's test fixture), the clamp and the pull-up and pull-down tables and, for
// drivers, the switching coefficients that reproduce the IBIS waveforms; then a test
// circuit that drives every driver model with a pulse.
#include <string>
#include <vector>

#include "core/message_id.h"
#include "translate/ibis/ibis_records.h"
#include "translate/ibis_spice_prepare.h"

namespace qv::ibis {

inline constexpr const char* kIbisSimulationFileName = "$IBIS2$.TMP";

// 10^k x round(x / 10^k), k = floor(log10 |x|), halves away from zero; 0 stays 0.
double RoundToOneDigit(double x);

class IbisSpiceWriter {
 public:
  IbisSpiceWriter(IBIS& root, CMPNT* component, std::vector<IbisPinRow> rows);

  // Writes the whole file; 0, or the reported error (the file cannot be created).
  MessageId WriteIbisSpiceModels(const std::string& outputPath);

  // Writer state (a dialog sets these before writing and reads them afterwards).
  int goldenMode = 0;
  int points = 400;        // samples per coefficient curve
  bool batchMode = false;  // 400 points whatever the dialog says
  int currentCorner = kCornerTyp;
  double cComp = 0.0, vinh = 2.0, vinl = 0.8;
  double maxTestTime = 0.0;
  int busy = 0;
  std::vector<std::string> outputModelNames, inputModelNames;
  std::string componentText;  // the text selected in the component list

  // The pieces, reachable for the tests.
  void WriteIbisFileHeader(std::string& out, const std::string& outputPath);
  void WriteBufferModelSummary(std::string& out);
  std::vector<int> WriteIbisPinModels(std::string& out, int writing);
  void WritePinModelSubckt(std::string& out, const IbisPinRow& row, MDL& model, int writing, int variant);
  void WriteIbisTableSubckts(std::string& out, const std::string& pullup, const std::string& pulldown,
                             const std::string& powerClamp, const std::string& gndClamp, const MDL* named, MDL& model);
  void WriteBufferTestBench(std::string& out, MDL& model, int index, std::string& deferred, const std::string& suffix);
  void WriteFixtureElements(std::string& out, const WVFRM& w, char elementSuffix, char nodeSuffix, int inModel);
  // The coefficient solver: a simulation of the model's waveforms under their fixtures.
  void SolveSwitchingCoefficients(std::string& out, MDL& model);

  std::string ModelPrefix(const MDL& model) const;

 private:
  IBIS& root_;
  CMPNT* component_;
  std::vector<IbisPinRow> rows_;
  double gmin_ = 1e-12;
  std::string benchPin_;  // the pin row of the test bench being written
};

// The point list of a table as SPICE continuation text ("\n+x,y" per point); empty when
// every current is 0 or there are no points.
std::string FormatIbisTableText(const RNGP* first, int corner, const double* extendTo, bool zeroToTiny);
// Writes a comment whose value may span lines, continuation lines lined up under it.
void WriteMultiLineComment(std::string& out, const char* format, const std::string& text);
WVFRM* SelectRisingWaveform(MDL& model, int which, int corner);
WVFRM* SelectFallingWaveform(MDL& model, int which, int corner);
double GetFixtureVoltage(const WVFRM& w, int corner);
double GetPackageCornerValue(const RNG* range, int corner);
void GetWaveformEndTime(const WVFRM& w, int corner, double& inOutMax);

}  // namespace qv::ibis
