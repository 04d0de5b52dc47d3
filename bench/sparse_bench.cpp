// Sparse matrix: ordering (with its first factorisation), refactorisation in the kept
// order and forward/back substitution on 2-D resistor meshes and RC ladders.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <vector>

#include "solver/sparse_matrix.h"

namespace {

using qv::SparseMatrix;

struct Stamp {
  int row, column;
  double value;
};

struct System {
  int size = 0;
  std::vector<Stamp> stamps;
};

void Conductance(System& s, int a, int b, double g) {
  s.stamps.push_back({a, a, g});
  s.stamps.push_back({b, b, g});
  s.stamps.push_back({a, b, -g});
  s.stamps.push_back({b, a, -g});
}

// Voltage source from node `plus` to ground on branch `k`.
void Source(System& s, int k, int plus) {
  s.stamps.push_back({k, plus, 1.0});
  s.stamps.push_back({plus, k, 1.0});
}

// side x side nodes, 1 ohm between neighbours, a small leak to ground at every node and a
// source at one corner.
System Mesh(int side) {
  System s;
  int nodes = side * side;
  auto id = [side](int r, int c) { return r * side + c + 1; };
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      if (c + 1 < side) Conductance(s, id(r, c), id(r, c + 1), 1.0);
      if (r + 1 < side) Conductance(s, id(r, c), id(r + 1, c), 1.0);
      Conductance(s, id(r, c), 0, 1e-6);
    }
  Source(s, nodes + 1, 1);
  s.size = nodes + 1;
  return s;
}

// RC ladder as the transient sees it: series resistors and capacitor companions C/h.
System Ladder(int nodes) {
  System s;
  for (int i = 1; i < nodes; ++i) Conductance(s, i, i + 1, 1e-3);
  for (int i = 1; i <= nodes; ++i) Conductance(s, i, 0, 1e-9 / 1e-6);
  Source(s, nodes + 1, 1);
  s.size = nodes + 1;
  return s;
}

struct Loaded {
  SparseMatrix* matrix = nullptr;
  std::vector<double*> handles;
  explicit Loaded(const System& s) {
    qv::SparseCreate(&matrix, qv::SparseThresholds{}, nullptr);
    for (const Stamp& st : s.stamps) handles.push_back(qv::SparseGetElement(matrix, st.row, st.column));
    Reload(s);
    qv::SparsePreorder(matrix);
  }
  void Reload(const System& s) {
    qv::SparseClear(matrix);
    for (std::size_t i = 0; i < handles.size(); ++i) *handles[i] += s.stamps[i].value;
  }
  ~Loaded() { qv::SparseDestroy(matrix); }
};

void Report(benchmark::State& state, const System& s, const SparseMatrix* m) {
  state.counters["size"] = s.size;
  state.counters["elements"] = qv::SparseElementCount(m) - qv::SparseFillinCount(m);
  state.counters["fillins"] = qv::SparseFillinCount(m);
}

// Page faults and kernel time of this process so far: fresh memory can cost the ordering
// as much as its arithmetic, so the ordering benchmarks report both per iteration.
struct KernelUse {
  long faults = 0;
  double systemSeconds = 0.0;
  static KernelUse Now() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {usage.ru_minflt + usage.ru_majflt, usage.ru_stime.tv_sec + 1e-6 * usage.ru_stime.tv_usec};
  }
  KernelUse& operator+=(const KernelUse& other) {
    faults += other.faults;
    systemSeconds += other.systemSeconds;
    return *this;
  }
  KernelUse operator-(const KernelUse& other) const {
    return {faults - other.faults, systemSeconds - other.systemSeconds};
  }
  void Report(benchmark::State& state) const {
    state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    state.counters["sys_ms"] = benchmark::Counter(1e3 * systemSeconds, benchmark::Counter::kAvgIterations);
  }
};

