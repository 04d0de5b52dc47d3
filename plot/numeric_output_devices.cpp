/*
 * Writes the numeric output's device report: the model parameters in use, then operating-point
 * values of the devices, family by family. Each family is a table of labels and small functions
 * that read one value from a device record, so the printing code knows nothing of particular
 * devices. Writer runs the same layout code twice: the first pass only measures the widest cell,
 * the second prints with that width and with as many devices per row as it allows. Values are read
 * in both passes, so the solution and the records must stay unchanged during the report.
 */
#include "plot/numeric_output_devices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/limits_fields.h"
#include "analysis/numeric_output.h"
#include "core/analysis_kind.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_element.h"
#include "devices/bsim3_records.h"
#include "devices/bsim4_records.h"
#include "devices/controlled_source_records.h"
#include "devices/device_list.h"
#include "devices/ekv_records.h"
#include "devices/igbt_records.h"
#include "devices/line_records.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "devices/passive_records.h"
#include "devices/semiconductor_records.h"
#include "devices/source_records.h"
#include "devices/switch_records.h"
#include "devices/timed_part_records.h"
#include "models/igbts.h"
#include "models/mosfet/ekv.h"
#include "models/inductors.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/models/model_document.h"
#include "solver/solver_state.h"

namespace qv {
namespace {

// The value column never gets narrower than this, which leaves room for fixed texts such as
// "UNDEFINED" (9 characters) even if the measuring pass did not meet them.
constexpr int kMinimumValueWidth = 10;
constexpr int kModelAttribute = 3;  // MODEL
// Indexed by a device's region. Region 0 shows an empty text, and ConditionRow does the same for
// numbers outside 0..7, so a longer table also needs the bound there changed.
const char* const kConditionNames[8] = {"", "SAT", "ON", "OFF", "HOT", "ZENER", "LIN", "WEAK"};

// Reads one unknown of the solution vector. Index 0, a negative index and one past the end all
// give 0.0, so a pin on node 0 counts as zero volts. The branch rows use it too, with the index of
// a current unknown instead of a node.
double Node(int node) {
  const std::vector<double>& x = Solver().g_solution;
  return node > 0 && node < static_cast<int>(x.size()) ? x[static_cast<std::size_t>(node)] : 0.0;
}

// Turns a conductance into a resistance: 0.02 gives 50. A zero conductance is shown as 0 instead
// of infinity, so a 0 in such a row can mean that there is no conducting path.
double Reciprocal(double value) { return value == 0.0 ? 0.0 : 1.0 / value; }

// The parameter values of a model as given (named count).
const ModelValues& GivenValues(const ModelInstance& m) { return m.nominal ? *m.nominal : m.run; }

using DeviceValue = std::function<double(const DeviceInstance*)>;

// The label is kept as a bare pointer, so it must outlive the row; string literals do. The
// function is called anew for each device in each pass.
struct ReportRow {
  const char* label;
  DeviceValue value;
};

// Wraps a typed getter so that it accepts the common device pointer. The cast is unchecked: T must
// be the record type held by the list of the family's DeviceKind, or the getter reads foreign
// memory.
template <class T, class Get>
DeviceValue Field(Get get) {
  return [get](const DeviceInstance* d) { return get(reinterpret_cast<const T*>(d)); };
}

// A titled block of rows that stands in place of the pin currents (the IGBT's).
struct RowBlock {
  const char* title;
  std::vector<ReportRow> rows;
};

// One device family: its list, heading, label width and row blocks.
struct Family {
  // The families are filled by position, so the member order here is part of every initialiser
  // below. A new member belongs at the end with a default value, as the last three have.
  DeviceKind kind;
  const char* heading;
  // Labels are padded and also cut to this width. "Using model:" takes 12 characters, so a smaller
  // value would cut it; the EKV family uses 24 for labels such as "source lead resistance".
  int labelWidth;
  bool blankBeforePower;  // a blank line before "Power Terms:"
  // FamilyReport prints the row lists in the order rows, power, pins, blocks, condition,
  // variables. An empty list drops its title along with its rows, and these first rows have no
  // title at all.
  std::vector<ReportRow> rows;
  std::vector<ReportRow> power;
  std::vector<ReportRow> pins;
  bool condition;
  std::vector<ReportRow> variables;
  std::vector<RowBlock> blocks = {};                            // after the power terms
  // Lets one device list feed more than one family, as the BSim3 block does with the MOSFET list.
  // A family left without devices prints no heading.
  std::function<bool(const DeviceInstance*)> includes = {};    // null: every device
  bool conditionLeadingLine = true;
};

// BSIM4: the instance's own variables (capacitances between the internal nodes as the
// small-signal pass keeps them), then its instance values.
Family Bsim4Family() {
  const auto b4 = [](auto get) { return Field<Bsim4Mosfet>(get); };
  // The numbering must match the index order of acCapacitance, since cap uses these values
  // directly: cap(kG, kD) reads element [1][0].
  enum { kD, kG, kS, kB };  // the capacitance matrix's rows and columns
  // The indices are captured by value because the getter runs long after this function has
  // returned. A capture by reference would dangle.
  const auto cap = [](int r, int c) { return Field<Bsim4Mosfet>([r, c](const Bsim4Mosfet* m) { return m->acCapacitance[r][c]; }); };
  // The pair charges are gs, gd, gb, bd, bs: each gate pair the charge its node holds
  // against the gate, sign turned.
  const auto pair = [](int k) { return Field<Bsim4Mosfet>([k](const Bsim4Mosfet* m) { return -m->pairCharge[k]; }); };
  // The four charge rows balance: qg is the sum of pair charges 0 to 2, and qs, qd and qb are
  // those same three with the sign turned. With pair charges 3, 2 and 1, qg is 6 and the others
  // are -3, -2 and -1. The two empty lists after the rows are power and pins, so this family
  // prints neither title.
  return Family{DeviceKind::Bsim4Mosfet, "BSim4 Devices", 12, false,
      {{"capbd", b4([](const Bsim4Mosfet* m) { return m->acJunction[3]; })},
       {"capbs", b4([](const Bsim4Mosfet* m) { return m->acJunction[2]; })},
       {"cbb", cap(kB, kB)}, {"cbd", cap(kB, kD)}, {"cbg", cap(kB, kG)}, {"cbs", cap(kB, kS)},
       {"cdb", cap(kD, kB)}, {"cdd", cap(kD, kD)}, {"cdg", cap(kD, kG)}, {"cds", cap(kD, kS)},
       {"cgb", cap(kG, kB)}, {"cgd", cap(kG, kD)}, {"cgg", cap(kG, kG)}, {"cgs", cap(kG, kS)},
       {"csb", cap(kS, kB)}, {"csd", cap(kS, kD)}, {"csg", cap(kS, kG)}, {"css", cap(kS, kS)},
       {"gds", b4([](const Bsim4Mosfet* m) { return m->gds; })},
       {"gm", b4([](const Bsim4Mosfet* m) { return m->gm; })},
       {"gmbs", b4([](const Bsim4Mosfet* m) { return m->gmbs; })},
       {"ibd", b4([](const Bsim4Mosfet* m) { return m->cbd; })},
       {"ibs", b4([](const Bsim4Mosfet* m) { return m->cbs; })},
       {"id", b4([](const Bsim4Mosfet* m) { return m->cd; })},
       {"igb", b4([](const Bsim4Mosfet* m) { return m->igb; })},
       {"igcd", b4([](const Bsim4Mosfet* m) { return m->igcd; })},
       {"igcs", b4([](const Bsim4Mosfet* m) { return m->igcs; })},
       {"igd", b4([](const Bsim4Mosfet* m) { return m->igd; })},
       {"igidl", b4([](const Bsim4Mosfet* m) { return m->gidl[0]; })},
       {"igisl", b4([](const Bsim4Mosfet* m) { return m->gisl[0]; })},
       {"igs", b4([](const Bsim4Mosfet* m) { return m->igs; })},
       {"isub", b4([](const Bsim4Mosfet* m) { return m->csub; })},
       {"qb", pair(2)}, {"qd", pair(1)},
       {"qg", b4([](const Bsim4Mosfet* m) { return m->pairCharge[0] + m->pairCharge[1] + m->pairCharge[2]; })},
       {"qs", pair(0)},
       {"vbs", b4([](const Bsim4Mosfet* m) { return m->present.vbs; })},
       {"vds", b4([](const Bsim4Mosfet* m) { return m->present.vds; })},
       {"vdsat", b4([](const Bsim4Mosfet* m) { return m->vdsat; })},
       {"vgs", b4([](const Bsim4Mosfet* m) { return m->present.vgs; })},
       {"vth", b4([](const Bsim4Mosfet* m) { return m->von; })}},
      {}, {}, false,
      {{"l", b4([](const Bsim4Mosfet* m) { return m->l; })},
       {"w", b4([](const Bsim4Mosfet* m) { return m->w; })},
       {"nf", b4([](const Bsim4Mosfet* m) { return m->nf; })},
       {"min", b4([](const Bsim4Mosfet* m) { return m->min; })},
       {"ad", b4([](const Bsim4Mosfet* m) { return m->ad; })},
       {"as", b4([](const Bsim4Mosfet* m) { return m->as; })},
       {"pd", b4([](const Bsim4Mosfet* m) { return m->pd; })},
       {"ps", b4([](const Bsim4Mosfet* m) { return m->ps; })},
       {"nrd", b4([](const Bsim4Mosfet* m) { return m->nrd; })},
       {"nrs", b4([](const Bsim4Mosfet* m) { return m->nrs; })},
       {"rbdb", b4([](const Bsim4Mosfet* m) { return m->rbdb; })},
       {"rbsb", b4([](const Bsim4Mosfet* m) { return m->rbsb; })},
       {"rbpb", b4([](const Bsim4Mosfet* m) { return m->rbpb; })},
       {"rbps", b4([](const Bsim4Mosfet* m) { return m->rbps; })},
       {"rbpd", b4([](const Bsim4Mosfet* m) { return m->rbpd; })}}};
}

// EKV: junction capacitances at zero bias, lead resistances, the operating point, the
// temperature values and the pinch-off quantities. The gate charge currents (the first
// three states) give ig and take the gate-bulk one from ib; an AC analysis shows 0 for
// the terminal currents and the power.
Family EkvFamily() {
  const auto ekv = [](auto get) { return Field<EkvMosfet>(get); };
  // Asked when a value is read and not when the table is built, so the rows follow the analysis
  // that is current at that moment.
  const auto inAc = [] { return CurrentAnalysis().g_analysisKind == kLimitsAc; };
  // The bulk current is the sum of both junction currents less the gate-bulk charge current, state
  // 2, which ig counts with a positive sign. The ib, is and power rows share this function, so a
  // change here moves all three.
  const auto ib = [](const EkvMosfet* e) { return e->cbd + e->cbs - EkvStates(*e).current[2]; };
  const auto ig = [](const EkvMosfet* e) {
    if (Solver().g_dcSolution) return 0.0;  // no charge flows while the operating point is solved
    const EkvStateValues q = EkvStates(*e);
    return q.current[0] + q.current[1] + q.current[2];
  };
  // Labels differing only in case are separate quantities: "ib" is the whole bulk current while
  // "Ibd" and "Ibs" are its junction parts. "is" is minus the sum of drain and bulk current, so a
  // drain current of 2 mA and a bulk current of -0.5 mA give -1.5 mA. "vds", "vgs" and "vbs" come
  // twice: first as operating-point values, then among the variables as the instance's ic values.
  return Family{DeviceKind::EkvMosfet, "EKV Devices", 24, false,
      {{"Cbd(at v=0)", ekv([](const EkvMosfet* e) { return e->czbd; })},
       {"Cbdsw(at v=0)", ekv([](const EkvMosfet* e) { return e->czbdsw; })},
       {"Cbs(at v=0)", ekv([](const EkvMosfet* e) { return e->czbs; })},
       {"Cbssw(at v=0)", ekv([](const EkvMosfet* e) { return e->czbssw; })},
       {"drain lead resistance", ekv([](const EkvMosfet* e) { return Reciprocal(e->drainConductance); })},
       {"source lead resistance", ekv([](const EkvMosfet* e) { return Reciprocal(e->sourceConductance); })},
       {"gate lead resistance", ekv([](const EkvMosfet* e) { return Reciprocal(e->gateConductance); })},
       {"bulk lead resistance", ekv([](const EkvMosfet* e) { return Reciprocal(e->bulkConductance); })},
       {"drain vcrit", ekv([](const EkvMosfet* e) { return e->vcritDrain; })},
       {"gbd", ekv([](const EkvMosfet* e) { return e->gbd; })},
       {"gbs", ekv([](const EkvMosfet* e) { return e->gbs; })},
       {"gds", ekv([](const EkvMosfet* e) { return e->gds; })},
       {"gm", ekv([](const EkvMosfet* e) { return e->gm; })},
       {"gmb", ekv([](const EkvMosfet* e) { return e->gmbs; })},
       {"gms", ekv([](const EkvMosfet* e) { return e->gms; })},
       {"ib", ekv([ib, inAc](const EkvMosfet* e) { return inAc() ? 0.0 : ib(e); })},
       {"Ibd", ekv([](const EkvMosfet* e) { return e->cbd; })},
       {"Ibs", ekv([](const EkvMosfet* e) { return e->cbs; })},
       {"Id", ekv([](const EkvMosfet* e) { return e->cd; })},
       {"If", ekv([](const EkvMosfet* e) { return e->forwardCurrent; })},
       {"ig", ekv([ig, inAc](const EkvMosfet* e) { return inAc() ? 0.0 : ig(e); })},
       {"ir", ekv([](const EkvMosfet* e) { return e->reverseUnsaturatedCurrent; })},
       {"irprime", ekv([](const EkvMosfet* e) { return e->reverseCurrent; })},
       {"is", ekv([ib, inAc](const EkvMosfet* e) { return inAc() ? 0.0 : -(e->cd + ib(e)); })},
       {"isub", ekv([](const EkvMosfet* e) { return e->substrateCurrent; })},
       {"n_slope", ekv([](const EkvMosfet* e) { return e->slope; })},
       {"power", ekv([ib, inAc](const EkvMosfet* e) {
          // Must come before the sum: in an AC analysis the terminal currents are shown as 0, and
          // the power has to agree with them.
          if (inAc()) return 0.0;
          // Adds node voltage times current for bulk, drain and source. The source term is
          // subtracted because its current leaves the device. With the drain at 5 V, 1 mA of drain
          // current, no junction or charge currents and the source at 0 V, the result is 5 mW.
          return Node(e->bulkNode) * ib(e) + Node(e->drainNode) * e->cd - Node(e->sourceNode) * (e->cd + e->cbd + e->cbs);
        })},
       {"qbd", ekv([](const EkvMosfet* e) { return EkvStates(*e).charge[3]; })},
       {"qbs", ekv([](const EkvMosfet* e) { return EkvStates(*e).charge[4]; })},
       // The lead resistances of the nodes the instance made of its own (0 without).
       {"rd", ekv([](const EkvMosfet* e) { return e->drainNodePrime != e->drainNode ? Reciprocal(e->drainConductance) : 0.0; })},
       {"rs", ekv([](const EkvMosfet* e) { return e->sourceNodePrime != e->sourceNode ? Reciprocal(e->sourceConductance) : 0.0; })},
       {"sourcevcrit", ekv([](const EkvMosfet* e) { return e->vcritSource; })},
       {"taf", ekv([](const EkvMosfet* e) { return e->taf; })},
       {"tau", ekv([](const EkvMosfet*) { return 0.0; })},  // the quasi-static model has no channel time constant
       {"tcbd", ekv([](const EkvMosfet* e) { return e->tcbd; })},
       {"tcbs", ekv([](const EkvMosfet* e) { return e->tcbs; })},
       {"tcj", ekv([](const EkvMosfet* e) { return e->tcj; })},
       {"tcjsw", ekv([](const EkvMosfet* e) { return e->tcjsw; })},
       {"tibb", ekv([](const EkvMosfet* e) { return e->tibb; })},
       {"tis", ekv([](const EkvMosfet* e) { return e->tis; })},
       {"tjs", ekv([](const EkvMosfet* e) { return e->tjs; })},
       {"tjsw", ekv([](const EkvMosfet* e) { return e->tjsw; })},
       {"tkp", ekv([](const EkvMosfet* e) { return e->tkp; })},
       {"tpb", ekv([](const EkvMosfet* e) { return e->tpb; })},
       {"tpbsw", ekv([](const EkvMosfet* e) { return e->tpbsw; })},
       {"tphi", ekv([](const EkvMosfet* e) { return e->tphi; })},
       {"trd", ekv([](const EkvMosfet* e) { return e->trd; })},
       {"trdc", ekv([](const EkvMosfet* e) { return e->trdc; })},
       {"trs", ekv([](const EkvMosfet* e) { return e->trs; })},
       {"trsc", ekv([](const EkvMosfet* e) { return e->trsc; })},
       {"trsh", ekv([](const EkvMosfet* e) { return e->trsh; })},
       {"tucrit", ekv([](const EkvMosfet* e) { return e->tucrit; })},
       {"tvto", ekv([](const EkvMosfet* e) { return e->tvto; })},
       {"vbd", ekv([](const EkvMosfet* e) { return e->vbd; })},
       {"vbs", ekv([](const EkvMosfet* e) { return e->vbs; })},
       {"vds", ekv([](const EkvMosfet* e) { return e->vds; })},
       {"vdsat", ekv([](const EkvMosfet* e) { return e->vdsat; })},
       {"vgeff", ekv([](const EkvMosfet* e) { return e->vgEff; })},
       {"vgprime", ekv([](const EkvMosfet* e) { return e->vgPrime; })},
       {"vgs", ekv([](const EkvMosfet* e) { return e->vgs; })},
       {"vgstar", ekv([](const EkvMosfet* e) { return e->vgEff; })},
       {"vp", ekv([](const EkvMosfet* e) { return e->vp; })},
       {"vth", ekv([](const EkvMosfet* e) { return e->von; })}},
      {}, {}, false,
      {{"l", ekv([](const EkvMosfet* e) { return e->length.value; })},
       {"l(eff)", ekv([](const EkvMosfet* e) { return e->effectiveLength; })},
       {"w", ekv([](const EkvMosfet* e) { return e->width.value; })},
       {"w(eff)", ekv([](const EkvMosfet* e) { return e->effectiveWidth; })},
       {"ad", ekv([](const EkvMosfet* e) { return e->drainArea.value; })},
       {"ad(eff)", ekv([](const EkvMosfet* e) { return e->effectiveDrainArea; })},
       {"as", ekv([](const EkvMosfet* e) { return e->sourceArea.value; })},
       {"as(eff)", ekv([](const EkvMosfet* e) { return e->effectiveSourceArea; })},
       {"pd", ekv([](const EkvMosfet* e) { return e->drainPerimeter.value; })},
       {"pd(eff)", ekv([](const EkvMosfet* e) { return e->effectiveDrainPerimeter; })},
       {"ps", ekv([](const EkvMosfet* e) { return e->sourcePerimeter.value; })},
       {"ps(eff)", ekv([](const EkvMosfet* e) { return e->effectiveSourcePerimeter; })},
       {"nrd", ekv([](const EkvMosfet* e) { return e->drainSquares.value; })},
       {"nrs", ekv([](const EkvMosfet* e) { return e->sourceSquares.value; })},
       {"vds", ekv([](const EkvMosfet* e) { return e->icVds.value; })},
       {"vgs", ekv([](const EkvMosfet* e) { return e->icVgs.value; })},
       {"vbs", ekv([](const EkvMosfet* e) { return e->icVbs.value; })},
       {"np", ekv([](const EkvMosfet* e) { return e->parallelCount.value; })},
       {"ns", ekv([](const EkvMosfet* e) { return e->seriesCount.value; })},
       {"nrb", ekv([](const EkvMosfet* e) { return e->bulkSquares.value; })},
       {"nrg", ekv([](const EkvMosfet* e) { return e->gateSquares.value; })},
       {"scale", ekv([](const EkvMosfet* e) { return e->scale.value; })},
       {"geo", ekv([](const EkvMosfet* e) { return e->geometry.value; })},
       {"temp", ekv([](const EkvMosfet* e) { return e->temperature.value; })}}};
}

// The IGBT: its power, then its outer and inner voltages and currents, capacitances and
// charges, and its instance values.
Family IgbtFamily(const ReportRow& pd) {
  const auto igbt = [](auto get) { return Field<Igbt>(get); };
  // IgbtCharges fills all six charges in one call and the getter keeps one. The six charge rows
  // therefore repeat the calculation, which keeps each row independent of the others. The index k
  // must stay within 0..5.
  const auto charge = [](int k) {
    return Field<Igbt>([k](const Igbt* g) {
      double q[6];
      IgbtCharges(*g, q);
      return q[k];
    });
  };
  const auto cap = [](int k) { return Field<Igbt>([k](const Igbt* g) { return g->capacitance[k]; }); };
  const auto current = [](int k) { return Field<Igbt>([k](const Igbt* g) { return g->current[k]; }); };
  // The first list is empty, so the report starts with the power terms. The blocks added below
  // still print before these variables, because FamilyReport fixes the order and not the order of
  // assignment. The values vae, vds and veb therefore show twice, in the internal block and again
  // here.
  Family f{DeviceKind::Igbt, "IGBT Devices", 13, true, {}, {pd}, {}, false,
      {{"area", igbt([](const Igbt* g) { return g->area.value; })},
       {"wb", igbt([](const Igbt* g) { return g->wb.value; })},
       {"agd", igbt([](const Igbt* g) { return g->agd.value; })},
       {"kp", igbt([](const Igbt* g) { return g->kp.value; })},
       {"tau", igbt([](const Igbt* g) { return g->tau.value; })},
       {"vgs", igbt([](const Igbt* g) { return g->vgs; })},
       {"vae", igbt([](const Igbt* g) { return g->vae; })},
       {"vds", igbt([](const Igbt* g) { return g->vds; })},
       {"veb", igbt([](const Igbt* g) { return g->veb; })}}};
  // The model's currents: 0 the channel, 1 the base, 2 the collector, 3 the avalanche
  // multiplication, 4 the anode.
  f.blocks = std::vector<RowBlock>{
      {"External volgages and currents:",
       {{"IC", igbt([](const Igbt* g) { return g->terminalCurrents[0].real; })},
        {"VCE", igbt([](const Igbt* g) { return Node(g->collector) - Node(g->emitter); })},
        {"VGE", igbt([](const Igbt* g) { return Node(g->gate) - Node(g->emitter); })}}},
      {"Internal volgages and currents:",
       {{"VAE", igbt([](const Igbt* g) { return g->vae; })},
        {"VDS", igbt([](const Igbt* g) { return g->vds; })},
        {"VEB", igbt([](const Igbt* g) { return g->veb; })},
        {"IBSS", current(1)},
        {"ICSS", current(2)},
        {"IMULT", current(3)},
        {"IMOS", current(0)},
        {"IT", current(4)}}},
      {"Capacitances:",
       {{"CGS", cap(0)}, {"CDS", cap(1)}, {"CDG", cap(2)}, {"CEB", cap(3)}, {"CCER", cap(4)}, {"CMULT", cap(5)}}},
      {"Charges:",
       {{"QGS", charge(0)}, {"QDS", charge(1)}, {"QDG", charge(2)}, {"QEB", charge(3)}, {"QCER", charge(4)},
        {"QMULT", charge(5)}}}};
  return f;
}

// Holds the layout state shared by both passes. Each cell method has two modes: while measuring it
// only widens valueWidth_, and while printing it writes. Code that emits a cell must follow the
// same pattern, or its width is missed or its text is written twice.
class Writer {
 public:
  // File and context are kept by reference, so both must outlive the writer.
  Writer(KeyedFile& file, const DeviceReportContext& c) : file_(file), c_(c) {}

