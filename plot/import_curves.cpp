// The imported curves of the plot panels, read for every run branch: the key of the
// branch's table in a numeric output file and the scan of every panel's calls.
#include <cstdio>
#include <filesystem>

#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "plot/digital_imports.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"
#include "sweep/stepping_cases.h"
#include "sweep/user_waveform_file.h"

namespace qv {
namespace {

constexpr int kMonteCarloOnBit = 0x1000;

// Takes its argument by value because MakeUpper works on the text it is handed, so callers may
// pass temporaries or document fields without changing them.
std::string UpperText(std::string text) { return MakeUpper(text); }

std::string Printed(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// An import file named without a folder: along the data path, else beside the circuit's
// own file; with its letters' case as the file system has them (expressions are upper-cased).
std::string ResolveImportPath(const std::string& name, const std::string& circuitPath) {
  namespace fs = std::filesystem;
  std::string path = name;
  // An absolute name skips the search and only has its letter case resolved.
  if (!fs::path(name).is_absolute()) {
    std::error_code error;
    if (ResolveFilePath(path, kPathData) != kMsgOk || !fs::exists(path, error)) {
      // The lookup works on path itself, so the original name is put back before the folder of the
      // circuit is tried. If that fails too, the bare name goes on to the scan.
      path = name;
      if (!circuitPath.empty()) {
        const std::string beside = (fs::path(circuitPath).parent_path() / name).string();
        // Either test is enough: a spelling changed by ResolveCaseOfPath counts as a find, and an
        // unchanged one must exist as written.
        if (ResolveCaseOfPath(beside) != beside || fs::exists(beside, error)) path = beside;
      }
    }
  }
  return ResolveCaseOfPath(path);
}

}  // namespace

// Builds the key from the branch record and the document's current settings. A kind out of range
// leaves just the temperature and label, because the kind indexes the per-kind arrays below.
ImportBranchKey CG2DDoc::ImportKey(const BranchRecord& branch) const {
  ImportBranchKey key;
  key.temperature = branch.temperature;
  key.label = MakeBranchLabel(0, 1, false);
  const int kind = analysisKind;
  if (kind < 0 || kind >= kLimitsKindCount) return key;
  if (kind == kLimitsDc && limits.dcSweep2Method != kSweepNone) {
    key.secondName = UpperText(limits.kinds[kLimitsDc].fields[kDcName2]);
    TrimSpace(key.secondName);
    // Two spellings of one value, upper-cased like the names: 1000000 gives 1E+06 from %g, and the
    // other is the branch label form.
    key.secondValues = {UpperText(Printed(branch.dcSource2)), UpperText(BranchValueText(branch.dcSource2))};
  }
  // Active stepping takes precedence, so the Monte Carlo case number is set only when no stepping
  // is active.
  if (PlotRun().g_steppingActive) {
    const auto& entries = stepping.entries[static_cast<std::size_t>(kind)];
    for (std::size_t i = 0; i < kSteppingUserEntries; ++i) {
      const SteppingEntry& e = entries[i];
      if (!e.InUse() || !e.bound) continue;
      ImportBranchKey::Stepped stepped;
      stepped.names = {UpperText(SteppingEntryName(e, true)), UpperText(SteppingEntryName(e, false))};
      // Slot i of the branch's values belongs to entry i of the table, so skipped entries must not
      // shift the index.
      const double value = branch.steppingValues[i];
      // The first two texts come from the value recorded in the branch, the third from the entry
      // itself.
      stepped.values = {UpperText(BranchValueText(value)), UpperText(Printed(value)), UpperText(SteppingValueText(e))};
      key.stepped.push_back(std::move(stepped));
    }
  } else if (monteCarloOptions[static_cast<std::size_t>(kind)] & kMonteCarloOnBit) {
    key.monteCarloCase = branch.monteCarloCase;
  }
  return key;
}

MessageId CG2DDoc::LoadImportCurves(const BranchRecord& branch) {
  std::vector<std::string> xNames;
  switch (analysisKind) {
    case kLimitsAc: xNames = {"FREQUENCY", "FREQ", "F"}; break;
    case kLimitsDc: {
      const std::string name = UpperText(dcSweep.variables[0].name);
      // A sweep variable vin gives V(VIN), I(VIN) and VIN.
      xNames = {"V(" + name + ")", "I(" + name + ")", name};
      break;
    }
    default: xNames = {"TIME", "T"}; break;
  }
  const ImportBranchKey key = ImportKey(branch);
  const std::string own = NumericOutputFileName(CircuitPath(), analysisKind);
  // Holds pointers to curves owned by the panels, so these must stay in place while the list is
  // used.
  std::vector<const ImportedCurve*> digital;
  for (auto& p : panels) {
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
      for (ImportedCurve& curve : p->importCurves[axis]) {
        std::error_code error;
        const std::string path = ResolveImportPath(curve.path, CircuitPath());
        // Refuses to read the numeric output file of this run's own kind. The error_code overload
        // gives false for a missing file instead of throwing, which leaves that case to the scan.
        if (curve.kind == kImportNumericOutput && std::filesystem::equivalent(path, own, error)) {
          ReportMessage("E", kMsgImportBeingWritten);
          PublishDigitalImports({}, false);
          return kMsgAlreadyReported;
        }
        std::string detail;
        if (MessageId r = ScanImportFile(path, curve, xNames, key, detail)) {
          ReportMessage("E", r, detail.c_str());
          // Each failure publishes an empty list, so digital curves gathered from earlier panels
          // are not passed on.
          PublishDigitalImports({}, false);
          return kMsgAlreadyReported;
        }
        if (curve.digital) digital.push_back(&curve);
      }
    }
  }
  PublishDigitalImports(digital, analysisKind == kLimitsTransient);
  return kMsgOk;
}

}  // namespace qv
