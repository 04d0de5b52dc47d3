// Reading and checking a 20 MB IBIS file with 500 buffer models (each with four 100-row
// I-V tables, a ramp and two rising and two falling 100-row waveforms) and one component
// whose 500 pins use them: the whole parse, the checks after the file included.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/state_registry.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_parse.h"
#include "translate/ibis/ibis_root.h"
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace qv;
using namespace qv::ibis;

// Also the number of pins, since each pin gets a model of its own.
constexpr int kModels = 500;
constexpr int kRows = 100;

// As a global it is destroyed at normal program exit, which removes the folder with the IBIS file
// and the log. The path stays empty until File() runs, and then nothing is removed.
struct BenchFolder {
  fs::path path;
  ~BenchFolder() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
} g_benchFolder;

void Table(std::string& out, const char* keyword, double v0, double v1, double scale) {
  char line[128];
  out += keyword;
  out += '\n';
  for (int i = 0; i < kRows; ++i) {
    // Dividing by kRows - 1 makes the last row land on v1. From -3.3 to 6.6 the step is 9.9 / 99 =
    // 0.1 V, so row 33 is at 0 V.
    const double v = v0 + (v1 - v0) * i / (kRows - 1);
    const double current = scale * v;
    // The m after each number is literal text, the milli suffix of IBIS. With scale 20 the first
    // row at -3.3 V reads -66 mA, with -59.4 and -72.6 mA in the other two columns.
    std::snprintf(line, sizeof line, "  %10.5f  %12.6em  %12.6em  %12.6em\n", v, current, 0.9 * current, 1.1 * current);
    out += line;
  }
}

void Waveform(std::string& out, const char* keyword, double fixture, bool rising) {
  char line[128];
  out += keyword;
  std::snprintf(line, sizeof line, "\nR_fixture = 50\nV_fixture = %g\n", fixture);
  out += line;
  for (int i = 0; i < kRows; ++i) {
    const double t = i * 0.05e-9;
    // Runs from 0 to 1, or from 1 to 0 when falling, while the time goes from 0 to 99 * 0.05 =
    // 4.95 ns. The casts prevent an integer division, which would give 0 for every row but the
    // last.
    const double fraction = rising ? double(i) / (kRows - 1) : 1.0 - double(i) / (kRows - 1);
    std::snprintf(line, sizeof line, "  %12.6e  %10.6f  %10.6f  %10.6f\n", t, 3.3 * fraction, 3.0 * fraction,
                  3.6 * fraction);
    out += line;
  }
}

// The static's initializer writes the file on the first call; later calls just return its path. It
// also sets g_benchFolder.path, so it has to run before anything uses that folder.
const std::string& File() {
  static const std::string path = [] {
    const fs::path folder = fs::temp_directory_path() / ("qv_ibis_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    g_benchFolder.path = folder;
    std::string text =
        "[IBIS Ver]   3.2\n[File Name]  big.ibs\n[File Rev]   1.0\n[Component]  BIG\n[Manufacturer] Bench\n"
        "[Package]\nR_pkg 100m 80m 120m\nL_pkg 5nH 4nH 6nH\nC_pkg 1pF 0.8pF 1.2pF\n"
        "[Pin]  signal_name  model_name  R_pin  L_pin  C_pin\n";
    char line[128];
    for (int m = 0; m < kModels; ++m) {
      // Pins count from 1 and models from 0: pin 1 uses buf0 and pin 500 uses buf499.
      std::snprintf(line, sizeof line, "%d  S%d  buf%d  50m  2nH  0.5pF\n", m + 1, m, m);
      text += line;
    }
    // A model has eight blocks of 100 rows, each row some 51 to 61 characters long, so about 44
    // kB; 500 of them make roughly 22 million bytes.
    for (int m = 0; m < kModels; ++m) {
      std::snprintf(line, sizeof line, "[Model]  buf%d\nModel_type  I/O\nVinl = 0.8\nVinh = 2.0\n", m);
      text += line;
      text += "C_comp  3pF  2pF  4pF\n[Voltage Range]  3.3  3.0  3.6\n";
      Table(text, "[Pulldown]", -3.3, 6.6, 20.0);
      Table(text, "[Pullup]", -3.3, 6.6, -20.0);
      Table(text, "[GND Clamp]", -3.3, 3.3, 1.0);
      Table(text, "[POWER Clamp]", -3.3, 3.3, -1.0);
      text += "[Ramp]\ndV/dt_r  1.0/0.5n  0.9/0.6n  1.1/0.4n\ndV/dt_f  1.0/0.5n  0.9/0.6n  1.1/0.4n\nR_load = 50\n";
      Waveform(text, "[Rising Waveform]", 0.0, true);
      Waveform(text, "[Rising Waveform]", 3.3, true);
      Waveform(text, "[Falling Waveform]", 0.0, false);
      Waveform(text, "[Falling Waveform]", 3.3, false);
    }
    text += "[End]\n";
    const fs::path file = folder / "big.ibs";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }();
  return path;
}

void BM_ParseAndCheck20MB(benchmark::State& state) {
  // Called ahead of the loop so that generating the file is not timed, and ahead of the next line,
  // which needs the folder.
  const std::string& file = File();
  const std::string log = (g_benchFolder.path / "check.log").string();
  for (auto _ : state) {
    // Each pass starts from reset state. The reset and the opening and closing of the log are
    // inside the timed loop and count towards the result.
    ResetAllState();
    std::FILE* stream = std::fopen(log.c_str(), "w");
    IBIS_SetLogFile(stream);
    PARSE_ParseFile(file, kIbisFileIbs);
    // The log is detached before fclose, so the parser is not left with a closed stream.
    IBIS_SetLogFile(nullptr);
    std::fclose(stream);
    benchmark::DoNotOptimize(IBIS_GetCurrent());
  }
  state.counters["MB"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
  // Read after the loop, once the last pass has finished.
  state.counters["messages"] = static_cast<double>(IbisLog().errors + IbisLog().warnings);
}
BENCHMARK(BM_ParseAndCheck20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