  bool Print() const { return pass_ == 1; }

  void Heading(const char* text) {
    if (Print()) WriteNumericOutputHeading(file_, text);
  }
  // Passed through "%s" so that a percent sign in the text is not taken as a format.
  void Text(const char* text) {
    if (Print()) file_.Printf("%s", text);
  }
  void Label(const char* label) {
    if (!Print()) return;
    // A row begins with its newline instead of ending with one. That is why the section titles
    // also start with "\n", and why "Instance:", the first row of a group, has none.
    cell_.assign(1, '\n');
    AppendLeft(label, labelWidth_);
    file_.WriteText(cell_);
  }
  void TextCell(const std::string& text) {
    if (!Print()) {
      // Width counts only the text. The delimiter and the three spaces are added on printing,
      // which makes a cell valueWidth_ + 4 characters wide, the figure Run divides by.
      valueWidth_ = std::max(valueWidth_, static_cast<int>(text.size()));
      return;
    }
    cell_.assign(1, c_.delimiter);
    cell_.append(3, ' ');
    // A precision of -1 means the text is not cut: a cell longer than the column pushes the row
    // wider, but no digits are lost.
    AppendRight(text.c_str(), valueWidth_, -1);
    file_.WriteText(cell_);
  }
  // The measuring pass and the printing pass show the same values: each is formatted once.
  void ValueCell(double value) {
    // The bit pattern is the key because a double is a poor one: NaN never equals itself and would
    // be added again each time, and 0.0 equals -0.0 although their texts may differ.
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    auto [at, added] = formatted_.try_emplace(bits);
    // Formatting happens only when the key is new. The printing pass then finds the text the
    // measuring pass stored.
    if (added) at->second = FormatOperatingPointValue(value, c_.format);
    TextCell(at->second);
  }

