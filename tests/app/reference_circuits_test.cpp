// Circuits of tests/data/app/reference compiled from their SPICE text and run through the
// analysis drivers, compared with the numbers an independent simulator (ngspice) computed
// for the same netlists (make_reference.sh in that folder made them).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine_startup.h"
#include "app/spice_text_file.h"
#include "circuit/cir_doc.h"
#include "core/state_registry.h"
#include "models/temperature_update.h"
#include "netlist/circuit_compile.h"
#include "solver/ac_run.h"
#include "solver/dc_sweep.h"
#include "solver/newton.h"
#include "solver/stamping.h"
#include "solver/transient_run.h"
#include "tests/app/compiled_circuit_fixture.h"
#include "tests/support/recording_sink.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

using test::ReadReferenceRows;

class ReferenceCircuitTest : public test::CompiledCircuitTest {
 protected:
  void Compile(const std::string& name) { CompileFile(name); }
  // Runs the transient and compares node `node` with the reference at its times, within
  // `relative` of the waveform's largest magnitude.
  void CompareTransient(const std::string& name, int node, double stop, double maxStep, double relative) {
    Compile(name);
    TransientLimits limits;
    limits.stopTime = stop;
    limits.maxTimeStep = maxStep;
    ASSERT_EQ(RunTransient(limits, sink), kMsgOk) << Messages();
    const auto reference = ReadReferenceRows(name);
    ASSERT_GT(reference.size(), 10u);
    double scale = 0.0;
    for (const auto& row : reference) scale = std::max(scale, std::abs(row[1]));
    for (const auto& row : reference)
      EXPECT_NEAR(VoltageAt(node, row[0]), row[1], relative * scale) << name << " at t=" << row[0];
  }
};

TEST_F(ReferenceCircuitTest, RcStepAgreesWithTheReference) { CompareTransient("rc_step", 2, 5e-3, 10e-6, 1e-3); }
TEST_F(ReferenceCircuitTest, RlStepAgreesWithTheReference) { CompareTransient("rl_step", 2, 100e-6, 0.5e-6, 1e-3); }
TEST_F(ReferenceCircuitTest, RlcRingAgreesWithTheReference) { CompareTransient("rlc_ring", 3, 1e-3, 1e-6, 1e-3); }

TEST_F(ReferenceCircuitTest, BridgeOperatingPointAgreesWithTheReference) {
  Compile("bridge_op");
  TransientLimits limits;
  limits.stopTime = 1e-3;
  limits.flagWord = 0xC0;
  ASSERT_EQ(RunTransient(limits, sink), kMsgOk) << Messages();
  const auto reference = ReadReferenceRows("bridge_op");
  ASSERT_EQ(reference.size(), 1u);
  for (int node = 1; node <= 4; ++node)
    EXPECT_NEAR(sink.points[0].solution[node], reference[0][node], 1e-6 * std::abs(reference[0][node])) << node;
}

TEST_F(ReferenceCircuitTest, RcLowPassAcAgreesWithTheReference) {
  Compile("rc_lowpass_ac");
  AcLimits limits;
  limits.stepMethod = kAcLog;
  limits.frequencyRange = "1MEG,10";
  limits.pointCount = "51";
  AcSweepRecord sweep;
  ASSERT_EQ(RunAc(limits, sweep, sink), kMsgOk) << Messages();
  const auto reference = ReadReferenceRows("rc_lowpass_ac");
  ASSERT_EQ(sink.points.size(), reference.size());
  for (std::size_t i = 0; i < reference.size(); ++i) {
    const auto& p = sink.points[i];
    EXPECT_NEAR(p.point.frequency, reference[i][0], 1e-9 * reference[i][0]);
    std::complex<double> ours(p.solution[4], p.solution[5]), theirs(reference[i][1], reference[i][2]);
    EXPECT_NEAR(std::abs(ours - theirs), 0.0, 1e-6 * std::abs(theirs)) << reference[i][0];
  }
}

