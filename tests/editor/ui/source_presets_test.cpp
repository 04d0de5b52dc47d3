// The preset buttons of a source's waveform pages in the part attribute dialog: Save
// Settings keeps the VALUE under a named button of the shown page, Default Settings brings the page's built-in buttons back.
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "editor/part_placement.h"
#include "editor/source_waveform_tabs.h"
#include "editor/ui/part_attribute_dialog.h"
#include "editor/ui/preset_save_dialog.h"
#include "editor/ui/source_waveform_pages.h"
#include "tests/editor/ui/schematic_editing_fixture.h"

namespace qv::test_ui {
namespace {

// Places a voltage source on a new schematic, gives it a pulse VALUE and runs its attribute
// dialog, working the buttons from callbacks while the dialogs are open. Each callback is set
// before the call that opens its dialog, because that call returns only when the dialog closes.
// SourcePresetSlot is read before, during and after the run, so the stored slot is checked as well
// as the button's caption.
class SourcePresetsTest : public EditingWindowTest {};

TEST_F(SourcePresetsTest, SaveSettingsNamesAButtonAndDefaultSettingsRestoresThePage) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  CircuitElement* source = AddPartAt(view->Doc(), Component("VSpice"), 0, {10, 10});
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(PlaceNewPart(view->Doc(), *source, nullptr, view->Measure()));
  SetAttributeValue(view->Doc().circuit, *source, kAttrValue, std::string_view("DC 0 AC 1 0 PULSE 0 2 1n 1n 1n 5n 20n"));
  // The Pulse page's five buttons are all named: none is offered, the user picks one.
  ASSERT_EQ(FirstFreePresetSlot(0, kSourceTabPulse), -1);
  const int slot = 5;
  // Kept as a copy, since the slot is overwritten by the save and the last check needs the old
  // name.
  const SourcePreset before = SourcePresetSlot(0, kSourceTabPulse, slot);
  bool saved = false;
  std::string caption;
  WhenModalShows([&](QWidget* dialog) {
    auto* d = dynamic_cast<CAttributeDlg*>(dialog);
    ASSERT_NE(d, nullptr);
    auto* pages = d->findChild<SourceWaveformPages*>("SourceTabs");
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->currentIndex(), kSourceTabPulse);
    // Set before the SaveSettings click below, which opens this second dialog on top of the first.
    WhenModalShows([&](QWidget* save) {
      auto* radio = save->findChild<QRadioButton*>(QString("Slot%1").arg(slot));
      ASSERT_NE(radio, nullptr);
      EXPECT_FALSE(radio->isChecked()) << "no free slot: none checked";
      EXPECT_EQ(radio->text().toStdString(), before.name);
      radio->setChecked(true);
      save->findChild<QLineEdit*>("ButtonName")->setText("Fast");
      save->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      saved = true;
    });
    d->findChild<QPushButton*>("SaveSettings")->click();
    // Searched within the Pulse page alone, so a button of the same name on another page can't be
    // found instead.
    QPushButton* button = pages->widget(kSourceTabPulse)->findChild<QPushButton*>(QString("Preset%1").arg(slot));
    ASSERT_NE(button, nullptr);
    caption = button->text().toStdString();
    EXPECT_EQ(SourcePresetSlot(0, kSourceTabPulse, slot).setting, "DC 0 AC 1 0 PULSE 0 2 1n 1n 1n 5n 20n");
    d->findChild<QPushButton*>("DefaultSettings")->click();
    d->reject();
  });
  RunPartAttributeDialog(view, view->Doc(), *source, false);
  // A failed ASSERT in a callback leaves only that callback, so this flag proves the save steps
  // ran to their end.
  EXPECT_TRUE(saved);
  EXPECT_EQ(caption, "Fast");
  EXPECT_EQ(SourcePresetSlot(0, kSourceTabPulse, slot).name, before.name) << "Default Settings restored the page";
}

}  // namespace
}  // namespace qv::test_ui