  // While measuring, Label does nothing and the cells only record their widths. The getter still
  // runs, so it must work for each device in both passes.
  void ValueRow(const char* label, const std::vector<const DeviceInstance*>& group, const DeviceValue& value) {
    Label(label);
    for (const DeviceInstance* d : group) ValueCell(value(d));
  }

  std::string PartName(const DeviceInstance* d) const { return GetScopedPartName(c_.circuit, d->part); }

  // Looks for a name in order of preference: the instance's scoped name, then the model table's
  // entry for its row, if a table was given and the row lies inside it. An empty result makes
  // InstanceRows show N\A.
  std::string ModelName(const DeviceInstance* d) const {
    const ModelInstance* m = d->model;
    if (!m) return {};
    if (m->scopedName) return *m->scopedName;
    if (c_.models && m->row >= 0 && m->row < static_cast<int>(c_.models->modelTable.size()))
      return c_.models->modelTable[static_cast<std::size_t>(m->row)].name;
    return {};
  }

  // "Instance:" and, when a device of the group names a model, "Using model:".
  void InstanceRows(const std::vector<const DeviceInstance*>& group) {
    if (Print()) file_.Printf("%-*.*s", labelWidth_, labelWidth_, "Instance:");
    for (const DeviceInstance* d : group) NameCell(PartName(d));
    // The model row depends on the whole group. One device with a nonempty MODEL attribute is
    // enough to print it, and the others then get their name or N\A, so the columns stay aligned
    // under the instance names.
    bool named = false;
    for (const DeviceInstance* d : group)
      if (d->part && !GetAttributeValue(d->part, kModelAttribute).empty()) named = true;
    if (!named) return;
    if (Print()) file_.Printf("\n%-*.*s", labelWidth_, labelWidth_, "Using model:");
    for (const DeviceInstance* d : group) {
      const std::string name = ModelName(d);
      NameCell(name.empty() ? "N\\A" : name);
    }
  }

