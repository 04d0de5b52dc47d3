// The checks of a BSIM3 model at one device's size, and the writers of BSIM3 warnings
// into the numeric output. A parameter that makes the equations unusable (a divisor of 0,
// a negative length, a square root of a negative value) stops the run with one message
// naming the part; every other finding is a warning in the numeric output and the run
// goes on.
#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/numeric_output.h"
#include "core/report_message.h"
#include "devices/bsim3_records.h"
#include "devices/model_records.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/bsim3_setup.h"
#include "models/temperature_update.h"
#include "solver/solver_hooks.h"

namespace qv {

namespace {

// The text of a string-table row as a format: a leading "%W" or "%E" becomes "Warning ".
std::string WarningFormat(MessageId id) {
  std::string text = LoadStringShared(id);
  // Only the two-character prefix is replaced, so the rest of the row, with its printf conversion,
  // stays intact for the callers. WriteInstanceWarning relies on this exact eight-character
  // "Warning ".
  if (text.size() >= 2 && text[0] == '#' && (text[1] == 'W' || text[1] == 'E')) text.replace(0, 2, "Warning ");
  return text;
}

void WriteNumericOutputWarning(const std::string& text) {
  // With no numeric output open the warning is dropped silently, and the written flag stays as it
  // was.
  if (!NumericOutputOpen()) return;
  NumericOutputFile().WriteText(text);
  NumericOutput().g_numericOutputMessagesWritten = true;
}

// "Warning <part>: <text with the value>".
void WriteInstanceWarning(const Mosfet& d, MessageId id, double value) {
  // Tested here as well as in WriteNumericOutputWarning, so that no text is loaded or formatted
  // when there is nowhere to write it.
  if (!NumericOutputOpen()) return;
  std::string format = WarningFormat(id);
  // The partName hook may be unset; the warning then goes out without a part name.
  const std::string name = Hooks().partName ? std::string(Hooks().partName(&d.header)) : std::string();
  // Position 8 is just past "Warning ", so the part name lands between that word and the message.
  // A row without the prefix is left unchanged.
  if (!name.empty() && format.rfind("Warning ", 0) == 0) format.insert(8, name + ": ");
  char text[400];
  // Text beyond 399 characters is cut off, as snprintf keeps the last place for the terminator.
  std::snprintf(text, sizeof text, format.c_str(), value);
  WriteNumericOutputWarning(std::string(text) + "\n");
}

}  // namespace

// The row's format must take a string here, the model name, where WriteInstanceWarning passes a
// double. The name stays "N/A" without a model table, with a row outside it or with an empty name.
void WriteBsim3ModelWarning(MessageId id, const ModelInstance& model) {
  if (!NumericOutputOpen()) return;
  const std::vector<ModelEntry>* table = Temperatures().modelTable;
  std::string name = "N/A";
  // The sign is tested before the cast, since a negative row would turn into a huge unsigned
  // index.
  if (table && model.row >= 0 && static_cast<std::size_t>(model.row) < table->size() &&
      !(*table)[static_cast<std::size_t>(model.row)].name.empty())
    name = (*table)[static_cast<std::size_t>(model.row)].name;
  char text[400];
  std::snprintf(text, sizeof text, WarningFormat(id).c_str(), name.c_str());
  WriteNumericOutputWarning(text);
}

// Besides checking, this corrects some values in place, in s and in v, so equations that need the
// corrected values must read them after the call. A fatal finding returns before any warning or
// correction is made.
MessageId CheckBsim3Parameters(const Mosfet& d, Bsim3SizeValues& s, double* v) {
  double* p = s.p;
  const double leff = s.leff, weff = s.weff;
  // The first condition that makes the model unusable is the one error of the run.
  struct Fatal {
    bool failed;
    MessageId id;
    double value;
  };
  // The order of the rows decides which error is reported when several conditions hold.
  const Fatal fatal[] = {
      {p[kPNlx] < -leff, 14500, p[kPNlx]},
      {v[kB3Tox] <= 0.0, 14501, v[kB3Tox]},
      {v[kB3Toxm] <= 0.0, 14552, v[kB3Toxm]},
      {p[kPNch] <= 0.0, 14502, p[kPNch]},
      {p[kPNsub] <= 0.0, 14503, p[kPNsub]},
      {s.ngateGiven && p[kPNgate] <= 0.0, 14504, p[kPNgate]},
      {p[kPNgate] > 1e35, 14505, p[kPNgate]},
      {p[kPXj] <= 0.0, 14506, p[kPXj]},
      {p[kPDvt1] < 0.0, 14507, p[kPDvt1]},
      {p[kPDvt1w] < 0.0, 14508, p[kPDvt1w]},
      {p[kPW0] == -weff, 14509, p[kPW0]},
      {p[kPDsub] < 0.0, 14510, p[kPDsub]},
      {p[kPB1] == -weff, 14511, p[kPB1]},
      {s.u0temp <= 0.0, 14512, s.u0temp},
      {p[kPDelta] < 0.0, 14513, p[kPDelta]},
      {s.vsattemp <= 0.0, 14514, s.vsattemp},
      {p[kPPclm] <= 0.0, 14515, p[kPPclm]},
      {p[kPDrout] < 0.0, 14516, p[kPDrout]},
      {v[kB3Ijth] < 0.0, 14517, v[kB3Ijth]},
      {p[kPClc] < 0.0, 14519, p[kPClc]},
  };
  for (const Fatal& f : fatal) {
    if (!f.failed) continue;
    ReportMessage("NE", d.header.part, f.id, f.value);
    return kMsgAlreadyReported;
  }
  auto warn = [&](bool condition, MessageId id, double value) {
    if (condition) WriteInstanceWarning(d, id, value);
  };
  warn(p[kPNoff] < 0.1, 14553, p[kPNoff]);
  warn(p[kPNoff] > 4.0, 14554, p[kPNoff]);
  warn(p[kPVoffcv] < -0.5, 14555, p[kPVoffcv]);
  warn(p[kPVoffcv] > 0.5, 14556, p[kPVoffcv]);
  warn(p[kPMoin] < 5.0, 14557, p[kPMoin]);
  warn(p[kPMoin] > 25.0, 14558, p[kPMoin]);
  // ACDE enters only the charge-thickness model, so its range matters for CAPMOD 3 alone.
  const bool capmod3 = v[kB3Capmod] == 3.0;
  warn(capmod3 && p[kPAcde] < 0.4, 14559, p[kPAcde]);
  warn(capmod3 && p[kPAcde] > 1.6, 14560, p[kPAcde]);

  // This switch governs the corrections of A2, A1, RDSW and rds0 too, not just the warnings: with
  // any other value they stay as given.
  if (v[kB3Paramchk] == 1.0) {
    warn(leff <= 5e-8, 14520, leff);
    warn(s.leffCV <= 5e-8, 14521, s.leffCV);
    warn(weff <= 1e-7, 14522, weff);
    warn(s.weffCV <= 1e-7, 14523, s.weffCV);
    warn(p[kPNlx] < 0.0, 14524, p[kPNlx]);
    warn(v[kB3Tox] < 1e-9, 14525, v[kB3Tox]);
    if (p[kPNch] <= 1e15)
      warn(true, 14526, p[kPNch]);
    else
      warn(p[kPNch] >= 1e21, 14527, p[kPNch]);
    if (p[kPNsub] <= 1e14)
      warn(true, 14528, p[kPNsub]);
    else
      warn(p[kPNsub] >= 1e21, 14529, p[kPNsub]);
    warn(p[kPNgate] > 0.0 && p[kPNgate] <= 1e18, 14530, p[kPNgate]);
    warn(p[kPDvt0] < 0.0, 14531, p[kPDvt0]);
    // Warns when W0 + Weff is within 1e-7 of 0: a sum of 5e-8 gives 20 and warns, 2e-7 gives 5 and
    // does not. The fatal table has already ruled out a sum of exactly 0.
    warn(std::fabs(1e-6 / (p[kPW0] + weff)) > 10.0, 14532, 0.0);
    warn(p[kPNfactor] < 0.0, 14533, p[kPNfactor]);
    warn(p[kPCdsc] < 0.0, 14534, p[kPCdsc]);
    warn(p[kPCdscd] < 0.0, 14535, p[kPCdscd]);
    warn(p[kPEta0] < 0.0, 14537, p[kPEta0]);
    warn(std::fabs(1e-6 / (p[kPB1] + weff)) > 10.0, 14536, 0.0);
    // A2 is held within 0.01 to 1, and each warning precedes the assignment so that it shows the
    // value given: 1.3 is reported as 1.3, then becomes 1 with A1 set to 0.
    if (p[kPA2] < 0.01) {
      warn(true, 14538, p[kPA2]);
      p[kPA2] = 0.01;
    } else if (p[kPA2] > 1.0) {
      warn(true, 14539, p[kPA2]);
      p[kPA2] = 1.0;
      p[kPA1] = 0.0;
    }
    if (p[kPRdsw] < 0.0) {
      warn(true, 14540, p[kPRdsw]);
      p[kPRdsw] = 0.0;
      // rds0 is a separate stored value, so it has to be cleared together with RDSW.
      s.rds0 = 0.0;
    } else if (s.rds0 > 0.0 && s.rds0 < 0.001) {
      warn(true, 14541, s.rds0);
      s.rds0 = 0.0;
    }
    warn(s.vsattemp < 1e3, 14542, s.vsattemp);
    warn(p[kPPdiblc1] < 0.0, 14543, p[kPPdiblc1]);
    warn(p[kPPdiblc2] < 0.0, 14544, p[kPPdiblc2]);
  }
  // Runs whatever PARAMCHK is: negative overlap capacitances are always reported and set to 0.
  for (auto [slot, id] : {std::pair{kB3Cgdo, 14545}, std::pair{kB3Cgso, 14546}, std::pair{kB3Cgbo, 14547}}) {
    if (v[slot] >= 0.0) continue;
    WriteInstanceWarning(d, id, v[slot]);
    v[slot] = 0.0;
  }
  // Warnings and corrections still count as success.
  return kMsgOk;
}

}  // namespace qv
