#pragma once
// The device reports and model listings of the numeric output: after an operating point
// every device family of the circuit being run is listed with its instances side by side
// (names, models, operating-point values, power terms, pin currents, condition, instance
// variables), and before them, per model type, the parameters of the models the devices
// use. Everything is written twice over the same code: a measuring pass that only widens
// the value column, then a printing pass with as many devices per row as fit into WIDTH.
#include <string>

#include "core/keyed_file.h"
#include "core/number_format.h"

namespace qv {

struct ExpansionCircuit;
struct ModelDocument;

// What the report reads besides the device lists and the solution.
struct DeviceReportContext {
  const ExpansionCircuit* circuit = nullptr;  // for scoped part names (may be null)
  const ModelDocument* models = nullptr;      // for model names (may be null)
  NumberFormat format;                        // the operating-point format
  char delimiter = ' ';
  int width = 80;                             // the output width (WIDTH)
  bool writeModels = true;
  bool writeZeroModels = true;
  bool writeUndefinedModels = true;
  bool writeDevices = true;                   // "Num Out Write Operating Point"
};

// Bit of the device flags that asks every device for its currents and powers during the
// operating point whose report follows.
inline constexpr unsigned kReportDeviceFlag = 0x20;

// Writes the model listings and device reports in their two passes.
void WriteDeviceReports(KeyedFile& file, const DeviceReportContext& context);

}  // namespace qv
