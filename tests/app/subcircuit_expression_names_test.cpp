// Names in a behavioural source's expression inside a subcircuit: its own nodes, its pins
// and its own parts come first, global names after them.
#include <gtest/gtest.h>

#include "tests/app/text_document_fixture.h"

namespace qv {
namespace {

class SubcircuitExpressionNamesTest : public test::TextDocumentTest {};

TEST_F(SubcircuitExpressionNamesTest, LocalNodesPinsAndPartsResolveInTheirScope) {
  struct Case {
    const char* expression;
    double out;  // V(B): the source drives 1 A per volt into 1 ohm, so -value
  };
  // V1 gives A = 0.5 V; inside, IN is the pin on A, LOC = 3 x IN, XT.E1 a nested part.
  // The top level has its own node LOC at 7 V, which the subcircuit's LOC hides.
  const Case cases[] = {
      {"V(IN)", -0.5}, {"V(LOC)", -1.5}, {"V(XT.E1)", -1.0}, {"V(TOP)", -7.0}, {"V(LOC)-V(IN)", -1.0},
  };
  for (const Case& c : cases) {
    doc->PageText(0)->SetText(std::string("scoped names\n"
                                          ".SUBCKT TWICE P Q\nE1 P 0 Q 0 2\n.ENDS TWICE\n"
                                          ".SUBCKT SUB IN OUT\nELOC LOC 0 IN 0 3\nRLOC LOC 0 1k\nXT T IN TWICE\nRT T 0 1k\n"
                                          "G1 OUT 0 VALUE = {") +
                              c.expression +
                              "}\nR1 OUT 0 1\n.ENDS SUB\n"
                              "V1 A 0 0.5\nVTOP TOP 0 7\nVLOC LOC 0 7\nX1 A B SUB\n.TRAN 1n 2n\n.PRINT TRAN V(B)\n.END\n");
    ASSERT_EQ(RunAnalysis(*doc, 0, false), kMsgOk) << c.expression << Messages();
    ASSERT_EQ(Analysis().ExecuteRun(0), kMsgOk) << Messages();
    const std::vector<double> v = Points(0, 1);
    ASSERT_FALSE(v.empty());
    EXPECT_NEAR(v.back(), c.out, 1e-9) << c.expression;
    EndAnalysis(*doc, false);
  }
}

}  // namespace
}  // namespace qv
