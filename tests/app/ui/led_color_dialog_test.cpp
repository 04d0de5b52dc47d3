// The LED Color dialog reached from the part attribute dialog of a placed part with LED
// attributes: it opens on the part's type, OK gives the part the chosen type (after the
// attribute dialog's OK), Add, Edit and Delete change the program's list, which stays
// changed after a Cancel and is saved with the settings.
#include <QListWidget>

#include "app/led_color_types.h"
#include "app/settings_file.h"
#include "app/ui/led_color_dialog.h"
#include "circuit/attribute_ops.h"
#include "editor/ui/part_attribute_dialog.h"
#include "platform/property_sheet.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

class LedColorDialogTest : public MainWindowTest {
 protected:
  static void LedScreenshot(QWidget* window, const char* name) {
    if (const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !folder.isEmpty())
      window->grab().save(folder + "/" + name + ".png");
  }
  // A part of the example schematic given LED attributes.
  CircuitElement* LedPart(CCirView* view, const char* colour, const char* index) {
    CCirDoc& doc = view->Doc();
    CircuitElement* part = nullptr;
    for (CircuitElement& element : doc.circuit.elements)
      if (element.kind == kElementPart && element.definition) {
        part = &element;
        break;
      }
    if (!part) return nullptr;
    SetAttributeValue(doc.circuit, *part, "COLOR", std::string_view(colour));
    SetAttributeValue(doc.circuit, *part, "COLOR_INDEX", std::string_view(index));
    return part;
  }
  // Runs the attribute dialog on the part: the action runs in the LED Color dialog opened
  // by the button, which closes with its button; the attribute dialog then closes with OK.
  void RunLedDialog(CCirView* view, CircuitElement& part, const std::function<void(CLEDColorDlg*)>& action, int button) {
    WhenModalShows([&](QWidget* dialog) {
      auto* attributes = dynamic_cast<CAttributeDlg*>(dialog);
      ASSERT_TRUE(attributes);
      auto* led = attributes->findChild<QPushButton*>("LedColor");
      ASSERT_TRUE(led && led->isVisible());
      WhenModalShows([&](QWidget* inner) {
        auto* colours = dynamic_cast<CLEDColorDlg*>(inner);
        ASSERT_TRUE(colours);
        action(colours);
        FindControlAs<QPushButton>(colours, button)->click();
      });
      led->click();
      attributes->accept();
    });
    RunPartAttributeDialog(window->Frame(), view->Doc(), part, false);
  }
};

TEST_F(LedColorDialogTest, OpensOnThePartsTypeAndOkGivesThePartTheChosenOne) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  CircuitElement* part = LedPart(view, "Green,2.1,0.015", "2");
  ASSERT_TRUE(part);
  RunLedDialog(
      view, *part,
      [](CLEDColorDlg* dialog) {
        EXPECT_EQ(dialog->List()->count(), 4);
        EXPECT_EQ(dialog->List()->currentRow(), 1);
        EXPECT_EQ(dialog->List()->item(1)->text(), "Green,2.1,0.015");
        dialog->List()->setCurrentRow(2);
        LedScreenshot(dialog, "led-color");
      },
      kIdOk);
  EXPECT_EQ(GetAttributeValue(part, "COLOR"), "Blue,3.4,0.012");
  EXPECT_EQ(GetLedColorType(part), 12);
}

TEST_F(LedColorDialogTest, AnUnknownTypeIsAddedAndListChangesStayAfterCancel) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  CircuitElement* part = LedPart(view, "Amber,2.05", "32");
  ASSERT_TRUE(part);
  RunLedDialog(
      view, *part,
      [](CLEDColorDlg* dialog) {
        ASSERT_EQ(dialog->List()->count(), 5);
        EXPECT_EQ(dialog->List()->currentRow(), 4);
        EXPECT_EQ(dialog->List()->item(4)->text(), "Amber,2.05,.015");
        // Yellow deleted; the selection stays on line 0.
        dialog->List()->setCurrentRow(0);
        FindControlAs<QPushButton>(dialog, kLedDelete)->click();
        EXPECT_EQ(dialog->List()->currentRow(), 0);
        EXPECT_EQ(dialog->List()->item(0)->text(), "Green,2.1,0.015");
        // Edited: a comma typed into VOn is dropped.
        WhenModalShows([](QWidget* item) {
          auto* on = FindControlAs<QLineEdit>(item, kLedItemOnVoltage);
          ASSERT_TRUE(on);
          on->setText("2,2");
          LedScreenshot(item, "led-color-item");
          FindControlAs<QPushButton>(item, kIdOk)->click();
        });
        FindControlAs<QPushButton>(dialog, kLedEdit)->click();
        EXPECT_EQ(dialog->List()->item(0)->text(), "Green,22,0.015");
        // Added with empty texts: the defaults.
        WhenModalShows([](QWidget* item) {
          FindControlAs<QLineEdit>(item, kLedItemName)->setText("White");
          FindControlAs<QPushButton>(item, kIdOk)->click();
        });
        FindControlAs<QPushButton>(dialog, kLedAdd)->click();
        EXPECT_EQ(dialog->List()->currentRow(), 4);
        EXPECT_EQ(dialog->List()->item(4)->text(), "White,2,.015");
      },
      kIdCancel);
  EXPECT_EQ(GetAttributeValue(part, "COLOR"), "Amber,2.05");
  ASSERT_EQ(LedColorTypes().size(), 5u);
  EXPECT_EQ(LedColorTypes()[0], (LedColorType{"Green", "22", "0.015", 2}));
  ASSERT_EQ(SaveSettings(), kMsgOk);
  EXPECT_NE(ReadFile(App().settingsPath).find("Type_5=White,2,.015,0"), std::string::npos);
}

TEST_F(LedColorDialogTest, DefaultRestoresTheFourTypes) {
  LedColorTypes().clear();
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  CircuitElement* part = LedPart(view, "Red,1.7,0.015", "9");
  ASSERT_TRUE(part);
  RunLedDialog(
      view, *part,
      [](CLEDColorDlg* dialog) {
        EXPECT_EQ(dialog->List()->count(), 1);
        FindControlAs<QPushButton>(dialog, kCommandLoadDefaults)->click();
        ASSERT_EQ(dialog->List()->count(), 4);
        EXPECT_EQ(dialog->List()->item(0)->text(), "Yellow,2.0,0.015");
        EXPECT_EQ(dialog->List()->item(3)->text(), "Red,1.7,0.015");
      },
      kIdCancel);
  EXPECT_EQ(LedColorTypes().size(), 4u);
}

}  // namespace
}  // namespace qv::test_ui
