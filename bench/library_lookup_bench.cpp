// Look-up of 1 000 models and 200 subcircuits in a 20 MB SPICE library through its index
// file: the first run builds the index, a later run (a new program start) reads it back;
// then the second compile of a circuit that uses 50 of the library's definitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/engine_startup.h"
#include "app/spice_text_file.h"
#include "circuit/cir_doc.h"
#include "netlist/circuit_compile.h"
#include "netlist/statements/library_index.h"
#include "solver/newton.h"
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace qv;

constexpr int kModels = 1000;
constexpr int kSubcircuits = 200;
constexpr std::size_t kLibraryBytes = 20u << 20;

// The generated files go when the program ends (the path outlives the folder's users).
struct BenchFolder {
  fs::path path;
  ~BenchFolder() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
} g_benchFolder;

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / ("qv_library_bench_" + std::to_string(::getpid()));
    g_benchFolder.path = f;
    fs::create_directories(f);
    setenv("QUASIVOLT_HOME", f.c_str(), 1);
    // The library: definitions spread through 20 MB of comment and parameter lines, as
    // vendor libraries are.
    std::ofstream lib(f / "vendor.lib", std::ios::binary);
    std::size_t written = 0;
    const std::size_t filler = kLibraryBytes / (kModels + kSubcircuits);
    auto pad = [&] {
      for (std::size_t n = 0; n < filler; n += 80) {
        lib << "* characterised at 27 C, lot 4711, wafer 12, die map rev C, do not edit by hand....\n";
        written += 81;
      }
    };
    for (int i = 0; i < kModels; ++i) {
      pad();
      lib << ".MODEL RM" << i << " RES (R=" << 1 + i % 7 << " TC1=1m\n+ TC2=2u)\n";
    }
    for (int i = 0; i < kSubcircuits; ++i) {
      pad();
      lib << ".SUBCKT SUB" << i << " A B PARAMS: R=1k\nR1 A M {R}\nR2 M B {R*2}\nC1 M 0 1p\n.ENDS\n";
    }
    std::ofstream circuit(f / "uses.cir", std::ios::binary);
    circuit << "fifty library definitions\n.LIB vendor.lib\nV1 N0 0 DC 1\n";
    for (int i = 0; i < 25; ++i) {
      circuit << "X" << i << " N" << i << " N" << i + 1 << " SUB" << i * 7 << " PARAMS: R=" << i + 1 << "k\n";
      circuit << "R" << i << " N" << i + 1 << " 0 RM" << i * 37 << " 10k\n";
    }
    circuit << ".TRAN 1U 2U\n.END\n";
    return f;
  }();
  return folder;
}

// The generated files go when the program ends.

std::string LibraryPath() { return (Folder() / "vendor.lib").string(); }

// Every name looked up in the index once.
void LookUpAll(benchmark::State& state, const LibraryIndex& index) {
  int found = 0;
  for (int i = 0; i < kModels; ++i) found += static_cast<int>(index.byName.count("RM" + std::to_string(i)));
  for (int i = 0; i < kSubcircuits; ++i) found += static_cast<int>(index.byName.count("SUB" + std::to_string(i)));
  if (found != kModels + kSubcircuits) state.SkipWithError("a definition was not found");
}

// First run: no index file; it is built from the 20 MB text and written.
void BM_FirstLookUpBuildsTheIndex(benchmark::State& state) {
  const std::string library = LibraryPath();
  for (auto _ : state) {
    state.PauseTiming();
    ForgetLibraryIndexes();
    fs::remove(IndexFilePath(library));
    state.ResumeTiming();
    MessageId error = kMsgOk;
    const LibraryIndex* index = LoadLibraryIndex(library, error);
    if (!index) state.SkipWithError("no index");
    else LookUpAll(state, *index);
  }
}
BENCHMARK(BM_FirstLookUpBuildsTheIndex)->Unit(benchmark::kMillisecond);

// A later run: the index file is read back (a new program start keeps nothing in memory).
void BM_LaterLookUpReusesTheIndex(benchmark::State& state) {
  const std::string library = LibraryPath();
  MessageId error = kMsgOk;
  LoadLibraryIndex(library, error);
  for (auto _ : state) {
    ForgetLibraryIndexes();
    const LibraryIndex* index = LoadLibraryIndex(library, error);
    if (!index) state.SkipWithError("no index");
    else LookUpAll(state, *index);
  }
}
BENCHMARK(BM_LaterLookUpReusesTheIndex)->Unit(benchmark::kMillisecond);

// The second compile of a circuit with 25 subcircuit calls and 25 models from the library.
void BM_SecondCompileOfACircuitUsingFifty(benchmark::State& state) {
  InstallEngine();
  CTxtDoc circuit;
  if (LoadSpiceTextFile(circuit, (Folder() / "uses.cir").string()) != kMsgOk) {
    state.SkipWithError("circuit not loaded");
    return;
  }
  if (CompileCircuitDocument(circuit, true) != kMsgOk) {
    state.SkipWithError("first compile failed");
    return;
  }
  for (auto _ : state) {
    if (CompileCircuitDocument(circuit, true) != kMsgOk) state.SkipWithError("compile failed");
  }
  FreeSimulationData();
  ReleaseCompileData(circuit);
}
BENCHMARK(BM_SecondCompileOfACircuitUsingFifty)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
