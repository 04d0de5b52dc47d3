// The Stepping dialog's page rules: flags, remembered texts per method, defaults from a
// nominal value, captions, All On / All Off and the exchange with the analysis document.
#include <gtest/gtest.h>

#include "sweep/stepping_dialog_pages.h"

namespace qv {
namespace {

TEST(SteppingDialogPages, FlagsSplitAndJoinAgain) {
  const StepMethod methods[] = {StepMethod::Linear, StepMethod::Log, StepMethod::List};
  const StepType types[] = {StepType::Component, StepType::Model, StepType::Symbolic, StepType::Temperature};
  for (StepMethod m : methods)
    for (StepType t : types)
      for (bool on : {false, true}) {
        // Each of the 24 combinations must survive the round trip, which holds only if method,
        // type and the enabled bit do not overlap. The true passed to TypeOfFlags stands for a
        // circuit with defines, without which Symbolic would not come back.
        const std::uint32_t flags = FlagsOf(m, t, on);
        EXPECT_EQ(MethodOfFlags(flags), m);
        EXPECT_EQ(TypeOfFlags(flags, true), t);
        EXPECT_EQ((flags & kStepEnabled) != 0, on);
      }
  EXPECT_EQ(FlagsOf(StepMethod::Linear, StepType::Component, false), kStepNewFlags);
  EXPECT_EQ(FlagsOf(StepMethod::List, StepType::Symbolic, true), 0x40u | 0x20u | 0x10u);
  // A stored Symbolic entry of a circuit without defines shows as Component.
  EXPECT_EQ(TypeOfFlags(kStepSymbolic | kStepLinear, false), StepType::Component);
}

TEST(SteppingDialogPages, DefaultsFromTheNominalValue) {
  // A range runs from half to twice the nominal value, and the linear step is a fifth of it: (2000
  // - 500) / 5 = 300. Log uses a factor of 2, and a list takes the half, the nominal and the
  // double. A nonzero last field marks an integer parameter, stepped from 1 to that number by 1
  // whatever its nominal value.
  struct Case {
    StepMethod method;
    SteppingNominal nominal;
    const char *from, *to, *step;
  } cases[] = {
      {StepMethod::Linear, {true, true, 1000, 0}, "500", "2000", "300"},
      {StepMethod::Log, {true, true, 1000, 0}, "500", "2000", "2"},
      {StepMethod::List, {true, true, 1000, 0}, "500,1000,2000", "", ""},
      {StepMethod::Linear, {true, true, 0.5, 3}, "1", "3", "1"},   // LEVEL of an NMOS model
      {StepMethod::Linear, {true, false, 0, 0}, "", "", ""},        // a parameter not given
      {StepMethod::Linear, {false, true, 1000, 0}, "", "", ""},     // not bound: left alone
  };
  for (const Case& c : cases) {
    SteppingEntry e;
    FillDefaultTexts(e, c.method, c.nominal);
    EXPECT_EQ(e.fromText, c.from);
    EXPECT_EQ(e.toText, c.to);
    EXPECT_EQ(e.stepText, c.step);
  }
  // Only empty texts are filled; the step follows the range present.
  SteppingEntry e;
  e.fromText = "1k";
  FillDefaultTexts(e, StepMethod::Linear, {true, true, 1000, 0});
  EXPECT_EQ(e.fromText, "1k");
  EXPECT_EQ(e.toText, "2000");
  // The typed 1k is the lower end, so the step is (2000 - 1000) / 5 = 200 and not the 300 of the
  // full default range.
  EXPECT_EQ(e.stepText, "200");
}

TEST(SteppingDialogPages, IntegerParametersOfTheModelTypes) {
  EXPECT_EQ(IntegerParameterHigh("D", "LEVEL"), 2);
  EXPECT_EQ(IntegerParameterHigh("NMOS", "level"), 3);
  EXPECT_EQ(IntegerParameterHigh("OPA", "TYPE"), 3);
  // 0 means that the parameter is not an integer one for this model type; the same name can be one
  // for another type, as LEVEL is for D.
  EXPECT_EQ(IntegerParameterHigh("NPN", "LEVEL"), 0);
  EXPECT_EQ(IntegerParameterHigh("D", "IS"), 0);
}

TEST(SteppingDialogPages, EachMethodKeepsItsOwnTexts) {
  SteppingEntry e;
  e.fromText = "1k", e.toText = "3k", e.stepText = "1k";
  // Remembering has to come before restoring, which overwrites the three texts in the entry. A
  // method with nothing remembered restores empty texts.
  RememberMethodTexts(e, StepMethod::Linear);
  RestoreMethodTexts(e, StepMethod::Log);
  EXPECT_EQ(e.fromText, "");
  e.fromText = "10", e.toText = "1000", e.stepText = "10";
  RememberMethodTexts(e, StepMethod::Log);
  RestoreMethodTexts(e, StepMethod::Linear);
  EXPECT_EQ(e.fromText + e.toText + e.stepText, "1k3k1k");
  RestoreMethodTexts(e, StepMethod::Log);
  EXPECT_EQ(e.toText, "1000");
}

TEST(SteppingDialogPages, CaptionsAndAllOnAllOff) {
  // The third entry stays blank on purpose, to show the caption and the All On rule for an unused
  // tab.
  std::array<SteppingEntry, 3> entries;
  entries[0].name = "R1", entries[0].parameter = "Value";
  entries[1].name = "NMOS MN", entries[1].parameter = "VTO";
  EXPECT_EQ(SteppingTabCaption(0, entries[0]), "1:R1.Value");
  EXPECT_EQ(SteppingTabCaption(1, entries[1]), "2:NMOS MN.VTO");
  EXPECT_EQ(SteppingTabCaption(2, entries[2]), "3:");
  SetAllStepIt(entries, true);
  EXPECT_TRUE(entries[0].InUse() && entries[1].InUse());
  EXPECT_FALSE(entries[2].InUse()) << "a tab with an empty Step What stays off";
  SetAllStepIt(entries, false);
  EXPECT_FALSE(entries[0].InUse() || entries[1].InUse());
}

TEST(SteppingDialogPages, TheDocumentTakesWhatTheDialogHolds) {
  SteppingTable table;
  // The first index is the kind of analysis, the second the tab.
  table.entries[1][4].name = "C1";
  SteppingDialogData data = LoadSteppingDialog(table, 1);
  EXPECT_EQ(data.entries[4].name, "C1");
  EXPECT_FALSE(StoreSteppingDialog(data, table, 0)) << "nothing switched on";
  data.entries[0].name = "R1";
  data.entries[0].fromText = "1k,2k";
  data.entries[0].flags = FlagsOf(StepMethod::List, StepType::Component, true);
  data.simultaneous = true;
  // The whole set is written, not only the entries in use, so the C1 loaded from kind 1 goes along
  // to kind 0.
  EXPECT_TRUE(StoreSteppingDialog(data, table, 0));
  EXPECT_EQ(table.entries[0][0].fromText, "1k,2k");
  // 0x40 + 0x10 + 0x08: the bits of the enabled symbolic list tested above, with 0x08 for
  // Component in place of 0x20 for Symbolic.
  EXPECT_EQ(table.entries[0][0].flags, 0x58u);
  EXPECT_EQ(table.simultaneous[0], 1);
  EXPECT_EQ(table.entries[0][4].name, "C1") << "kind 1's entries went to kind 0";
  // The same data was accepted for kind 0, so the refusal comes from the kind alone.
  EXPECT_FALSE(StoreSteppingDialog(data, table, 9));
}

}  // namespace
}  // namespace qv
