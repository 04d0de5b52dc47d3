/*
 * Checks how a DC sweep finds and writes the model parameter it varies. Models are made by parsing
 * .MODEL statements into one document; a look-up by type, model and parameter name must then give
 * the address of the value in the model's working set. Setting a swept value must check it first
 * and write it to each copy of the model. Global state is reset before and after each test, since
 * options such as private models live there.
 */
#include "netlist/dc_sweep_targets.h"

#include <gtest/gtest.h>

#include <string>

#include "core/state_registry.h"
#include "netlist/models/model_instance.h"
#include "netlist/models/model_statement.h"
#include "solver/dc_sweep.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

class DcSweepTargetsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }

  ModelInstance* Use(const std::string& statement) {
    EXPECT_EQ(ParseModelStatement(doc, statement, ModelSourceLocation{}, 0, ""), kMsgOk) << statement;
    // Takes the last entry of the model table, which is the one the statement just added.
    return GetModelInstance(doc, -1, static_cast<int>(doc.modelTable.size()) - 1);
  }
  static double& Slot(ModelInstance* m, const char* name) {
    // Returns a reference to the stored value itself, so a test can compare its address with the
    // look-up's result.
    return m->working.values[static_cast<std::size_t>(FindModelParameter(m->type, name))];
  }

  ModelDocument doc;
  test::RecordingUi ui;
};

// A null result has two meanings, and the known flag separates them: true when the model exists
// but the parameter is unknown or cannot be swept, false when no model of that type and name
// exists.
TEST_F(DcSweepTargetsTest, ModelParameterLookUpTellsMissingModelsFromUnknownParameters) {
  ModelInstance* res = Use(".MODEL RM RES (R=2)");
  ModelInstance* bsim = Use(".MODEL MN NMOS (LEVEL=49 VTH0=0.6)");
  ModelInstance* bsim4 = Use(".MODEL MP PMOS (LEVEL=14 VERSION=4.5)");
  ASSERT_TRUE(res && bsim && bsim4);
  struct Case {
    const char *type, *model, *parameter;
    bool known;
    double* target;
  };
  const Case cases[] = {
      {"RES", "rm", "r", true, &Slot(res, "R")},  // names in any case
      {"NMOS", "MN", "VTH0", true, &Slot(bsim, "VTH0")},  // the keyword covers the level's row
      {"RES", "RM", "XYZ", true, nullptr},
      {"PMOS", "MP", "VERSION", true, nullptr},  // a text parameter cannot be swept
      {"RES", "NOSUCH", "R", false, nullptr},
      {"CAP", "RM", "C", false, nullptr},  // RM is no capacitor model
      {"FOO", "RM", "R", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.model + "(" + c.parameter + ")");
    // Starts as the opposite of the expected value, so the check passes only if the look-up writes
    // the flag.
    bool known = !c.known;
    EXPECT_EQ(FindDcSweepModelParameter(doc, c.type, c.model, c.parameter, &known), c.target);
    EXPECT_EQ(known, c.known);
  }
}

TEST_F(DcSweepTargetsTest, SweptValueReachesEveryCopyAndIsChecked) {
  // Private models: every part has its own copy of the statement's model.
  Models().optionPrivateAnalog = 1;
  ModelInstance* first = Use(".MODEL DX D (N=1.5)");
  // Asks again for table entry 0, the same statement, and gets a second instance.
  ModelInstance* second = GetModelInstance(doc, -1, 0);
  ASSERT_TRUE(first && second);
  ASSERT_NE(first, second);
  DcSweepVariable n;
  n.kind = kDcKindModelParameter;
  n.modelType = "D";
  n.modelName = "DX";
  n.parameterName = "N";
  n.value = 1.2;
  EXPECT_EQ(SetDcSweepModelParameter(doc, n), kMsgOk);
  EXPECT_EQ(Slot(first, "N"), 1.2);
  EXPECT_EQ(Slot(second, "N"), 1.2);
  // N must be positive: the value is refused as in a .MODEL statement and not written.
  n.value = -1.0;
  EXPECT_EQ(SetDcSweepModelParameter(doc, n), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, 14070);
  EXPECT_EQ(Slot(first, "N"), 1.2);
}

}  // namespace
}  // namespace qv
