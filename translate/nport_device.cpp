/*
 * Builds N-port parts for a run and writes them as SPICE text, both from the same per-pair
 * frequency tables. For a run, the installed builder loads the part's file as Y points, creates
 * one record holding the port nodes, and adds a table source for each ordered pair of ports.
 * Matrices, source pointers and capacitances share one row-major index, driven port times N plus
 * controlling port. Text output starts from Y points the caller already has and creates no
 * devices.
 */
#include "translate/nport_device.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "circuit/attribute_names.h"
#include "circuit/circuit_element.h"
#include "circuit/electrical_types.h"
#include "core/floating_point_scope.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "netlist/builders/build_support.h"
#include "netlist/builders/component_loop.h"
#include "netlist/builders/device_instance.h"
#include "netlist/checks/dc_path.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"
#include "translate/nport_capacitance.h"
#include "translate/touchstone_convert.h"

namespace qv {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNegligibleAdmittance = 1e-200;  // siemens

// Ten times the logarithm of the squared magnitude equals 20 log10 of the magnitude, so no square
// root is needed: 0 + 0.1i becomes -20 dB at 90 degrees. The floor of 1e-50 keeps the logarithm
// finite and limits a zero value to -500 dB.
FrequencyRow RowOf(double frequency, const ComplexNumber& v) {
  const double squared = std::max(v.re * v.re + v.im * v.im, 1e-50);
  const double degrees = (v.re == 0.0 && v.im == 0.0) ? 0.0 : std::atan2(v.im, v.re) * 180.0 / kPi;
  return {frequency, 10.0 * std::log10(squared), degrees};
}

// The cast relies on the header being the first member of NPortDevice. Only the array of source
// pointers is freed here, not the sources, and the cleared pointers keep a second call from
// freeing twice.
void ReleaseNPort(DeviceInstance* d) {
  auto* n = reinterpret_cast<NPortDevice*>(d);
  std::free(n->plusNodes);
  std::free(n->minusNodes);
  std::free(n->pairs);
  n->plusNodes = n->minusNodes = nullptr;
  n->pairs = nullptr;
}

// A port conducts at DC as far as the path check goes: its own admittance joins its pins.
void AddNPortEdges(DcPathEdges& edges) {
  for (const NPortDevice* n : Devices<NPortDevice>(DeviceKind::NPort))
    for (int k = 0; k < n->portCount; ++k) edges.Edge(n->plusNodes[k], n->minusNodes[k]);
}

template <class T>
T* AllocateArray(std::size_t count) {
  // A count of 0 still asks for one element, so a null result can only mean that memory ran out.
  // The memory is zeroed and must be released with std::free.
  return static_cast<T*>(std::calloc(count == 0 ? 1 : count, sizeof(T)));
}

}  // namespace

// The caller must pass a pair index that lies inside every point's matrix. Two points give 13
// rows: ten for the interval, one for the last point and the two end copies. A single point gives
// three equal rows, and no points give an empty table.
std::vector<FrequencyRow> BuildPairFrequencyTable(int pairIndex, const std::vector<TouchstonePoint>& yPoints) {
  const std::size_t p = yPoints.size();
  if (p == 0) return {};
  const auto at = static_cast<std::size_t>(pairIndex);
  std::vector<FrequencyRow> rows(10 * p - 7);
  // Row 0 is left for the leading copy, which can be filled only once row 1 exists.
  std::size_t r = 1;
  for (std::size_t i = 0; i + 1 < p; ++i) {
    const double f0 = yPoints[i].frequency, f1 = yPoints[i + 1].frequency;
    const ComplexNumber y0 = yPoints[i].matrix[at], y1 = yPoints[i + 1].matrix[at];
    // Steps run from 0 to 0.9 of the interval; its end point is written as the start of the next
    // interval or by the line after the loop.
    for (int s = 0; s < 10; ++s) {
      const double t = s * 0.1;
      rows[r++] = RowOf(f0 + t * (f1 - f0), {y0.re + t * (y1.re - y0.re), y0.im + t * (y1.im - y0.im)});
    }
  }
  rows[r++] = RowOf(yPoints[p - 1].frequency, yPoints[p - 1].matrix[at]);
  rows[0] = rows[1];
  rows[r] = rows[r - 1];
  return rows;
}

