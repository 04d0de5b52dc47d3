#pragma once
// Plain records of run data that expressions read. The solver, the netlist compiler and
// the settings own the real values; until they exist here they fill these records (and
// tests build them by hand). Compiled expressions keep raw pointers into them, so every
// value here has a stable address for the whole run.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/row_name_index.h"
#include "devices/device_list.h"
#include "expr/compiled_expression.h"

namespace qv {

// The run variables that the symbol table's variable rows read.
struct ExprRunVariables {
  double time = 0;          // T, TIME
  double timeStep = 0;      // DT
  double thermalVoltage = 0.025864186;  // VT at 27 degrees
  double temperature = 27;  // TEMP
  double frequency = 0;     // F, FREQUENCY
  double analysis = -1;     // ANALYSIS: the current analysis kind as a number
  double dcInput1 = 0;      // DCINPUT1
  double tmin = 0, tmax = 0, fmin = 0, fmax = 0, dcmin = 0, dcmax = 0;
  // Circuit power totals, each a complex pair (real, imaginary): generated, dissipated,
  // stored. PGT, PDT, PST read them; EGT, EDT, EST integrate them over the run.
  double powerTotals[3][2] = {};
  double runStart = 0;             // STARTVAR: the current analysis kind's axis start
  double laplaceAbscissa = 0;      // real part of S during a transient Laplace evaluation
};

// The simulator options the expression language can read (Global Settings).
struct ExprOptionValues {
  double gmin = 1e-12, abstol = 1e-12, chgtol = 1e-14, defad = 0, defas = 0, defl = 1e-4,
         defw = 1e-4, digdrvf = 2, digdrvz = 20000, digfreq = 1e10, digmntyscale = 0.4,
         digovrdrv = 3, digtymxscale = 1.6, pivrel = 1e-3, pivtol = 1e-13, reltol = 1e-3,
         sd = 0, tnom = 27, trtol = 7, vntol = 1e-6, rmin = 1e-3, rNodeGnd = 1e9;
  int digerrdefault = 20, digerrlimit = 0, diginitstate = 2, digiolvl = 1, digmntymx = 2,
      itl1 = 100, itl2 = 50, itl4 = 10, performM = 2;
  // Logic-voltage options of the evaluator.
  double lthresh = 1.5, lone = 3.5, lzero = 0.3;
};

// What the solver exposes of the current solution.
struct ExprSolutionState {
  double* solution = nullptr;      // real solution vector (node voltages, branch currents)
  double* acSolution = nullptr;    // complex AC solution, pairs (real, imaginary) per index
  int size = 0;                    // entries of either vector
  // The solver's flag, set while a DC solution (an operating point, a DC sweep point) is
  // solved: node operands then read `solution`, and RND is 1. Null outside a run.
  const int* dcSolution = nullptr;
  bool exists = false;             // a solution vector exists (a run is in progress)

