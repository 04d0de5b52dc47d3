// A circuit of a 4.00 file with a ".MUTUAL" text and parts whose values name a ".DEFINE":
// read with the loaded component library, converted (the values expanded, the coupling
// text turned into a K part) and compiled, its AC solution is the closed form of two
// coupled inductors.
#include <gtest/gtest.h>

#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_file.h"
#include "circuit/component_library.h"
#include "circuit/electrical_types.h"
#include "circuit/load_circuit.h"
#include "core/document_list.h"
#include "netlist/circuit_compile.h"
#include "solver/solver_state.h"
#include "tests/app/compiled_circuit_fixture.h"
#include "tests/circuit/library_fixture.h"

namespace qv {
namespace {

using Complex = std::complex<double>;

class OldCircuitCouplingTest : public test::CircuitRunTest {
 protected:
  void SetUp() override {
    CircuitRunTest::SetUp();
    std::vector<ComponentDefinition> more;
    for (const char* type : {"VSpice", "Inductor"})
      more.push_back(test::MakeLibraryDefinition(FindElectricalTypeByName(type), type, {{0, 0}, {4, 0}}));
    more.push_back(test::MakeLibraryDefinition(FindElectricalTypeByName("K"), "K", {}));
    test::InstallTestLibrary(std::move(more));
  }
  void TearDown() override {
    if (doc) ReleaseCompileData(*doc);
    while (g_documentList.head) delete g_documentList.head;
    ComponentLibraries().g_componentLibraries.clear();
    CircuitRunTest::TearDown();
  }
  std::vector<const CircuitElement*> PartsOfType(const char* type) const {
    std::vector<const CircuitElement*> parts;
    for (const CircuitElement& e : doc->circuit.elements)
      if (e.kind == kElementPart && e.ElectricalType() == FindElectricalTypeByName(type)) parts.push_back(&e);
    return parts;
  }
  CCirDoc* doc = nullptr;
};

TEST_F(OldCircuitCouplingTest, MutualTextBecomesACouplingPartAndDefinesAreExpanded) {
  // V1 (AC 1) drives IN; R1 100 from IN to A; L1 (XL = 10m) from ground to A; L2 (XL) from
  // ground to OUT with R2 1k to ground; ".MUTUAL L1 L2 KC" with KC = 0.5.
  MessageId error = kMsgOk;
  doc = LoadCircuitFile((test::TestDataDir() / "circuit" / "coupled_v400.cir").string(), kDocKindSchematic,
                        kLoadSilent, error);
  ASSERT_NE(doc, nullptr) << Messages();
  ASSERT_EQ(error, kMsgOk);
  // The inductors' values are the defined value; both definitions are used by no other
  // statement, so they became comments, as did the coupling statement.
  const std::vector<const CircuitElement*> inductors = PartsOfType("Inductor");
  ASSERT_EQ(inductors.size(), 2u);
  for (const CircuitElement* l : inductors) EXPECT_EQ(GetAttributeValue(l, kAttrValue), "10M");
  std::vector<std::string> texts;
  for (const GridTextRecord& t : doc->circuit.gridTexts) texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"*DEFINE XL 10m", "*DEFINE KC 0.5", "*MUTUAL L1 L2 KC"}));
  const std::vector<const CircuitElement*> couplings = PartsOfType("K");
  ASSERT_EQ(couplings.size(), 1u);
  const CircuitElement& k = *couplings[0];
  EXPECT_EQ(GetAttributeValue(&k, kAttrPart), "K1");
  EXPECT_EQ(GetAttributeValue(&k, "INDUCTORS"), "L1 L2");
  EXPECT_EQ(GetAttributeValue(&k, "COUPLING"), "0.5");
  EXPECT_EQ(k.x1, 5);
  EXPECT_EQ(k.y1, 5);

  ASSERT_EQ(CompileCircuitDocument(*doc, true), kMsgOk) << Messages();
  UpdateTemperatures();
  ASSERT_EQ(AcDecades("10k,10k", "1"), kMsgOk) << Messages();
  const std::vector<double>& z = Solver().g_acSolution;
  auto at = [&z](int node) { return Complex(z[2 * static_cast<std::size_t>(node)], z[2 * static_cast<std::size_t>(node) + 1]); };
  const std::vector<const CircuitElement*> resistors = PartsOfType("Resistor");
  ASSERT_EQ(resistors.size(), 2u);
  const int a = resistors[0]->pinNodes[0], in = resistors[0]->pinNodes[1], out = resistors[1]->pinNodes[0];

  // Closed form: currents i1, i2 enter the inductors' first pins (at ground), so
  // -V(A) = jwL i1 + jwM i2, -V(OUT) = jwM i1 + jwL i2, i1 = (V(A) - V(IN)) / R1,
  // i2 = V(OUT) / R2, with V(IN) = 1 and M = k L.
  const double w = 2 * std::numbers::pi * 10e3, l = 10e-3, m = 0.5 * l, r1 = 100, r2 = 1e3;
  const Complex jl(0, w * l), jm(0, w * m);
  // (1 + jl/r1) V(A) + (jm/r2) V(OUT) = jl/r1;  (jm/r1) V(A) + (1 + jl/r2) V(OUT) = jm/r1.
  const Complex a11 = 1.0 + jl / r1, a12 = jm / r2, a21 = jm / r1, a22 = 1.0 + jl / r2;
  const Complex b1 = jl / r1, b2 = jm / r1, det = a11 * a22 - a12 * a21;
  const Complex va = (b1 * a22 - a12 * b2) / det, vout = (a11 * b2 - a21 * b1) / det;
  EXPECT_NEAR(std::abs(at(in)), 1.0, 1e-9);
  EXPECT_NEAR(std::abs(at(a)), std::abs(va), 1e-6 * std::abs(va));
  EXPECT_NEAR(std::abs(at(out)), std::abs(vout), 1e-6 * std::abs(vout));
  EXPECT_GT(std::abs(vout), 0.1);  // the coupling carries a sizeable part of the input
}

}  // namespace
}  // namespace qv
