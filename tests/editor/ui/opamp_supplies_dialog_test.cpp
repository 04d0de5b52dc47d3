// An opamp of the Boyle level written back by its attribute dialog gets its supplies: the
// message says so (with its check box for the warning preference), the page "Power
// Supplies" holds the two batteries and the opamp's supply pins carry their names.
#include <QListWidget>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/pin_geometry.h"
#include "editor/editor_settings.h"
#include "editor/opamp_supplies.h"
#include "editor/page_operations.h"
#include "editor/part_placement.h"
#include "editor/ui/part_attribute_dialog.h"
#include "tests/editor/ui/schematic_editing_fixture.h"

namespace qv::test_ui {
namespace {

class OpampSuppliesDialogTest : public EditingWindowTest {};

TEST_F(OpampSuppliesDialogTest, OkOnABoyleOpampAddsItsSupplies) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  for (CircuitPage& page : view->Doc().circuit.pages)
    if (page.type == kPageText && page.text) {
      page.text->SetText(".MODEL BOYLE OPA (LEVEL=3 VCC=12 VEE=-12)\r\n");
      break;
    }
  CircuitElement* opamp = AddPartAt(view->Doc(), Component("Opamp"), 0, {20, 20});
  ASSERT_NE(opamp, nullptr);
  ASSERT_TRUE(PlaceNewPart(view->Doc(), *opamp, nullptr, view->Measure()));
  SetAttributeValue(view->Doc().circuit, *opamp, kAttrModel, std::string_view("BOYLE"));
  ASSERT_NE(EditorPrefs().opampPowerWarning, nullptr) << "the preferences are published";
  BoxAnswerer boxes(1);
  WhenModalShows([&](QWidget* dialog) { static_cast<CAttributeDlg*>(dialog)->accept(); });
  ASSERT_TRUE(RunPartAttributeDialog(view, view->Doc(), *opamp, false));
  ASSERT_EQ(boxes.count, 1);
  EXPECT_NE(boxes.texts[0].find("Opamp power supplies added."), std::string::npos) << boxes.texts[0];
  const int page = FindPageByName(view->Doc(), "Power Supplies");
  ASSERT_GE(page, 0);
  int batteries = 0;
  for (const CircuitElement& e : view->Doc().circuit.elements)
    batteries += e.kind == kElementPart && e.page == page && e.ElectricalType() == 1;
  EXPECT_EQ(batteries, 2);
  const GridPoint vc = GetPinPosition(opamp, kOpampPositiveSupplyPin);
  bool named = false;
  for (const GridTextRecord& t : view->Doc().circuit.gridTexts) named |= t.text == "VC" && t.x == vc.x && t.y == vc.y;
  EXPECT_TRUE(named);
}

}  // namespace
}  // namespace qv::test_ui