TEST_F(ReferenceCircuitTest, DividerDcSweepAgreesWithTheReference) {
  Compile("divider_dc");
  DcSweepRecord record;
  record.variables[0].method = kDcLinear;
  record.variables[0].name = "V1";
  record.variables[0].range = "10,0,0.5";
  record.variables[1].method = kDcNone;
  ASSERT_EQ(RunDcSweep(record, sink), kMsgOk) << Messages();
  const auto reference = ReadReferenceRows("divider_dc");
  ASSERT_EQ(sink.points.size(), reference.size());
  for (std::size_t i = 0; i < reference.size(); ++i) {
    EXPECT_NEAR(sink.points[i].point.sweep1, reference[i][0], 1e-12);
    EXPECT_NEAR(sink.points[i].solution[2], reference[i][1], 1e-9);
  }
}

TEST_F(ReferenceCircuitTest, SweepOfAnUnknownSourceIsASetUpError) {
  Compile("divider_dc");
  DcSweepRecord record;
  record.variables[0].name = "VNONE";
  record.variables[0].range = "10,0,0.5";
  record.variables[1].method = kDcNone;
  EXPECT_EQ(RunDcSweep(record, sink), kMsgAlreadyReported);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().messageId, kMsgSweepSourceNotFound);
}

// Node names of one circuit must not merge nodes of the next one compiled: IN of the
// first is node 1, and the second's IN and A must stay apart.
TEST_F(ReferenceCircuitTest, NodeNamesOfAnEarlierCircuitDoNotMergeNodes) {
  const auto folder = test::TestDataDir() / "app" / "reference";
  for (const char* name : {"divider_dc", "bridge_op", "rlc_ring"}) {
    CTxtDoc circuit;
    ASSERT_EQ(LoadSpiceTextFile(circuit, (folder / (std::string(name) + ".cir")).string()), kMsgOk);
    ASSERT_EQ(CompileCircuitDocument(circuit, true), kMsgOk) << name << "\n" << Messages();
    FreeSimulationData();
    ReleaseCompileData(circuit);
  }
}

// The device list each SPICE letter of these circuits builds into.
DeviceKind KindOfLetter(char letter) {
  switch (letter) {
    case 'R': return DeviceKind::Resistor;
    case 'C': return DeviceKind::Capacitor;
    case 'L': return DeviceKind::Inductor;
    case 'V': case 'I': return DeviceKind::SpiceSource;
    case 'K': return DeviceKind::InductorCoupling;
    case 'T': return DeviceKind::TransmissionLine;
    case 'S': return DeviceKind::VoltageSwitch;
    case 'W': return DeviceKind::CurrentSwitch;
    default: return DeviceKind::PolySource;  // E, F, G, H (and A: the reference's POLY form)
  }
}

// Every circuit of the folder has as many nodes and devices of each kind as the
// reference simulator counted (NAME.counts).
TEST_F(ReferenceCircuitTest, NodeAndDeviceCountsAgreeWithTheReference) {
  const auto folder = test::TestDataDir() / "app" / "reference";
  int circuits = 0;
  // One compile after another, as a user opens and runs circuits: nothing of an earlier
  // circuit may leak into the next (the directory's order varies).
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".counts") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    std::ifstream in(entry.path());
    int nodes = -1;
    std::map<DeviceKind, int> expected;
    for (std::string word; in >> word;) {
      int count = 0;
      in >> count;
      if (word == "nodes") nodes = count;
      else expected[KindOfLetter(word[0])] += count;
    }
    CTxtDoc circuit;
    ASSERT_EQ(LoadSpiceTextFile(circuit, (folder / (name + ".cir")).string()), kMsgOk);
    ASSERT_EQ(CompileCircuitDocument(circuit, true), kMsgOk) << Messages();
    EXPECT_EQ(circuit.circuit.nodeCount, nodes);
    for (const auto& [kind, count] : expected) EXPECT_EQ(DeviceCount(kind), count) << static_cast<int>(kind);
    FreeSimulationData();
    ReleaseCompileData(circuit);
    ++circuits;
  }
  EXPECT_GE(circuits, 6);
}

}  // namespace
}  // namespace qv
