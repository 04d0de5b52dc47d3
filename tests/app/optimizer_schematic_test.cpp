// Apply on a schematic: the Find rows' values go into the parts' VALUE attributes (a
// part's first word, a source's value text rebuilt) and the defines (the old definition,
// a grid text or a text page's line, commented out, a new line on the text page) and model
// parameters (an _OPTn copy of the .MODEL the part is switched to), as one
// undo step that puts everything back; rows the schematic has nothing for change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/optimizer_apply.h"
#include "app/run_entry.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_element.h"
#include "core/number_eval.h"
#include "core/text_buffer.h"
#include "core/text_utils.h"
#include "core/undo_list.h"
#include "plot/g2d_doc.h"
#include "tests/app/circuit_file_fixture.h"

namespace qv {
namespace {

class OptimizerSchematicTest : public test::CircuitFileFixture {
 protected:
  static std::string Value(CCirDoc& doc, const char* part) {
    for (const CircuitElement& e : doc.circuit.elements)
      if (EqualNoCase(GetAttributeValue(&e, kAttrPart), part)) return GetAttributeValue(&e, kAttrValue);
    return "<none>";
  }
};

TEST_F(OptimizerSchematicTest, ValuesGoIntoThePartsAsOneUndoStep) {
  const std::filesystem::path example =
      test::TestDataDir().parent_path().parent_path() / "examples" / "rc_schematic.cir";
  CCirDoc* doc = LoadPath(example.string());
  ASSERT_NE(doc, nullptr);
  doc->mainView = doc;  // undo steps are made for documents shown in a view
  ASSERT_EQ(Value(*doc, "R1"), "1K");
  ASSERT_EQ(Value(*doc, "V1"), "1");
  GridTextRecord& grid = *doc->NewGridText();
  grid.text = ".define RV 1K";
  const int page = doc->FindTextPage();  // the example's text page, with its .TRAN
  ASSERT_GE(page, 0);
  const std::string pageBefore = ".define CV 100N\r\n.MODEL CM CAP(C=1)\r\n" + doc->PageText(page)->Text();
  for (CircuitElement& e : doc->circuit.elements)
    if (GetAttributeValue(&e, kAttrPart) == "C1") SetAttributeValue(doc->circuit, e, kAttrModel, "CM");
  doc->PageText(page)->SetText(pageBefore);
  CG2DDoc& analysis = AnalysisDocumentOf(*doc);
  OptimizerBlock& block = analysis.optimizer.blocks[0];
  const struct {
    const char* parameter;
    double value;
  } rows[] = {{"R1", 2885.38790}, {"V1(dc.value)", 2.5}, {"R9", 7.0}, {"*C1", 1e-9},
              {"PARAM RV", 2000.0},  {"PARAM CV", 2e-7},         {"PARAM XX", 1.0},
              {"CAP CM(C)", 1.5}};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    FindRow& row = block.GrowFind(static_cast<int>(i));
    row.parameter = rows[i].parameter;
    row.currentValue = rows[i].value;
  }
  EXPECT_EQ(ApplyOptimizedValues(*doc, 0), 5);
  // In the optimizer's display format (four digits here).
  EXPECT_NEAR(EvaluateNumberTextOrZero(Value(*doc, "R1").c_str()), 2885.3879, 0.5);
  EXPECT_DOUBLE_EQ(EvaluateNumberTextOrZero(Value(*doc, "V1").c_str()), 2.5);
  EXPECT_EQ(Value(*doc, "C1"), "100N");
  EXPECT_EQ(grid.text, "*define RV 1K");
  const std::string applied = doc->PageText(page)->Text();
  EXPECT_EQ(applied.find("*define CV 100N\r\n"), 0u) << applied;
  const std::size_t rv = applied.find("\n.define RV 2"), cv = applied.find("\n.define CV 2");
  ASSERT_NE(rv, std::string::npos) << applied;
  ASSERT_NE(cv, std::string::npos) << applied;
  EXPECT_NE(applied.find(".TRAN 20U 1M"), std::string::npos) << applied;
  // The model parameter went into a copy the part now uses; the row names the copy.
  EXPECT_NE(applied.find(".MODEL CM CAP(C=1)"), std::string::npos) << applied;
  EXPECT_NE(applied.find(".MODEL CM_OPT1 CAP(C=1.500)"), std::string::npos) << applied;
  EXPECT_EQ(block.findRows[7].parameter, "CAP CM_OPT1( C)");
  auto modelOf = [&](const char* part) {
    for (const CircuitElement& e : doc->circuit.elements)
      if (GetAttributeValue(&e, kAttrPart) == part) return GetAttributeValue(&e, kAttrModel);
    return std::string();
  };
  EXPECT_EQ(modelOf("C1"), "CM_OPT1");
  ASSERT_TRUE(UndoLastStep(*doc));
  EXPECT_EQ(Value(*doc, "R1"), "1K");
  EXPECT_EQ(Value(*doc, "V1"), "1");
  EXPECT_EQ(grid.text, ".define RV 1K");
  EXPECT_EQ(doc->PageText(page)->Text(), pageBefore);
  EXPECT_EQ(modelOf("C1"), "CM");
}

}  // namespace
}  // namespace qv
