// The event processing of the logic simulator alone, on the two networks of
// bench/digital_events.sh (which runs them through the whole program beside vvp):
//   counters  1 250 eight-bit ripple counters of D flip-flops (10 000 flip-flops) on one
//             clock of 5 ns period, 1 us of transient: about a million node changes;
//   chain     a chain of 10 000 inverters of 1 ns on a 50 MHz clock, 1 000 cycles (20 us):
//             15 million changes, up to 1 000 edges in flight (run once).
// The network is compiled once; each iteration is one transient run with a sink that keeps
// nothing, so the figure is the simulator's, not the output's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "app/engine_startup.h"
#include "circuit/cir_doc.h"
#include "core/state_registry.h"
#include "digital/digital_store.h"
#include "models/temperature_update.h"
#include "netlist/circuit_compile.h"
#include "solver/newton.h"
#include "solver/run_sink.h"
#include "solver/transient_run.h"

namespace {

using namespace qv;

class NullSink : public RunSink {
 public:
  MessageId BeginRun(RunKind) override { return 0; }
  MessageId AcceptPoint(const RunPoint&) override { return 0; }
  void EndRun(MessageId) override {}
};

std::string Counters(int counters) {
  std::ostringstream s;
  s << "Ripple counters\n.MODEL DFF_DLY UEFF (TPCLKQLHTY=1NS TPCLKQHLTY=1.5NS)\n.MODEL IO_STD UIO\n"
    << "U0 STIM(1,1) $G_DPWR $G_DGND CLK IO_STD\n+ 0NS 0\n+ REPEAT FOREVER\n+ +2.5NS 1\n+ +2.5NS 0\n+ ENDREPEAT\n";
  for (int c = 1; c <= counters; ++c)
    for (int k = 0; k < 8; ++k) {
      const std::string clock = k == 0 ? "CLK" : "QB" + std::to_string(c) + "_" + std::to_string(k - 1);
      const std::string stage = std::to_string(c) + "_" + std::to_string(k);
      s << "U" << stage << " DFF(1) $G_DPWR $G_DGND $D_HI $D_HI " << clock << " QB" << stage << " Q" << stage << " QB"
        << stage << " DFF_DLY IO_STD\n";
    }
  s << ".TRAN 10NS 1US\n.END\n";
  return s.str();
}

std::string Chain(int inverters, int cycles) {
  std::ostringstream s;
  s << "Inverter chain\n.MODEL INV_DLY UGATE (TPLHTY=1NS TPHLTY=1NS)\n.MODEL IO_STD UIO\n"
    << "U0 STIM(1,1) $G_DPWR $G_DGND N0 IO_STD\n+ 0NS 0\n+ REPEAT FOREVER\n+ +10NS 1\n+ +10NS 0\n+ ENDREPEAT\n";
  for (int k = 1; k <= inverters; ++k)
    s << "U" << k << " INV $G_DPWR $G_DGND N" << k - 1 << " N" << k << " INV_DLY IO_STD\n";
  s << ".TRAN 20NS " << 20 * cycles << "NS\n.END\n";
  return s.str();
}

// Compiles the text and runs its transient (stop, maximum step) once per iteration.
void RunNetwork(benchmark::State& state, const std::string& text, double stop, double maxStep) {
  ResetAllState();
  InstallEngine();
  CTxtDoc doc;
  doc.PageText(0)->SetText(text);
  if (CompileCircuitDocument(doc, true) != kMsgOk) std::abort();
  double temperature = 27.0;
  if (UpdateModelTemperatures(temperature) || UpdateDeviceTemperatures(temperature)) std::abort();
  NullSink sink;
  long long events = 0;
  for (auto _ : state) {
    TransientLimits limits;
    limits.stopTime = stop;
    limits.maxTimeStep = maxStep;
    limits.flagWord = 0x40;
    if (RunTransient(limits, sink) != kMsgOk) std::abort();
    events += DigitalRun().eventsTaken;
  }
  state.counters["events"] = static_cast<double>(DigitalRun().eventsTaken);
  state.counters["events_per_second"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
  ReleaseCompileData(doc);
  FreeSimulationData();
  ResetAllState();
}
void BM_RippleCounters(benchmark::State& state) {
  RunNetwork(state, Counters(static_cast<int>(state.range(0))), 1e-6, 10e-9);
}
BENCHMARK(BM_RippleCounters)->Arg(1250)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InverterChain(benchmark::State& state) {
  const int cycles = static_cast<int>(state.range(1));
  RunNetwork(state, Chain(static_cast<int>(state.range(0)), cycles), 20e-9 * cycles, 0);
}
BENCHMARK(BM_InverterChain)->Args({10000, 1000})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