  void ConditionRow(const std::vector<const DeviceInstance*>& group, bool leadingLine) {
    if (Print()) {
      // This newline makes an empty line above "Condition:". The opamp family turns it off.
      if (leadingLine) file_.Printf("\n");
      file_.Printf("\nCondition:");
      file_.Printf("\n%-*.*s", labelWidth_, labelWidth_, "State");
    }
    for (const DeviceInstance* d : group) {
      const char* name = d->region >= 0 && d->region < 8 ? kConditionNames[d->region] : "";
      // Here the three spaces come before the delimiter, the reverse of TextCell. The cell is
      // still valueWidth_ + 4 characters wide, so the columns line up.
      if (Print()) file_.Printf("   %c%*.*s", c_.delimiter, valueWidth_, valueWidth_, name);
      else valueWidth_ = std::max(valueWidth_, static_cast<int>(std::strlen(name)));
    }
  }

  void FamilyReport(const Family& f) {
    std::vector<const DeviceInstance*> all;
    // The filter runs before grouping, so excluded devices leave no gaps in the rows.
    for (const DeviceInstance* d : Devices(f.kind))
      if (!f.includes || f.includes(d)) all.push_back(d);
    if (all.empty()) return;
    Heading(f.heading);
    // Must be set before the groups are written, because the label and instance rows use it. The
    // value left by the previous family or model listing would otherwise apply.
    labelWidth_ = f.labelWidth;
    // Each group repeats the complete set of sections for its devices. A long list thus becomes
    // several tables below one another under a single heading.
    ForEachGroup(all, [&](const std::vector<const DeviceInstance*>& group) {
      InstanceRows(group);
      for (const ReportRow& row : f.rows) ValueRow(row.label, group, row.value);
      if (!f.power.empty()) {
        if (f.blankBeforePower) Text("\n");
        Text("\nPower Terms:");
        for (const ReportRow& row : f.power) ValueRow(row.label, group, row.value);
      }
      if (!f.pins.empty()) {
        Text("\n\nPin Currents:");
        for (const ReportRow& row : f.pins) ValueRow(row.label, group, row.value);
      }
      for (const RowBlock& block : f.blocks) {
        Text("\n\n");
        Text(block.title);
        for (const ReportRow& row : block.rows) ValueRow(row.label, group, row.value);
      }
      if (f.condition) ConditionRow(group, f.conditionLeadingLine);
      if (!f.variables.empty()) {
        Text("\n\nDevice Variables:");
        for (const ReportRow& row : f.variables) ValueRow(row.label, group, row.value);
      }
      Text("\n\n\n");
    });
  }