MessageId LoadNPortYParameters(CircuitElement& part, TouchstoneData& data, std::vector<TouchstonePoint>& yPoints) {
  MessageId error = kMsgOk;
  std::string path = ExpandedAttributeText(part, kAttrFile, error);
  if (error != kMsgOk) return error;
  data.part = &part;
  // A version 1 file's name gives its port count; a version 2 file (".ts") may say it
  // only inside, and is checked once read.
  data.portCount = TouchstonePortCount(path);
  // Shared by the check on the file name and the one after reading, so both report alike. The
  // returned code tells callers that the message has already been given.
  const auto wrongPorts = [&] {
    ReportMessage("NsF", &part, 'E', "wrong number of ports");
    return kMsgAlreadyReported;
  };
  if (data.portCount > 0 && 2 * data.portCount != part.PinCount()) return wrongPorts();
  // A data file beside the circuit or of the user's along the DATA path; else one the
  // program ships with its libraries (the example two-port), along the LIBRARY path.
  const CompileDocument* circuit = Compile().g_currentCircuitDoc;
  // The name is kept as written because path is replaced next, and the library search must start
  // from the original.
  const std::string named = path;
  path = ResolvePartDataFile(circuit ? circuit->filePath : std::string(), named);
  // The library copy is tried only when the first path has no file. If that search fails as well,
  // path keeps its first value for the reader.
  if (std::string shipped = named; FileExists(path) != kMsgOk && ResolveFilePath(shipped, kPathLibrary) == kMsgOk)
    path = shipped;
  data.path = path;
  std::vector<TouchstonePoint> points;
  // What the file's numbers do in the conversion is this part's: a value too small for a
  // double becomes 0 as it should, and a division by zero or an overflow is said naming
  // the file rather than left in the status flags for the compile to report without it.
  const FloatingPointScope scope;
  if (MessageId r = ReadTouchstoneFile(points, data)) return r;
  // Repeated because the count may come from the file itself. It also guarantees the two pins per
  // port that the builder indexes without a check of its own.
  if (data.portCount <= 0 || 2 * data.portCount != part.PinCount()) return wrongPorts();
  if (MessageId r = ConvertToY(data, yPoints, points)) {
    // Running out of memory is told apart from other conversion failures, which are all reported
    // as a singular matrix.
    if (r == kMsgOutOfMemory) {
      AbortOutOfMemory();
      return kMsgAlreadyReported;
    }
    ReportMessage("NsF", &part, 'E', "The network of %s has no admittance matrix (a singular matrix).",
                  data.path.c_str());
    return kMsgAlreadyReported;
  }
  // Starts from the floating-point status and is then narrowed by each value, so one bad entry
  // anywhere rejects the whole network.
  bool finite = scope.Clean();
  for (TouchstonePoint& p : yPoints)
    for (ComplexNumber& v : p.matrix) {
      finite = finite && std::isfinite(v.re) && std::isfinite(v.im);
      // An admittance far below any conductance of a run (GMIN is 1e-12 S) is none: kept,
      // its products would underflow in every solve and stop the run as a fault.
      if (std::fabs(v.re) < kNegligibleAdmittance) v.re = 0.0;
      if (std::fabs(v.im) < kNegligibleAdmittance) v.im = 0.0;
    }
  if (!finite) {
    ReportMessage("NsF", &part, 'E',
                  "The admittances of the network of %s leave the range of numbers (a division by zero or an "
                  "overflow in the conversion of its values).",
                  data.path.c_str());
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

MessageId BuildTouchstoneDevice(CircuitElement& part, int electricalType, const std::string&) {
  // The tables of tiny admittances underflow in their squares: no fault of the circuit.
  const FloatingPointScope scope;
  // Vectors and strings throw when memory runs out, while the record and array allocators return
  // null; both ways end in a returned message code.
  try {
    TouchstoneData data;
    std::vector<TouchstonePoint> y;
    if (MessageId r = LoadNPortYParameters(part, data, y)) return r;
    const int n = data.portCount;
    const auto pairs = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    MessageId error = kMsgOk;
    auto* device = AllocateRecord<NPortDevice>(DeviceKind::NPort, kTagOther, ReleaseNPort, error);
    if (!device) return error;
    device->portCount = n;
    device->plusNodes = AllocateArray<std::int32_t>(static_cast<std::size_t>(n));
    device->minusNodes = AllocateArray<std::int32_t>(static_cast<std::size_t>(n));
    device->pairs = AllocateArray<Table3Source*>(pairs);
    if (!device->plusNodes || !device->minusNodes || !device->pairs) {
      AbortOutOfMemory();
      return kMsgAlreadyReported;
    }
    for (int k = 0; k < n; ++k) {
      device->plusNodes[k] = part.pinNodes[static_cast<std::size_t>(2 * k)];
      device->minusNodes[k] = part.pinNodes[static_cast<std::size_t>(2 * k + 1)];
    }
    // The last point stands for the top of the table, so the points must be in ascending
    // frequency.
    const std::vector<double> capacitance = NetworkCapacitance(y.back(), n);
    // Marked after the N-port's own record and before its sources, so that OwnDevicesSince covers
    // just the sources; LinkDeviceToPart attaches the record itself.
    const DeviceListMark mark = MarkDeviceLists();
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < n; ++k) {
        auto* source = AllocateRecord<Table3Source>(DeviceKind::Table3Source, kTagOther, nullptr, error);
        if (!source) return error;
        // For two ports, Y(1, 0) is entry 2: it drives port 1 and is controlled by the voltage
        // across port 0.
        device->pairs[j * n + k] = source;
        source->pins.outputPlus = device->plusNodes[j];
        source->pins.outputMinus = device->minusNodes[j];
        source->pins.controlPlus = device->plusNodes[k];
        source->pins.controlMinus = device->minusNodes[k];
        source->pins.electricalType = kTypeLtIofV;
        source->pins.pattern = 0;
        // These formats must match what RowOf produces, decibels first and degrees second.
        source->magnitudeFormat = kTableDb;
        source->phaseFormat = kTableDegrees;
        source->network = 1;
        source->capacitance = capacitance[static_cast<std::size_t>(j * n + k)];
        const std::vector<FrequencyRow> rows = BuildPairFrequencyTable(j * n + k, y);
        // The rows are copied out of the local vector because the source record outlives this
        // function.
        source->rows = AllocateArray<FrequencyRow>(rows.size());
        if (!source->rows) {
          AbortOutOfMemory();
          return kMsgAlreadyReported;
        }
        std::memcpy(source->rows, rows.data(), rows.size() * sizeof(FrequencyRow));
        source->rowCount = static_cast<std::int32_t>(rows.size());
      }
    }
    OwnDevicesSince(mark, part);
    return LinkDeviceToPart(&device->header, electricalType, nullptr, nullptr, part);
  } catch (const std::bad_alloc&) {
    AbortOutOfMemory();
    return kMsgAlreadyReported;
  }
}

