// One load pass of a 101-stage BSIM3 ring oscillator (202 devices of the 0.18 um parameter
// sets of tests/data/app/semiconductors, CAPMOD 3, charges on) at the state of its
// transient 1 ns after the supply rose: the cost of evaluating every device and stamping
// it. The passes alternate between two solutions 1 mV apart, so
// that no device is bypassed. Counts heap allocations during the timed loop (there must
// be none).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "app/engine_startup.h"
#include "circuit/cir_doc.h"
#include "models/temperature_update.h"
#include "netlist/circuit_compile.h"
#include "solver/newton.h"
#include "solver/run_sink.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"
#include "solver/transient_run.h"
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace qv;

// The .MODEL statement (with its continuation lines) of a BSIM3 test netlist.
std::string ModelOf(const std::string& name) {
  std::ifstream in(fs::path(QV_SOURCE_DIR) / "tests" / "data" / "app" / "semiconductors" / (name + ".cir"));
  std::string line, text;
  bool on = false;
  while (std::getline(in, line)) {
    if (line.rfind(".MODEL", 0) == 0) on = true;
    else if (line.rfind("+", 0) != 0) on = false;
    if (on) text += line + "\n";
  }
  return text;
}

std::string Ring() {
  std::ostringstream text;
  text << "101-stage CMOS ring oscillator, BSIM3 MOSFETs\nVSUP VDD 0 PULSE(0 1.8 0 100P 100P 1 2)\n";
  for (int i = 1; i <= 101; ++i) {
    const int next = i % 101 + 1;
    text << "M" << i << "P " << next << " " << i << " VDD VDD PCH L=0.18U W=2U AD=1P AS=1P PD=3U PS=3U\n";
    text << "M" << i << "N " << next << " " << i << " 0 0 NCH L=0.18U W=1U AD=0.5P AS=0.5P PD=2U PS=2U\n";
  }
  text << ModelOf("bsim3_nmos") << ModelOf("bsim3_pmos") << ".TRAN 10P 5N 0 1P\n.END\n";
  return text.str();
}

class NullSink : public RunSink {
 public:
  MessageId BeginRun(RunKind) override { return 0; }
  MessageId AcceptPoint(const RunPoint&) override { return 0; }
  void EndRun(MessageId) override {}
};

void BM_Bsim3RingLoadPass(benchmark::State& state) {
  const fs::path home = fs::temp_directory_path() / ("qv_bsim3_bench_" + std::to_string(::getpid()));
  fs::create_directories(home);
  setenv("QUASIVOLT_HOME", home.c_str(), 1);
  InstallEngine();
  CTxtDoc circuit;
  circuit.PageText(0)->SetText(Ring());
  double temperature = 27.0;
  NullSink sink;
  TransientLimits limits;
  limits.stopTime = 1e-9;  // the supply up and the ring starting
  limits.maxTimeStep = 1e-12;
  if (CompileCircuitDocument(circuit, true) != kMsgOk || UpdateModelTemperatures(temperature) != kMsgOk ||
      UpdateDeviceTemperatures(temperature) != kMsgOk || RunTransient(limits, sink) != kMsgOk) {
    state.SkipWithError("the ring did not compile or solve");
    return;
  }
  SolverState& s = Solver();
  s.g_initMode = kInitNormal;
  const std::vector<double> a = s.g_solution;
  std::vector<double> b = a;
  for (std::size_t i = 1; i < b.size(); ++i) b[i] += 1e-3;
  const long before = qv::bench::AllocationCount();
  bool second = false;
  for (auto _ : state) {
    std::copy(second ? b.begin() : a.begin(), second ? b.end() : a.end(), s.g_solution.begin());
    second = !second;
    if (LoadAllDevices() != kMsgOk) state.SkipWithError("load failed");
  }
  state.counters["allocations"] = static_cast<double>(qv::bench::AllocationCount() - before);
  state.counters["devices"] = 202;
  FreeSimulationData();
  ReleaseCompileData(circuit);
  std::error_code ignored;
  fs::remove_all(home, ignored);
}
BENCHMARK(BM_Bsim3RingLoadPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
