#pragma once
// A SPICE text compiled by the whole engine and run through the analysis drivers, with its
// results read by node name; and the reference numbers an independent simulator
// (ngspice, tests/data/app/reference/make_reference.sh) computed for the same netlist.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine_startup.h"
#include "app/spice_text_file.h"
#include "circuit/cir_doc.h"
#include "core/state_registry.h"
#include "expr/run_data.h"
#include "models/temperature_update.h"
#include "netlist/circuit_compile.h"
#include "netlist/expr_circuit.h"
#include "solver/ac_run.h"
#include "solver/dc_sweep.h"
#include "solver/newton.h"
#include "solver/stamping.h"
#include "solver/transient_run.h"
#include "tests/app/engine_fixture.h"
#include "tests/support/recording_sink.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv::test {

// A reference file: a heading line, then rows of numbers (the sweep value or time first).
inline std::vector<std::vector<double>> ReadReferenceRows(const std::string& name) {
  std::ifstream in(TestDataDir() / "app" / "reference" / (name + ".ref"));
  std::vector<std::vector<double>> rows;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<double> row;
    for (double v; fields >> v;) row.push_back(v);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// A compiled circuit run through the analysis drivers: the drivers with their limits, the
// recorded points and the node numbers by name. The derived fixtures compile the circuit.
class CircuitRunTest : public EngineFixture {
 protected:
  // The node number of a node name (upper case), -1 when the circuit has none.
  static int Node(const std::string& name) {
    const std::vector<std::string>& names = PublishedCircuit().nodeNames;
    for (std::size_t n = 0; n < names.size(); ++n)
      if (names[n] == name) return static_cast<int>(n);
    ADD_FAILURE() << "no node " << name;
    return -1;
  }
  void UpdateTemperatures() {
    double temperature = 27.0;
    ASSERT_EQ(UpdateModelTemperatures(temperature), kMsgOk) << Messages();
    ASSERT_EQ(UpdateDeviceTemperatures(temperature), kMsgOk) << Messages();
  }

  MessageId OperatingPoint() {
    TransientLimits limits;
    limits.stopTime = 1e-3;
    limits.flagWord = 0xC0;  // operating point only
    return RunTransient(limits, sink);
  }
  MessageId Transient(double stop, double maxStep) {
    TransientLimits limits;
    limits.stopTime = stop;
    limits.maxTimeStep = maxStep;
    return RunTransient(limits, sink);
  }
  MessageId DcSweep(const std::string& source, const std::string& range) {
    DcSweepRecord record;
    record.variables[0].method = kDcLinear;
    record.variables[0].name = source;
    record.variables[0].range = range;
    record.variables[1].method = kDcNone;
    return RunDcSweep(record, sink);
  }
  MessageId AcDecades(const std::string& range, const std::string& points) {
    AcLimits limits;
    limits.stepMethod = kAcLog;
    limits.frequencyRange = range;
    limits.pointCount = points;
    AcSweepRecord sweep;
    return RunAc(limits, sweep, sink);
  }

  // A node's voltage at time t, linear between the accepted points around it.
  double VoltageAt(int node, double t) const {
    const auto& p = sink.points;
    for (std::size_t i = 1; i < p.size(); ++i) {
      if (p[i].point.time < t) continue;
      const double t0 = p[i - 1].point.time, t1 = p[i].point.time;
      const double v0 = p[i - 1].solution[node], v1 = p[i].solution[node];
      return t1 == t0 ? v1 : v0 + (v1 - v0) * (t - t0) / (t1 - t0);
    }
    return p.empty() ? 0.0 : p.back().solution[node];
  }

  RecordingSink sink;
};

class CompiledCircuitTest : public CircuitRunTest {
 protected:
  void TearDown() override {
    ReleaseCompileData(doc);
    CircuitRunTest::TearDown();
  }
  // Compiles a netlist of tests/data/app/reference and brings it to 27 degrees.
  void CompileFile(const std::string& name) {
    const auto path = TestDataDir() / "app" / "reference" / (name + ".cir");
    ASSERT_EQ(LoadSpiceTextFile(doc, path.string()), kMsgOk) << path;
    ASSERT_EQ(CompileCircuitDocument(doc, true), kMsgOk) << Messages();
    UpdateTemperatures();
  }
  // Compiles a netlist text; the compile's result.
  MessageId CompileText(const std::string& text) {
    doc.PageText(0)->SetText(text);
    const MessageId r = CompileCircuitDocument(doc, true);
    if (r == kMsgOk) UpdateTemperatures();
    return r;
  }

  CTxtDoc doc;
};

}  // namespace qv::test
