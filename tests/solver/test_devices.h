#pragma once
// A few simple device kinds for the solver tests, registered through the same tables the
// real device models use: resistors, an ideal-exponential diode with junction limiting,
// independent voltage sources (a branch unknown; DC, PULSE and an AC magnitude),
// capacitors (charge companion in the time loop, open at DC, susceptance in AC), a slow
// cubic conductance and a device that refuses to converge on demand. Each test installs
// them with TestDevices::Install and builds its circuit with the Add functions.
#include "devices/device_list.h"
#include "solver/source_breakpoints.h"

namespace qv::test {

struct TestResistor {
  DeviceInstance header;
  int a, b;
  double g;
};

struct TestDiode {
  DeviceInstance header;
  int a, b;
  double saturationCurrent;
  double vd;        // junction voltage of the last load
  double current;   // diode current of the last load
};

struct TestSource {
  DeviceInstance header;
  int plus, minus, branch;
  double dc;
  double acMagnitude;
  int pulse;  // 1: the PULSE form `shape` instead of dc (breakpoints at its corners)
  SpicePulse shape;
};

struct TestCapacitor {
  DeviceInstance header;
  int a, b;
  double c;
};

// A cubic conductance i = k v^3 whose load lets its voltage move by at most maxStep per
// iteration, so that it needs many iterations from a far start (source-stepping tests).
struct TestCubic {
  DeviceInstance header;
  int a, b;
  double k;
  double maxStep;
  double v;  // voltage of the last load
  bool untested;  // counts no failure of its own, like a device whose tolerance is loose
};

// Fails to converge while its condition holds: in the time loop after `afterTime`, in a
// DC sweep while the watched value exceeds `above`, at every operating point while
// `operatingPoint` is set, or in the load pass numbered `failingPass` (1 the first) of
// every point. Stamps nothing.
struct TestStubborn {
  DeviceInstance header;
  double afterTime;
  const double* watched;
  double above;
  int operatingPoint;
  int failingPass;
};

inline constexpr double kTestVt = 0.025852;

struct TestDevices {
  static void Install();  // registers the kinds and their routines
  static TestResistor* AddResistor(int a, int b, double ohms);
  static TestDiode* AddDiode(int a, int b, double saturationCurrent);
  static TestSource* AddSource(int plus, int minus, double dc, double acMagnitude = 0.0);
  static TestCapacitor* AddCapacitor(int a, int b, double farads);
  static TestCubic* AddCubic(int a, int b, double k, double maxStep);
  static TestStubborn* AddStubborn();  // converges until a condition is set
};

}  // namespace qv::test
