/*
 * Builds one static table describing the names an expression may use (device quantities,
 * variables, functions, operators, constants), then answers lookups on it by name, opcode or
 * target address. At static initialisation the fixed rows are appended in order, the rows from 404
 * on are completed by index, and an opcode index is derived from the finished rows. Several rows
 * may share a name or an opcode, so row order matters: opcode lookups report the first row that
 * carries the opcode. The first-letter index and the reserved-character map are built later, on
 * first use.
 */
#include "expr/symbol_table.h"

#include <cstring>
#include <string_view>

#include "expr/run_data.h"

namespace qv {

// Rows 0 to 404 come from FillFixedRows and rows 405 to 417 from InitRuntimeSymbols. Row positions
// are stored in the indexes below, so rows must not move once those are built.
SymbolEntry g_symbolTable[kSymbolCount];
// First row carrying each opcode, or -1 when there is none. Zero cannot mean "none" because row 0
// is the valid V row.
int g_opcodeToSymbol[kOpcodeCount];
std::uint8_t g_leafOpcode[kOpcodeCount];
// Slot 0 doubles as the "already built" flag: it stays 0 until BuildFirstLetterIndex sets it to 1.
int g_firstSymbolOfChar[256];
// Set for each character that occurs in some zero-argument name; filled by the first
// IsReservedSymbol call with all false.
std::uint8_t g_reservedNameChars[256];

namespace {

// Appends rows in table order; the builder functions below keep each group to a line.
struct TableWriter {
  int next = 0;
  // Clears the row before filling it, so a field that a builder does not set holds its default.
  // The result is a reference into the fixed array, which lets callers patch single fields and
  // stays valid while further rows are added.
  SymbolEntry& Add(const char* name, int minArgs, int maxArgs, int precedence, int opcode,
                   unsigned contexts, std::uint32_t kind, std::uint32_t valueClass) {
    SymbolEntry& e = g_symbolTable[next++];
    e = SymbolEntry{};
    e.name = name;
    e.minArgs = static_cast<std::int16_t>(minArgs);
    e.maxArgs = static_cast<std::int16_t>(maxArgs);
    e.precedence = static_cast<std::int16_t>(precedence);
    e.opcode = static_cast<std::int16_t>(opcode);
    e.contexts = static_cast<std::uint16_t>(contexts);
    e.kind = kind;
    e.valueClass = valueClass;
    e.menuCategory = -1;
    e.help = name;
    return e;
  }
  // Device quantity of one part (or one or two nodes for V, I, Q, C, X, L, R).
  SymbolEntry& Device(const char* name, int opcode, std::uint32_t kind, std::uint32_t kinds,
                      std::uint32_t usage, int maxArgs = 1) {
    SymbolEntry& e = Add(name, 1, maxArgs, 14, opcode, 0x0F, kind, 0x800);
    e.deviceKinds = kinds;
    e.usage = usage;
    return e;
  }
  // The slots argument goes to stateSlots, for example 6 for SUM, 3 for AVG and RMS, and 0 for
  // functions such as LN.
  SymbolEntry& Function(const char* name, int minArgs, int maxArgs, int opcode, int slots,
                        unsigned contexts, int menu, std::uint32_t usage = 0,
                        std::uint32_t usage2 = 0) {
    SymbolEntry& e = Add(name, minArgs, maxArgs, 14, opcode, contexts, kKindFunction, 0x800);
    e.stateSlots = static_cast<std::int16_t>(slots);
    e.menuCategory = menu;
    e.usage = usage;
    e.usage2 = usage2;
    return e;
  }
  // Variable rows have opcode 0, which BuildSymbolIndex skips, so they are never found by opcode.
  // They are identified by their target address instead, through SymbolNameOfVariable.
  SymbolEntry& DoubleVar(const char* name, double* target, unsigned contexts,
                         std::uint32_t usage = 0, int menu = -1) {
    SymbolEntry& e = Add(name, 0, 0, 15, 0, contexts, kKindDoubleVar, 0x800);
    e.target = target;
    e.usage = usage;
    e.menuCategory = menu;
    return e;
  }
  SymbolEntry& IntVar(const char* name, int* target, unsigned contexts, int menu) {
    SymbolEntry& e = Add(name, 0, 0, 15, 0, contexts, kKindIntVar, 0x800);
    e.target = target;
    e.menuCategory = menu;
    return e;
  }
  // minArgs is also used as maxArgs, and it selects the precedence: STP with one argument gets 14,
  // RND with none gets 15.
  SymbolEntry& Special(const char* name, int minArgs, int opcode, unsigned contexts,
                       std::uint32_t usage = 0, std::uint32_t usage2 = 0,
                       std::uint32_t valueClass = 0x800) {
    SymbolEntry& e = Add(name, minArgs, minArgs, minArgs ? 14 : 15, opcode, contexts,
                         kKindSpecial, valueClass);
    e.usage = usage;
    e.usage2 = usage2;
    return e;
  }
  // Operators have zero arguments in the table even when they take operands, which keeps them out
  // of IsFunctionName and makes them reserved words for IsReservedSymbol.
  SymbolEntry& Operator(const char* name, int precedence, int opcode,
                        std::uint32_t valueClass, unsigned contexts = 0xCF) {
    return Add(name, 0, 0, precedence, opcode, contexts, kKindOperator, valueClass);
  }
  SymbolEntry& Constant(const char* name, double value, const char* help) {
    SymbolEntry& e = Add(name, 0, 0, 15, 0, 0xCF, kKindConstant, 0x800);
    e.value = value;
    e.help = help;
    return e;
  }
};

// The order of the calls is part of the data. E must land on row 404, because InitRuntimeSymbols
// addresses it by that number, so a row added or removed anywhere before it means changing the
// numbers there as well. The rows also keep addresses inside the object returned by RunData, which
// must therefore stay where it is.
void FillFixedRows() {
  TableWriter w;
  ExprRunData& rd = RunData();
  ExprRunVariables& v = rd.vars;
  ExprOptionValues& o = rd.options;

  // Voltages.
  w.Device("V", 15, 0x1500, 0xC000, 0x1, 2);
  struct PinRow { const char* name; std::uint32_t kinds; };
  static const PinRow kPinVoltages[] = {
      {"VA", 0x2000},     {"VB", 0x2030},     {"VBC", 0x2400010}, {"VBE", 0x10},
      {"VBS", 0x30},      {"VBG", 0x20},      {"VBD", 0x20},      {"VC", 0x2000010},
      {"VCB", 0x10},      {"VCE", 0x2000010}, {"VCS", 0x10},      {"VE", 0x2000010},
      {"VEB", 0x2000010}, {"VEC", 0x2000010}, {"VES", 0x2000010}, {"VS", 0xF0},
      {"VSB", 0x30},      {"VSC", 0x10},      {"VSE", 0x10},      {"VSG", 0xE0},
      {"VSD", 0xE0},      {"VG", 0x20800E0},  {"VGD", 0xE0},      {"VGS", 0x20000E0},
      {"VGB", 0x20},      {"VD", 0xE0},       {"VDG", 0x20000E0}, {"VDS", 0x20000E0},
      {"VDB", 0x20},      {"VEE", 0x200},     {"VCC", 0x200},     {"VP", 0x200},
      {"VM", 0x200},      {"VPM", 0x200},     {"VOUT", 0x100200}, {"VAP", 0x2000},
      {"VAM", 0x2000},    {"VBP", 0x2000},    {"VBM", 0x2000}};
  // All pin voltages share opcode 15 with V. Since V is row 0, SymbolNameOfOpcode(15) gives "V"
  // and MaxArgsOfOpcode(15) gives 2, although the pin rows accept only one argument.
  for (const PinRow& r : kPinVoltages) w.Device(r.name, 15, 0x1400, r.kinds, 0x1);

  // Currents.
  w.Device("I", 16, 0x1500, 0x45D0F, 0x2, 2);
  static const PinRow kPinCurrents[] = {{"IA", 0x2000}, {"IB", 0x2030}, {"IC", 0x2000010},
                                        {"IE", 0x2000010}, {"IS", 0xF0}, {"IG", 0x20800E0},
                                        {"ID", 0xE0}};
  for (const PinRow& r : kPinCurrents) w.Device(r.name, 16, 0x1400, r.kinds, 0x2);

  // Charges and capacitances.
  w.Device("Q", 19, 0x1500, 0xA, 0x4, 2);
  static const PinRow kCharges[] = {
      {"QBE", 0x10}, {"QEB", 0x2000010}, {"QBC", 0x10}, {"QCB", 0x10}, {"QCS", 0x10},
      {"QSC", 0x10}, {"QGS", 0x20000E0}, {"QSG", 0xE0}, {"QGD", 0xE0}, {"QDG", 0x20000E0},
      {"QGB", 0x20}, {"QBG", 0x20},      {"QBD", 0x20}, {"QDB", 0x20}, {"QBS", 0x20},
      {"QSB", 0x20}};
  for (const PinRow& r : kCharges) w.Device(r.name, 19, 0x400, r.kinds, 0x4);
  w.Device("C", 20, 0x1500, 0xA, 0x8, 2);
  static const PinRow kCapacitances[] = {
      {"CBE", 0x10}, {"CEB", 0x2000010}, {"CBC", 0x10}, {"CCB", 0x10}, {"CCS", 0x10},
      {"CSCX", 0x10}, {"CGS", 0x20000E0}, {"CSG", 0xE0}, {"CGD", 0xE0}, {"CDG", 0x20000E0},
      {"CGB", 0x20}, {"CBG", 0x20},      {"CBD", 0x20}, {"CDB", 0x20}, {"CBS", 0x20},
      {"CSB", 0x20}};
  for (const PinRow& r : kCapacitances) w.Device(r.name, 20, 0x400, r.kinds, 0x8);

  // IGBT conductances (target = offset of the value in the IGBT instance) and quantities.
  static const char* const kIgbtConductances[] = {
      "GIMGS", "GIMDS", "GIBEB", "GIBBC", "GICEB", "GICBC", "GICAE", "GIIGS", "GIIDS", "GIIAE",
      "GIIEB", "GITEB", "GITBC", "GITAE", "GCGS",  "GCDS",  "GCDG",  "GCEB",  "GCCEBC", "GCIBC"};
  // Advances by one double per name, so the name order must match the order of the values in the
  // instance. With 8-byte doubles GIMGS is at 0, GIMDS at 8 and GCIBC, the twentieth, at 152.
  std::intptr_t offset = 0;
  for (const char* name : kIgbtConductances) {
    SymbolEntry& e = w.Device(name, 30, 0x400, 0x2000000, 0);
    e.usage2 = 0x400;
    // This is an offset stored in a pointer field, not an address: it must never be dereferenced
    // directly, and the null pointer of the first row is a valid offset of 0. Usage2 0x400 is set
    // on these rows alone.
    e.target = reinterpret_cast<void*>(offset);
    offset += static_cast<std::intptr_t>(sizeof(double));
  }
  struct IgbtRow { const char* name; int opcode; std::uint32_t usage; };
  static const IgbtRow kIgbtRows[] = {
      {"CDS", 20, 0x8},   {"CCER", 20, 0x8},  {"CMULT", 20, 0x8}, {"QDS", 19, 0x4},
      {"QCER", 19, 0x4},  {"QMULT", 19, 0x4}, {"IGS", 16, 0x2},   {"IQDS", 16, 0x2},
      {"IQDG", 16, 0x2},  {"IQEB", 16, 0x2},  {"IQCER", 16, 0x2}, {"IQMULT", 16, 0x2},
      {"VCG", 15, 0x1},   {"VGC", 15, 0x1},   {"VEG", 15, 0x1},   {"VGE", 15, 0x1},
      {"VAE", 15, 0x1}};
  for (const IgbtRow& r : kIgbtRows) w.Device(r.name, r.opcode, 0x400, 0x2000000, r.usage);

  // Flux, inductance, resistance.
  w.Device("X", 21, 0x1500, 0x4, 0x10, 2);
  w.Device("L", 22, 0x1500, 0x4, 0x20, 2);
  w.Device("R", 23, 0x1500, 0x1000001, 0x40, 2);

  // Magnetic core quantities of an inductor.
  w.Device("B", 17, 0x500, 0x4, 0x200, 2);
  w.Device("H", 18, 0x500, 0x4, 0x400, 2);
  w.Device("BSI", 180, 0x500, 0x4, 0x200, 2).usage2 = 0x10;
  w.Device("HSI", 181, 0x500, 0x4, 0x400, 2).usage2 = 0x20;
  static const char* const kCoreRows[] = {"M", "MANL", "MAN", "ML", "HL", "DMDH", "HI", "HIL"};
  // Opcodes follow the position in the list, from 560 for M to 567 for HIL. The next number, 568,
  // belongs to J0, so a ninth name here would collide with it.
  for (int i = 0; i < 8; ++i) w.Device(kCoreRows[i], 560 + i, 0x400, 0x4, 0x400);

  // Energy and power.
  for (int i = 0; i < 3; ++i) {
    static const char* const kNames[] = {"EGT", "EDT", "EST"};
    SymbolEntry& e = w.Add(kNames[i], 0, 0, 15, 25, 0x09, kKindTotal, 0x800);
    e.target = v.powerTotals[i];
    // Bit 0x200000 is the one TakesRunningEvent tests for the reset and commit events. The energy
    // rows carry it and the power rows further down do not.
    e.usage = 0x10000 | 0x200000;
  }
  // Device sets contexts to 0x0F; the three energy quantities narrow that to 0x09, the same as
  // their totals above.
  w.Device("ES", 25, 0x400, 0x20000FE, 0x10000 | 0x200000).contexts = 0x09;
  w.Device("ED", 25, 0x400, 0x20000F9, 0x10000 | 0x200000).contexts = 0x09;
  w.Device("EG", 25, 0x400, 0x25D00, 0x10000 | 0x200000).contexts = 0x09;
  for (int i = 0; i < 3; ++i) {
    static const char* const kNames[] = {"PGT", "PDT", "PST"};
    SymbolEntry& e = w.Add(kNames[i], 0, 0, 15, 24, 0x0F, kKindTotal, 0x800);
    e.target = v.powerTotals[i];
    e.usage = 0x20000;
  }
  w.Device("PG", 24, 0x400, 0, 0x20000);
  w.Device("PD", 24, 0x400, 0, 0x20000);
  w.Device("PS", 24, 0x400, 0, 0x20000);

  // Further device voltages and currents.
  static const PinRow kFurther[] = {
      {"VR", 0x80000}, {"VY", 0x80000}, {"IR", 0x80000}, {"IY", 0x80000}, {"VIN", 0x100000},
      {"IIN", 0x100000}, {"IOUT", 0x100000}, {"RPS", 0x200000}, {"VAB", 0x800000},
      {"VCD", 0x800000}, {"IAB", 0x800000}, {"ICD", 0x800000}, {"VAC", 0x400000},
      {"IAC", 0x400000}, {"IBC", 0x400000}};
  for (const PinRow& r : kFurther) {
    bool current = r.name[0] == 'I';
    w.Device(r.name, current ? 16 : 15, 0x400, r.kinds, current ? 0x2 : 0x1);
  }

  // Analysis variables.
  w.DoubleVar("ANALYSIS", &v.analysis, 0xCF);
  w.DoubleVar("DCINPUT1", &v.dcInput1, 0x14);
  w.DoubleVar("TMIN", &v.tmin, 0x8F, 0x800);
  w.DoubleVar("TMAX", &v.tmax, 0x8F, 0x800);
  w.DoubleVar("FMIN", &v.fmin, 0x8F, 0x2000);
  w.DoubleVar("FMAX", &v.fmax, 0x8F, 0x2000);
  w.DoubleVar("DCMIN", &v.dcmin, 0x84);
  w.DoubleVar("DCMAX", &v.dcmax, 0x84);

  // Simulator options (Global Settings menu).
  struct DoubleOption { const char* name; double* target; };
  struct IntOption { const char* name; int* target; };
  // Both helpers fix the contexts at 0xCF and the menu category at 10, so an option needs only its
  // name and its storage; d is for doubles and n for ints.
  auto d = [&](const char* name, double* t) { w.DoubleVar(name, t, 0xCF, 0, 10); };
  auto n = [&](const char* name, int* t) { w.IntVar(name, t, 0xCF, 10); };
  d("GMIN", &o.gmin);
  // The helper returns nothing, so the row just written is reached through next - 1. This line
  // must stay directly after the GMIN row, or the flag lands on another option.
  g_symbolTable[w.next - 1].usage2 = 0x2;
  d("ABSTOL", &o.abstol);
  d("CHGTOL", &o.chgtol);
  d("DEFAD", &o.defad);
  d("DEFAS", &o.defas);
  d("DEFL", &o.defl);
  d("DEFW", &o.defw);
  d("DIGDRVF", &o.digdrvf);
  d("DIGDRVZ", &o.digdrvz);
  n("DIGERRDEFAULT", &o.digerrdefault);
  n("DIGERRLIMIT", &o.digerrlimit);
  d("DIGFREQ", &o.digfreq);
  n("DIGINITSTATE", &o.diginitstate);
  n("DIGIOLVL", &o.digiolvl);
  n("DIGMNTYMX", &o.digmntymx);
  d("DIGMNTYSCALE", &o.digmntyscale);
  d("DIGOVRDRV   ", &o.digovrdrv);
  d("DIGTYMXSCALE", &o.digtymxscale);
  n("ITL1", &o.itl1);
  n("ITL2", &o.itl2);
  n("ITL4", &o.itl4);
  d("PIVREL", &o.pivrel);
  d("PIVTOL", &o.pivtol);
  d("RELTOL", &o.reltol);
  // SD is also a function further down. The two rows differ in maxArgs, 0 here and 2 there, which
  // is how IsReservedSymbol and IsFunctionName tell them apart.
  d("SD", &o.sd);
  d("TNOM", &o.tnom);
  d("TRTOL", &o.trtol);
  d("VNTOL", &o.vntol);
  n("PERFORM_M", &o.performM);
  d("RMIN", &o.rmin);
  d("R_NODE_GND", &o.rNodeGnd);

  // Run variables.
  w.DoubleVar("DT", &v.timeStep, 0x09, 0x800);
  w.DoubleVar("VT", &v.thermalVoltage, 0x4F, 0x1);
  w.DoubleVar("TEMP", &v.temperature, 0x4F, 0x40000);
  // T and TIME share one target. SymbolNameOfVariable returns the first match, so the time
  // variable is reported as "T"; in the same way the frequency is reported as "F".
  w.DoubleVar("T", &v.time, 0x0F, 0x800).help = "Time in seconds";
  w.DoubleVar("TIME", &v.time, 0x0F, 0x800).help = "Time in seconds";
  w.Special("S", 0, 29, 0x0F, 0x1000);
  w.DoubleVar("F", &v.frequency, 0x0F, 0x2000);
  w.DoubleVar("FREQUENCY", &v.frequency, 0x0F, 0x2000);

  // Complex-value functions.
  w.Function("RE", 1, 1, 35, 0, 0x8F, 0, 0, 0x1);
  w.Function("REAL", 1, 1, 35, 0, 0x8F, -1, 0, 0x1);
  w.Function("IM", 1, 1, 36, 0, 0x8F, 0, 0, 0x1);
  w.Function("IMG", 1, 1, 36, 0, 0x8F, -1, 0, 0x1);
  w.Function("IMAG", 1, 1, 36, 0, 0x8F, -1, 0, 0x1);
  w.Function("MAG", 1, 1, 37, 0, 0x8F, 0, 0, 0x1);
  w.Function("M", 1, 1, 37, 0, 0x8F, -1, 0, 0x1);
  w.Function("PH", 1, 1, 38, 2, 0x3F, -1, 0x80 | 0x200000);
  w.Function("PHASE", 1, 1, 38, 2, 0x3F, -1, 0x80 | 0x200000);
  w.Function("P", 1, 1, 38, 2, 0x3F, 0, 0x80 | 0x200000);
  w.Function("GD", 1, 1, 39, 5, 0x3F, 0, 0x800 | 0x200000);
  w.Special("INOISE", 0, 40, 0x12, 0x8000);
  w.Special("ONOISE", 0, 41, 0x12, 0x8000);

  // Whole-waveform and running functions.
  constexpr std::uint32_t kWave = 0x80000;
  w.Function("FFT", 1, 1, 48, 0, 0x1B, 1, kWave);
  w.Function("FFTS", 1, 1, 49, 0, 0x1B, 1, kWave);
  w.Function("FS", 1, 3, 50, 0, 0x1B, 1, kWave);
  w.Function("HARM", 1, 1, 47, 0, 0x1B, 1, kWave | 0x4000);
  w.Function("IFT", 1, 1, 51, 0, 0x1B, 1, kWave);
  w.Function("IFTS", 1, 1, 52, 0, 0x1B, 1, kWave);
  w.Function("CONJ", 1, 1, 53, 0, 0x1B, 1, kWave);
  w.Function("RES", 1, 3, 54, 0, 0x1B, 1, kWave);
  w.Function("CMUL", 2, 2, 55, 0, 0x1B, -1, kWave);
  w.Function("HA", 1, 3, 74, 0, 0x1B, 1, kWave | 0x4000);
  w.Function("HE", 1, 3, 75, 0, 0x1B, 1, kWave | 0x4000);
  w.Function("HO", 1, 3, 76, 0, 0x1B, 1, kWave | 0x4000);
  // The running-function bit tested by TakesRunningEvent. It is set independently of stateSlots:
  // DD, SDT, DDT and LAST carry it with 0 slots.
  constexpr std::uint32_t kRun = 0x200000;
  w.Function("DEL", 1, 2, 44, 2, 0x1F, 2, kRun, 0x1);
  w.Function("SUM", 2, 3, 43, 6, 0x0F, 2, kRun).help =
      "SUM(y,x[,start]) Running integral of y with respect to x, with optional start parameter.";
  w.Function("AVG", 1, 2, 46, 3, 0x1F, 2, kRun, 0x1);
  w.Function("DD", 1, 1, 578, 0, 0x1F, 2, kRun);
  w.Function("SD", 1, 2, 579, 0, 0x1F, 2, kRun);
  w.Function("DER", 2, 2, 168, 0, 0x8F, 2);
  w.Function("RMS", 1, 2, 45, 3, 0x1F, 2, kRun);
  w.Function("SDT", 1, 2, 158, 0, 0x19, 2, kRun);
  w.Function("DDT", 1, 1, 157, 0, 0x19, 2, kRun);
  w.Function("THD", 1, 2, 69, 0, 0x1B, 1, kWave | 0x4000);
  w.Function("IHD", 1, 2, 70, 0, 0x1B, 1, kWave | 0x4000);
  w.Function("CS", 2, 2, 56, 0, 0x1B, 1, kWave);
  w.Function("CC", 2, 2, 57, 0, 0x1B, 1, kWave);
  w.Function("AS", 1, 1, 58, 0, 0x1B, 1, kWave);
  w.Function("AC", 1, 1, 59, 0, 0x1B, 1, kWave);
  w.Function("COH", 2, 2, 60, 0, 0x1B, 1, kWave | 0x100000);
  w.Function("NORM", 2, 2, 71, 0, 0x1F, -1, 0, 0x40);
  w.Function("NORMMIN", 1, 1, 72, 0, 0x1F, -1, 0, 0x40);
  w.Function("NORMMAX", 1, 1, 73, 0, 0x1F, -1, 0, 0x40);

  // Mathematics.
  w.Function("LN", 1, 1, 81, 0, 0xCF, 9);
  w.Function("LOG", 1, 1, 85, 0, 0xCF, 9);
  w.Function("LOG10", 1, 1, 85, 0, 0xCF, -1);
  w.Function("EXP", 1, 1, 82, 0, 0xCF, 9);
  w.Function("PWRS", 2, 2, 160, 0, 0xCF, 9);
  w.Function("PWR", 2, 2, 159, 0, 0xCF, 9);
  w.Function("POW", 2, 2, 78, 0, 0xCF, 9);
  w.Function("SQRT", 1, 1, 87, 0, 0xCF, 9);
  static const char* const kTrig[] = {"SIN", "COS", "TAN", "COT", "SEC", "CSC", "ASIN", "ACOS"};
  // Consecutive opcodes from 580 for SIN to 587 for ACOS. ATN takes 588 next, so the list cannot
  // grow without renumbering.
  for (int i = 0; i < 8; ++i) w.Function(kTrig[i], 1, 1, 580 + i, 0, 0xCF, 7);
  w.Function("ATN", 1, 1, 588, 0, 0xCF, -1);
  w.Function("ARCTAN", 1, 1, 588, 0, 0xCF, -1);
  w.Function("ATAN2", 2, 2, 152, 0, 0xCF, 7);
  w.Function("ATAN", 1, 1, 588, 0, 0xCF, 7);
  w.Function("ACOT", 1, 1, 589, 0, 0xCF, 7);
  w.Function("ASEC", 1, 1, 590, 0, 0xCF, 7);
  w.Function("ACSC", 1, 1, 591, 0, 0xCF, 7);
  static const char* const kHyp[] = {"SINH",  "COSH",  "TANH",  "COTH",  "SECH",  "CSCH",
                                     "ASINH", "ACOSH", "ATANH", "ACOTH", "ASECH", "ACSCH"};
  // Runs from 592 for SINH to 603 for ACSCH. Opcode 604 is the circuit array element and 605 is
  // MINR, so there is no room for a thirteenth name.
  for (int i = 0; i < 12; ++i) w.Function(kHyp[i], 1, 1, 592 + i, 0, 0xCF, 8);
  w.Function("MIN", 2, 2, 153, 0, 0xCF, 6, 0, 0x1);
  w.Function("MAX", 2, 2, 154, 0, 0xCF, 6, 0, 0x1);
  // MINR and MAXR leave usage at 0 and are marked by usage2 0x80 instead. That is why
  // TakesRunningEvent tests two fields, and it is the bit KeepsRunningExtremes looks at.
  w.Function("MINR", 1, 1, 605, 2, 0xCF, 6, 0, 0x80);
  w.Function("MAXR", 1, 1, 606, 2, 0xCF, 6, 0, 0x80);
  w.Function("IF", 3, 3, 155, 0, 0xCF, 6);
  w.Function("LIMIT", 3, 3, 156, 0, 0xCF, 6);
  w.Function("TABLE", 3, 1001, 162, 0, 0xCF, 6);
  w.Function("J0", 1, 1, 568, 0, 0xCF, 3);
  w.Function("J1", 1, 1, 569, 0, 0xCF, 3);
  w.Function("JN", 2, 3, 570, 0, 0xCF, 3);
  w.Function("Y0", 1, 1, 571, 0, 0xCF, 3);
  w.Function("Y1", 1, 1, 572, 0, 0xCF, 3);
  w.Function("YN", 2, 3, 573, 0, 0xCF, 3);
  w.Function("FACT", 1, 1, 575, 0, 0xCF, 4);
  w.Function("SERIES", 4, 4, 574, 0, 0x8F, 4);
  w.Function("PROD", 4, 4, 577, 0, 0x8F, 4);
  w.Function("PN", 2, 2, 613, 0, 0x8F, -1);

  // Performance functions.
  struct PerfRow { const char* name; int args; int opcode; };
  static const PerfRow kPerf[] = {
      {"RISE_TIME", 5, 520}, {"FALL_TIME", 5, 521}, {"PEAK", 3, 523},     {"PEAK_X", 3, 522},
      {"PEAK_Y", 3, 523},    {"SLOPE", 4, 540},     {"VALLEY", 3, 525},   {"VALLEY_X", 3, 524},
      {"VALLEY_Y", 3, 525},  {"HIGH", 2, 531},      {"HIGH_X", 2, 530},   {"HIGH_Y", 2, 531},
      {"LOW", 2, 533},       {"LOW_X", 2, 532},     {"LOW_Y", 2, 533},    {"PEAK_VALLEY", 3, 526},
      {"PERIOD", 3, 527},    {"FREQUENCY", 3, 528}, {"WIDTH", 4, 529},    {"X_LEVEL", 4, 534},
      {"Y_LEVEL", 4, 535},   {"X_DELTA", 5, 536},   {"Y_DELTA", 5, 537},  {"X_RANGE", 5, 538},
      {"Y_RANGE", 5, 539},   {"PHASE_MARGIN", 1, 541}};
  // Performance rows are limited to context 0x20. FREQUENCY appears here a second time, with three
  // arguments, next to the variable of that name, so a search by name alone can hit either row.
  for (const PerfRow& r : kPerf) {
    SymbolEntry& e = w.Function(r.name, r.args, r.args, r.opcode, 0, 0x20, -1, 0x80000000u);
    e.kind = kKindFunction | kKindPerformance;
  }

  // Miscellaneous.
  w.Function("ABS", 1, 1, 83, 0, 0xCF, 5, 0, 0x1);
  w.Function("DB", 1, 1, 86, 0, 0xCF, 0);
  w.Function("SGN", 1, 1, 88, 0, 0xCF, 5);
  w.Special("RND", 0, 89, 0xCF, 0, 0x8);
  {
    SymbolEntry& e = w.Function("RNDI", 1, 1, 171, 0, 0x0F, -1, 0, 0x4);
    // Replaces the function kind set by the builder rather than adding to it, so a test for
    // kKindFunction by equality does not match RNDI.
    e.kind = 0x200000;
  }
  w.Special("RNDR", 0, 169, 0x4F, 0, 0x4);
  w.Special("RNDC", 0, 170, 0x4F, 0, 0x4);
  // Special has no menu parameter, so the category is patched on the returned reference.
  w.Special("STP", 1, 150, 0x0F, 0x20000000).menuCategory = 5;
  w.Special("IMPULSE", 1, 151, 0x0F, 0x40000000);
  w.Function("LAST", 2, 2, 175, 0, 0x0F, -1, kRun);
  // The analog DELAY with two arguments. Usage2 0x100 makes TakesRunningEvent accept events 1, 2
  // and 4 for it; the digital DELAY below has three arguments, another opcode and no such bit.
  w.Function("DELAY", 2, 2, 607, 0, 0x4F, 5, 0, 0x100);
  w.Special("CURVEX", 0, 551, 0x0F, 0x4000000);
  w.Special("CURVEY", 0, 552, 0x0F, 0x4000000);
  w.Special("WAVEFORMX", 0, 551, 0x0F, 0x4000000);
  w.Special("WAVEFORMY", 0, 552, 0x0F, 0x4000000);
  w.Special("IMPORT", 0, 42, 0x0F, 0x4000000);
  w.Special("IMP", 0, 42, 0x0F, 0x4000000);

  // Digital.
  {
    // The three references are used while more rows are being added. This works because the table
    // is a fixed array and never reallocates.
    SymbolEntry& e = w.Function("DIFA", 2, 3, 122, 0, 0x1F, -1, 0x8000000);
    e.valueClass = 0x40000;
    SymbolEntry& dd = w.Function("D", 1, 1, 120, 0, 0x0D, -1, 0x400000);
    dd.kind = 0x1100;
    dd.valueClass = 0x40;
    dd.deviceKinds = 0x10000;
    SymbolEntry& df = w.Function("DIFD", 2, 3, 127, 0, 0x1F, -1, 0x8000000);
    df.kind = 0x840;
    df.valueClass = 0x40000;
  }
  struct BusRow { const char* name; std::uint32_t valueClass; std::uint32_t usage; };
  static const BusRow kBus[] = {{"BIN", 0x4000, 0x2000000},  {"BINARY", 0x4000, 0x2000000},
                                {"OCT", 0x8000, 0x1000000},  {"DEC", 0x10000, 0x10000000},
                                {"HEX", 0x20000, 0x800000}};
  // The five number formats share opcode 121 and differ only in value class and usage. The opcode
  // alone therefore cannot tell them apart, and SymbolNameOfOpcode(121) gives "BIN" for each.
  for (const BusRow& r : kBus) {
    SymbolEntry& e = w.Function(r.name, 1, 32, 121, 0, 0x0D, -1, r.usage | 0x400000);
    e.kind = kKindNodeArg;
    e.valueClass = r.valueClass;
    e.deviceKinds = 0x10000;
  }
  {
    SymbolEntry& e = w.Function("CASE", 1, 200, 123, 0, 0x0F, -1);
    e.kind = 0x2E8;
    e.valueClass = 0x80;
    SymbolEntry& dl = w.Function("DELAY", 3, 3, 512, 0, 0x0F, -1);
    dl.kind = 0x804;
    dl.valueClass = 0x80;
  }
  static const char* const kChanged[] = {"CHANGED", "CHANGED_LH", "CHANGED_HL"};
  for (int i = 0; i < 3; ++i) {
    // Opcodes 513 to 515 in list order, directly after the digital DELAY at 512. The odd kind
    // 0x805 contains bit 0x1, which makes FunctionArgumentsHoldNames return true for these names.
    SymbolEntry& e = w.Function(kChanged[i], 2, 2, 513 + i, 0, 0x0F, -1);
    e.kind = 0x805;
    e.valueClass = 0x20;
  }
  struct TrnRow { const char* name; int opcode; };
  static const TrnRow kTrn[] = {{"TRN_LH", 274}, {"TRN_LZ", 276}, {"TRN_L$", 280},
                                {"TRN_HL", 289}, {"TRN_HZ", 292}, {"TRN_H$", 296},
                                {"TRN_ZL", 321}, {"TRN_ZH", 322}, {"TRN_Z$", 328},
                                {"TRN_$L", 385}, {"TRN_$H", 386}, {"TRN_$Z", 388}};
  // These opcodes are not consecutive, so each row states its own instead of using a base plus the
  // index.
  for (const TrnRow& r : kTrn) w.Special(r.name, 0, r.opcode, 0x0F, 0, 0, 0x200);

  // Operators.
  w.Operator("<", 9, 93, 0x800);
  w.Operator(">", 9, 94, 0x800);
  w.Operator(">=", 9, 95, 0x800);
  w.Operator("<=", 9, 96, 0x800);
  w.Operator("!=", 8, 97, 0x820);
  w.Operator("<>", 8, 97, 0x800);
  w.Operator("==", 8, 98, 0x820);
  w.Operator("=", 8, 98, 0x800);
  // The same four spellings with other opcodes. Their context 0x1000 has no bit in common with the
  // 0xCF of the rows above, so the context decides which row applies.
  w.Operator("<", 9, 608, 0x800, 0x1000);
  w.Operator(">", 9, 609, 0x800, 0x1000);
  w.Operator(">=", 9, 610, 0x800, 0x1000);
  w.Operator("<=", 9, 611, 0x800, 0x1000);
  // Shares opcode 78 with POW, which comes earlier in the table. IsOperatorOpcode has to look past
  // the first row because of this pair.
  w.Operator("**", 13, 78, 0x800);
  w.Operator("?", 1, 166, 0x800);
  w.Operator(":", 1, 167, 0x800);
  w.Operator("*", 11, 100, 0x800);
  w.Operator("/", 11, 101, 0x800);
  w.Operator("+", 10, 102, 0x3C800);
  w.Operator("-", 10, 103, 0x3C800);
  w.Operator("~", 12, 104, 0x3C860);
  w.Operator("&", 7, 105, 0x3C860);
  w.Operator("^", 6, 106, 0x3C860);
  w.Operator("|", 5, 107, 0x3C860);
  w.Operator("AND", 4, 90, 0x800);
  w.Operator("NAND", 4, 115, 0x800);
  w.Operator("OR", 2, 91, 0x800);
  w.Operator("NOR", 2, 116, 0x800);
  w.Operator("XOR", 3, 92, 0x800);
  w.Operator("NOT", 12, 84, 0x800);
  w.Operator("!", 12, 84, 0x800);
  w.Operator("DIV", 11, 80, 0x3C800);
  w.Operator("MOD", 11, 79, 0x3C800);

  // Row 404: E, its value completed by InitRuntimeSymbols.
  w.Constant("E", 0, "E");
}

// The order matters: BuildSymbolIndex must run last, since the opcodes 161 (J) and 604 (array
// element) come from rows that InitRuntimeSymbols writes.
struct Initialiser {
  Initialiser() {
    FillFixedRows();
    InitRuntimeSymbols();
    BuildSymbolIndex();
  }
};
// Defined after the arrays it fills, so within this source they are initialised first. Static
// initialisers elsewhere have no guaranteed order relative to this one and must not rely on the
// table being filled.
const Initialiser g_initialiser;

}  // namespace

// Completes the table by absolute position: E at 404, J at 405, the nine constants at 406 to 414,
// TRUE and FALSE at 415 and 416, and the array element at 417. It writes the same values each
// time, so repeated calls leave the table unchanged.
void InitRuntimeSymbols() {
  SymbolEntry& e = g_symbolTable[404];
  e.value = 2.718281828459045;
  struct ConstRow { const char* name; double value; const char* help; };
  static const ConstRow kConstants[] = {
      {"_TRANSIENT", 0, "_TRANSIENT"}, {"_AC", 1, "_AC"},   {"_DC", 2, "_DC"},
      {"_DISTORTION,", 3, "_DISTORTION"}, {"_DYNAMICAC", 4, "_DYNAMICAC"},
      {"_DYNAMICDC", 5, "_DYNAMICDC"}, {"_TF", 6, "_TF"},  {"_SENS", 7, "_SENS"},
      {"PI", 3.141592653589793, "PI"}};
  int row = 405;
  SymbolEntry& j = g_symbolTable[row++];
  j = SymbolEntry{"J", 0, 0, 0, 15, 161, 0xCF, kKindSpecial, 0x800, 0, 0, 0, 0, nullptr, -1,
                  "Imaginary unit value used in complex numbers. For example 1+J, or 10+23*J"};
  for (const ConstRow& c : kConstants) {
    g_symbolTable[row++] = SymbolEntry{c.name, 0, 0, 0, 15, 0, 0xCF, kKindConstant, 0x800, 0,
                                       0, 0, c.value, nullptr, -1, c.help};
  }
  g_symbolTable[row++] = SymbolEntry{"TRUE", 0, 0, 0, 15, 0, 0xCF, kKindConstant, 0x820,
                                     0x10000, 0, 0, 1, nullptr, -1, "TRUE"};
  g_symbolTable[row++] = SymbolEntry{"FALSE", 0, 0, 0, 15, 0, 0xCF, kKindConstant, 0x820,
                                     0x10000, 0, 0, 0, nullptr, -1, "FALSE"};
  // Circuit array element: reached only through g_opcodeToSymbol[604].
  g_symbolTable[row++] = SymbolEntry{"", 1, 1, 0, 14, 604, 0xCF, kKindFunction, 0x800, 0, 0,
                                     0, 0, nullptr, -1, ""};
}

// Rebuilds both opcode arrays from scratch, so it can be run again after the table changes.
void BuildSymbolIndex() {
  for (int& entry : g_opcodeToSymbol) entry = -1;
  for (int i = 0; i < kSymbolCount; ++i) {
    int op = g_symbolTable[i].opcode;
    // Only the first row of an opcode is recorded, which makes the earliest synonym its name: 84
    // gives "NOT" rather than "!", and 98 gives "==" rather than "=". Opcode 0 marks rows without
    // an opcode and is skipped.
    if (op > 0 && op < kOpcodeCount && g_opcodeToSymbol[op] == -1) g_opcodeToSymbol[op] = i;
  }
  std::memset(g_leafOpcode, 0, sizeof g_leafOpcode);
  // Kept by hand, not derived from the table: it includes opcodes that no row carries, such as 1
  // and 576, and leaves out some zero-argument ones, such as 42 and 551.
  static const int kLeaves[] = {1,  3,   4,   6,   7,   9,   10,  11,  29,  40,
                                41, 89, 134, 161, 169, 170, 516, 517, 553, 576};
  for (int op : kLeaves) g_leafOpcode[op] = 1;
}

void BuildFirstLetterIndex() {
  // One pass from the end: each letter ends up with its first row (0 when none has it).
  for (int c = 0; c < 256; ++c) g_firstSymbolOfChar[c] = 0;
  // Walking backwards lets lower rows overwrite higher ones, so the last value written is the
  // first row: 'I' ends at 40, the row of I, and not at a later name such as IA.
  for (int i = kSymbolCount - 1; i >= 0; --i)
    g_firstSymbolOfChar[static_cast<unsigned char>(g_symbolTable[i].name[0])] = i;
  // Marks the index as built. It must come after the loop, because the array element's empty name
  // also writes to slot 0.
  g_firstSymbolOfChar[0] = 1;
}

// Builds the index on the first call. A result of 0 is ambiguous: it is the true first row for
// 'V', and also the answer for a character that starts no name or for the terminator. Callers must
// still compare the name at the row they get.
int FirstSymbolRowFor(unsigned char first) {
  if (g_firstSymbolOfChar[0] == 0) BuildFirstLetterIndex();
  return first == 0 ? 0 : g_firstSymbolOfChar[first];
}

const char* SymbolNameOfOpcode(int opcode) {
  // No row carries opcode 110, so without this line it would return nullptr like any other opcode
  // missing from the table.
  if (opcode == 110) return "-";
  if (opcode <= 0 || opcode >= kOpcodeCount || g_opcodeToSymbol[opcode] < 0) return nullptr;
  return g_symbolTable[g_opcodeToSymbol[opcode]].name;
}

// The kind test is essential, because other rows use target differently: the IGBT conductances
// store small offsets there, which must not be compared as addresses. Returns nullptr when no
// variable matches.
const char* SymbolNameOfVariable(const void* address) {
  for (const SymbolEntry& e : g_symbolTable) {
    if ((e.kind == kKindDoubleVar || e.kind == kKindTotal || e.kind == kKindIntVar) &&
        e.target == address)
      return e.name;
  }
  return nullptr;
}

// Uses the first row of the opcode, so for shared opcodes the answer is that row's limit: 78 gives
// 2 from POW, not the 0 of **. Unknown opcodes also give 0.
int MaxArgsOfOpcode(int opcode) {
  if (opcode <= 0 || opcode >= kOpcodeCount || g_opcodeToSymbol[opcode] < 0) return 0;
  return g_symbolTable[g_opcodeToSymbol[opcode]].maxArgs;
}

// Scans on from the first row because a function may come before the operator with the same
// opcode. For 78 it starts at POW, which is no operator, and finds ** further down, so the result
// is true.
bool IsOperatorOpcode(int opcode) {
  if (opcode <= 0 || opcode >= kOpcodeCount || g_opcodeToSymbol[opcode] < 0) return false;
  for (int i = g_opcodeToSymbol[opcode]; i < kSymbolCount; ++i) {
    if (g_symbolTable[i].opcode == opcode && g_symbolTable[i].kind == kKindOperator) return true;
  }
  return false;
}

// Accepts any row that takes arguments, which includes device quantities such as V. The comparison
// is case-sensitive and the table holds upper-case names, so text has to be upper case to match.
bool IsFunctionName(const char* text) {
  if (!text || (*text >= '0' && *text <= '9')) return false;
  for (const SymbolEntry& e : g_symbolTable) {
    if (e.maxArgs != 0 && std::strcmp(e.name, text) == 0) return true;
  }
  return false;
}

bool FunctionArgumentsHoldNames(const char* text) {
  if (!text) return false;
  constexpr std::uint32_t kNameArguments = 0x1 | kKindNodeArg | kKindPartArg | kKindNodeOrPart;
  for (const SymbolEntry& e : g_symbolTable) {
    // Keeps searching after a row that does not qualify, since one name can have several. For
    // DELAY the analog row (607) is not on the opcode list, but the digital row (512) is.
    if (e.maxArgs == 0 || std::strcmp(e.name, text) != 0) continue;
    // SERIES and PROD (their index), DER (its variable), CASE and the digital DELAY
    // (logic expressions over pin names).
    const bool namesByOpcode = e.opcode == 574 || e.opcode == 577 || e.opcode == 168 || e.opcode == 123 || e.opcode == 512;
    if ((e.kind & kNameArguments) || namesByOpcode) return true;
  }
  return false;
}

// With all false only names without arguments count, which covers variables, constants and
// operators; with all true function names count too. So "SUM" is reserved only when all is true,
// while "TIME" is reserved either way.
bool IsReservedSymbol(const char* text, bool all) {
  if (!text) return false;
  // A quick rejection before the full scan. The map covers zero-argument names only, so it must be
  // skipped when all is true, or a function name could be turned away wrongly.
  if (!all) {
    // The map is built once and not refreshed, so a zero-argument name added to the table after
    // the first such call could be missed.
    static bool built = false;
    if (!built) {
      std::memset(g_reservedNameChars, 0, sizeof g_reservedNameChars);
      for (const SymbolEntry& e : g_symbolTable) {
        if (e.maxArgs != 0) continue;
        for (const char* c = e.name; *c; ++c) g_reservedNameChars[static_cast<unsigned char>(*c)] = 1;
      }
      built = true;
    }
    for (const char* c = text; *c; ++c) {
      // One character that no zero-argument name contains is enough to reject the text: "node7"
      // fails at its lower-case 'n'. Passing this test proves nothing yet, and the scan below
      // still decides.
      if (!g_reservedNameChars[static_cast<unsigned char>(*c)]) return false;
    }
  }
  for (const SymbolEntry& e : g_symbolTable) {
    if ((all || e.maxArgs == 0) && std::strcmp(e.name, text) == 0) return true;
  }
  return false;
}

}  // namespace qv