// The number of plus names sets the port count, so there must be as many minus names, and each
// point's matrix must hold that count squared.
NPortSpiceText NPortToSpiceText(const std::string& spiceName, const std::vector<std::string>& plusNames,
                                const std::vector<std::string>& minusNames,
                                const std::vector<TouchstonePoint>& yPoints) {
  NPortSpiceText out;
  const int n = static_cast<int>(plusNames.size());
  char buffer[256];
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const std::string pair = "Y" + std::to_string(i) + std::to_string(j);
      const std::vector<FrequencyRow> rows = BuildPairFrequencyTable(i * n + j, yPoints);
      std::string table;
      // Leaves out the copied row at each end, so two points give 11 lines. Comparing r + 1 with
      // the size also copes with an empty table, where size minus one would wrap around.
      for (std::size_t r = 1; r + 1 < rows.size(); ++r) {
        std::snprintf(buffer, sizeof buffer, "\n+(%3.16e,%3.16e,%3.16e)", rows[r].frequency, rows[r].first,
                      rows[r].second);
        table += buffer;
      }
      const auto& pi = plusNames[static_cast<std::size_t>(i)];
      const auto& mi = minusNames[static_cast<std::size_t>(i)];
      const auto& pj = plusNames[static_cast<std::size_t>(j)];
      const auto& mj = minusNames[static_cast<std::size_t>(j)];
      // Each table row starts with its own line break and "+", so the rows continue this G line
      // and the closing remark lands after the last one.
      out.sources += "G_" + pair + "_" + spiceName + " " + pi + " " + mi + " FREQ {V(" + pj + "," + mj +
                     ")} =DB DEG " + table + " ; Expanded from " + spiceName + "\n";
      // The resistor spans the controlling port, so each port collects one per driven port: with
      // four ports, four in parallel make 250 megohms.
      out.resistors.push_back("R_" + pair + "_" + spiceName + " " + pj + " " + mj + " 1G ; Expanded from " +
                              spiceName + "\n");
    }
  }
  return out;
}

// Must run before a circuit with an N-port is compiled. The builder is registered by electrical
// type, but the path edges by device kind, since they are gathered from the built records.
void InstallNPortDevices() {
  SetComponentBuilder(kTypeNPort, BuildTouchstoneDevice, false);
  SetDcPathEdgeCollector(DeviceKind::NPort, AddNPortEdges);
}

}  // namespace qv