// Orders a freshly loaded matrix each iteration. Warm: the memory the last matrix gave back
// is reused, as by the runs of a stepped or Monte Carlo analysis. Cold: it is returned to
// the system first, as for the first matrix of a program run.
template <System (*Make)(int), bool kCold = false>
void BM_Order(benchmark::State& state) {
  System s = Make(static_cast<int>(state.range(0)));
  int fillins = 0;
  KernelUse kernel;
  for (auto _ : state) {
    state.PauseTiming();
    if (kCold) qv::sparse_memory::ReleaseKept();
    auto* loaded = new Loaded(s);
    const KernelUse before = KernelUse::Now();
    state.ResumeTiming();
    benchmark::DoNotOptimize(qv::SparseFactorWithGmin(loaded->matrix, 0.0));
    state.PauseTiming();
    kernel += KernelUse::Now() - before;
    Report(state, s, loaded->matrix);
    fillins = qv::SparseFillinCount(loaded->matrix);
    delete loaded;
    state.ResumeTiming();
  }
  kernel.Report(state);
  state.SetComplexityN(s.size);
  benchmark::DoNotOptimize(fillins);
}

// The same ordering on a complex matrix, as the AC analysis does it (admittances with a
// capacitive part).
template <System (*Make)(int)>
void BM_OrderComplex(benchmark::State& state) {
  System s = Make(static_cast<int>(state.range(0)));
  KernelUse kernel;
  for (auto _ : state) {
    state.PauseTiming();
    auto* loaded = new Loaded(s);
    for (std::size_t i = 0; i < loaded->handles.size(); ++i) loaded->handles[i][1] += 0.5 * s.stamps[i].value;
    const KernelUse before = KernelUse::Now();
    state.ResumeTiming();
    benchmark::DoNotOptimize(qv::SparseFactor(loaded->matrix));
    state.PauseTiming();
    kernel += KernelUse::Now() - before;
    Report(state, s, loaded->matrix);
    delete loaded;
    state.ResumeTiming();
  }
  kernel.Report(state);
}

template <System (*Make)(int)>
void BM_Refactor(benchmark::State& state) {
  System s = Make(static_cast<int>(state.range(0)));
  Loaded loaded(s);
  qv::SparseFactorWithGmin(loaded.matrix, 0.0);
  for (auto _ : state) {
    state.PauseTiming();
    loaded.Reload(s);
    state.ResumeTiming();
    benchmark::DoNotOptimize(qv::SparseFactorWithGmin(loaded.matrix, 0.0));
  }
  Report(state, s, loaded.matrix);
  state.SetComplexityN(s.size);
}

// Complex refactorisation in the kept order, as the AC analysis does at every frequency.
template <System (*Make)(int)>
void BM_RefactorComplex(benchmark::State& state) {
  System s = Make(static_cast<int>(state.range(0)));
  Loaded loaded(s);
  auto load = [&] {
    loaded.Reload(s);
    for (std::size_t i = 0; i < loaded.handles.size(); ++i) loaded.handles[i][1] += 0.5 * s.stamps[i].value;
  };
  load();
  qv::SparseFactor(loaded.matrix);
  for (auto _ : state) {
    state.PauseTiming();
    load();
    state.ResumeTiming();
    benchmark::DoNotOptimize(qv::SparseFactor(loaded.matrix));
  }
  Report(state, s, loaded.matrix);
}

template <System (*Make)(int)>
void BM_Solve(benchmark::State& state) {
  System s = Make(static_cast<int>(state.range(0)));
  Loaded loaded(s);
  qv::SparseFactorWithGmin(loaded.matrix, 0.0);
  std::vector<double> rhs(s.size + 1, 0.0), x(s.size + 1);
  rhs[s.size] = 1.0;
  for (auto _ : state) {
    qv::SparseSolve(loaded.matrix, rhs.data(), x.data());
    benchmark::DoNotOptimize(x.data());
  }
  Report(state, s, loaded.matrix);
  state.SetComplexityN(s.size);
}

BENCHMARK(BM_Order<Mesh>)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Order<Mesh, true>)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderComplex<Mesh>)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refactor<Mesh>)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefactorComplex<Mesh>)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Solve<Mesh>)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Order<Ladder>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Refactor<Ladder>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Solve<Ladder>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
