// Transformers and K parts: inductor pairs coupled linearly or wound on a shared core, the
// DC reference resistors, and the errors of coupling texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/passive_records.h"
#include "netlist/builders/build_couplings.h"
#include "netlist/builders/device_expressions.h"
#include "netlist/builders/passive_value.h"
#include "tests/netlist/builder_fixture.h"

namespace qv {
namespace {

// Electrical type numbers of the inductor, the transformer and the K part.
constexpr int kL = 3, kTransformer = 10, kK = 123;
// Attribute numbers of a K part: the list of inductor names and the coupling text.
constexpr int kAttrInductors = 21, kAttrCoupling = 22;

class CouplingBuilderTest : public test::BuilderFixture {
 protected:
  void SetUp() override {
    BuilderFixture::SetUp();
    // Two core models, so that a test can let K parts agree or disagree about the core.
    Model(".MODEL CORE1 CORE(AREA=2 PATH=5)");
    Model(".MODEL CORE2 CORE(AREA=3)");
  }
  // Each inductor runs from its own node to node 0, so the reference resistors can be told apart
  // by their end nodes.
  CircuitElement& AddInductor(const std::string& name, int node, const std::string& value = "1m") {
    return AddPart(kL, name, {node, 0}, value);
  }
  CircuitElement& AddK(const std::string& name, const std::string& inductors, const std::string& coupling = "0.99",
                       const std::string& model = "") {
    CircuitElement& k = AddPart(kK, name, {}, "", model);
    SetAttribute(k, kAttrInductors, inductors);
    SetAttribute(k, kAttrCoupling, coupling);
    return k;
  }
  // Builds the parts and their couplings.
  MessageId BuildAll() {
    // Any result other than zero stops here. The coupling pass comes second because it looks up
    // inductors by name among the devices that the loop has built.
    if (MessageId r = Build()) return r;
    return BuildInductorCouplings(document_);
  }
  // Lists the couplings in build order, for example "L1-L2 L1-L3 "; a coupling without a second
  // inductor, a single winding on a core, prints as "L1- ".
  std::string Pairs() {
    std::string out;
    for (InductorCoupling* c : All<InductorCoupling>(DeviceKind::InductorCoupling)) {
      out += GetPartNameUpper(c->first->header.part) + "-";
      out += c->second ? GetPartNameUpper(c->second->header.part) : "";
      out += " ";
    }
    return out;
  }
};

// Three inductors give 3 * 2 / 2 = 3 pairs, and each pair gets a resistor of 1e12 between the
// first pins of its two inductors.
TEST_F(CouplingBuilderTest, ThreeInductorsMakeThreePairsWithReferenceResistors) {
  AddInductor("L1", 1);
  AddInductor("L2", 2);
  AddInductor("L3", 3);
  CircuitElement& k = AddK("K1", "L1 L2 L3", "{0.5+0.49}");
  ASSERT_EQ(BuildAll(), kMsgOk) << LastText();
  EXPECT_EQ(Pairs(), "L1-L2 L1-L3 L2-L3 ");
  const std::vector<Resistor*> resistors = All<Resistor>(DeviceKind::Resistor);
  ASSERT_EQ(resistors.size(), 3u);
  const std::pair<int, int> ends[] = {{1, 2}, {1, 3}, {2, 3}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(resistors[i]->p, ends[i].first);
    EXPECT_EQ(resistors[i]->m, ends[i].second);
    EXPECT_DOUBLE_EQ(resistors[i]->v.value, 1e12);
    // The reference resistors are a help for the DC solution and must not add noise of their own.
    EXPECT_EQ(resistors[i]->noise, 0);
  }
  // Without a model the coupling is linear, so no inductor may be tied to a core.
  for (Inductor* l : All<Inductor>(DeviceKind::Inductor)) EXPECT_EQ(l->core, nullptr);
  ASSERT_EQ(CompileDeviceExpressions(document_), kMsgOk) << LastText();
  const std::vector<InductorCoupling*> couplings = All<InductorCoupling>(DeviceKind::InductorCoupling);
  for (InductorCoupling* c : couplings) {
    // The text "{0.5+0.49}" gets its value in CompileDeviceExpressions. As it is constant, no
    // tokens remain to be evaluated later.
    EXPECT_DOUBLE_EQ(c->k, 0.99);
    EXPECT_EQ(c->kExpression.tokenCount, 0);
  }
  // With several pairs, the part's instance data points at the coupling value of the last one.
  EXPECT_EQ(PartInstanceData(k), &couplings.back()->k);
}

// K1 and K2 have L2 in common and name the same model, so they must end up with one core for all
// three windings and not one each.
TEST_F(CouplingBuilderTest, WindingsOfACoreShareItAcrossKParts) {
  AddInductor("L1", 1, "10");
  AddInductor("L2", 2, "20");
  AddInductor("L3", 3, "5");
  CircuitElement& k1 = AddK("K1", "L1 L2", "1", "CORE1");
  AddK("K2", "L2 L3", "1", "CORE1");
  ASSERT_EQ(BuildAll(), kMsgOk) << LastText();
  // With a core model, the device of the K part is the core itself, so this cast holds only for K
  // parts that name one.
  MagneticCore* core = static_cast<MagneticCore*>(k1.device);
  ASSERT_NE(core, nullptr);
  ASSERT_NE(core->header.model, nullptr);
  EXPECT_EQ(core->header.model->scopedName.value_or(""), "CORE1");
  for (Inductor* l : All<Inductor>(DeviceKind::Inductor)) EXPECT_EQ(l->core, core);
  ASSERT_EQ(CompileDeviceExpressions(document_), kMsgOk);
  ASSERT_EQ(CheckCoreTurns(document_), kMsgOk) << LastText();
  const std::vector<Inductor*> inductors = All<Inductor>(DeviceKind::Inductor);
  // On a core, the inductor's value is its number of turns and not an inductance.
  EXPECT_DOUBLE_EQ(inductors[0]->turns, 10);
  EXPECT_DOUBLE_EQ(inductors[2]->turns, 5);
}

// A core makes a lone inductor acceptable; without one, the same text is an error, as the table of
// coupling errors shows.
TEST_F(CouplingBuilderTest, OneWindingOnACoreIsAccepted) {
  AddInductor("L1", 1, "0.5");
  CircuitElement& k = AddK("K1", "L1", "1", "CORE1");
  ASSERT_EQ(BuildAll(), kMsgOk) << LastText();
  EXPECT_EQ(Pairs(), "L1- ");
  EXPECT_EQ(First<Inductor>(DeviceKind::Inductor)->core, k.device);
  // A winding needs at least one turn.
  EXPECT_EQ(CheckCoreTurns(document_), kMsgAlreadyReported);
  EXPECT_EQ(LastMessage(), kMsgCoreTurns);
}

struct CouplingErrorCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> ks;  // inductors, model
  int message;
  const char* subject;
};

TEST_F(CouplingBuilderTest, CouplingTextErrors) {
  std::string many;
  // One name more than the limit, so that the list is just too long.
  for (int i = 1; i <= kMaxCoupledInductors + 1; ++i) many += "L" + std::to_string(i) + " ";
  // A pair counts as coupled whichever inductor is named first, and names ignore case, so "l1"
  // repeats L1. Sharing L2 between two K parts is an error here because they name different cores.
  const CouplingErrorCase cases[] = {
      {"pair coupled twice", {{"L1 L2", ""}, {"L2 L1", ""}}, kMsgCouplingAlreadyCoupled, "'L2' 'L1'"},
      {"shared inductor, two cores", {{"L1 L2", "CORE1"}, {"L2 L3", "CORE2"}}, kMsgCouplingCrossLinked, "L1 L2 L2 L3"},
      {"one inductor, no core", {{"L1", ""}}, kMsgCouplingOneInductor, nullptr},
      {"no inductors", {{"", ""}}, kMsgCouplingNoInductors, nullptr},
      {"unknown inductor", {{"L1 L99", ""}}, kMsgCouplingInductorMissing, "L99"},
      {"named twice", {{"L1 L2 l1", ""}}, kMsgCouplingNamedTwice, "L1"},
      {"too many", {{many, ""}}, kMsgCouplingTooMany, nullptr},
      {"missing model", {{"L1 L2", "NOCORE"}}, 10834, "NOCORE"},
  };
  for (const CouplingErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    FreeSimulationData();
    circuit_.elements.clear();
    ui_.messages.clear();
    // Each inductor of the longest list exists, so that case fails on the count alone and only L99
    // is ever unknown.
    for (int i = 1; i <= kMaxCoupledInductors + 1; ++i) AddInductor("L" + std::to_string(i), i);
    int n = 0;
    for (const auto& [inductors, model] : c.ks) AddK("K" + std::to_string(++n), inductors, "0.9", model);
    EXPECT_EQ(BuildAll(), kMsgAlreadyReported);
    // Exactly one message per case: the first error must not be followed by others.
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(LastMessage(), c.message) << LastText();
    if (c.subject) {
      EXPECT_NE(LastText().find(c.subject), std::string::npos) << LastText();
    }
  }
}

TEST_F(CouplingBuilderTest, AKPartNeedsACouplingValue) {
  AddInductor("L1", 1);
  // A coupling text of blanks only counts as no value. The loop itself reports this, before the
  // coupling pass runs.
  AddK("K1", "L1", "  ", "CORE1");
  EXPECT_EQ(Build(), kMsgAlreadyReported);
  EXPECT_EQ(LastMessage(), kMsgCouplingNoValue);
}

TEST_F(CouplingBuilderTest, TransformerMakesTwoCoupledInductorsAndAReference) {
  CircuitElement& t = AddPart(kTransformer, "K1", {1, 2, 3, 4}, "1m, 4m, 0.9");
  ASSERT_EQ(Build(), kMsgOk) << LastText();
  const std::vector<Inductor*> inductors = All<Inductor>(DeviceKind::Inductor);
  ASSERT_EQ(inductors.size(), 2u);
  // The first value belongs to the second pair of pins: 1m lies across pins 3 and 4, and 4m across
  // pins 1 and 2.
  EXPECT_DOUBLE_EQ(inductors[0]->v.value, 1e-3);
  EXPECT_EQ(inductors[0]->p, 3);
  EXPECT_EQ(inductors[0]->m, 4);
  EXPECT_DOUBLE_EQ(inductors[1]->v.value, 4e-3);
  EXPECT_EQ(inductors[1]->p, 1);
  EXPECT_EQ(inductors[1]->m, 2);
  InductorCoupling* c = First<InductorCoupling>(DeviceKind::InductorCoupling);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->first, inductors[0]);
  EXPECT_EQ(c->second, inductors[1]);
  EXPECT_EQ(inductors[0]->coupling, c);
  // The transformer makes its coupling within the loop, so it needs no BuildInductorCouplings
  // call, and the part's device is that coupling.
  EXPECT_EQ(t.device, &c->header);
  Resistor* r = First<Resistor>(DeviceKind::Resistor);
  ASSERT_NE(r, nullptr);
  // A resistor between the first pins of both windings links the two sides, which otherwise share
  // no node.
  EXPECT_EQ(r->p, 3);
  EXPECT_EQ(r->m, 1);
  ASSERT_EQ(CompileDeviceExpressions(document_), kMsgOk);
  EXPECT_DOUBLE_EQ(c->k, 0.9);

  FreeSimulationData();
  circuit_.elements.clear();
  // The coupling value is the missing third entry, and there is no default for it.
  AddPart(kTransformer, "K2", {1, 2, 3, 4}, "1m, 4m");
  EXPECT_EQ(Build(), kMsgAlreadyReported);
  EXPECT_EQ(LastMessage(), kMsgMissingValue);
}

}  // namespace
}  // namespace qv
