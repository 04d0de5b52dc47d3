// The Save Curves page and a user source, the user's whole way: the example RC schematic's
// transient run (Alt+1, F2), F10 on its analysis window, V(OUT) ticked and saved into a
// waveform file under a typed name; then a new schematic drawn with a User Source whose
// FILE and EXPRESSION are typed into its attribute dialog, a 1 kOhm resistor across it
// and grounds, its limits typed, saved; the saved circuit run by the program
// (`quasivolt player.cir /T`) plays the RC step back: V(R1) = 1 - exp(-t / RC).
#include "tests/app/user_paths/user_path_fixture.h"

#include <QListWidget>

#include "analysis/limits_fields.h"
#include "circuit/pin_geometry.h"
#include "plot/g2d_doc.h"
#include "plot/ui/g2d_view.h"
#include "plot/ui/plot_properties_sheet.h"
#include "app/run_entry.h"
#include "tests/plot/ui/property_sheet_pages.h"

namespace qv::test_ui {
namespace {

constexpr int kCurveList = 15701, kSaveButton = 15702, kSaveName = 15705, kSaveFile = 15707;

// Selects the attribute's row of the dialog (as a click on its line does).
void SelectAttribute(CAttributeDlg& dialog, int id) {
  int row = -1;
  for (int r = 0; dialog.Edit().Row(r); ++r)
    if (dialog.Edit().Row(r)->keyId == id) row = r;
  ASSERT_GE(row, 0) << "no attribute " << id;
  dialog.SelectRow(row);
}

TEST_F(UserPathTest, ACurveSavedOnTheSaveCurvesPagePlaysThroughAUserSourceFromTheCommandLine) {
  CCirView* rc = OpenExampleSchematic();
  ASSERT_TRUE(rc);
  BoxAnswerer boxes(kButtonOk);
  ASSERT_TRUE(StartAnalysisByKey(Qt::Key_1));
  CG2DDoc& analysis = AnalysisDocumentOf(rc->Doc());
  analysis.runEnded = 0;
  MainKey(Qt::Key_F2);
  ASSERT_TRUE(WaitFor([&] { return analysis.runEnded == 1; }));
  CG2DView* plot = AnalysisViewOf(analysis);
  ASSERT_TRUE(plot);

  // F10 on the analysis window: the Save Curves page.
  const fs::path waves = home.path() / "curves.usr";
  bool saved = false;
  WhenModalShows([&](QWidget* dialog) {
    auto* sheet = dynamic_cast<CPropertySheet2*>(dialog);
    ASSERT_TRUE(sheet) << "F10 opened no properties";
    test::ShowSheetPage(sheet, "Save Curves");
    auto* curves = dynamic_cast<QListWidget*>(FindControl(sheet, kCurveList));
    ASSERT_TRUE(curves && curves->count() == 1);
    test::FocusForInput(curves);
    curves->setCurrentRow(0);
    Key(Qt::Key_Space);
    ASSERT_EQ(curves->item(0)->checkState(), Qt::Checked);
    Type(FindControl(sheet, kSaveName), "rc out");
    // The fields below are reached with Tab and the sheet closed with Return (its OK), as
    // on a screen that cuts off the sheet's foot: it is taller than an 800-pixel screen.
    QWidget* file = FindControl(sheet, kSaveFile);
    ASSERT_TRUE(file);
    for (int tabs = 0; tabs < 10 && !file->hasFocus(); ++tabs) Key(Qt::Key_Tab);
    ASSERT_TRUE(file->hasFocus()) << "Tab never reached the file field";
    Key(Qt::Key_A, Qt::ControlModifier);
    test::TypeText(file, QString::fromStdString(waves.string()));
    test::LetEventsArrive();
    Key(Qt::Key_Tab);
    ASSERT_TRUE(FindControl(sheet, kSaveButton)->hasFocus()) << "Save follows the file field";
    Key(Qt::Key_Space);
    saved = true;
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(file->hasFocus());
    Key(Qt::Key_Return);
  });
  test::FocusForInput(plot);
  test::PressKey(plot, Qt::Key_F10);
  ASSERT_TRUE(WaitFor([&] { return saved && !QApplication::activeModalWidget(); }, 30000));
  const fs::path written = fs::exists(fs::path(waves).replace_extension(".USR")) ? fs::path(waves).replace_extension(".USR") : waves;
  ASSERT_TRUE(fs::exists(written));
  rc->ActivateFrame();
  MainKey(Qt::Key_F3);
  ASSERT_TRUE(WaitFor([] { return LimitsWindow() == nullptr; }, 10000));

  // The player: a user source of the saved curve across a resistor.
  CCirView* view = NewSchematic();
  ASSERT_TRUE(view);
  CircuitElement* source = Place(view, "User Source", {10, 10}, [&](CAttributeDlg& d) {
    SelectAttribute(d, kAttrFile);
    TypeAttributeValue(d, QString::fromStdString(written.string()));
    SelectAttribute(d, AttributeIdFromName("EXPRESSION"));
    TypeAttributeValue(d, "rc out");
    PressOk(&d);
  });
  ASSERT_TRUE(source);
  CircuitElement* r1 = Place(view, "Resistor", GetPinPosition(source, 0), [&](CAttributeDlg& d) {
    SelectAttribute(d, kAttrValue);
    TypeAttributeValue(d, "1k");
    PressOk(&d);
  });
  ASSERT_TRUE(r1);
  EXPECT_EQ(GetAttributeValue(r1, kAttrPart), "R1");
  for (GridPoint at : {GetPinPosition(source, 1), GetPinPosition(r1, 1)})
    ASSERT_TRUE(PlaceWithoutDialog(view, "Ground", at));

  view->ActivateFrame();
  CAnalysisLimitsDlg* limits = StartAnalysisByKey(Qt::Key_1);
  ASSERT_TRUE(limits) << (boxes.texts.empty() ? "" : boxes.texts.back());
  TypeLimitsField(limits, kTranTimeRange, "500u");
  TypeLimitsCell(limits, 0, kColumnYExpression, "V(R1)");
  ClickNumericOutputIcon(limits, 0);
  MainKey(Qt::Key_F3);
  ASSERT_TRUE(WaitFor([] { return LimitsWindow() == nullptr; }, 10000));
  view->ActivateFrame();
  const fs::path player = home.path() / "player.cir";
  ASSERT_TRUE(SaveAs(player));
  for (const std::string& text : boxes.texts) ADD_FAILURE() << "the program said: " << text;

  ExpectRcStepRun(player, 1e3, 3e-3, 10);
}

}  // namespace
}  // namespace qv::test_ui