  bool SolvingDc() const { return dcSolution && *dcSolution; }
};

// The magnetic state of an inductor's core, kept by the core model.
struct ExprCoreState {
  double field = 0;  // field strength H in ampere per metre
  double m = 0, manl = 0, man = 0, ml = 0, hl = 0, dmdh = 0, hi = 0, hil = 0;
};

// A part of the circuit as the compiler sees it when resolving device operands. The
// netlist compiler will build these from its device instances; tests build them by hand.
struct ExprPart {
  std::string name;             // upper case
  int electricalType = 0;       // row of the electrical type table (2 resistor, ...)
  std::uint32_t deviceKinds = 0;  // the electrical type's device-kind bits
  int nodes[4] = {0, 0, 0, 0};  // first to fourth node numbers
  char pinLetters[5] = "";      // lower-case letter of each node (BJT "cbe", MOSFET "dgsb")
  double* resistance = nullptr;       // resistor value (I of a resistor, R)
  double* current = nullptr;          // transient current slot
  double* acCurrent = nullptr;        // AC current slot (pair of doubles)
  // The terminal currents of a transistor by pin letter (a MOSFET "gdsb", a BJT "cbes", a
  // JFET or GaAsFET "gds"): each pin's present current and its AC current (a pair of
  // doubles), null where the device keeps none. IG, ID, IS, IB, IC and IE read these.
  char currentPins[5] = "";
  double* pinCurrents[4] = {};
  double* acPinCurrents[4] = {};
  int branchIndex = -1;               // branch current index in the solution, when it has one
  double* powerSlots[3] = {};         // generated, dissipated, stored (pairs of doubles)
  double* acPowerSlots[3] = {};       // the same of the AC power pass (complex)
  double* capacitance = nullptr;      // C
  double* charge = nullptr;           // Q
  double* flux = nullptr;             // X
  double* inductance = nullptr;       // L
  ExprCoreState* core = nullptr;      // inductor with a magnetic core
  std::uint8_t readFlags[2] = {0, 0};  // device read flags (see device_read_flags.h)
  // The device instance and its list, whose flags a read marks too (so the model keeps
  // the currents and powers read); null for parts without one.
  DeviceInstance* device = nullptr;
  DeviceList* deviceList = nullptr;
  const void* model = nullptr;        // the part's model instance (opaque here), or null
  int deviceKind = -1;                // its DeviceKind
};

// A model parameter of a part's model: its index in the model type (-1 when the type has
// no parameter of that name) and its working value, null when it is no plain number.
struct ModelParameterRef {
  int index = -1;
  double* value = nullptr;
};
using FindModelParameterFunction = ModelParameterRef (*)(const void* model, std::string_view name);

// An array variable of the circuit: NAME(index) evaluates the element expression.
struct ExprArray {
  std::string name;  // upper case
  int scope = 1;
  std::vector<std::unique_ptr<CompiledExpression>> elements;
};

// A look-up index of the names of one of a circuit's tables (node names, part names),
// made after a few look-ups and made again when the table is another one or shorter; the
// names compare without case, and the first row of a name is the one found.
struct ExprNameLookup {
  RowNameIndexNoCase index;
  const void* table = nullptr;  // the rows indexed are those of this array
  std::size_t rows = 0;         // how many
  int scans = 0;                // look-ups answered row by row before the index is made
};

// The circuit data the compiler resolves node and part names against.
struct ExprCircuit {
  std::vector<std::string> nodeNames;  // index = node number; 0 is ground
  // Read through CircuitParts(): a published circuit may fill them when first asked.
  std::vector<ExprPart> parts;
  // Fills parts the first time CircuitParts() is called, then is cleared; null when parts
  // are complete. Whoever publishes the circuit sets it, so that a circuit whose
  // expressions read no part operand never builds the part table.
  void (*publishParts)(ExprCircuit& circuit) = nullptr;
  ExprNameLookup nodeLookup, partLookup;  // by name, for the expression compiler
  std::vector<ExprArray> arrays;
  // Finds a parameter of a part's model; set by whoever publishes the circuit (the model
  // records belong to the compiler). Null: "part.param" names resolve to nothing.
  FindModelParameterFunction findModelParameter = nullptr;
  // The branch of a current-sense source in series with a pin of the part (0 the first),
  // which a function source's expression reads as the pin's current: its equation (0
  // while the equations are not numbered yet), or -1 to read the part's current slot. Set
  // by whoever publishes the circuit; null: current slots.
  int (*senseCurrent)(ExprPart& part, int pin) = nullptr;
  // A value that a device keeps for a function row of its own (an IGBT's conductances,
  // charges, capacitances, charge currents and branch voltages): the row's name and
  // opcode, and for the conductances the row's position among them. Null when the part
  // has no such value (the general resolution follows). Set by whoever publishes the
  // circuit; null: no device values.
  double* (*deviceValue)(ExprPart& part, std::string_view function, int opcode, int position) = nullptr;
  // The node number of a name as the statements of a subcircuit scope write it (a local
  // node or a pin), -1 when the scope has no such name. Set by whoever publishes the
  // circuit; null: names are looked up as written.
  int (*nodeInScope)(std::string_view name, int scope) = nullptr;
  // The digital nodes by number (entry 0 unused) and their states, which D(node) reads;
  // empty and null in a circuit without digital nodes.
  std::vector<std::string> digitalNodeNames;
  const std::int16_t* digitalStates = nullptr;
};

// What the AC driver keeps for INOISE and ONOISE at the current frequency: the noise
// sources (densities between two nodes) and the unit excitation of the input source.
struct ExprNoiseSource {
  int plus = 0, minus = 0;  // AC solution indices of the source's nodes
  double density = 0;       // noise density
};
struct ExprNoiseGain {
  double gain[2] = {0, 0};  // complex input-gain entry
  int index = 0;            // the AC solution entry it multiplies
};
struct ExprNoiseData {
  std::vector<ExprNoiseSource> sources;
  std::vector<ExprNoiseGain> inputGains;
  double normalisation = 1;
};

struct ExprRunData {
  ExprRunVariables vars;
  ExprOptionValues options;
  ExprSolutionState solution;
  ExprNoiseData noise;
  ExprCircuit* circuit = nullptr;  // the current circuit, or null
};

// The parts of a circuit, published first when they are still to come.
inline std::vector<ExprPart>& CircuitParts(ExprCircuit& circuit) {
  if (void (*publish)(ExprCircuit&) = circuit.publishParts) {
    circuit.publishParts = nullptr;
    publish(circuit);
  }
  return circuit.parts;
}

// The one instance the symbol table's variable rows point into.
ExprRunData& RunData();

// Cell that node and device operands point at when compiled before a solution exists.
extern double g_dummyOperandCell[2];

}  // namespace qv
