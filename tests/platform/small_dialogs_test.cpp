// The text prompt and list selection dialogs, and the chooser that deletes plot windows.
#include "platform/small_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/document_list.h"
#include "platform/control_ids.h"
#include "platform/dialog_controls.h"
#include "platform/window_layer.h"
#include "tests/platform/qt_test_support.h"

namespace qv {
namespace {

using test::WhenModalShows;

// Checks small modal dialogs by the results they hand back. A test fills in a request or dialog
// object, queues its clicks with WhenModalShows, and then calls Run, DoModal or
// ChoosePlotDocuments, which blocks until the queued lambda presses a button. Return codes, texts
// and indices are read only after that call. The assertion here leaves just this helper, so a
// missing button fails the test but the rest of the lambda still runs.
void ClickButtonCentre(QWidget* dialog, int id) {
  auto* button = FindControlAs<QPushButton>(dialog, id);
  ASSERT_TRUE(button) << id;
  QTest::mouseClick(button, Qt::LeftButton);
}

TEST(TextPrompt, AReadOnlyRequestKeepsItsTextWithTheFocusOnOk) {
  TextPromptRequest request;
  request.text = "R1";
  request.flags = kPromptReadOnly | kPromptCaption;
  request.caption = "Part";
  request.templateId = 12209;
  WhenModalShows([](QWidget* dialog) {
    auto* edit = FindControlAs<QLineEdit>(dialog, 115);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(dialog->windowTitle(), "Part");
    // A read-only QLineEdit stops typing, not setText, so the edit really holds "changed" when OK
    // is pressed and the request must ignore it.
    edit->setText("changed");
    ClickButtonCentre(dialog, kIdOk);
  });
  EXPECT_EQ(request.Run(), kIdOk);
  EXPECT_EQ(request.text, "R1");
}

TEST(TextPrompt, ALimitOfNineTakesEightCharacters) {
  TextPromptRequest request;
  request.textLimit = 9;
  request.templateId = 12209;
  WhenModalShows([](QWidget* dialog) {
    // Eleven keys are sent and eight are kept: the limit is one more than the number of characters
    // accepted.
    QTest::keyClicks(FindControl(dialog, 115), "abcdefghijk");
    ClickButtonCentre(dialog, kIdOk);
  });
  EXPECT_EQ(request.Run(), kIdOk);
  EXPECT_EQ(request.text, "abcdefgh");
  WhenModalShows([](QWidget* dialog) { ClickButtonCentre(dialog, kIdCancel); });
  // Setting the text after queueing the click is fine, as the click runs only once Run has opened
  // the dialog.
  request.text = "kept";
  EXPECT_EQ(request.Run(), kIdCancel);
  EXPECT_EQ(request.text, "kept");
}

TEST(TextPrompt, PinNamesWithKindsHiddenPinsAndDelete) {
  TextPromptRequest request;
  request.templateId = 3109;
  request.pinKind = 'a';
  request.text = "IN";
  WhenModalShows([](QWidget* dialog) {
    EXPECT_FALSE(FindControl(dialog, 117)->isVisibleTo(dialog));  // shown only for a hidden pin
    // Moves the kind from 'a' to 'd', which Run writes back to the request.
    FindControlAs<QRadioButton>(dialog, 5901)->setChecked(true);
    FindControlAs<QAbstractButton>(dialog, 5908)->click();
    EXPECT_TRUE(FindControl(dialog, 117)->isVisibleTo(dialog));
    FindControlAs<QLineEdit>(dialog, 117)->setText("VCC");
    ClickButtonCentre(dialog, kIdOk);
  });
  EXPECT_EQ(request.Run(), kIdOk);
  EXPECT_EQ(request.pinKind, 'd');
  EXPECT_EQ(request.hiddenPin, 1);
  EXPECT_EQ(request.text2, "VCC");
  WhenModalShows([](QWidget* dialog) { ClickButtonCentre(dialog, kButtonDelete); });
  // Delete has a return code of its own, so a caller has to tell three results apart, not just OK
  // and Cancel.
  EXPECT_EQ(request.Run(), kButtonDelete);
}

TEST(TextPrompt, ChoosingPathTakesBothNames) {
  TextPromptRequest request;
  request.templateId = 3114;
  request.pinKind = 'e';
  WhenModalShows([](QWidget* dialog) {
    EXPECT_TRUE(FindControlAs<QRadioButton>(dialog, 5901)->isChecked());  // Enable
    EXPECT_FALSE(FindControl(dialog, 117)->isVisibleTo(dialog));
    FindControlAs<QRadioButton>(dialog, 5900)->setChecked(true);  // Path
    EXPECT_TRUE(FindControl(dialog, 117)->isVisibleTo(dialog));
    FindControlAs<QLineEdit>(dialog, 115)->setText("A");
    FindControlAs<QLineEdit>(dialog, 117)->setText("Y");
    ClickButtonCentre(dialog, kIdOk);
  });
  EXPECT_EQ(request.Run(), kIdOk);
  // Run changes the request's template from 3114 to 3113 when Path is chosen, so the caller learns
  // the choice from templateId and must read it afterwards.
  EXPECT_EQ(request.templateId, 3113);
  EXPECT_EQ(request.text, "A");
  EXPECT_EQ(request.text2, "Y");
}

TEST(SelectList, IndicesReferToTheCallersItems) {
  CSelectListDlg dialog(12208, nullptr);
  // The gap at index 1 makes rows and indices differ: rows 0, 1 and 2 show items 0, 2 and 3, so
  // selecting rows 1 and 2 has to give 2 and 3.
  dialog.items = {std::string("3D"), std::nullopt, std::string("FFT"), std::string("Histogram")};
  dialog.flags = 1;
  WhenModalShows([](QWidget* d) {
    auto* list = FindControlAs<CMultiSelectListBox>(d, 109);
    ASSERT_EQ(list->count(), 3);  // the missing item is not listed
    list->item(1)->setSelected(true);
    list->item(2)->setSelected(true);
    ClickButtonCentre(d, kIdOk);
  });
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  EXPECT_EQ(dialog.selected, (std::vector<int>{2, 3}));
}

TEST(SelectList, ThePlotWindowChooserGivesTheChosenIndices) {
  WhenModalShows([](QWidget* d) {
    ClickButtonCentre(d, 1422);  // Select All
    // Select All marks 0, 1 and 2; taking row 0 out again leaves 1 and 2, which shows that single
    // rows can still be changed afterwards.
    FindControlAs<CMultiSelectListBox>(d, 109)->item(0)->setSelected(false);
    ClickButtonCentre(d, kIdOk);
  });
  std::vector<int> chosen;
  ASSERT_TRUE(ChoosePlotDocuments({"3D 1", "FFT 1", "FFT 2"}, 1000, "Delete Windows", chosen));
  EXPECT_EQ(chosen, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace qv
