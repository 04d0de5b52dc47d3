// What the Preferences pages and the Global Settings dialog do to the values they edit:
// the typed numbers they accept, the snapshots Cancel puts back, and which options the
// dialog may change while an analysis is active.
#include <gtest/gtest.h>

#include <set>

#include "app/global_settings.h"
#include "app/global_settings_edit.h"
#include "app/preference_pages.h"
#include "app/preferences.h"
#include "core/analysis_kind.h"
#include "core/state_registry.h"
#include "netlist/statements/options_table.h"

namespace qv {
namespace {

class PreferencePagesTest : public ::testing::Test {
 protected:
  // ResetAllState comes first, so the texts and the settings applied afterwards are not wiped
  // again. The tests rely on the start this leaves: GMIN 1p, RELTOL 1m, ITL1 100, TEMP 27 and
  // method choice 1.
  void SetUp() override {
    ResetAllState();
    ResetGlobalSettingTexts(true);
    ApplyGlobalSettings(true);
  }
  void TearDown() override { ResetAllState(); }
  // The row found is used as an index without a check, so the option must be a name the table has.
  static std::string Text(const char* option) {
    return OptionsGlobals().texts[static_cast<std::size_t>(FindOptionRow(option))];
  }
  // Returned by value, so a test can type into the array as into the dialog's fields; nothing
  // stored changes until AcceptGlobalSettings gets it.
  static std::array<std::string, kGlobalSettingsCount> CurrentTexts() { return OptionsGlobals().texts; }
};

TEST_F(PreferencePagesTest, WarningTimeIsTakenOnlyWithinZeroToThirtySeconds) {
  struct Case {
    const char* typed;
    bool taken;
    double value;
  };
  // Both bounds belong to the range: 0 and 30 are taken, 30.0001 is not. A number may carry a
  // scale suffix (500m is 0.5) and blanks around it.
  const Case cases[] = {{"12", true, 12},   {"0", true, 0},      {"30", true, 30},   {"45", false, 3},
                        {"-1", false, 3},   {"abc", false, 3},   {"", false, 3},     {"500m", true, 0.5},
                        {" 7 ", true, 7},   {"30.0001", false, 3}};
  for (const Case& c : cases) {
    // Set anew for each case, so a refused entry must leave exactly this 3 behind.
    double value = 3;
    EXPECT_EQ(AcceptWarningTime(c.typed, value), c.taken) << c.typed;
    EXPECT_DOUBLE_EQ(value, c.value) << c.typed;
  }
}

TEST_F(PreferencePagesTest, AutoSaveMinutesMustBeAWholePositiveNumber) {
  int minutes = 10;
  EXPECT_TRUE(AcceptAutoSaveMinutes("3", minutes));
  EXPECT_EQ(minutes, 3);
  // The 3 accepted above stays in minutes through the loop; each refusal must leave it alone.
  for (const char* refused : {"0", "-2", "1.5", "x", ""}) {
    EXPECT_FALSE(AcceptAutoSaveMinutes(refused, minutes)) << refused;
    EXPECT_EQ(minutes, 3) << refused;
  }
}

TEST_F(PreferencePagesTest, EveryCheckBoxHasItsOwnIdAndValue) {
  std::set<int> ids;
  // Pointers to members can be compared only for equality, so a std::set cannot order them; the
  // addresses they give in one object can be ordered.
  std::set<const int*> values;  // the member each box sets, as its address in one record
  const PreferenceState& p = Preferences();
  // The sets outlive both pages, so an id or a member used on the options page and again on the
  // warnings page fails too.
  for (auto checks : {OptionsPageChecks(), WarningPageChecks()})
    for (const PreferenceCheck& c : checks) {
      EXPECT_TRUE(ids.insert(c.id).second) << c.label;
      EXPECT_TRUE(values.insert(&(p.*c.value)).second) << c.label;
    }
  EXPECT_EQ(OptionsPageChecks().size(), 27u);
  EXPECT_EQ(WarningPageChecks().size(), 10u);
  // The start asked for one past the last group is the end of the list, so the last group closes
  // like the others, at the next one's start.
  EXPECT_EQ(OptionsGroupStart(kOptionsGroupCount), static_cast<int>(OptionsPageChecks().size()));
}

TEST_F(PreferencePagesTest, CancelPutsBackWhatThePagesFound) {
  PreferenceState& p = Preferences();
  // The newest file goes to the front: after these two calls b.cir is at index 0 and a.cir at
  // index 1.
  RecentFileList().Add("a.cir");
  RecentFileList().Add("b.cir");
  const int slots = RecentFileList().count;
  // The snapshots must be taken before the first edit; the three together cover the fields changed
  // below.
  const OptionsSnapshot options = TakeOptionsSnapshot(p);
  const WarningsSnapshot warnings = TakeWarningsSnapshot(p);
  const AutoSaveSnapshot autoSave = TakeAutoSaveSnapshot(p);
  const int dcCheck = p.checkDcPathToGround;
  // Flipped from the value found, so the edit is a real change whatever the default is.
  p.checkDcPathToGround = !dcCheck;
  p.warningTime = 17;
  p.nodeRecalc = 5;
  // With one slot a.cir is lost, so putting back the count alone would not do: the texts must
  // return as well.
  SetRecentFileCount(p, 1);  // a smaller list drops entries
  TurnAllWarningsOn(p);
  // The value found was 1, which turning all warnings on would not change; setting 0 afterwards
  // gives the restore something to undo.
  p.quitWarning = 0;
  p.autoSaveMinutes = 99;
  p.autoSaveEvery = 1;
  RestoreOptionsSnapshot(options, p);
  RestoreWarningsSnapshot(warnings, p);
  RestoreAutoSaveSnapshot(autoSave, p);
  EXPECT_EQ(p.checkDcPathToGround, dcCheck);
  // The test never set these values before the snapshots, so the expected numbers are the ones
  // ResetAllState leaves.
  EXPECT_DOUBLE_EQ(p.warningTime, 3.0);
  EXPECT_EQ(p.nodeRecalc, 1000000);
  EXPECT_EQ(RecentFileList().count, slots);
  EXPECT_EQ(RecentFileList().texts[0], "b.cir");
  EXPECT_EQ(RecentFileList().texts[1], "a.cir");
  EXPECT_EQ(p.quitWarning, 1);
  EXPECT_EQ(p.autoSaveMinutes, 10);
  EXPECT_EQ(p.autoSaveEvery, 0);
}

// A count outside the range is moved to the nearer bound and not refused: 0 gives 1 slot, 50 gives
// 20.
TEST_F(PreferencePagesTest, RecentFileListSizeStaysWithinOneToTwenty) {
  PreferenceState& p = Preferences();
  SetRecentFileCount(p, 0);
  EXPECT_EQ(RecentFileList().count, 1);
  SetRecentFileCount(p, 50);
  EXPECT_EQ(RecentFileList().count, 20);
}

TEST_F(PreferencePagesTest, TypedGlobalSettingsBeyondTheirBoundsBecomeTheBound) {
  auto texts = CurrentTexts();
  texts[static_cast<std::size_t>(FindOptionRow("GMIN"))] = "0";
  texts[static_cast<std::size_t>(FindOptionRow("WIDTH"))] = "5000";
  texts[static_cast<std::size_t>(FindOptionRow("DIGIOLVL"))] = "7";
  texts[static_cast<std::size_t>(FindOptionRow("RELTOL"))] = "2m";
  texts[static_cast<std::size_t>(FindOptionRow("TEMP"))] = "99";  // no control: not the dialog's
  // Bounded rows get the bound's own text, as GMIN 0 becomes 1e-20, while RELTOL within its range
  // keeps the typed 2m and its value becomes 0.002. The true passed here leaves method choice 0,
  // where the reset state has 1.
  AcceptGlobalSettings(texts, true);
  EXPECT_EQ(Text("GMIN"), "1e-20");
  EXPECT_DOUBLE_EQ(OptionsGlobals().values.GMIN, 1e-20);
  EXPECT_EQ(Text("WIDTH"), "1000");
  EXPECT_EQ(Text("DIGIOLVL"), "5");
  EXPECT_EQ(Text("RELTOL"), "2m");
  EXPECT_DOUBLE_EQ(OptionsGlobals().values.RELTOL, 2e-3);
  EXPECT_EQ(Text("TEMP"), "27");
  EXPECT_EQ(OptionsGlobals().g_methodChoice, 0);
}

TEST_F(PreferencePagesTest, WhileAnAnalysisIsActiveOnlyRunChangeableOptionsAreOpen) {
  const int gmin = FindOptionRow("GMIN"), reltol = FindOptionRow("RELTOL");
  EXPECT_TRUE(GlobalSettingEditable(gmin));
  EXPECT_TRUE(GlobalDefaultsAvailable());
  // Kind 0 counts as an active analysis, so zero must not be used to mean that none is running.
  CurrentAnalysis().g_analysisKind = 0;
  EXPECT_FALSE(GlobalSettingEditable(gmin));
  EXPECT_TRUE(GlobalSettingEditable(reltol));
  EXPECT_FALSE(GlobalDefaultsAvailable());
  // A row the circuit has set is locked even if its option could otherwise change during a run.
  GlobalSettingsTable()[static_cast<std::size_t>(reltol)].given = true;  // the circuit's .OPTIONS set it
  EXPECT_FALSE(GlobalSettingEditable(reltol));
  EXPECT_TRUE(GlobalMethodEditable());
  // The method has its own flag for being given by the circuit; the running analysis alone did not
  // lock it.
  OptionsGlobals().g_methodGiven = 1;
  EXPECT_FALSE(GlobalMethodEditable());
  // OK then keeps the locked rows and the method.
  auto texts = CurrentTexts();
  // The two rows are locked for different reasons: GMIN because an analysis is active, RELTOL
  // because it is marked as given.
  texts[static_cast<std::size_t>(gmin)] = "1n";
  texts[static_cast<std::size_t>(reltol)] = "5m";
  // With the method open, true would set choice 0, so the 1 expected below shows that the lock
  // held.
  AcceptGlobalSettings(texts, true);
  EXPECT_EQ(Text("GMIN"), "1p");
  EXPECT_EQ(Text("RELTOL"), "1m");
  EXPECT_EQ(OptionsGlobals().g_methodChoice, 1);
}

TEST_F(PreferencePagesTest, PowerDefaultsDifferOnlyWhereThePowerColumnDoes) {
  // The second argument selects the power default. Defaults are compared as text, so the unit and
  // the spelling count: 1uA, 1e6.
  EXPECT_EQ(GlobalSettingDefaultText(FindOptionRow("ABSTOL"), true), "1uA");
  EXPECT_EQ(GlobalSettingDefaultText(FindOptionRow("ABSTOL"), false), "1pA");
  EXPECT_EQ(GlobalSettingDefaultText(FindOptionRow("R_NODE_GND"), true), "1e6");
  EXPECT_EQ(GlobalSettingDefaultText(FindOptionRow("WIDTH"), true), "80");
}

TEST_F(PreferencePagesTest, CancelRestoresTheGlobalSettingTexts) {
  // Accepting changes both the ITL1 text and the method choice (1 to 0), so the snapshot has to
  // hold both.
  const GlobalSettingsSnapshot found = TakeGlobalSettingsSnapshot();
  auto texts = CurrentTexts();
  texts[static_cast<std::size_t>(FindOptionRow("ITL1"))] = "500";
  AcceptGlobalSettings(texts, true);
  RestoreGlobalSettingsSnapshot(found);
  EXPECT_EQ(Text("ITL1"), "100");
  EXPECT_EQ(OptionsGlobals().g_methodChoice, 1);
}

}  // namespace
}  // namespace qv