  // The parameters of the models that the devices of one list use.
  void ModelParameters(DeviceKind kind, int modelType, const std::function<bool(const DeviceInstance*)>& matches) {
    std::vector<const DeviceInstance*> all;
    // Devices without a model are dropped here, so ParameterRow can dereference d->model without a
    // test. The kind fixes the record type before matches is called, which lets a filter cast the
    // device.
    for (const DeviceInstance* d : Devices(kind))
      if (d->model && d->model->row >= 0 && matches(d)) all.push_back(d);
    if (all.empty()) return;
    const ModelTypeEntry& type = ModelTypeTable[modelType];
    // A model type without a parameter table prints nothing, not even the heading, so this test
    // has to stay above it.
    if (!type.parameters) return;
    Heading((std::string("Model parameters for ") + (type.family ? type.family : "")).c_str());
    labelWidth_ = 12;
    // Widens the label column to the longest parameter name, since Label would cut a longer one.
    // With a longest name of 15 characters the width is 15; with 8 it stays 12.
    for (int p = 0; p < type.namedCount; ++p)
      labelWidth_ = std::max(labelWidth_, static_cast<int>(std::strlen(type.parameters[p].name)));
    ForEachGroup(all, [&](const std::vector<const DeviceInstance*>& group) {
      InstanceRows(group);
      Text("\n");
      for (int p = 0; p < type.namedCount; ++p) ParameterRow(type.parameters[p], p, group);
      Text("\n\n\n");
    });
  }

