// The Change Attribute dialog from the main window (Edit > Change Attributes): the types
// of the drawing listed, a type chosen fills the parts, the parts fill the names, and
// Apply changes the value of the chosen parts while the dialog stays open. Apply Display
// Attributes gives the selected part's attribute places to its kind.
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "editor/apply_display_attributes.h"
#include "editor/part_placement.h"
#include "editor/ui/change_attribute_dialog.h"
#include "tests/editor/ui/schematic_editing_fixture.h"

namespace qv::test_ui {
namespace {

class ChangeAttributeDialogTest : public EditingWindowTest {
 protected:
  // A new schematic with two resistors placed side by side.
  std::vector<CircuitElement*> TwoResistors(CCirView& view) {
    std::vector<CircuitElement*> resistors;
    for (int x : {10, 20}) {
      CircuitElement* r = AddPartAt(view.Doc(), Component("Resistor"), 0, {x, 10});
      EXPECT_NE(r, nullptr);
      if (!r || !PlaceNewPart(view.Doc(), *r, nullptr, view.Measure())) return {};
      resistors.push_back(r);
    }
    return resistors;
  }
};

TEST_F(ChangeAttributeDialogTest, ApplyChangesTheChosenPartsValue) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  const std::vector<CircuitElement*> resistors = TwoResistors(*view);
  ASSERT_EQ(resistors.size(), 2u);
  SetAttributeValue(view->Doc().circuit, *resistors[0], kAttrValue, std::string_view("1k"));
  SetAttributeValue(view->Doc().circuit, *resistors[1], kAttrValue, std::string_view("1k"));
  const std::string second = GetAttributeValue(resistors[1], kAttrPart);
  bool ran = false;
  WhenModalShows([&](QWidget* dialog) {
    ASSERT_EQ(dialog->objectName(), "ChangeAttribute");
    ran = true;
    auto* actions = dialog->findChild<QListWidget*>("Action");
    auto* types = dialog->findChild<QListWidget*>("Type");
    auto* parts = dialog->findChild<QListWidget*>("Component");
    auto* names = dialog->findChild<QListWidget*>("Name");
    actions->setCurrentRow(2);  // Change
    ASSERT_EQ(types->count(), 1);
    types->item(0)->setSelected(true);
    ASSERT_EQ(parts->count(), 2);
    parts->findItems(QString::fromStdString(second), Qt::MatchExactly).value(0)->setSelected(true);
    const auto value = names->findItems("VALUE", Qt::MatchExactly);
    ASSERT_EQ(value.size(), 1);
    value[0]->setSelected(true);
    dialog->findChild<QLineEdit*>("Value")->setText("2k2");
    dialog->findChild<QPushButton*>("Apply")->click();
    EXPECT_TRUE(dialog->isVisible()) << "Apply keeps the dialog";
    dialog->findChild<QPushButton*>("Close")->click();
  });
  window->Command(kChangeAttributesCommand);
  EXPECT_TRUE(ran);
  EXPECT_EQ(GetAttributeValue(resistors[0], kAttrValue), "1k");
  EXPECT_EQ(GetAttributeValue(resistors[1], kAttrValue), "2k2");
}

// Apply Display Attributes from the main window: with one resistor selected, OK gives its
// value's place and shown flag to the other resistor.
TEST_F(ChangeAttributeDialogTest, ApplyDisplayAttributesCopiesThePlacesOfTheSelectedPart) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  const std::vector<CircuitElement*> resistors = TwoResistors(*view);
  ASSERT_EQ(resistors.size(), 2u);
  for (CircuitElement* r : resistors) r->style.flags = 0;
  AttributeRecord* value = SetAttributeValue(view->Doc().circuit, *resistors[0], kAttrValue, std::string_view("1k"));
  SetAttributeValue(view->Doc().circuit, *resistors[1], kAttrValue, std::string_view("2k"));
  value->offsetX = 40;
  value->displayFlags |= kAttrShowValue;
  resistors[0]->style.flags = kStyleSelected;
  std::string description;
  WhenModalShows([&](QWidget* dialog) {
    ASSERT_EQ(dialog->objectName(), "ApplyDisplayAttributes");
    description = dialog->findChild<QLabel*>("Description")->text().toStdString();
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  window->Command(kApplyDisplayAttributesCommand);
  EXPECT_EQ(description.rfind("Apply Display Properties of " + GetAttributeValue(resistors[0], kAttrPart), 0), 0u)
      << description;
  const AttributeRecord* copied = FindAttribute(resistors[1], kAttrValue);
  EXPECT_EQ(copied->offsetX, 40);
  EXPECT_TRUE(copied->displayFlags & kAttrShowValue);
  EXPECT_EQ(copied->value, "2k") << "values stay";
}

}  // namespace
}  // namespace qv::test_ui
