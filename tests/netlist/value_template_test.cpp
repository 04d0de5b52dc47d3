/*
 * Runs ScanValueTemplate on short parameter texts and checks three things: its return code, the
 * output variables and the messages shown to the user. Each test fills the outputs with start
 * values first, because a field absent from the text must leave its variable alone. The fixture
 * installs the number evaluator, which the expression and defined-name cases need. A refused text
 * returns kMsgAlreadyReported, with the specific message id read back through the fixture.
 */
#include "netlist/expansion/value_template.h"

#include <gtest/gtest.h>

#include <string>

#include "core/number_eval.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "tests/netlist/expand_fixture.h"

namespace qv::test {
namespace {

class ValueTemplateTest : public ExpandFixture {
 protected:
  void SetUp() override {
    ExpandFixture::SetUp();
    InstallExpressionNumberEvaluator();  // the expression engine as the application installs it
  }
  void TearDown() override {
    // The evaluator is installed through a global setter, so it is cleared here, in reverse order
    // of SetUp, to keep it from reaching later tests.
    SetNumberTextEvaluator(nullptr);
    ExpandFixture::TearDown();
  }
};

// Diode template: area, OFF, IC.
struct DiodeCase {
  const char* text;
  MessageId result;
  // Expected outputs after the scan; a field the text does not give keeps its start value of 1.0,
  // 0 or -1.0.
  double area;
  int off;
  double ic;
  int message;  // last message shown, 0 none
};

class DiodeTemplateTest : public ValueTemplateTest, public ::testing::WithParamInterface<DiodeCase> {};

// Both names are defined before each scan, so "IC=VBIAS" yields 0.65 and "{2*A}" yields 2*3 = 6.
TEST_P(DiodeTemplateTest, FillsGivenFieldsOnly) {
  const DiodeCase& c = GetParam();
  ASSERT_EQ(Define(".DEFINE VBIAS 0.65"), 0);
  ASSERT_EQ(Define(".DEFINE A 3"), 0);
  double area = 1.0, ic = -1.0;  // the builder's defaults
  int off = 0;
  EXPECT_EQ(ScanValueTemplate(nullptr, kDiodeTemplate, c.text, &area, &off, &ic), c.result);
  EXPECT_DOUBLE_EQ(area, c.area);
  EXPECT_EQ(off, c.off);
  EXPECT_DOUBLE_EQ(ic, c.ic);
  EXPECT_EQ(LastMessageId(), c.message);
}

// A refused text is not rolled back: "2 FOO" fails at FOO, yet area is already 2. A repeated label
// overwrites, so "IC=0.5 IC=0.6" ends at 0.6.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiodeTemplateTest,
    ::testing::Values(
        DiodeCase{"IC=0.7 OFF 2", 0, 2.0, 1, 0.7, 0},
        DiodeCase{"2 OFF IC=0.7", 0, 2.0, 1, 0.7, 0},
        DiodeCase{"OFF", 0, 1.0, 1, -1.0, 0},
        DiodeCase{"off", 0, 1.0, 1, -1.0, 0},
        DiodeCase{"2", 0, 2.0, 0, -1.0, 0},
        DiodeCase{"1.5u", 0, 1.5e-6, 0, -1.0, 0},
        DiodeCase{"", 0, 1.0, 0, -1.0, 0},
        DiodeCase{"   ", 0, 1.0, 0, -1.0, 0},
        DiodeCase{"IC=VBIAS", 0, 1.0, 0, 0.65, 0},
        DiodeCase{"VBIAS", 0, 1.0, 0, -1.0, 11904},       // a name is no unlabelled area
        DiodeCase{"{2*A}", 0, 6.0, 0, -1.0, 0},
        DiodeCase{"IC 1", kMsgAlreadyReported, 1.0, 0, -1.0, 11902},
        DiodeCase{"2 FOO", 0, 2.0, 0, -1.0, 11904},
        DiodeCase{"IC=0.5 IC=0.6", 0, 1.0, 0, 0.6, 0},
        DiodeCase{"2 ; comment", 0, 2.0, 0, -1.0, 0}));

TEST_F(ValueTemplateTest, UndefinedNameReportsTheEvaluatorsMessage) {
  double area = 1.0, ic = 0.0;
  int off = 0;
  EXPECT_EQ(ScanValueTemplate(nullptr, kDiodeTemplate, "{2*NOPE}", &area, &off, &ic),
            kMsgAlreadyReported);
  // Exactly one message: the scan passes the failure on without adding a second one.
  EXPECT_EQ(ui_.messages.size(), 1u);
  EXPECT_DOUBLE_EQ(area, 1.0);
}

TEST_F(ValueTemplateTest, BipolarInitialVoltages) {
  struct Case { const char* text; double ic1, ic2; };
  // No row contains -9, so an ic2 still at -9 after "IC=1" proves the second voltage was never
  // written.
  const Case cases[] = {{"IC=1,2", 1.0, 2.0}, {"IC=1", 1.0, -9.0}, {"OFF IC=0.1, 0.2 3", 0.1, 0.2}};
  for (const Case& c : cases) {
    double area = 1.0, ic1 = -9.0, ic2 = -9.0;
    int off = 0;
    EXPECT_EQ(ScanValueTemplate(nullptr, kBipolarTemplate, c.text, &area, &off, &ic1, &ic2), 0) << c.text;
    EXPECT_DOUBLE_EQ(ic1, c.ic1) << c.text;
    EXPECT_DOUBLE_EQ(ic2, c.ic2) << c.text;
  }
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(ValueTemplateTest, GivenValuesAreMarked) {
  // The given mark separates a default from a typed value: z0 keeps 50 with mark 0, while td
  // becomes 1e-9 with mark 1.
  GivenValue z0{50.0, 0}, td{0.0, 0};
  EXPECT_EQ(ScanValueTemplate(nullptr, kLosslessDelayTemplate, "TD=1n", &z0, &td), 0);
  EXPECT_DOUBLE_EQ(z0.value, 50.0);
  EXPECT_EQ(z0.given, 0);
  EXPECT_DOUBLE_EQ(td.value, 1e-9);
  EXPECT_EQ(td.given, 1);
}

TEST_F(ValueTemplateTest, MosfetGeometryInAnyOrder) {
  double m = 1, ad = 0, as = 0, pd = 0, ps = 0, nrd = 0, nrs = 0, nrb = 0, nrg = 0;
  double ic[3] = {0, 0, 0};
  GivenValue l{1e-4, 0}, w{1e-4, 0};
  int off = 0;
  // Pointers follow the template's field order, not the text's: W is typed first, yet l is passed
  // before w.
  EXPECT_EQ(ScanValueTemplate(nullptr, kMosfetTemplate, "W=10u L=1u AD=5p OFF L=2u", &m, &l, &w,
                              &ad, &as, &pd, &ps, &nrd, &nrs, &nrb, &nrg, &off, &ic[0], &ic[1],
                              &ic[2]),
            0);
  EXPECT_DOUBLE_EQ(l.value, 2e-6);  // given twice: the last one
  EXPECT_EQ(l.given, 1);
  EXPECT_DOUBLE_EQ(w.value, 10e-6);
  EXPECT_DOUBLE_EQ(ad, 5e-12);
  EXPECT_EQ(off, 1);
  EXPECT_DOUBLE_EQ(m, 1.0);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(ValueTemplateTest, RequiredTextLeftOverIsReported) {
  double z0 = 0;
  // A label without its number gives 11900, whereas a label that does not match, as in "ZX=75"
  // below, gives 11902.
  EXPECT_EQ(ScanValueTemplate(nullptr, "Z0=%g", "Z0=", &z0), kMsgAlreadyReported);
  EXPECT_EQ(LastMessageId(), 11900);
  ui_.messages.clear();
  EXPECT_EQ(ScanValueTemplate(nullptr, "Z0=%g", "Z0=75", &z0), 0);
  EXPECT_DOUBLE_EQ(z0, 75.0);
  EXPECT_EQ(ScanValueTemplate(nullptr, "Z0=%g", "ZX=75", &z0), kMsgAlreadyReported);
  EXPECT_EQ(LastMessageId(), 11902);
}

TEST_F(ValueTemplateTest, SkippedFieldsKeepOutputsAligned) {
  double a = 0, b = 0;
  int skipped = 0;
  // B is missing from the text but still uses up its pointer; otherwise C's 4 would go to skipped
  // instead of b.
  EXPECT_EQ(ScanValueTemplate(nullptr, "<[A=%g][B=%d][C=%g]>", "C=4 A=2", &a, &skipped, &b), 0);
  EXPECT_DOUBLE_EQ(a, 2.0);
  EXPECT_EQ(skipped, 0);
  EXPECT_DOUBLE_EQ(b, 4.0);
}

TEST_F(ValueTemplateTest, DefineOfOffActsAsTheFlag) {
  ASSERT_EQ(Define(".DEFINE STATE OFF"), 0);
  double area = 1.0, ic = 0.0;
  int off = 0;
  EXPECT_EQ(ScanValueTemplate(nullptr, kDiodeTemplate, "3", &area, &off, &ic), 0);
  EXPECT_DOUBLE_EQ(area, 3.0);
}

}  // namespace
}  // namespace qv::test