  // The devices in groups of as many as a row holds, in list order.
  template <class F>
  void ForEachGroup(const std::vector<const DeviceInstance*>& all, F f) {
    // Seven devices at three per row give groups of 3, 3 and 1. perRow_ must be at least 1,
    // because a step of 0 would never end the loop.
    const std::size_t per = static_cast<std::size_t>(perRow_);
    for (std::size_t first = 0; first < all.size(); first += per)
      f(std::vector<const DeviceInstance*>(all.begin() + static_cast<std::ptrdiff_t>(first),
                                           all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), first + per))));
  }

  void Run() {
    valueWidth_ = kMinimumValueWidth;
    // Pass 0 measures and pass 1 prints. The width found covers model listings and device families
    // together, so the whole report shares one column width, set by its widest cell.
    for (pass_ = 0; pass_ < 2; ++pass_) {
      if (Print()) {
        valueWidth_ = std::max(valueWidth_, kMinimumValueWidth);
        // With a page width of 80 and values 10 wide this gives 74 / 14 = 5 devices per row. On a
        // very narrow page the quotient is 0 or less, and the lower bound of 1 keeps the grouping
        // going.
        perRow_ = std::max(1, (c_.width - 6) / (valueWidth_ + 4));
      } else {
        // The number per row depends on the width still being measured, so this pass takes devices
        // one at a time.
        perRow_ = 1;
      }
      // Both passes must take the same branches in this order, or the printing pass would meet
      // cells that were never measured.
      if (c_.writeModels) ModelListings();
      if (c_.writeDevices)
        for (const Family& f : Families()) FamilyReport(f);
    }
  }

 private:
  std::string cell_;  // the cell being laid out

  void NameCell(const std::string& name) {
    if (!Print()) {
      valueWidth_ = std::max(valueWidth_, static_cast<int>(name.size()));
      return;
    }
    cell_.assign(1, c_.delimiter);
    // A name may use the three columns that are blank in a value cell, but is cut beyond them. The
    // total stays valueWidth_ + 4, as in TextCell.
    AppendRight(name.c_str(), valueWidth_ + 3, valueWidth_ + 3);
    file_.WriteText(cell_);
  }

  // The report's cells are many (a row per parameter for every device): they are laid out
  // here as printf's "%*.*s" and "%-*.*s" would, without a format pass per cell.
  // Right-aligned in `width`, cut to `precision` characters when that is not negative.
  void AppendRight(const char* text, int width, int precision) {
    // The cut comes first and the padding is worked out from the shortened size. "SAT" in a width
    // of 10 gets 7 spaces before it; a text longer than the width gets none.
    std::size_t size = std::strlen(text);
    if (precision >= 0) size = std::min(size, static_cast<std::size_t>(precision));
    if (static_cast<std::size_t>(std::max(width, 0)) > size) cell_.append(static_cast<std::size_t>(width) - size, ' ');
    cell_.append(text, size);
  }
  // Left-aligned in `width` and cut to it.
  void AppendLeft(const char* text, int width) {
    // A negative width counts as 0, and the size never exceeds the room, so the unsigned
    // subtraction below cannot wrap. "VTH" in a width of 12 is followed by 9 spaces.
    const std::size_t room = static_cast<std::size_t>(std::max(width, 0));
    const std::size_t size = std::min(std::strlen(text), room);
    cell_.append(text, size);
    cell_.append(room - size, ' ');
  }

  void ParameterRow(const ModelParameterEntry& entry, int index, const std::vector<const DeviceInstance*>& group) {
    // Starts true only if both zero and undefined parameters are to be shown; otherwise a device
    // of the group has to ask for the row. A given value that is nonzero or not a real number
    // always does, a given real zero does with writeZeroModels, and a value not given does with
    // writeUndefinedModels.
    bool wanted = c_.writeZeroModels && c_.writeUndefinedModels;
    for (const DeviceInstance* d : group) {
      const ModelInstance& m = *d->model;
      // The given flags and the values may be shorter than the parameter table. A missing flag
      // counts as not given, and a missing value reads as 0.0.
      const bool given = index < static_cast<int>(m.given.size()) && m.given[static_cast<std::size_t>(index)];
      const ModelValues& values = GivenValues(m);
      const double value = index < static_cast<int>(values.values.size()) ? values.values[static_cast<std::size_t>(index)] : 0.0;
      if (!given) wanted = wanted || c_.writeUndefinedModels;
      else if (entry.valueType != kModelValueReal || value != 0.0) wanted = true;
      else wanted = wanted || c_.writeZeroModels;
    }
    // The decision holds for the whole group. If one device has 5 and its neighbour a given 0, the
    // row is printed and the neighbour shows its zero even with writeZeroModels off.
    if (!wanted) return;
    Label(entry.name);
    for (const DeviceInstance* d : group) {
      const ModelInstance& m = *d->model;
      const std::size_t i = static_cast<std::size_t>(index);
      const bool given = i < m.given.size() && m.given[i];
      const ModelValues& values = GivenValues(m);
      const double value = i < values.values.size() ? values.values[i] : 0.0;
      // Must be tested before the type, so that a default value is not shown as if the model had
      // set it. Of the given values, a state is stored as a character code, so 65 shows as "A" and
      // 0 as an empty cell.
      if (!given) TextCell("UNDEFINED");
      else if (entry.valueType == kModelValueState) TextCell(value == 0.0 ? std::string() : std::string(1, static_cast<char>(value)));
      else if (entry.valueType == kModelValueText) TextCell(i < values.texts.size() ? values.texts[i] : std::string());
      else ValueCell(value);
    }
  }

  void ModelListings() {
    const auto any = [](const DeviceInstance*) { return true; };
    // Builds a filter for an inclusive range of levels. It casts to Mosfet, so it may only be used
    // with the DeviceKind::Mosfet list.
    const auto level = [](int low, int high) {
      return [low, high](const DeviceInstance* d) {
        const int l = reinterpret_cast<const Mosfet*>(d)->level;
        return l >= low && l <= high;
      };
    };
    ModelParameters(DeviceKind::Resistor, kModelRes, any);
    ModelParameters(DeviceKind::Capacitor, kModelCap, any);
    ModelParameters(DeviceKind::Inductor, kModelInd, any);
    ModelParameters(DeviceKind::Diode, kModelDiode, any);
    ModelParameters(DeviceKind::SineSource, kModelSine, any);
    ModelParameters(DeviceKind::Bjt, kModelNpn, any);
    // The one MOSFET list is split by level over this and the next three calls, because each model
    // type has its own parameter table. The ranges must not overlap, or a device would be listed
    // under two types.
    ModelParameters(DeviceKind::Mosfet, kModelNmos, level(0, 3));
    ModelParameters(DeviceKind::Mosfet, kModelBsim1N, level(4, 4));
    ModelParameters(DeviceKind::Mosfet, kModelBsim2N, level(5, 5));
    ModelParameters(DeviceKind::Mosfet, kModelBsim3N, level(8, 8));
    ModelParameters(DeviceKind::Bsim4Mosfet, kModelBsim4N, any);
    ModelParameters(DeviceKind::EkvMosfet, kModelEkvN, any);
    ModelParameters(DeviceKind::Igbt, kModelNigbt, any);
    ModelParameters(DeviceKind::Jfet, kModelNjf, any);
    ModelParameters(DeviceKind::Opamp, kModelOpamp, any);
    ModelParameters(DeviceKind::PulseSource, kModelPulse, any);
    ModelParameters(DeviceKind::MagneticCore, kModelCore, any);
    ModelParameters(DeviceKind::GaasFet, kModelGasfet, any);
    ModelParameters(DeviceKind::VoltageSwitch, kModelVswitch, any);
    ModelParameters(DeviceKind::CurrentSwitch, kModelIswitch, any);
    ModelParameters(DeviceKind::AdcConverter, kModelUadc, any);
    ModelParameters(DeviceKind::DacConverter, kModelUdac, any);
  }

  const std::vector<Family>& Families() {
    // Built on first use and kept, so the printing pass works with the same tables as the
    // measuring pass.
    if (families_.empty()) BuildFamilies();
    return families_;
  }

  // The order of the push_back calls is the order of the families in the report. Getters are
  // stored in the tables and run after this function returns, so whatever they capture must be
  // held by value.
  void BuildFamilies() {
    // These three read through the device's powers record, which must exist for each device of a
    // family that lists them. Dissipated, stored and generated power are kept apart, and a family
    // lists just the ones that apply: a diode has PD and PS, a sine source only PG.
    const ReportRow pd{"PD", [](const DeviceInstance* d) { return d->powers->dissipatedPower.real; }};
    const ReportRow ps{"PS", [](const DeviceInstance* d) { return d->powers->storedPower.real; }};
    const ReportRow pg{"PG", [](const DeviceInstance* d) { return d->powers->generatedPower.real; }};
    // The report follows the operating point, so the pin currents are its DC values in
    // every analysis.
    const auto current = [](const DeviceInstance* d) { return d->deviceCurrent.real; };
    // Combines a terminal number with a function that fetches the terminal currents, so one helper
    // serves the bipolar and the field-effect families. The number must be valid for the array
    // that get returns.
    const auto pin = [](int i, auto get) { return [i, get](const DeviceInstance* d) { return get(d)[i].real; }; };
    // The rows below fix the meaning of the indices: 0 is the collector, 1 the base, 2 the emitter
    // and 3 the substrate.
    const auto bjtPins = [](const DeviceInstance* d) { return reinterpret_cast<const Bjt*>(d)->terminalCurrents; };
    // Here 0 is the gate, 1 the drain and 2 the source. Both JFET and GaAsFET devices are read
    // through JunctionFet.
    const auto fetPins = [](const DeviceInstance* d) { return reinterpret_cast<const JunctionFet*>(d)->terminalCurrents; };
    // The getter returns the position of a branch current among the solver's unknowns, and Node
    // fetches its value. A device whose index is 0 or less shows 0.
    const auto branch = [](auto get) { return [get](const DeviceInstance* d) { return Node(get(d)); }; };

    families_.push_back(Family{DeviceKind::Diode, "Diodes", 12, true,
        {{"ID", Field<Diode>([](const Diode* d) { return d->id.real; })},
         {"VD", Field<Diode>([](const Diode* d) { return Node(d->anode) - Node(d->cathode); })},
         {"REQ", Field<Diode>([](const Diode* d) { return Reciprocal(d->gd); })},
         {"CAP", Field<Diode>([](const Diode* d) { return d->capacitance; })}},
        {pd, ps}, {{"Id", current}}, true, {}});

    families_.push_back(Family{DeviceKind::Bjt, "Bipolar Junction Transistors", 12, true,
        {{"IB", Field<Bjt>([](const Bjt* q) { return q->terminalCurrents[1].real; })},
         {"IC", Field<Bjt>([](const Bjt* q) { return q->terminalCurrents[0].real; })},
         {"VBE", Field<Bjt>([](const Bjt* q) { return Node(q->base) - Node(q->emitter); })},
         {"VBC", Field<Bjt>([](const Bjt* q) { return Node(q->base) - Node(q->collector); })},
         {"VCE", Field<Bjt>([](const Bjt* q) { return Node(q->collector) - Node(q->emitter); })},
         {"BETADC", Field<Bjt>([](const Bjt* q) {
            // Without base current the ratio is shown as 0 to avoid the division. A collector
            // current of 1 mA with 10 uA of base current gives 100.
            const double ib = q->terminalCurrents[1].real;
            return ib == 0.0 ? 0.0 : q->terminalCurrents[0].real / ib;
          })},
         {"GM", Field<Bjt>([](const Bjt* q) { return q->gm; })},
         {"RPI", Field<Bjt>([](const Bjt* q) { return Reciprocal(q->gpi); })},
         {"RX", Field<Bjt>([](const Bjt* q) { return Reciprocal(q->gx); })},
         {"RO", Field<Bjt>([](const Bjt* q) { return Reciprocal(q->go); })},
         {"CPI", Field<Bjt>([](const Bjt* q) { return q->capbe; })},
         {"CMU", Field<Bjt>([](const Bjt* q) { return q->capbc; })},
         {"CBX", Field<Bjt>([](const Bjt* q) { return q->capbx; })},
         {"CJS", Field<Bjt>([](const Bjt* q) { return q->capcs; })},
         {"BETAAC", Field<Bjt>([](const Bjt* q) { return q->gpi == 0.0 ? 0.0 : q->gm / q->gpi; })},
         {"FT", Field<Bjt>([](const Bjt* q) {
            // Transit frequency is gm over 2 pi times the sum of the three base capacitances. With
            // gm 0.04 and 10 pF in total it is about 637 MHz. The floor of 1e-20 prevents a
            // division by zero when the model has no capacitances.
            return q->gm / (2.0 * M_PI * std::max(q->capbe + q->capbc + q->capbx, 1e-20));
          })}},
        {pd, ps},
        {{"Ib", pin(1, bjtPins)}, {"Ic", pin(0, bjtPins)}, {"Ie", pin(2, bjtPins)}, {"Is", pin(3, bjtPins)}},
        true, {}});

    // The JFET and GaAsFET families share these rows; only the GaAsFET call asks for the
    // drain-source capacitance at the end.
    const auto fetRows = [](bool withCds) {
      std::vector<ReportRow> rows = {
          {"ID", Field<JunctionFet>([](const JunctionFet* j) { return j->terminalCurrents[1].real; })},
          {"VGS", Field<JunctionFet>([](const JunctionFet* j) { return Node(j->gate) - Node(j->source); })},
          {"VDS", Field<JunctionFet>([](const JunctionFet* j) { return Node(j->drain) - Node(j->source); })},
          {"GM", Field<JunctionFet>([](const JunctionFet* j) { return j->gm; })},
          {"GDS", Field<JunctionFet>([](const JunctionFet* j) { return j->gds; })},
          {"CGS", Field<JunctionFet>([](const JunctionFet* j) { return j->capgs; })},
          {"CGD", Field<JunctionFet>([](const JunctionFet* j) { return j->capgd; })}};
      if (withCds) rows.push_back({"CDS", Field<JunctionFet>([](const JunctionFet* j) { return j->capds; })});
      return rows;
    };
    const std::vector<ReportRow> fetPinRows = {{"Ig", pin(0, fetPins)}, {"Id", pin(1, fetPins)}, {"Is", pin(2, fetPins)}};
    families_.push_back(Family{DeviceKind::Jfet, "JFET Devices", 12, true, fetRows(false), {pd, ps}, fetPinRows, true, {}});

    // Takes a plain function pointer, so the getters passed to it can't capture anything. One that
    // needs an index or another helper has to go through Field directly.
    const auto mos = [](double (*get)(const Mosfet*)) { return Field<Mosfet>(get); };
    // No filter is set, so this family shows the whole MOSFET list whatever the level. Level 8
    // devices appear here and again in the BSim3 family.
    families_.push_back(Family{DeviceKind::Mosfet, "MOSFET Devices", 12, true,
        {{"ID", mos([](const Mosfet* m) { return m->drainCurrent; })},
         {"VGS", mos([](const Mosfet* m) { return Node(m->gateNode) - Node(m->sourceNode); })},
         {"VDS", mos([](const Mosfet* m) { return Node(m->drainNode) - Node(m->sourceNode); })},
         {"VBS", mos([](const Mosfet* m) { return Node(m->bulkNode) - Node(m->sourceNode); })},
         {"VTH", mos([](const Mosfet* m) { return m->von; })},
         {"VDSAT", mos([](const Mosfet* m) { return m->vdsat; })},
         {"GM", mos([](const Mosfet* m) { return m->gm; })},
         {"GDS", mos([](const Mosfet* m) { return m->gds; })},
         {"GMB", mos([](const Mosfet* m) { return m->gmbs; })},
         {"CBD", mos([](const Mosfet* m) { return m->capbd; })},
         {"CBS", mos([](const Mosfet* m) { return m->capbs; })},
         {"CGSOVL", mos([](const Mosfet* m) { return m->gateSourceOverlapCap; })},
         {"CGDOVL", mos([](const Mosfet* m) { return m->gateDrainOverlapCap; })},
         {"CGBOVL", mos([](const Mosfet* m) { return m->gateBulkOverlapCap; })},
         // The load keeps the Meyer capacitances without their overlap parts.
         {"CGS", mos([](const Mosfet* m) { return m->capgs; })},
         {"CGD", mos([](const Mosfet* m) { return m->capgd; })},
         {"CGB", mos([](const Mosfet* m) { return m->capgb; })}},
        {pd, ps},
        {{"Ig", mos([](const Mosfet* m) { return m->gateCurrent; })},
         {"Id", mos([](const Mosfet* m) { return m->drainCurrent; })},
         {"Is", mos([](const Mosfet* m) { return m->sourceCurrent; })},
         {"Ib", mos([](const Mosfet* m) { return m->bulkCurrent; })}},
        true,
        {{"m", mos([](const Mosfet* m) { return m->m; })},
         {"l", mos([](const Mosfet* m) { return m->l; })},
         {"w", mos([](const Mosfet* m) { return m->w; })},
         {"ad", mos([](const Mosfet* m) { return m->ad; })},
         {"as", mos([](const Mosfet* m) { return m->as; })},
         {"pd", mos([](const Mosfet* m) { return m->pd; })},
         {"ps", mos([](const Mosfet* m) { return m->ps; })},
         {"nrd", mos([](const Mosfet* m) { return m->nrd; })},
         {"nrs", mos([](const Mosfet* m) { return m->nrs; })},
         {"nrb", mos([](const Mosfet* m) { return m->nrb; })},
         {"nrg", mos([](const Mosfet* m) { return m->nrg; })}}});

    // The BSIM3 instances of the MOSFET list again, with the model's own variables.
    const auto b3 = [](auto get) {
      // A device without a BSIM3 record shows 0 in all these rows, including those read from the
      // Mosfet itself, and the getters can use the record without testing it.
      return Field<Mosfet>([get](const Mosfet* m) { return m->bsim3 ? get(m, m->bsim3) : 0.0; });
    };
    Family bsim3{DeviceKind::Mosfet, "BSim3 Devices", 12, false,
        {{"cbd", b3([](const Mosfet* m, const Bsim3Record*) { return m->cbd; })},
         {"cbs", b3([](const Mosfet* m, const Bsim3Record*) { return m->cbs; })},
         {"gbd", b3([](const Mosfet* m, const Bsim3Record*) { return m->gbd; })},
         {"gbs", b3([](const Mosfet* m, const Bsim3Record*) { return m->gbs; })},
         {"gds", b3([](const Mosfet* m, const Bsim3Record*) { return m->gds; })},
         {"gm", b3([](const Mosfet* m, const Bsim3Record*) { return m->gm; })},
         {"gmbs", b3([](const Mosfet* m, const Bsim3Record*) { return m->gmbs; })},
         {"id", b3([](const Mosfet* m, const Bsim3Record*) { return m->cd; })},
         {"qb", b3([](const Mosfet*, const Bsim3Record* r) { return r->qbulk; })},
         {"qd", b3([](const Mosfet*, const Bsim3Record* r) { return r->qdrn; })},
         {"qg", b3([](const Mosfet*, const Bsim3Record* r) { return r->qgate; })},
         {"vbs", b3([](const Mosfet* m, const Bsim3Record*) { return m->vbs; })},
         {"vds", b3([](const Mosfet* m, const Bsim3Record*) { return m->vds; })},
         {"vdsat", b3([](const Mosfet* m, const Bsim3Record*) { return m->vdsat; })},
         {"vgs", b3([](const Mosfet* m, const Bsim3Record*) { return m->vgs; })},
         {"vth", b3([](const Mosfet* m, const Bsim3Record*) { return m->von; })}},
        {}, {}, false, {}};
    // Uses the same level as the BSIM3 model listing above, so both parts of the report cover the
    // same devices.
    bsim3.includes = [](const DeviceInstance* d) { return reinterpret_cast<const Mosfet*>(d)->level == 8; };
    families_.push_back(std::move(bsim3));

    families_.push_back(Bsim4Family());
    families_.push_back(EkvFamily());
    families_.push_back(IgbtFamily(pd));

    families_.push_back(Family{DeviceKind::GaasFet, "GaAsFET Devices", 12, true, fetRows(true), {pd, ps}, fetPinRows, true, {}});
    families_.push_back(Family{DeviceKind::Resistor, "Resistor Devices", 13, false, {}, {pd}, {{"Ir", current}}, false, {}});
    // The argument is a position in the line's values array, given by the kLine constants, and is
    // captured by value for the later call.
    const auto line = [](int value) {
      return Field<TransmissionLine>([value](const TransmissionLine* t) { return t->values[value].value; });
    };
    // A line has two ports, each with a current unknown of its own, so its pin currents come from
    // the solution vector and not from deviceCurrent.
    families_.push_back(Family{DeviceKind::TransmissionLine, "TransmissionLine Devices", 13, false, {}, {ps},
        {{"Input", branch([](const DeviceInstance* d) { return reinterpret_cast<const TransmissionLine*>(d)->branch1; })},
         {"Output", branch([](const DeviceInstance* d) { return reinterpret_cast<const TransmissionLine*>(d)->branch2; })}},
        false, {{"z0", line(kLineZo)}, {"td", line(kLineTd)}, {"f", line(kLineF)}, {"nl", line(kLineNl)}}});
    // The lossy line's VALUE holds LEN, R, L, G, C in this order.
    const auto lossy = [](int value) {
      return Field<LossyLine>([value](const LossyLine* t) { return t->values[value].value; });
    };
    // The display order differs from the storage order: the length is element 0 but is printed
    // last.
    families_.push_back(Family{DeviceKind::LossyLine, "Ltra Devices", 13, false, {}, {ps},
        {{"Input", branch([](const DeviceInstance* d) { return reinterpret_cast<const LossyLine*>(d)->branch1; })},
         {"Output", branch([](const DeviceInstance* d) { return reinterpret_cast<const LossyLine*>(d)->branch2; })}},
        false, {{"r", lossy(1)}, {"l", lossy(2)}, {"g", lossy(3)}, {"c", lossy(4)}, {"len", lossy(0)}}});
    families_.push_back(Family{DeviceKind::Inductor, "Inductor Devices", 13, false, {}, {ps},
        {{"Il", branch([](const DeviceInstance* d) { return InductorBranch(reinterpret_cast<const Inductor*>(d)); })}},
        false, {}});
    families_.push_back(Family{DeviceKind::Capacitor, "Capacitor Devices", 13, false, {}, {ps}, {{"Ic", current}}, false, {}});
    // Opamps have no value, power or pin rows, so the condition follows directly after the
    // instance and model names.
    Family opamps{DeviceKind::Opamp, "Opamp Devices", 12, false, {}, {}, {}, true, {}};
    opamps.conditionLeadingLine = false;
    families_.push_back(std::move(opamps));
    // Capturing by reference is fine here because the helper is called only inside this function.
    // What it stores is the getter made by branch, which holds its own copy of get.
    const auto sourceBranch = [&](DeviceKind kind, const char* heading, int label, auto get) {
      families_.push_back(Family{kind, heading, label, false, {}, {pg}, {{"ISource", branch(get)}}, false, {}});
    };
    sourceBranch(DeviceKind::SampleAndHold, "Sample and Hold Devices", 13,
                 [](const DeviceInstance* d) { return reinterpret_cast<const SampleAndHold*>(d)->branch; });
    // The three switch kinds show their device current, not a branch unknown, and have a condition
    // row for their state.
    families_.push_back(Family{DeviceKind::Switch, "Switch Devices", 13, false, {}, {pd}, {{"ISource", current}}, true, {}});
    families_.push_back(Family{DeviceKind::CurrentSwitch, "W Devices", 13, false, {}, {pd}, {{"ISource", current}}, true, {}});
    families_.push_back(Family{DeviceKind::VoltageSwitch, "S Devices", 13, false, {}, {pd}, {{"ISource", current}}, true, {}});
    sourceBranch(DeviceKind::SineSource, "Sine Source Devices", 13,
                 [](const DeviceInstance* d) { return reinterpret_cast<const SineSource*>(d)->branch; });
    sourceBranch(DeviceKind::PulseSource, "Pulse Source Devices", 13,
                 [](const DeviceInstance* d) { return reinterpret_cast<const PulseSource*>(d)->branch; });
    sourceBranch(DeviceKind::UserSource, "User Source Devices", 13,
                 [](const DeviceInstance* d) { return reinterpret_cast<const UserSource*>(d)->branch; });
    // Controlled sources without a branch of their own show their device current.
    const auto ownBranchOrCurrent = [current](auto get) {
      return [current, get](const DeviceInstance* d) {
        const int b = get(d);
        return b > 0 ? Node(b) : current(d);
      };
    };
    families_.push_back(Family{DeviceKind::DependentSource, "Dependent Source Devices", 12, false, {}, {pg},
        {{"ISource", ownBranchOrCurrent([](const DeviceInstance* d) { return reinterpret_cast<const DependentSource*>(d)->branch; })}},
        false, {}});
    // Function, Laplace and table sources are always read from the device current, without looking
    // for a branch.
    families_.push_back(Family{DeviceKind::FunctionSource, "Function Source Devices", 12, false, {}, {pg}, {{"ISource", current}}, false, {}});
    families_.push_back(Family{DeviceKind::LaplaceSource, "Laplace Source Devices", 12, false, {}, {pg}, {{"ISource", current}}, false, {}});
    families_.push_back(Family{DeviceKind::PolySource, "SPICE Poly Devices", 12, false, {}, {pg},
        {{"ISource", ownBranchOrCurrent([](const DeviceInstance* d) { return reinterpret_cast<const PolySource*>(d)->branch; })}},
        false, {}});
    sourceBranch(DeviceKind::SpiceSource, "SPICE Source Devices", 12,
                 [](const DeviceInstance* d) { return reinterpret_cast<const SpiceSource*>(d)->branch; });
    families_.push_back(Family{DeviceKind::TableSource, "Table Source Devices", 12, false, {}, {pg}, {{"ISource", current}}, false, {}});
    families_.push_back(Family{DeviceKind::Table3Source, "Table3 Source Devices", 12, false, {}, {pg}, {{"ISource", current}}, false, {}});
  }

  KeyedFile& file_;
  const DeviceReportContext& c_;
  int pass_ = 0;
  int perRow_ = 1;
  // Only grows during the measuring pass and stays fixed while cells are printed.
  int valueWidth_ = kMinimumValueWidth;
  int labelWidth_ = 12;
  std::vector<Family> families_;
  // Kept across both passes. Many cells repeat the same number, such as parameters left equal in
  // several models, and they share one entry.
  std::unordered_map<std::uint64_t, std::string> formatted_;  // value bits -> its text
};

}  // namespace

// The writer lives for one call only, so widths, tables and formatted texts never carry over to
// the next report, which may use another format or circuit.
void WriteDeviceReports(KeyedFile& file, const DeviceReportContext& context) {
  Writer writer(file, context);
  writer.Run();
}

}  // namespace qv
