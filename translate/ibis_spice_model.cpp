// The IBIS buffer models written as SPICE sub-circuits (see ibis_spice_model.h).
#include "translate/ibis_spice_model.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/message_id.h"
#include "core/file_base.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/temporary_file.h"
#include "core/text_utils.h"
#include "core/write_failure.h"
#include "netlist/statements/options_table.h"
#include "translate/ibis/ibis_model.h"
#include "translate/ibis/ibis_table_math.h"

namespace qv::ibis {

// Formats twice, first to measure and then to write. The first pass uses up its argument list,
// hence the copy. The string's own terminator takes the final null, and a formatting error gives
// an empty string.
std::string Fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(static_cast<std::size_t>(n < 0 ? 0 : n), '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

namespace {

constexpr int kCorners[] = {kCornerTyp, kCornerMin, kCornerMax};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A model of another type is marked incomplete by WriteIbisPinModels and gets a comment line in
// place of a sub-circuit.
bool IsSupportedType(int type) {
  switch (type) {
    case kModelInput: case kModelOutput: case kModelIO: case kModel3State: case kModelOpenDrain:
    case kModelIOOpenDrain: case kModelOutputECL: case kModelIOECL:
      return true;
    default:
      return false;
  }
}

const char* TypeName(int type) {
  const char* name = MDL_TypeNameOf(type);
  return name ? name : "";
}

// True when the table's first row has a value for the corner.
bool FirstPointHasValue(const IbisTable* t, int corner) {
  return t && t->first && CornerState(*t->first, corner) == kValueGiven;
}

// n counts from 0; a list that is too short gives null.
WVFRM* NthWaveform(const WaveformList& list, int n) {
  WVFRM* w = list.get();
  for (int i = 0; w && i < n; ++i) w = w->next.get();
  return w;
}

// which 1 asks for the waveform with the lower fixture voltage at this corner, 2 for the higher,
// and just the first two in the list compete. With fixtures at 3.3 and 0 V, 1 picks the second and
// 2 the first; on a tie the first counts as the lower. A lone waveform answers to 1 alone.
WVFRM* SelectWaveform(const WaveformList& list, int which, int corner) {
  WVFRM* first = NthWaveform(list, 0);
  WVFRM* second = NthWaveform(list, 1);
  WVFRM* pick = nullptr;
  if (first && !second) {
    pick = which == 1 ? first : nullptr;
  } else if (first && second) {
    const bool secondLower = GetFixtureVoltage(*second, corner) < GetFixtureVoltage(*first, corner);
    if (which == 1) pick = secondLower ? second : first;
    else if (which == 2) pick = secondLower ? first : second;
  }
  // A waveform whose first row has no value for this corner is treated as not there.
  if (pick && pick->rows.first && CornerState(*pick->rows.first, corner) == kValueGiven) return pick;
  return nullptr;
}

// Sub-circuit names of the test circuit and the model prefix.
std::string PinModelName(const MDL& m, const std::string& pin, int corner, int golden, const std::string& suffix) {
  // Model buf on pin 7 at the typical corner becomes BUF_7_TYPVCC, or BUF_TYPVCC_LOWVFIX in golden
  // mode, where the pin is left out because one set of sub-circuits serves the model.
  // WriteBufferTestBench must arrive at the same name to call the sub-circuit.
  if (golden) return Upper(Fmt("%s_%sVCC%s", m.name.c_str(), IbisCornerName(corner), suffix.c_str()));
  return Upper(Fmt("%s_%s_%sVCC", m.name.c_str(), pin.c_str(), IbisCornerName(corner)));
}

const char* VariantSuffix(int variant) { return variant == 1 ? "_LOWVFIX" : variant == 2 ? "_HIGHVFIX" : ""; }

}  // namespace

// Keeps one significant digit: 0.0347 has scale 0.01, 3.47 rounds to 3, and the result is 0.03.
// Zero is returned early because its logarithm is not finite.
double RoundToOneDigit(double x) {
  if (x == 0 || !std::isfinite(x)) return x;
  const double scale = std::pow(10.0, std::floor(std::log10(std::fabs(x))));
  return scale * std::round(x / scale);
}

// A missing min or max falls back to typ, and a missing typ to 0 V.
double GetFixtureVoltage(const WVFRM& w, int corner) {
  const double typ = w.vFixture ? *w.vFixture : 0.0;
  if (corner == kCornerTyp) return typ;
  if (corner == kCornerMin) return w.vFixtureMin ? *w.vFixtureMin : typ;
  if (corner == kCornerMax) return w.vFixtureMax ? *w.vFixtureMax : typ;
  return 0.0;
}

// Unlike the supply voltages, a missing corner value does not fall back to typ here but gives 0.
double GetPackageCornerValue(const RNG* range, int corner) {
  double value = 0.0;
  if (range && GetRangeCornerValue(range, corner, value)) return value;
  return 0.0;
}

// Raises the caller's running maximum and never lowers it, so several waveforms can be gathered
// into one value that the caller must initialise.
void GetWaveformEndTime(const WVFRM& w, int corner, double& inOutMax) {
  for (const RNGP* p = w.rows.first; p; p = p->next) inOutMax = std::max(inOutMax, CornerX(*p, corner));
}

WVFRM* SelectRisingWaveform(MDL& model, int which, int corner) { return SelectWaveform(model.risingWaveforms, which, corner); }
WVFRM* SelectFallingWaveform(MDL& model, int which, int corner) { return SelectWaveform(model.fallingWaveforms, which, corner); }

// Writes the corner's given rows as SPICE continuation lines of the form +x,y. When extendTo lies
// beyond the largest x, a row with 1p is added at twice that limit: a rising table ending at 3
// with a limit of 5 gets +10,1p. An empty result means that there is no usable table.
std::string FormatIbisTableText(const RNGP* first, int corner, const double* extendTo, bool zeroToTiny) {
  std::string text, extra;
  bool extraAtEnd = false;
  if (extendTo && first) {
    double largest = -HUGE_VAL;
    bool rises = false;
    for (const RNGP* p = first; p; p = p->next) {
      largest = std::max(largest, CornerX(*p, corner));
      if (p->next && CornerX(*p->next, corner) > CornerX(*p, corner)) rises = true;
    }
    if (largest < *extendTo) {
      extra = Fmt("\n+%g,1p ;added", 2 * *extendTo);
      // The added row has the largest x, so it goes last in a rising table and first in a falling
      // one to keep the rows in order.
      extraAtEnd = rises;
    }
  }
  bool allZero = true;
  for (const RNGP* p = first; p; p = p->next) {
    if (CornerState(*p, corner) != kValueGiven) continue;
    double y = CornerY(*p, corner);
    // Looked at before zero is replaced by 1e-15, since otherwise an all-zero table would pass as
    // a real one.
    if (y != 0) allZero = false;
    if (zeroToTiny && y == 0) y = 1e-15;
    text += Fmt("\n+%g,%g", CornerX(*p, corner), y);
  }
  // Also covers a corner with no given rows; the added row is then dropped too.
  if (allZero) return "";
  return extraAtEnd ? text + extra : extra + text;
}

// Repeats the comment for each line of the text, with the label on the first line alone. The
// format needs one %s with a colon somewhere before it, because the blanking below runs up to the
// first colon.
void WriteMultiLineComment(std::string& out, const char* format, const std::string& text) {
  if (text.empty()) return;
  if (text.find('\n') == std::string::npos) {
    out += Fmt(format, text.c_str());
    return;
  }
  std::string continuation = format;
  // Starts at 1 to keep the leading asterisk, without which the later lines would not be SPICE
  // comments. The label turns into spaces of equal width, so the text stays aligned.
  for (std::size_t i = 1; i < continuation.size(); ++i) {
    const bool colon = continuation[i] == ':';
    continuation[i] = ' ';
    if (colon) break;
  }
  std::size_t start = 0;
  bool firstLine = true;
  // Lets start equal the size, so text that ends in a newline produces one last empty comment
  // line.
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += Fmt(firstLine ? format : continuation.c_str(), line.c_str());
    firstLine = false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

// The root is held by reference and the component by pointer, so both must outlive the writer. The
// component may be null; package elements are then left out.
IbisSpiceWriter::IbisSpiceWriter(IBIS& root, CMPNT* component, std::vector<IbisPinRow> rows)
    : root_(root), component_(component), rows_(std::move(rows)) {
  if (component_) componentText = component_->name;
}

// Gives for example BUF_TYPVCC_, with no pin in it, because the pins of a model share the table
// sub-circuits. It reads currentCorner, which must be set before the call.
std::string IbisSpiceWriter::ModelPrefix(const MDL& model) const {
  return Upper(Fmt("%s_%sVCC%s", model.name.c_str(), IbisCornerName(currentCorner), "_"));
}

// Builds the whole netlist in memory: header and summary, pin sub-circuits, names without a model,
// test benches, then the run statements. The pin models must come before the benches, since they
// mark incomplete models and leave the switching times that set the pulse lengths. Without rows no
// file is written and the result is still success.
MessageId IbisSpiceWriter::WriteIbisSpiceModels(const std::string& outputPath) {
  if (rows_.empty()) return kMsgOk;
  ApplyGlobalSettings();
  // Must follow ApplyGlobalSettings. R_COMP is written as 1 / gmin_, so a value of 1e-12 gives a
  // resistor of 1e12 ohms.
  gmin_ = OptionsGlobals().values.GMIN;
  std::string path = outputPath;
  CompleteFilePath(path, kPathData);
  if (path.empty()) path = outputPath;  // a folder that does not exist: reported below
  busy = 1;
  maxTestTime = 0.0;
  std::string out;
  WriteIbisFileHeader(out, path);
  const std::vector<int> found = WriteIbisPinModels(out, 1);
  // Compares with the previous missing row, so neighbouring pins of one absent model give one
  // line. Missing rows A, A, B, A give three lines: A, B, A.
  const std::string* previousMissing = nullptr;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (found[i]) continue;
    if (!previousMissing || !EqualNoCase(*previousMissing, rows_[i].modelName))
      out += Fmt("*** Did not find a Model for=%s\n", rows_[i].modelName.c_str());
    previousMissing = &rows_[i].modelName;
  }
  out += "*** TEST CIRCUIT FOR DRIVING THE BUFFER.\n";
  // Collects the .PRINT and .PLOT lines while the benches are written, so that they can be placed
  // together after .TRAN.
  std::string deferred;
  int bench = 0;
  for (MDL* m : ModelsInFileOrder(root_)) m->written = 0;
  for (MDL* m : ModelsInFileOrder(root_)) {
    // Benches drive drivers only: another model's pin sub-circuit has no enable and output
    // (and the golden file holds none of them).
    if (m->incomplete || !m->isDriver) continue;
    // The first pin that uses the model stands for it, so a model is benched once per corner and
    // not once per pin.
    const IbisPinRow* row = nullptr;
    for (const IbisPinRow& r : rows_)
      if (EqualNoCase(r.modelName, m->name)) {
        row = &r;
        break;
      }
    if (!row) continue;
    for (int corner : kCorners) {
      // A corner without a first value in both the pulldown and the pullup table gets no bench.
      if (!FirstPointHasValue(m->pulldown.get(), corner) || !FirstPointHasValue(m->pullup.get(), corner)) continue;
      currentCorner = corner;
      benchPin_ = row->pinName;
      vinh = 2.0;
      vinl = 0.8;
      if (!goldenMode) {
        WriteBufferTestBench(out, *m, bench++, deferred, "");
        continue;
      }
      // Golden sub-circuits exist per fixture voltage, so each is benched under its own suffix. A
      // single rising waveform counts as the low one.
      if (SelectRisingWaveform(*m, 1, corner)) WriteBufferTestBench(out, *m, bench++, deferred, "_LOWVFIX");
      if (m->risingWaveforms.count >= 2 && SelectRisingWaveform(*m, 2, corner))
        WriteBufferTestBench(out, *m, bench++, deferred, "_HIGHVFIX");
    }
  }
  // Falls back to 10 ns when no bench set a time. The step is a thousandth of the run: a stop of
  // 4e-8 gives a step of 4e-11.
  const double stop = maxTestTime == 0 ? 1e-8 : maxTestTime;
  out += "*\n.TEMP 27\n";
  out += Fmt(".TRAN %g %g 0 %g\n", stop * 0.001, stop, stop * 0.001);
  out += deferred;
  out += ".END\n";
  busy = 0;
  // Written whole under a name of this process's beside the output and renamed over it:
  // a full or read-only folder is reported naming the output, and neither a failure nor
  // an interrupt leaves a cut file behind.
  TemporaryFile file = TemporaryFile::Beside(NativePath(path));
  // The file is committed only after a successful write, and the first error is the one reported.
  int error = file.Write(out);
  if (!error) error = file.Commit(NativePath(path));
  if (error) {
    ReportWriteFailure(path, ErrnoValueToMessageId(error));
    // The failure has been shown by this point, so this code tells the caller not to report it a
    // second time.
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

void IbisSpiceWriter::WriteIbisFileHeader(std::string& out, const std::string& outputPath) {
  out += "*\n";
  if (const HDR* h = root_.header.get()) {
    WriteMultiLineComment(out, "* Ver:          %s\n", h->ibisVersion);
    WriteMultiLineComment(out, "* Name:         %s\n", h->fileName);
    WriteMultiLineComment(out, "* Rev:          %s\n", h->fileRev);
    WriteMultiLineComment(out, "* Date:         %s\n", h->date);
    WriteMultiLineComment(out, "* Source:       %s\n", h->source);
    WriteMultiLineComment(out, "* Notes:        %s\n", h->notes);
    WriteMultiLineComment(out, "* Disclaimer:   %s\n", h->disclaimer);
    WriteMultiLineComment(out, "* Copyright:    %s\n", h->copyright);
  }
  out += "*\n";
  if (component_) {
    out += Fmt("* Component:    %s\n", component_->name.c_str());
    out += Fmt("* Manufacturer: %s\n", component_->manufacturer.c_str());
  }
  out += Fmt("* Output file:  %s\n", outputPath.c_str());
  out += "*\n";
  WriteBufferModelSummary(out);
}

// Runs the pin models once without writing, which fills the two name lists, so the summary can
// stand ahead of the sub-circuits it lists. The total counts sub-circuits, not pins: one pin
// outside golden mode adds three, one per corner.
void IbisSpiceWriter::WriteBufferModelSummary(std::string& out) {
  outputModelNames.clear();
  inputModelNames.clear();
  WriteIbisPinModels(out, 0);
  out += "*\n* Output Buffer Models:\n";
  for (const std::string& n : outputModelNames) out += Fmt("*    %s\n", n.c_str());
  out += "* Input Buffer Models:\n";
  for (const std::string& n : inputModelNames) out += Fmt("*    %s\n", n.c_str());
  out += Fmt("* Total: %d Pin Models Created\n", static_cast<int>(outputModelNames.size() + inputModelNames.size()));
  out += "*\n";
  if (goldenMode && outputModelNames.empty()) out += "* Warning no outputs specified\n*\n";
}

// Goes through the models in file order and, for each, the pins that use it. With writing 0 it
// just gathers names and returns an empty vector. Otherwise entry i tells whether row i's model
// name exists, even when that model turns out to be incomplete.
std::vector<int> IbisSpiceWriter::WriteIbisPinModels(std::string& out, int writing) {
  std::vector<int> found;
  const std::vector<MDL*> models = ModelsInFileOrder(root_);
  for (MDL* m : models) m->written = 0;
  if (writing) found.assign(rows_.size(), 0);
  for (MDL* m : models) {
    int firstPin = 1;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      const IbisPinRow& row = rows_[i];
      if (!EqualNoCase(row.modelName, m->name)) continue;
      if (writing) found[i] = 1;
      // Golden mode takes drivers only, and once per model. The flag is tested before the corner
      // loop, so setting it at the first corner does not stop the others.
      if (goldenMode && (!m->isDriver || m->written)) continue;
      if (!IsSupportedType(m->modelType) || m->incomplete || m->missingRamp) {
        // The mark stays on the model, which is how WriteIbisSpiceModels knows to skip its test
        // bench.
        m->incomplete = 1;
        if (m->missingRamp)
          out += Fmt("*** Incomplete Model=%s type=%s pin=%s. Missing Ramp\n", m->name.c_str(), TypeName(m->modelType),
                     row.pinName.c_str());
        else
          out += Fmt("*** Incomplete Model=%s type=%s pin=%s\n", m->name.c_str(), TypeName(m->modelType), row.pinName.c_str());
        continue;
      }
      // The longest switching time is gathered by the solver, which runs for the first
      // pin only; later pins of the model keep it for the test bench.
      if (firstPin) m->maxSwitchTime = 0.0;
      for (int corner : kCorners) {
        currentCorner = corner;
        if (goldenMode && (!FirstPointHasValue(m->pulldown.get(), corner) || !FirstPointHasValue(m->pullup.get(), corner)))
          continue;
        double value = 0.0;
        // cComp, vinh, vinl and currentCorner are the setting for one corner. The solver and
        // WritePinModelSubckt read them from the members, so they must be set before either call.
        cComp = GetRangeCornerValue(m->cCompRange.get(), corner, value) ? value : 0.0;
        vinh = m->vinhValue ? *m->vinhValue : 2.0;
        vinl = m->vinlValue ? *m->vinlValue : 0.8;
        // The solver runs once per corner, for the first pin that gets this far, since later pins
        // use the same model prefix.
        if (writing && firstPin) SolveSwitchingCoefficients(out, *m);
        if (goldenMode && m->isDriver) {
          WritePinModelSubckt(out, row, *m, writing, 1);
          WritePinModelSubckt(out, row, *m, writing, 2);
        } else {
          WritePinModelSubckt(out, row, *m, writing, 0);
        }
        m->written = 1;
      }
      // Reached only by a row that was not skipped above, so a skipped pin does not use up the
      // solver run.
      firstPin = 0;
    }
  }
  return found;
}

// Writes one pin's sub-circuit: die capacitance, output sources, package or fixture elements, then
// calls to the model's shared tables. Variant 1 or 2 selects the low or high fixture in golden
// mode, and 0 is the ordinary pin model.
void IbisSpiceWriter::WritePinModelSubckt(std::string& out, const IbisPinRow& row, MDL& m, int writing, int variant) {
  // A golden driver is connected straight to OUT and loaded with its waveform's fixture; otherwise
  // the buffer sits on DIE behind the package elements.
  const int atPin = goldenMode && m.isDriver ? 1 : 0;
  const bool hasPackage = component_ && component_->package;
  WVFRM* rising = nullptr;
  if (goldenMode && hasPackage) {
    rising = SelectRisingWaveform(m, variant, currentCorner);
    // Leaves before the name is recorded, so the summary does not list a variant that has no
    // waveform.
    if (!rising) return;
  }
  const std::string name = PinModelName(m, row.pinName, currentCorner, goldenMode, VariantSuffix(variant));
  if (!writing) {
    (m.isDriver ? outputModelNames : inputModelNames).push_back(name);
    return;
  }
  out += "*\n";
  out += m.isDriver ? Fmt(".SUBCKT %s IN EN OUT VCC VEE\n", name.c_str()) : Fmt(".SUBCKT %s IN VCC VEE\n", name.c_str());
  if (component_) {
    out += Fmt("* Component:    %s\n", component_->name.c_str());
    out += Fmt("* Manufacturer: %s\n", component_->manufacturer.c_str());
  }
  out += Fmt("* Model:        %s\n", m.name.c_str());
  out += Fmt("* Pin:          %s\n", row.pinName.c_str());
  const char* die = atPin ? "OUT" : "DIE";
  out += Fmt("C_COMP %s VEE %g\n", die, cComp);
  out += Fmt("R_COMP %s VEE %g\n", die, 1.0 / gmin_);
  if (m.isDriver) {
    // The switching threshold lies 1 percent above vinh: 2.0 gives 2.02. From there up the sources
    // use the rising coefficients VKDR and VKUR, below it the falling VKDF and VKUF. With EN under
    // the same level both sources are off.
    const double h = vinh * 1.01;
    out += Fmt("G1 %s VEE VALUE = {(V(IPD)*V(XVKDR.VKDR)*(V(IN)>=%g)+V(IPD)*V(XVKDF.VKDF)*(V(IN)<%g))*(V(EN)>=%g)}\n", die, h,
               h, h);
    out += Fmt("G2 %s VCC VALUE = {(V(IPU)*V(XVKUR.VKUR)*(V(IN)>=%g)+V(IPU)*V(XVKUF.VKUF)*(V(IN)<%g))*(V(EN)>=%g)}\n", die, h,
               h, h);
  }
  if (hasPackage) {
    if (atPin) {
      if (rising) WriteFixtureElements(out, *rising, 0, 0, 1);
    } else {
      const char* pinNode = m.isDriver ? "OUT" : "IN";
      const PIN* pin = row.pin;
      const PKG& pkg = *component_->package;
      // The pin's own value wins item by item, else the package's value for the corner, else 0. A
      // pin that gives just its resistance still takes inductance and capacitance from the
      // package.
      const double l = pin && pin->lPinState == kValueGiven ? pin->lPin : GetPackageCornerValue(pkg.lPkg.get(), currentCorner);
      const double r = pin && pin->rPinState == kValueGiven ? pin->rPin : GetPackageCornerValue(pkg.rPkg.get(), currentCorner);
      const double c = pin && pin->cPinState == kValueGiven ? pin->cPin : GetPackageCornerValue(pkg.cPkg.get(), currentCorner);
      // The path is die, inductor, node 12, resistor, pin, with the capacitor from the pin node to
      // ground.
      out += Fmt("L_PIN %s 12 %g\n", die, l);
      out += Fmt("R_PIN %s 12 %g\n", pinNode, r);
      out += Fmt("C_PIN 0 %s %g\n", pinNode, c);
    }
  }
  const std::string p = ModelPrefix(m);
  out += "*** COMMON TO ALL PINS IN THE PACKAGE\n";
  if (m.isDriver) {
    // The last two nodes are the table's input. The pullup sees VCC minus the die voltage, the
    // pulldown the die voltage minus VEE. Their results appear on IPU and IPD, which G1 and G2
    // read.
    out += Fmt("XE4 IPU 0 VCC %s %sPULLUP\n", die, p.c_str());
    out += Fmt("XE5 IPD VEE %s VEE %sPULLDOWN\n", die, p.c_str());
  }
  out += Fmt("XGC %s VEE %s VEE %sGND_CLAMP\n", die, die, p.c_str());
  out += Fmt("XPC %s VCC VCC %s %sPOWER_CLAMP\n", die, die, p.c_str());
  if (m.isDriver) {
    out += "*** PWLs\n";
    // G1 and G2 refer to nodes inside these instances, as in V(XVKUR.VKUR), so the instance names
    // must change together with those expressions.
    out += Fmt("XVKUR 10 IN EN %sVKUR\n", p.c_str());
    out += Fmt("XVKDR 14 IN EN %sVKDR\n", p.c_str());
    out += Fmt("XVKUF 11 IN EN %sVKUF\n", p.c_str());
    out += Fmt("XVKDF 15 IN EN %sVKDF\n", p.c_str());
  }
  out += Fmt(".ENDS %s\n*\n", name.c_str());
}

// With a named model the sub-circuits carry its prefix, and pullup and pulldown return their
// current as a voltage through E1. Without one the names are bare, and current sources drive a 1
// ohm resistor, across which 1 A appears as 1 V. m decides whether the driver tables are written
// at all, so it is needed in both cases.
void IbisSpiceWriter::WriteIbisTableSubckts(std::string& out, const std::string& pullup, const std::string& pulldown,
                                            const std::string& powerClamp, const std::string& gndClamp, const MDL* named,
                                            MDL& m) {
  const std::string p = named ? ModelPrefix(*named) : "";
  const char* element = named ? "E1" : "G1";
  const char* load = named ? "" : "R1 1 2 1\n";
  if (m.isDriver) {
    const WVFRM* firstRising = m.risingWaveforms.get();
    const WVFRM* firstFalling = m.fallingWaveforms.get();
    // Stands in for a missing driver table: the first waveform's fixture resistance, else the
    // ramp's load, else 50 ohms. Zeros are passed over because the value is a divisor. With 50
    // ohms, 1 V gives 0.02.
    auto resistor = [&](const WVFRM* w) {
      if (w && w->rFixture && *w->rFixture != 0) return *w->rFixture;
      if (m.ramp && m.ramp->rLoadGiven && m.ramp->rLoad != 0) return m.ramp->rLoad;
      return 50.0;
    };
    out += Fmt("*\n.SUBCKT %sPULLUP 1 2 3 4\n", p.c_str());
    out += load;
    out += pullup.empty() ? Fmt("%s 1 2 VALUE {V(3,4)/%g}\n", element, resistor(firstRising))
                          : Fmt("%s 1 2 TABLE {V(3,4)} = %s\n", element, pullup.c_str());
    out += Fmt(".ENDS %sPULLUP\n*\n", p.c_str());
    out += Fmt("*\n.SUBCKT %sPULLDOWN 1 2 3 4\n", p.c_str());
    out += load;
    out += pulldown.empty() ? Fmt("%s 1 2 VALUE {V(3,4)/%g}\n", element, resistor(firstFalling))
                            : Fmt("%s 1 2 TABLE {V(3,4)} = %s\n", element, pulldown.c_str());
    out += Fmt(".ENDS %sPULLDOWN\n*\n", p.c_str());
  }
  out += Fmt(".SUBCKT %sPOWER_CLAMP 1 2 3 4\n", p.c_str());
  out += load;
  // An empty clamp table means no clamp current, unlike an empty pullup or pulldown, which becomes
  // a resistor.
  out += powerClamp.empty() ? std::string("G1 1 2 VALUE = {0}\n") : Fmt("G1 1 2 TABLE {V(3,4)} = %s\n", powerClamp.c_str());
  out += Fmt(".ENDS %sPOWER_CLAMP\n*\n", p.c_str());
  out += Fmt(".SUBCKT %sGND_CLAMP 1 2 3 4\n", p.c_str());
  out += load;
  out += gndClamp.empty() ? std::string("G1 1 2 VALUE = {0}\n") : Fmt("G1 1 2 TABLE {V(3,4)} = %s\n", gndClamp.c_str());
  out += Fmt(".ENDS %sGND_CLAMP\n*\n", p.c_str());
}

// Writes the load a waveform was measured into: output, inductor, resistor, fixture voltage, plus
// a capacitor to ground. Inside a model the node names are fixed; outside, the suffixes keep
// several copies apart, and the die's own capacitance and resistance are added, which
// WritePinModelSubckt writes itself.
void IbisSpiceWriter::WriteFixtureElements(std::string& out, const WVFRM& w, char elementSuffix, char nodeSuffix, int inModel) {
  const double vfix = GetFixtureVoltage(w, currentCorner);
  std::string start, fixture, voltage, suffix;
  if (inModel) {
    start = "OUT", fixture = "OUTB", voltage = "V_FIX";
  } else {
    start = std::string("OUTA") + nodeSuffix;
    fixture = std::string("OUTB") + nodeSuffix;
    voltage = std::string("V_FIX") + nodeSuffix;
    suffix = std::string(1, elementSuffix);
    out += Fmt("C_COMP%c 0 %s %g\n", elementSuffix, start.c_str(), cComp);
    out += Fmt("R_COMP%c 0 %s %g\n", elementSuffix, start.c_str(), 1.0 / gmin_);
  }
  // Without an inductor the resistor and capacitor attach directly to the output node, so no
  // unconnected node is left.
  if (w.lFixture && *w.lFixture != 0) out += Fmt("L_FIXTURE%s %s %s %g\n", suffix.c_str(), start.c_str(), fixture.c_str(), *w.lFixture);
  else fixture = start;
  if (w.rFixture)
    out += Fmt("R_FIXTURE%s %s %s %g\n", suffix.c_str(), fixture.c_str(), vfix != 0 ? voltage.c_str() : "0", *w.rFixture);
  // Written under the same condition that makes the resistor end at V_FIX; at 0 V the resistor
  // goes to ground and no source is needed.
  if (vfix != 0) out += Fmt("V_FIXTURE%s %s 0 %g\n", suffix.c_str(), voltage.c_str(), vfix);
  if (w.cFixture && *w.cFixture != 0) out += Fmt("C_FIXTURE%s 0 %s %g\n", suffix.c_str(), fixture.c_str(), *w.cFixture);
}

// Writes pulse input, enable, supplies and the call for bench n, and puts its output line into
// deferred. The period is about four switching times, rounded: 3e-9 gives b = 1.2e-8, so period
// 1e-8, delay 1e-10, edges 2e-10 and width 6e-9.
void IbisSpiceWriter::WriteBufferTestBench(std::string& out, MDL& m, int n, std::string& deferred, const std::string& suffix) {
  const double b = m.maxSwitchTime == 0 ? 1e-8 : 4 * m.maxSwitchTime;
  const double per = RoundToOneDigit(b), td = RoundToOneDigit(0.01 * b), tr = RoundToOneDigit(0.02 * b),
               pw = RoundToOneDigit(0.5 * b);
  // The run must cover two periods of the slowest bench, as one .TRAN serves them all.
  maxTestTime = std::max(maxTestTime, 2 * per);
  const double low = m.vinlValue ? *m.vinlValue : 0.0;
  // Drives to 1.1 times vinh, so that a vinh of 2.0 gives 2.2, above the 2.02 at which a
  // sub-circuit with the same vinh switches. EN is held at that level, which keeps the buffer on.
  out += Fmt("V%d IN%d 0 PULSE (%g %g %g %g %g %g %g)\n", n, n, low, vinh * 1.1, td, tr, tr, pw, per);
  out += Fmt("VV%d EN%d 0 %g\n", n, n, vinh * 1.1);
  const std::string s = Upper(goldenMode ? Fmt("%s_%sVCC%s", m.name.c_str(), IbisCornerName(currentCorner), suffix.c_str())
                                         : PinModelName(m, benchPin_, currentCorner, 0, ""));
  // The sub-circuit's name is also used for its output node, so the plotted curve is labelled with
  // the model it belongs to.
  out += Fmt("X%d IN%d EN%d %s VCC%d VEE%d %s\n", n, n, n, s.c_str(), n, n, s.c_str());
  double pcc = 0, vcc = 0, gcc = 0, vee = 0;
  GetCornerSupplyVoltages(m, currentCorner, pcc, vcc, gcc, vee);
  out += Fmt("VC%d VCC%d 0 %g\n", n, n, vcc);
  out += Fmt("VE%d VEE%d 0 %g\n", n, n, vee);
  bool debug = false;
  std::string d;
  // debugPwlCorners is a bit set of corners. A chosen corner gets an extra PWL_ instance on the
  // same input, whose node, named with a final S, is plotted beside the buffer's output.
  if (goldenMode && m.isDriver && (m.debugPwlCorners & currentCorner)) {
    d = Upper(Fmt("%s_%sVCC%s", m.name.c_str(), IbisCornerName(currentCorner), suffix.c_str()));
    out += Fmt("XP%d IN%d %s PWL_%s\n", n, n, (d + "S").c_str(), d.c_str());
    debug = true;
  }
  // n counts from 0, so the first two benches are plotted and later ones printed.
  deferred += n > 1 ? ".PRINT " : ".PLOT ";
  deferred += debug ? Fmt("TRAN V([IN%d]) V([%s]) V([%s])\n", n, s.c_str(), (d + "S").c_str())
                    : Fmt("TRAN V([IN%d]) V([%s])\n", n, s.c_str());
  out += "*\n";
}

}  // namespace qv::ibis
